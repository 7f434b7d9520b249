// The row operations of the reader tables reach every column: each table
// names its columns once, and a row copied, cleared or reordered moves in
// all of them (the point table's key with its index, the station table's
// range ends by their own rule).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "input/epoch_table.h"
#include "input/observation_table.h"
#include "input/point_table.h"
#include "input/station_table.h"

namespace zelo {
namespace {

// A value of the column's type that no other (row, column) pair shares.
template <typename T>
T mark(int row, int column) {
    const int v = 1000 * column + row;
    if constexpr (std::is_arithmetic_v<T>) {
        return static_cast<T>(v);
    } else {
        return T(std::to_string(v));
    }
}

// Every column of row `row`, by the table's own list, marked.
template <typename Table>
void markRow(Table& t, int row) {
    int column = 0;
    t.columns().each([&](auto& c) {
        using T = typename std::decay_t<decltype(c)>::value_type;
        c[row] = mark<T>(row, ++column);
    });
}

// The columns (in list order) whose row `row` holds the marks of row `from`.
template <typename Table>
std::vector<int> columnsHolding(Table& t, int row, int from) {
    std::vector<int> out;
    int column = 0;
    t.columns().each([&](auto& c) {
        using T = typename std::decay_t<decltype(c)>::value_type;
        ++column;
        if (c[row] == mark<T>(from, column)) out.push_back(column);
    });
    return out;
}

// The columns whose row `row` holds the value-initialised element.
template <typename Table>
std::vector<int> columnsCleared(Table& t, int row) {
    std::vector<int> out;
    int column = 0;
    t.columns().each([&](auto& c) {
        using T = typename std::decay_t<decltype(c)>::value_type;
        ++column;
        if (c[row] == T{}) out.push_back(column);
    });
    return out;
}

template <typename Table>
int columnCount(Table& t) {
    int n = 0;
    t.columns().each([&n](auto&) { ++n; });
    return n;
}

std::vector<int> upTo(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

TEST(ReaderTableRowsTest, PointTableCopiesAndClearsEveryColumnAndTheKey) {
    PointTable t(5);
    const int n = columnCount(t);
    EXPECT_EQ(n, 12);
    markRow(t, 2);
    t.setKey(2, "P2");
    t.copyRow(2, 4);
    EXPECT_EQ(columnsHolding(t, 4, 2), upTo(n));
    EXPECT_EQ(t.key(4), "P2");
    t.clearRow(2);
    EXPECT_EQ(columnsCleared(t, 2), upTo(n));
    EXPECT_TRUE(t.key(2).blank());
    t.setCount(5);
    EXPECT_EQ(FINDPT(t, "P2"), 4);
    EXPECT_THROW(t.copyRow(2, 6), std::out_of_range);
    EXPECT_THROW(t.clearRow(-1), std::out_of_range);
}

TEST(ReaderTableRowsTest, PointTableReorderAndInsertMoveEveryColumnWithTheKey) {
    PointTable t(5);
    const int n = columnCount(t);
    for (int r = 1; r <= 4; ++r) {
        markRow(t, r);
        t.setKey(r, Text<14>("K" + std::to_string(r)));
    }
    t.setCount(4);
    const std::array<int, 5> order{0, 3, 1, 4, 2};
    t.reorderRows(order, 4);
    for (int r = 1; r <= 4; ++r) {
        const int old = order[static_cast<std::size_t>(r)];
        EXPECT_EQ(columnsHolding(t, r, old), upTo(n)) << "row " << r;
        EXPECT_EQ(FINDPT(t, Text<14>("K" + std::to_string(old))), r);
    }
    ASSERT_TRUE(t.insertRow(2, 4));  // rows 2..4 (old 1, 4, 2) to 3..5
    EXPECT_EQ(columnsHolding(t, 3, 1), upTo(n));
    EXPECT_EQ(columnsHolding(t, 5, 2), upTo(n));
    t.setCount(5);
    EXPECT_EQ(FINDPT(t, "K2"), 5);
    EXPECT_EQ(FINDPT(t, "K1"), 2);  // row 2 still holds what row 3 holds
}

TEST(ReaderTableRowsTest, ObservationTableClearsEveryColumnAndSwapsTheMeasurement) {
    ObservationTable t;
    t.allocate(4);
    const int n = columnCount(t);
    EXPECT_EQ(n, 9);
    markRow(t, 1);
    markRow(t, 3);
    t.swapMeasurement(1, 3);
    EXPECT_EQ(t.value[1], mark<double>(3, 2));
    EXPECT_EQ(t.accuracy[1], mark<float>(3, 3));
    EXPECT_EQ(t.fMark[1], mark<int>(3, 5));
    EXPECT_EQ(t.target[1], mark<int>(1, 1));  // the target stays
    EXPECT_EQ(t.group[3], mark<int>(3, 4));
    t.clearRow(3);
    EXPECT_EQ(columnsCleared(t, 3), upTo(n));
    EXPECT_THROW(t.clearRow(5), std::out_of_range);
}

TEST(ReaderTableRowsTest, StationTableCopiesEveryColumnAndClearsAllButTheRangeEnd) {
    StationTable t;
    t.allocate(4);
    const int n = columnCount(t);
    EXPECT_EQ(n, 12 + kSetParameterKinds + 1 + kSetAffineKinds);
    markRow(t, 2);
    t.copyRow(2, 3);
    EXPECT_EQ(columnsHolding(t, 3, 2), upTo(n));
    EXPECT_EQ(t.parameterNumber[kSetParameterKinds][3], t.parameterNumber[kSetParameterKinds][2]);
    EXPECT_EQ(t.affineNumber[kSetAffineKinds][3], t.affineNumber[kSetAffineKinds][2]);
    const int end = t.rangeEnd[3];
    t.clearRow(3);
    std::vector<int> cleared = upTo(n);
    cleared.erase(cleared.begin() + 2);  // rangeEnd, the third column
    EXPECT_EQ(columnsCleared(t, 3), cleared);
    EXPECT_EQ(t.rangeEnd[3], end);
}

TEST(ReaderTableRowsTest, AllocatingEmptiesTheTablesAndTheirCounts) {
    PointTable points(3);
    StationTable stations;
    stations.allocate(3);
    ObservationTable observations;
    observations.allocate(3);
    points.setCount(3);
    stations.setCount(2);
    observations.setCount(1);
    markRow(stations, 1);
    points.setJobDefaults(4);
    stations.allocate(5);
    observations.allocate(2);
    EXPECT_EQ(points.count(), 0);
    EXPECT_EQ(stations.count(), 0);
    EXPECT_EQ(observations.count(), 0);
    EXPECT_EQ(columnsCleared(stations, 1), upTo(columnCount(stations)));
    EXPECT_EQ(stations.parameterNumber[1].capacity(), 5);
    EXPECT_TRUE(stations.parameterNumber[0].empty());
    EXPECT_EQ(observations.capacity(), 2);
}

TEST(ReaderTableRowsTest, EpochTableAllocatesItsColumnsAndTheUndeclaredCodes) {
    EpochTable t;
    t.allocate(3);
    EXPECT_EQ(t.codes.capacity(), 3);
    EXPECT_EQ(t.descriptions.capacity(), 3);
    EXPECT_EQ(t.undeclaredCodes.capacity(), 3);
    EXPECT_EQ(t.declare("E1"), 1);
    EXPECT_EQ(t.declare("E2"), 2);
    EXPECT_EQ(t.declare("E3"), 0);  // at most capacity - 1 declared
    t.noteUndeclared("X1");
    t.allocate(3);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.find("E1"), 0);
    EXPECT_FALSE(t.isUndeclaredNoted("X1"));
}

}  // namespace
}  // namespace zelo

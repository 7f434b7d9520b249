/*
 * Checks row operations on tables stored as separate columns, where the list returned by columns()
 * passes one call on to the columns of the table. Tables are allocated first, then filled and
 * changed through the list, and single cells are read back. The last two tests cover the counter
 * of rows in use and the row range check, which need no table.
 */
#include "runtime/column.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

namespace zelo {
namespace {

struct SmallTable {
    Column<double> y;
    Column<int> code;
    Column<std::string> name;
    auto columns() { return columnList(y, code, name); }
};

// Allocates one row more than it fills, so that shiftDown has room: with 4 rows, rows 2 to 4 can
// move to 3 to 5.
SmallTable filled(int rows) {
    SmallTable t;
    t.columns().allocate(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        t.y[r] = r * 1.5;
        t.code[r] = 10 * r;
        t.name[r] = "P" + std::to_string(r);
    }
    return t;
}

TEST(ColumnTest, AllocateGivesRowZeroAndCapacityRows) {
    SmallTable t;
    t.columns().allocate(3);
    EXPECT_EQ(t.y.capacity(), 3);
    EXPECT_EQ(t.y.size(), 4u);
    EXPECT_EQ(t.name.size(), 4u);
    // A column that was never allocated has size 0, yet its capacity is 0 and not -1.
    EXPECT_EQ(Column<int>().capacity(), 0);
}

TEST(ColumnTest, RowOperationsReachEveryColumn) {
    SmallTable t = filled(4);
    t.columns().copyRow(2, 4);
    EXPECT_EQ(t.y[4], 3.0);
    EXPECT_EQ(t.code[4], 20);
    EXPECT_EQ(t.name[4], "P2");

    t.columns().swapRows(1, 3);
    EXPECT_EQ(t.code[1], 30);
    EXPECT_EQ(t.name[3], "P1");

    t.columns().clearRow(1);
    EXPECT_EQ(t.y[1], 0.0);
    EXPECT_EQ(t.code[1], 0);
    EXPECT_EQ(t.name[1], "");
}

TEST(ColumnTest, ShiftsMoveRowsAndKeepTheVacatedRow) {
    SmallTable t = filled(4);
    t.columns().shiftDown(2, 4);  // rows 2..4 to 3..5
    // The vacated row keeps its old content, so P2 now stands in rows 2 and 3.
    EXPECT_EQ(t.name[2], "P2");
    EXPECT_EQ(t.name[3], "P2");
    EXPECT_EQ(t.name[5], "P4");
    EXPECT_EQ(t.code[5], 40);
    t.columns().shiftUp(2, 5);    // rows 3..5 back to 2..4
    EXPECT_EQ(t.name[2], "P2");
    EXPECT_EQ(t.name[4], "P4");
    EXPECT_EQ(t.name[5], "P4");
}

TEST(ColumnTest, ReorderTakesOldRowsByTheOrder) {
    SmallTable t = filled(3);
    // order[new] names the old row: order[1] = 3 brings P3 and its y of 4.5 to row 1. Entry 0
    // stands for row 0.
    const std::array<int, 4> order{0, 3, 1, 2};
    t.columns().reorder(order, 3);
    EXPECT_EQ(t.name[1], "P3");
    EXPECT_EQ(t.name[2], "P1");
    EXPECT_EQ(t.name[3], "P2");
    EXPECT_EQ(t.y[1], 4.5);
    EXPECT_EQ(t.code[3], 20);
}

struct KindTable {
    Column<int> flag;
    ColumnArray<float, 3> perKind;  // kinds 1..3
    auto columns() { return columnList(flag, perKind); }
};

TEST(ColumnTest, ColumnArrayKindsAreColumnsOfTheList) {
    KindTable t;
    t.columns().allocate(4);
    EXPECT_TRUE(t.perKind[0].empty());  // element 0 stays unused
    for (std::size_t k = 1; k <= 3; ++k) {
        ASSERT_EQ(t.perKind[k].capacity(), 4);
        t.perKind[k][2] = 10.0f * static_cast<float>(k);
    }
    t.flag[2] = -1;
    t.columns().copyRow(2, 4);
    // Row 1 is still zero, so after the swap row 2 holds zeros while row 1 has the values and row
    // 4 keeps the copy.
    t.columns().swapRows(2, 1);
    for (std::size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(t.perKind[k][4], 10.0f * static_cast<float>(k));
        EXPECT_EQ(t.perKind[k][1], 10.0f * static_cast<float>(k));
        EXPECT_EQ(t.perKind[k][2], 0.0f);
    }
    EXPECT_EQ(t.flag[4], -1);
    t.columns().clearRow(4);
    EXPECT_EQ(t.flag[4], 0);
    EXPECT_EQ(t.perKind[3][4], 0.0f);
    int visited = 0;
    t.columns().each([&visited](auto&) { ++visited; });
    // The flag column and the three kinds make four, so the unused element 0 is not visited.
    EXPECT_EQ(visited, 4);
}

TEST(ColumnTest, RowCountCountsTheRowsInUse) {
    RowCount rows;
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(rows.addRow(), 1);
    EXPECT_EQ(rows.addRow(), 2);
    rows.dropLastRow();
    EXPECT_EQ(rows.count(), 1);
    rows.setCount(7);
    EXPECT_EQ(rows.addRow(), 8);
}

TEST(ColumnTest, CheckRowAcceptsRowsZeroToCapacity) {
    EXPECT_NO_THROW(checkRow(0, 3));
    EXPECT_NO_THROW(checkRow(3, 3));
    EXPECT_THROW(checkRow(4, 3), std::out_of_range);
    EXPECT_THROW(checkRow(-1, 3), std::out_of_range);
    EXPECT_THROW(checkRow(1, 0), std::out_of_range);
}

}  // namespace
}  // namespace zelo

#include "runtime/column.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zelo {
namespace {

struct SmallTable {
    Column<double> y;
    Column<int> code;
    Column<std::string> name;
    auto columns() { return columnList(y, code, name); }
};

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
    const std::array<int, 4> order{0, 3, 1, 2};
    t.columns().reorder(order, 3);
    EXPECT_EQ(t.name[1], "P3");
    EXPECT_EQ(t.name[2], "P1");
    EXPECT_EQ(t.name[3], "P2");
    EXPECT_EQ(t.y[1], 4.5);
    EXPECT_EQ(t.code[3], 20);
}

}  // namespace
}  // namespace zelo

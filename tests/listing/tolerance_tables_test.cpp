/*
 * Checks which tolerances a class code selects and which codes select none. The parameterised test
 * splits the code into category and level and compares the four tables at that element, while the
 * plain test probes the limits of both digits. SETTOLTAB is called before the shared tables are
 * read.
 */
#include "listing/tolerance_tables.h"

#include <gtest/gtest.h>

namespace zelo {
namespace {

struct ToleranceCase {
    int classCode;
    float planRel, altiRel, planAcc, altiAcc;
};

class ToleranceTablesTest : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceTablesTest, ClassCodeNamesItsTolerances) {
    SETTOLTAB();
    const ToleranceCase& c = GetParam();
    const ToleranceTables& t = toleranceTables();
    // The last digit is the level and the rest the category: 24 gives level 4 in category 2, and
    // 106 would give level 6 in category 10.
    const int level = c.classCode % 10;
    const int category = c.classCode / 10;
    EXPECT_FLOAT_EQ(ToleranceTables::at(t.planReliability, category, level), c.planRel);
    EXPECT_FLOAT_EQ(ToleranceTables::at(t.altiReliability, category, level), c.altiRel);
    EXPECT_FLOAT_EQ(ToleranceTables::at(t.planAccuracy, category, level), c.planAcc);
    EXPECT_FLOAT_EQ(ToleranceTables::at(t.altiAccuracy, category, level), c.altiAcc);
}

// Zero is compared like any other tolerance: 61, 26 and 42 expect it in all four tables.
INSTANTIATE_TEST_SUITE_P(Codes, ToleranceTablesTest,
                         ::testing::Values(ToleranceCase{24, 300, 450, 100, 150},
                                           ToleranceCase{32, 120, 180, 40, 60},
                                           ToleranceCase{61, 0, 0, 0, 0},
                                           ToleranceCase{54, 0, 0, 500, 0},
                                           ToleranceCase{55, 0, 0, 1000, 0},
                                           ToleranceCase{52, 0, 15, 100, 5},
                                           ToleranceCase{62, 0, 15, 100, 5},
                                           ToleranceCase{63, 0, 0, 200, 0},
                                           ToleranceCase{26, 0, 0, 0, 0},
                                           ToleranceCase{42, 0, 0, 0, 0}));

TEST(ToleranceTables, OnlyCodesWithLevelAndCategoryNameAnElement) {
    EXPECT_TRUE(ToleranceTables::namesElement(24));
    // Upper corner of the range, category 10 with level 6. One category further, 111 is refused
    // although its level is 1.
    EXPECT_TRUE(ToleranceTables::namesElement(106));
    EXPECT_FALSE(ToleranceTables::namesElement(20));  // level 0
    EXPECT_FALSE(ToleranceTables::namesElement(27));  // level above 6
    EXPECT_FALSE(ToleranceTables::namesElement(4));   // category 0
    EXPECT_FALSE(ToleranceTables::namesElement(0));
    EXPECT_FALSE(ToleranceTables::namesElement(111));  // category 11
}

}  // namespace
}  // namespace zelo

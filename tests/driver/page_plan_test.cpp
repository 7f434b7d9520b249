#include "driver/page_plan.h"

#include <gtest/gtest.h>

namespace zelo {
namespace {

struct PlanCase {
    const char* what;
    PagePlanCounts counts;
    int pages;
};

class PagePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PagePlanTest, SummaryPages) { EXPECT_EQ(planSummaryPages(GetParam().counts), GetParam().pages) << GetParam().what; }

// Worked by hand from the plan's rules, L = 62 unless given:
//  - nothing: c = 25 > 0, one page;
//  - 70 position points, distances in 2 groups and directions: c = 25+3+2+1 = 31,
//    need = 10+2 = 12, over = 12-31 < 0, c = 43: one page;
//  - 300 position points, c = 25: need = 43+2 = 45, over = 45-37 = 8,
//    c = 8 mod 58 = 8, pages = (62+8-1)/58 = 1, then c > 0: 2 pages;
//  - height points only, no accuracy counts: c = 25+2-1 = 26; 7 points: need 3, c = 29: 1 page;
//  - c beyond L-3 before a list: L = 30, 4 kinds: c = 25+3+1+1+1+1 = 31 > 27: a page, c = 4,
//    14 points need 4, c = 8: 2 pages;
//  - both lists, no accuracy counts: c = 25+2-1 = 26; 700 position points: need 102,
//    over = 102-36 = 66, c = 66 mod 58 = 8, pages = (62+66-1)/58 = 2; 14 height points:
//    need 4, over = 4-54 < 0, c = 12; then c > 0: 3 pages.
INSTANTIATE_TEST_SUITE_P(
    Cases, PagePlanTest,
    ::testing::Values(PlanCase{"nothing", {}, 1},
                      PlanCase{"70 points", {62, 10, 2, 5, 0, 0, 0, 0, 70, 0}, 1},
                      PlanCase{"300 points", {62, 0, 0, 0, 0, 0, 0, 0, 300, 0}, 2},
                      PlanCase{"heights only", {62, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 1},
                      PlanCase{"full first page", {30, 5, 1, 1, 1, 1, 0, 0, 14, 0}, 2},
                      PlanCase{"both lists", {62, 0, 0, 0, 0, 0, 0, 0, 700, 14}, 3}));

TEST(PageReservation, KeepsPagesForTheFinalResults) {
    // 100 listed points on pages of 62 lines: (100+58)/57 = 2 pages;
    // 30 new points with reliability: (30+58)/57 = 1 more.
    PageReservation r = reserveResultPages(3, 62, 100, 30, true);
    EXPECT_EQ(r.resultsPage, 3);
    EXPECT_EQ(r.pageNumber, 6);
    r = reserveResultPages(3, 62, 100, 30, false);
    EXPECT_EQ(r.pageNumber, 5);
    r = reserveResultPages(0, 62, 0, 0, true);  // no points: one page each
    EXPECT_EQ(r.pageNumber, 2);
}

}  // namespace
}  // namespace zelo

/*
 * Computes page numbers by integer arithmetic alone, without printing or keeping state: one
 * function tracks the lines filled on the summary's current page, the other skips the pages of the
 * final results.
 */
#include "driver/page_plan.h"

namespace zelo {

int planSummaryPages(const PagePlanCounts& k) {
    const int lines = k.linesPerPage;
    int c = 25;
    if (k.distanceCount > 0) c += 3;
    c += k.distanceGroupsWithCount;
    for (int count : {k.directionCount, k.azimuthCount, k.coordinateCount, k.coordinateDiffCount, k.gpsSessionCount})
        if (count > 0) ++c;
    if (k.variablePointsHeight > 0) {
        c += 2;
        const int accuracyCounts = k.distanceCount + k.directionCount + k.azimuthCount + k.coordinateCount +
                                   k.coordinateDiffCount + k.gpsSessionCount;
        if (accuracyCounts <= 0) c -= 1;
    }
    int pages = 0;
    // The height list continues on the page where the position list ended, so c carries over.
    for (int v : {k.variablePointsPosition, k.variablePointsHeight}) {
        if (v <= 0) continue;
        if (c > lines - 3) {
            pages += 1;
            c = 4;
        }
        // Seven points fit on a line, plus two extra lines: 8 points need 4.
        const int need = (v + 6) / 7 + 2;
        const int over = need - (lines - c);
        if (over <= 0) {
            c += need;
        } else {
            c = over % (lines - 4);
            pages += (lines + over - 1) / (lines - 4);
        }
    }
    // c is 0 only when the overflow filled its last page exactly.
    if (c > 0) pages += 1;
    return pages;
}

PageReservation reserveResultPages(int currentPage, int linesPerPage, int listedPoints, int newPoints,
                                   bool reliability) {
    PageReservation r;
    r.resultsPage = currentPage;
    // linesPerPage must exceed 5. With 62, 0 to 55 points take one page and 56 take two.
    r.pageNumber = currentPage + (listedPoints + linesPerPage - 4) / (linesPerPage - 5);
    if (reliability) r.pageNumber += (newPoints + linesPerPage - 4) / (linesPerPage - 5);
    return r;
}

}  // namespace zelo

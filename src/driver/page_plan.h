// The page plan of a job: the listing's pages are numbered before the
// adjustments run, leaving room for the job's summary pages and reserving
// the pages of the final results, which are written at the end of the job.
#pragma once

#include <span>

namespace zelo {

struct PagePlanCounts {
    int linesPerPage = 62;
    int distanceCount = 0;            // the sum of the per-group distance counts
    int distanceGroupsWithCount = 0;  // groups whose distance count is above 0
    int directionCount = 0;
    int azimuthCount = 0;
    int coordinateCount = 0;
    int coordinateDiffCount = 0;
    int gpsSessionCount = 0;
    int variablePointsPosition = 0;
    int variablePointsHeight = 0;
};

// The number of pages the job's summary takes: the page number the job's
// listing starts from.
int planSummaryPages(const PagePlanCounts& counts);

struct PageReservation {
    int resultsPage = 0;  // the page after which the final results are printed
    int pageNumber = 0;   // the page number the adjustments continue from
};

// Reserves the pages of the final results behind the current page: the
// final coordinate list of listedPoints points and, with the reliability
// analysis on, the list of newPoints points.
PageReservation reserveResultPages(int currentPage, int linesPerPage, int listedPoints, int newPoints,
                                   bool reliability);

}  // namespace zelo

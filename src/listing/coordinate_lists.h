// The paged coordinate lists of a job.
#pragma once

#include "input/point_lists.h"
#include "input/point_table.h"
#include "listing/tolerance_tables.h"

namespace zelo {

// What the coordinate list prints from: the point table (keys, y, x, H,
// geoid undulation, deflections, class), lists A and B with their lengths
// (RunState), and the values of the control cards it reads.
struct CoordinateListInputs {
    const PointTable& points;
    const PointLists& lists;
    int progVersion;       // program-version mode of the control cards
    double originHeight;   // 0.1 mm, added back to every stored height
    int linesPerPage;
    bool geographic = false;     // y and x hold longitude and latitude in radians
    int newPointCount = 0;       // n_pts: points with coordinate unknowns
    int heightUnknownCount = 0;  // nH: height unknowns
    // The job's tolerance flags (final list only); none: no marks.
    const ToleranceFlags* flags = nullptr;
    // The origin's coordinates as they stood before the final results
    // (0.1 mm); the final list's XML shows them for point 1.
    double originY = 0.0;
    double originX = 0.0;
};

// WRKOOR (write the coordinate list): the caller has started the first
// page and opened the XML container. RunState's final-list flag tells the
// final list (1: every point, with the av93 marks) from the approximate
// one (0: the points of list A or list B).
void WRKOOR(const CoordinateListInputs& inputs);

}  // namespace zelo

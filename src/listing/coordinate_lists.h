// The paged coordinate lists of a job.
#pragma once

#include "input/point_lists.h"
#include "input/point_table.h"

namespace zelo {

// What the coordinate list prints from: the point table (keys, y, x, H,
// geoid undulation, deflections, class), lists A and B with their flags,
// and the values of the control cards it reads.
struct CoordinateListInputs {
    const PointTable& points;
    const PointLists& lists;
    int progVersion;       // program-version mode of the control cards
    double originHeight;   // 0.1 mm, added back to every stored height
    int linesPerPage;
};

// WRKOOR (write the coordinate list): starts its own pages; the results
// page of RunState decides which list it is.
void WRKOOR(const CoordinateListInputs& inputs);

}  // namespace zelo

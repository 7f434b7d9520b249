// The final results of a job: the result file, the final coordinates with
// their mean errors, the external reliability, the run-summary page, the
// observation groups, the epochs and the variable points.
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"
#include "runtime/text.h"

namespace zelo {

// What the final results are computed and printed from, beside the job's
// tables.
struct FinalResultsInputs {
    const ReaderTables& job;
    const AdjustmentTables& adjustment;
    double originY;                  // coordinates of point 1 (0.1 mm)
    double originX;
    float elapsedSeconds;            // the job's elapsed time
    int directionAccuracyCount;      // the job loop's copy of the direction accuracy count
    Text<4> blankText;               // the four-character text the job loop keeps blank
    Text<8> distanceText;            // distance-group name of the control cards
    Text<8> coordinateListText;      // coordinate-list text of the control cards
    const Text<512>& coordinateFile;
    const Text<512>& measurementFile;
};

// WRRESUL (write the results): prints its pages from the results page of
// RunState + 1 on and writes the result file.
void WRRESUL(const FinalResultsInputs& inputs);

}  // namespace zelo

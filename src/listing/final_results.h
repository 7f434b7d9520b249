// The final results of a job: the result file, the final coordinates with
// their mean errors, the external reliability, the run-summary page, the
// observation groups, the epochs and the variable points.
#pragma once

#include <array>
#include <span>

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"
#include "listing/tolerance_tables.h"
#include "runtime/text.h"

namespace zelo {

// One entry of a largest-exceedance list: the value and its point row.
struct ExceedanceEntry {
    float value = 0.0f;
    int row = 0;
};
using ExceedanceList = std::array<ExceedanceEntry, 5>;

// The tolerance classification of a job's points, which the external
// reliability fills and the tolerance statistics read.
struct ToleranceClassification {
    int planReliabilityExceeded = 0;  // na beyond its tolerance or infinite
    int planInfinite = 0;             // of those, nrA < 0
    int planFinite = 0;               // of those, nrA >= 0
    int planAccuracyExceeded = 0;     // listed semi-major axis beyond its tolerance
    int altiReliabilityExceeded = 0;
    int altiInfinite = 0;
    int altiFinite = 0;
    int altiAccuracyExceeded = 0;
    // The five largest exceedances of each kind, in descending order.
    ExceedanceList planReliabilityLargest{};
    ExceedanceList planAccuracyLargest{};
    ExceedanceList altiReliabilityLargest{};
    ExceedanceList altiAccuracyLargest{};

    // Enters value at the first place whose value it exceeds strictly; the
    // entries behind move down and the fifth drops out.
    static void enter(ExceedanceList& list, float value, int row);
};

// What the final results are computed and printed from, beside the job's
// tables.
struct FinalResultsInputs {
    const ReaderTables& job;
    const AdjustmentTables& adjustment;
    double originY;                  // coordinates of point 1 (0.1 mm) before the call
    double originX;
    float elapsedSeconds;            // the job's elapsed time
    int directionAccuracyCount;      // the job loop's copy of the direction accuracy count
    Text<4> blankText;               // the four-character text the job loop keeps blank
    Text<8> distanceText;            // distance-group name of the control cards
    Text<8> coordinateListText;      // the job's point code (control card 14)
    const Text<512>& coordinateFile;
    const Text<512>& measurementFile;
    // The job's tolerance flags by list position: cleared at the start and
    // set by the classification. None: the classification keeps no flags.
    ToleranceFlags* toleranceFlags = nullptr;
    // Where the classification is handed on; none: kept for the call only.
    ToleranceClassification* classification = nullptr;
};

// WRRESUL (write the results): prints its pages from the results page of
// RunState on and writes the result file.
void WRRESUL(const FinalResultsInputs& inputs);

}  // namespace zelo

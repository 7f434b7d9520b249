// The planimetric observation listing: every direction, azimuth, distance,
// coordinate and GPS observation with its improvement and reliability
// figures, to the listing and to the XML result file.
#pragma once

#include <array>

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"
#include "listing/wi_statistics.h"
#include "runtime/text.h"

namespace zelo {

// WRABRPL (write the planimetric observation listing, the "Abriss"): reads
// the observation, station and point tables and the adjustment's result
// tables; leaves the group sums for the run summary in the adjustment's
// group-sum table. Takes the reductions of the last pass off the observed
// values of directions and azimuths (and, in a planimetric pre-analysis,
// the systematic terms off the distances), and sets the orientation mode
// of the job to the weighted mean when list A is not empty.
void WRABRPL(const ReaderTables& job, const AdjustmentTables& adjustment);

// The standardised residuals above the wi limit met in one listing: their
// count, the largest (not determinable ones included) and the largest
// determinable one with their observation numbers, and the five largest
// determinable ones in descending order (an earlier observation stays ahead
// of a later one of equal |wi|; empty places hold number 0).
struct WiRanking {
    struct Entry {
        float absWi = 0.0f;
        int number = 0;
        Text<2> code;
    };
    std::array<Entry, 5> top{};
    int count = 0;
    float largest = 0.0f;
    int largestNumber = 0;
    float largestDeterminable = 0.0f;
    int largestDeterminableNumber = 0;

    void clear() { *this = WiRanking{}; }
    // Records an observation whose |wi| is above the limit (kIndeterminateWi
    // for an uncontrolled one). Each largest value is replaced only by a
    // strictly larger one.
    void add(float absWi, int number, const Text<2>& code);
};

// The ranking of the last WRABRPL call, for the statistics that close the
// listing and for the tests.
const WiRanking& planListingRanking();

}  // namespace zelo

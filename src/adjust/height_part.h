// The altimetric part of a job: the preparation of the height observations,
// the census of the height unknowns, the height adjustment, and the
// altimetric observation listing, which the job loop hands in as a step.
#pragma once

#include <functional>

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

struct NormalMatrixStore;

// What the altimetric observation listing is given: the normal-matrix
// store with the start of the job's matrix, the reader tables (heights,
// instrument and signal heights, a-priori accuracies, keys, observed
// values, groups, station texts, list B, the height pairs, the card-55 and
// card-65 pair lists, the GPS height sessions) and the adjustment tables
// (the total height corrections, the reduced observations and the
// reliability columns, the height results).
struct AltimetricListingInputs {
    NormalMatrixStore& matrix;
    int startIndex;
    const ReaderTables& job;
    const AdjustmentTables& adjustment;
    // -1 when the preparation found nothing to adjust (the height
    // adjustment did not run), else 0.
    int skipFlag = 0;
    // Position of the class character in a point key (the rounding class
    // of the adjusted heights).
    int classPosition = 8;
};

// The listing step RUNALTI calls once per job, after the height adjustment
// or in its place when there is nothing to adjust.
using AltimetricListingStep = std::function<void(const AltimetricListingInputs&)>;

// Unit of the census file "UNBH.txt".
inline constexpr int kHeightCensusUnit = 55;

// Writes the census of the altimetric unknowns "UNBH.txt" in the working
// directory (created or replaced) and closes it: list B, the connection
// points whose heights enter as observations, the session parameters, the
// totals and the dimension testDimension the adjustment uses. False when
// the file cannot be created.
bool WRUNBH(const PointTable& points, const PointLists& lists, int testDimension);

// RUNALTI (run the altimetric part): prepares and adjusts the heights of
// the job and calls listingStep for the altimetric observation listing.
void RUNALTI(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
             int startIndex, const AltimetricListingStep& listingStep);

}  // namespace zelo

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
};

// The listing step RUNALTI calls once per job, after the height adjustment
// or in its place when there is nothing to adjust.
using AltimetricListingStep = std::function<void(const AltimetricListingInputs&)>;

// RUNALTI (run the altimetric part): prepares and adjusts the heights of
// the job and calls listingStep for the altimetric observation listing.
void RUNALTI(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
             int startIndex, const AltimetricListingStep& listingStep);

}  // namespace zelo

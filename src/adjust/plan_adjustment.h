// The planimetric least-squares adjustment of a job.
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

struct NormalMatrixStore;

// ADJPLAN (adjust the planimetry): adjusts the positions of the job's
// points, fills the adjustment tables and writes its listing and XML
// sections and, when asked, the matrix file. The normal matrix starts at
// startIndex of the store.
void ADJPLAN(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
             int startIndex);

}  // namespace zelo

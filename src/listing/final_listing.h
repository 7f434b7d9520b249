// The final part of a job's listing: the final coordinate list, the total
// of the job's numbered messages and the control-card summary table.
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

// WRFINAL (write the final listing): the last step of every job that
// produced results; leaves the page counter at -1.
void WRFINAL(const ReaderTables& job, const AdjustmentTables& adjustment);

}  // namespace zelo

// The planimetric observation listing: every direction, azimuth, distance,
// coordinate and GPS observation with its improvement and reliability
// figures, to the listing and to the XML result file.
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

// WRABRPL (write the planimetric observation listing, the "Abriss"): reads
// the observation, station and point tables and the adjustment's result
// tables; leaves the group sums for the run summary in the result cells.
void WRABRPL(const ReaderTables& job, const AdjustmentTables& adjustment);

}  // namespace zelo

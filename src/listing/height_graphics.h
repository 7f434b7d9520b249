// The height records of the network-graphics file: the points with their
// heights, the midpoints of the height pairs, and the sections MESSUNGEN,
// VERSCHIEBUNGEN, ELLIPSEN and ZUVERLAESSIGKEIT of a job's heights.
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

// Appends the height records of the job to the graphics file, after the
// altimetric header lines and the altimetric listing (which leaves the root
// cofactors of the height unknowns). The four keyword lines are written
// also over empty sections; the line that ends the part ("ENDE") is not
// written here. A reliability pair whose largest effect comes from an
// uncontrolled observation gets -999.0 in the pair's result column itself.
void writeHeightGraphicsRecords(const ReaderTables& job, const AdjustmentTables& adjustment);

}  // namespace zelo

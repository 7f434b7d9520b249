// The reduction of the job's measured distances before the planimetric
// adjustment.
#pragma once

#include "input/reader_tables.h"

namespace zelo {

// REDDIST (reduce the distances): reduces the job's distance observations
// per station and target and writes the reduction's listing and XML
// sections. It reads the point, station and observation tables and changes
// the observed values.
void REDDIST(const ReaderTables& job);

}  // namespace zelo

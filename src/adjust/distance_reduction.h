// The reduction of the job's measured distances before the planimetric
// adjustment.
#pragma once

namespace zelo {

struct JobTables;

// Reduces the job's distance observations per station and target and writes
// the reduction's listing and XML sections.
void REDDIST(JobTables& tables);

}  // namespace zelo

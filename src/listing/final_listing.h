// The final part of a job's listing: the final coordinate list inside
// finalCoords, the total of the job's numbered messages and the
// control-card summary table.
#pragma once

namespace zelo {

struct JobTables;

void WRFINAL(JobTables& tables);

}  // namespace zelo

// The paged coordinate list of the job's points, in the listing and, while approxCoords or finalCoords is open, in the XML result file.
#pragma once

namespace zelo {

struct JobTables;

void WRKOOR(JobTables& tables);

}  // namespace zelo

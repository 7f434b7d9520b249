#include "adjust/distance_reduction.h"

#include "driver/job_tables.h"

namespace zelo {

// The distance reduction is not built yet: the distances enter the
// adjustment as they were read.
void REDDIST(JobTables& /*tables*/) {}

}  // namespace zelo

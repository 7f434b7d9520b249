#include "listing/coordinate_lists.h"

#include "driver/job_tables.h"

namespace zelo {

// The coordinate list is not built yet.
void WRKOOR(JobTables& /*tables*/) {}

}  // namespace zelo

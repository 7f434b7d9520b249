#include "listing/plan_listing.h"

#include "driver/job_tables.h"

namespace zelo {

// The observation listing is not built yet.
void WRABRPL(JobTables& /*tables*/) {}

}  // namespace zelo

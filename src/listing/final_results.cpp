#include "listing/final_results.h"

#include "driver/job_tables.h"

namespace zelo {

//  the result file, the final coordinates with mean errors, the external reliability, the run summary, observation groups, epochs and variable points.:The final results are not built yet.
void WRRESUL(JobTables& /*tables*/) {}

}  // namespace zelo

#include "adjust/plan_adjustment.h"

#include "driver/job_tables.h"
#include "adjust/normal_matrix.h"

namespace zelo {

// The planimetric adjustment is not built yet: no position is adjusted and
// the result tables keep the values of "not computed".
void ADJPLAN(JobTables& /*tables*/, NormalMatrixStore& /*matrix*/, int /*startIndex*/) {}

}  // namespace zelo

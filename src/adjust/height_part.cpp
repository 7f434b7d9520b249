#include "adjust/height_part.h"

#include "driver/job_tables.h"
#include "adjust/normal_matrix.h"

namespace zelo {

// The height part is not built yet: no height is adjusted.
void RUNALTI(JobTables& /*tables*/, NormalMatrixStore& /*matrix*/, int /*startIndex*/) {}

}  // namespace zelo

#include "adjust/plan_adjustment.h"

#include "adjust/normal_matrix.h"

namespace zelo {

// The planimetric adjustment is not built yet: no position is adjusted and
// the result tables keep the values of "not computed".
void ADJPLAN(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/, NormalMatrixStore& /*matrix*/,
             int /*startIndex*/) {}

}  // namespace zelo

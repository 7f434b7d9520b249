#include "adjust/distance_reduction.h"

namespace zelo {

// The distance reduction is not built yet: the distances enter the
// adjustment as they were read.
void REDDIST(const ReaderTables& /*job*/) {}

}  // namespace zelo

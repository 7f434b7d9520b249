#include "listing/plan_listing.h"

namespace zelo {

// The observation listing is not built yet.
void WRABRPL(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/) {}

}  // namespace zelo

#include "listing/final_listing.h"

#include "common/run_state.h"
#include "runtime/format.h"
#include "xmlout/xml_coordinates.h"
#include "xmlout/xml_header.h"

namespace zelo {

// The final coordinate list and the control-card summary table are not built
// yet; the XML result file gets the (empty) final coordinates and, when the
// job raised numbered messages, their total.
void WRFINAL(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/) {
    XMLFINO();
    XMLFINC();
    if (runState().messageCount > 0) XMLERRTOT(fmt::writeRecord("(I6)", {runState().messageCount}));
    runState().pageNumber = -1;
}

}  // namespace zelo

// Provisional message output: counts each message. The full output to the
// screen or log, the listing and the XML result file replaces this.
#include "driver/messages.h"

#include "driver/run_state.h"

namespace zelo {

void ERRMSG(int /*number*/, int /*kind*/) { ++runState().messageCount; }
void ERRMSGRD(int /*number*/, int /*kind*/) { ++runState().messageCount; }
void ERROUT(int /*number*/, std::string_view /*text*/) {}

}  // namespace zelo

#include "listing/final_results.h"

namespace zelo {

// The final results are not built yet.
void WRRESUL(const FinalResultsInputs& /*inputs*/) {}

}  // namespace zelo

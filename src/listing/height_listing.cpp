#include "listing/height_listing.h"

namespace zelo {

// The altimetric observation listing is not built yet: it writes nothing.
void WRABRAL(const AltimetricListingInputs& /*inputs*/) {}

}  // namespace zelo

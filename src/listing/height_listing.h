// The altimetric observation listing: every levelled or trigonometric
// height difference, observed height and GPS height with its residual and
// reliability figures, to the listing and to the XML result file.
#pragma once

#include "adjust/height_part.h"

namespace zelo {

// WRABRAL (write the altimetric observation listing, the "Abriss"): the
// listing step of the altimetric part; leaves the height mean errors by
// list-B position and the height group sums for the final results.
void WRABRAL(const AltimetricListingInputs& inputs);

}  // namespace zelo

#include "listing/coordinate_lists.h"

namespace zelo {

// The coordinate list is not built yet.
void WRKOOR(const CoordinateListInputs& /*inputs*/) {}

}  // namespace zelo

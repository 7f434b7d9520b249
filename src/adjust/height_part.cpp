#include "adjust/height_part.h"

#include "adjust/normal_matrix.h"

namespace zelo {

// The height preparation and adjustment are not built yet: no height is
// adjusted; the altimetric listing is still called, as it is when the
// preparation finds nothing to adjust.
void RUNALTI(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
             int startIndex, const AltimetricListingStep& listingStep) {
    if (listingStep) listingStep(AltimetricListingInputs{matrix, startIndex, job, adjustment});
}

}  // namespace zelo

// Reliability numbers of the planimetric observation equations: per
// equation row the cofactor of its residual, its detectability factor and
// the effect of its observation on the coordinate difference of its points.
#pragma once

#include <span>

namespace zelo {

// CALCRELOBS (calculate the reliability of the observations): for equation
// rows 1..n (8 slots each in eqIndex and eqCoef, 1-based entries) and the
// cofactor matrix Q that SWEEPNORM left in `matrix` (packed, position 1 at
// matrix[0]):
// - eqCoefCopy := the row's coefficients (eqCoef is not changed);
// - rowCofactor: q_ll on entry, q_vv = q_ll - a Q a' on return;
// - detectFactor := delta0 / sqrt(q_vv), or -1000 / sqrt(q_ll) for a row
//   whose redundancy is too small to control it;
// - lineEffect := |Q a' on the second point less Q a' on the first| / q_ll,
//   1e17 for q_ll = 0.
// n <= 0 touches nothing.
void CALCRELOBS(std::span<const int> eqIndex, std::span<const float> eqCoef, std::span<float> eqCoefCopy, int n,
                std::span<float> rowCofactor, std::span<const float> matrix, std::span<float> detectFactor,
                std::span<float> lineEffect, float delta0);

}  // namespace zelo

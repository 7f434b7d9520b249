// Rounding of adjusted values: after an adjustment the coordinates of list A
// (or the heights of list B) are rounded to the job's number of decimals for
// the points of the rounded classes; epoch copies that follow a rounded point
// take the same shift, so that the differences between epochs survive.
#pragma once

#include <span>

#include "runtime/text.h"

namespace zelo {

// Rounds column1 (and column2 when mode > 0) in place, for the points of
// list entries 1..n. Columns and keys are indexed by point row, the list by
// entry; all three are 1-based (element 0 unused). step is in 0.1 mm;
// classPos is the position of the class character in the 14-character key.
void RNDPTVAL(std::span<double> column1, std::span<double> column2, int mode,
              std::span<const int> list, int n, double step, std::span<const Text<14>> keys,
              int classPos);

// Whether the planimetric adjustment rounds its coordinates: not in a
// pre-analysis of positions (switch 1 or 3), not for a step of 1.1 or less
// (four decimals), not for geographic coordinates (odd ellipsoidal flag).
bool roundsAdjustedPositions(int preAnalysisSwitch, double step, int ellipsoidalFlag);

}  // namespace zelo

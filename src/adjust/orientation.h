// Orientation of a station set: the grid bearing and distance from the
// station to each target, and for a direction set the approximate
// orientation that turns its observed directions into grid bearings.
#pragma once

#include <span>

#include "adjust/adjustment_tables.h"
#include "runtime/text.h"

namespace zelo {

// Orientation modes: 1 a weighted mean, any other value a weighted median.
inline constexpr int kOrientationWeightedMean = 1;

// The rows and columns CALCORIENT reads. The observation columns (target,
// aprioriSigma, value) are indexed by observation row, the point columns
// (y, x, H, undulation) by point row.
struct OrientationInputs {
    std::span<const int> target;
    std::span<const double> y, x, H;
    std::span<const float> undulation;
    std::span<const float> aprioriSigma;
    std::span<const double> value;
    const ListAPositions& positions;  // list-A position of a point row, 0 = fixed
    double a = 0.0, e2 = 0.0;          // ellipsoid (0.1 mm)
    int ellipsoidal = 0;               // odd: geographic coordinates
    int preAnalysis = 0;               // the pre-analysis switch of card 16
    int mode = 2;                      // orientation mode
};

// CALCORIENT (calculate the orientation): for the n observations of the set
// (rows first+1 .. first+n) taken at point row `station`, bearingOut(j) and
// distanceOut(j) (j = 1..n) from the current coordinates; returns the
// orientation in 1e-5 gon, folded into [0, 4e7), or 0 when the set forms
// none (no direction with a positive sigma, or pre-analysis).
double CALCORIENT(int n, int first, int station, const Text<2>& typeCode, const OrientationInputs& in,
                  std::span<double> bearingOut, std::span<double> distanceOut);

}  // namespace zelo

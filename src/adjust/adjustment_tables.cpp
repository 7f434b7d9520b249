#include "adjust/adjustment_tables.h"

#include <algorithm>

namespace zelo {
namespace {

// Sizes a 1-based column for `rows` rows and clears it.
template <class T>
void fit(std::vector<T>& column, std::int64_t rows) {
    column.assign(static_cast<std::size_t>(rows) + 1, T{});
}

}  // namespace

void ObservationEquations::allocate(const CapacityLimits& limits) {
    fit(eqIndex, limits.MaxEquationEntries);
    fit(eqCoef, limits.MaxEquationEntries);
    fit(eqCoefCopy, limits.MaxEquationEntries);
}

void ObservationEquations::clearEntries(std::int64_t count) {
    const std::int64_t last = std::min(count, capacity());
    if (last < 1) return;
    std::fill(eqIndex.begin() + 1, eqIndex.begin() + 1 + last, 0);
    std::fill(eqCoef.begin() + 1, eqCoef.begin() + 1 + last, 0.0f);
}

void UnknownTable::allocate(const CapacityLimits& limits) {
    const int rows = limits.MaxUnknowns;
    fit(passSolution, rows);
    fit(passSolutionCopy, rows);
    fit(pivotDone, rows);
    fit(pivotLimit, rows);
    fit(coefRow, rows);
    fit(dirOrientation, rows);
    fit(dirOrientationMeanError, rows);
    fit(totalHeightCorrection, rows);
    fit(nh, rows);
    fit(nrH, rows);
    fit(heightMeanError, rows);
}

void NewPointResults::allocate(const CapacityLimits& limits) {
    const int rows = limits.MaxNewPoints;
    fit(ellipseA, rows);
    fit(ellipseB, rows);
    fit(ellipseAzimuth, rows);
    fit(totalDy, rows);
    fit(totalDx, rows);
    fit(na, rows);
    fit(nb, rows);
    fit(azimuthN, rows);
    fit(nrA, rows);
    fit(nrB, rows);
}

void ObservationAdjustmentColumns::allocate(const CapacityLimits& limits) {
    const int rows = limits.MaxObservations;
    fit(sigmaDefaulted, rows);
    fit(obsReduction, rows);
    fit(reducedObs, rows);
    fit(equationTerm, rows);
    fit(residual, rows);
    fit(robustTerm, rows);
    fit(lastW, rows);
    fit(sigmaWork, rows);
    fit(rowFlag, rows);
    fit(rowCofactor, rows);
    fit(qvvCopy, rows);
    fit(detectFactor, rows);
    fit(candObsRow, rows);
    fit(candEqRow, rows);
    candCount = 0;
}

void StationAdjustmentColumns::allocate(const CapacityLimits& limits) {
    const int rows = limits.MaxStations;
    fit(azimuthCorr, rows);
    fit(localCentroidY, rows);
    fit(localCentroidX, rows);
    fit(gridCentroidY, rows);
    fit(gridCentroidX, rows);
}

}  // namespace zelo

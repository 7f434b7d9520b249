/*
 * Sizes, clears and grows the 1-based tables that the adjustments work in. The plain vectors go
 * through one helper that adds the unused row 0 and sets every cell to zero, while the Column
 * tables pass through their columns() list. Allocation takes its row counts from the capacity
 * limits and has to come before any row is written. The relative pair tables instead grow on
 * demand and keep their rows.
 */
#include "adjust/adjustment_tables.h"

#include <algorithm>

namespace zelo {
namespace {

// Sizes a 1-based column for `rows` rows and clears it.
template <class T>
void fit(std::vector<T>& column, std::int64_t rows) {
    // assign overwrites old cells too, where resize would keep them, so a second allocate starts
    // from zeros; 100 rows take 101 elements.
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
    // Also covers a table not yet allocated: its capacity is 0, and begin() + 1 on an empty vector
    // would be invalid.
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
    // MaxUnknowns rows suffice here, since each set listed has an orientation unknown of its own.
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
    columns().allocate(limits.MaxObservations);
    // The two counts lie outside columns() and need their own reset, or they would still describe
    // rows of the previous contents.
    candCount = 0;
    equationRows = 0;
}

void StationAdjustmentColumns::allocate(const CapacityLimits& limits) { columns().allocate(limits.MaxStations); }

void SessionMeanErrors::allocate(const CapacityLimits& limits) {
    for (int k = 1; k <= 4; ++k) gps[static_cast<std::size_t>(k)].allocate(limits.MaxParamNumber);
    for (int k = 1; k <= 6; ++k) affine[static_cast<std::size_t>(k)].allocate(limits.MaxParamNumber);
}

void SessionMeanErrors::clear() {
    for (auto& c : gps) std::fill(c.begin(), c.end(), 0.0f);
    for (auto& c : affine) std::fill(c.begin(), c.end(), 0.0f);
}

void ListAPositions::build(std::span<const int> listA, int nPts, int pointRows) {
    position_.allocate(pointRows < 0 ? 0 : pointRows);
    // Entry 0 of the list is unused, so a span of size 4 holds entries 1..3; an empty span gives
    // -1 and the loop does not run.
    const int last = std::min<int>(nPts, static_cast<int>(listA.size()) - 1);
    for (int k = 1; k <= last; ++k) {
        const int row = listA[static_cast<std::size_t>(k)];
        // Only a cell still 0 is set, so the first entry wins: entries 7, 4, 7 give row 7 position
        // 1 and row 4 position 2.
        if (row >= 1 && row <= pointRows && position_[row] == 0) position_[row] = k;
    }
}

namespace {
template <typename Table>
void reserveRows(Table& table, int count) {
    // Never shrinks: a smaller count leaves the further rows with their earlier values.
    if (count <= table.capacity()) return;
    table.columns().each([count](auto& column) { column.resize(static_cast<std::size_t>(count) + 1); });
}
}  // namespace

void RelativeEllipseTable::reserve(int count) { reserveRows(*this, count); }
void RelativeRectangleTable::reserve(int count) { reserveRows(*this, count); }

}  // namespace zelo

// Numbering and counts of the unknowns of both adjustments.
//
// Planimetric unknowns follow one another by kind, in the order of the
// unknowns census: point coordinates (y at 2k-1, x at 2k for the point at
// position k of list A), distance scales, addition constants, direction-set
// orientations, azimuth orientations, GPS shifts y and x, GPS rotations and
// scales, and the six affine kinds. Inside a kind an unknown's index is the
// sum of the counts of all earlier kinds plus its position within the kind.
//
// Altimetric unknowns: the heights of list B, then DeltaH, RotXH, RotYH and
// EchH of the GPS height sessions.
#pragma once

#include <array>

#include "input/control_parameters.h"
#include "input/parameter_counts.h"

namespace zelo {

enum PlanUnknownKind : int {
    PlanCoordinates = 1,
    PlanScales = 2,
    PlanAddConsts = 3,
    PlanDirOrientations = 4,
    PlanAzOrientations = 5,
    PlanGpsShiftsY = 6,
    PlanGpsShiftsX = 7,
    PlanGpsRotations = 8,
    PlanGpsScales = 9,
    PlanAffineShiftsY = 10,
    PlanAffineShiftsX = 11,
    PlanAffineRotationsX = 12,
    PlanAffineScalesX = 13,
    PlanAffineRotationsY = 14,
    PlanAffineScalesY = 15,
};
inline constexpr int PlanUnknownKinds = 15;

enum AltiUnknownKind : int {
    AltiHeights = 1,
    AltiHeightShifts = 2,     // DeltaH
    AltiHeightRotationsX = 3,  // RotXH
    AltiHeightRotationsY = 4,  // RotYH
    AltiHeightScales = 5,     // EchH
};
inline constexpr int AltiUnknownKinds = 5;

// Counts and index bases of the unknowns of one adjustment, by kind
// (1-based; entry 0 unused). The unknown at position k of kind t has the
// index base(t) + k.
template <int Kinds>
struct UnknownNumbering {
    std::array<int, Kinds + 1> counts{};
    std::array<int, Kinds + 1> bases{};
    int total = 0;

    int count(int kind) const { return counts[static_cast<std::size_t>(kind)]; }
    int base(int kind) const { return bases[static_cast<std::size_t>(kind)]; }
    // Index of the unknown at 1-based position k within its kind.
    int index(int kind, int k) const { return base(kind) + k; }
};
using PlanUnknownNumbering = UnknownNumbering<PlanUnknownKinds>;
using AltiUnknownNumbering = UnknownNumbering<AltiUnknownKinds>;

PlanUnknownNumbering planUnknownNumbering(const ParameterCounts& counts);
// From the height counts that the measurement reader sets in the control
// parameters.
AltiUnknownNumbering altiUnknownNumbering(const ControlParameters& counts);

// Coordinate unknowns of the point at position k of list A (0: fixed point).
constexpr int coordinateUnknownY(int k) { return k > 0 ? 2 * k - 1 : 0; }
constexpr int coordinateUnknownX(int k) { return k > 0 ? 2 * k : 0; }

// Number of planimetric unknowns of the job, from parameterCounts().
int CNTUNKPLAN();
// Number of altimetric unknowns of the job, from controlParameters():
// height points, DeltaH, RotXH, RotYH and EchH (the height-session count is
// not an unknown).
int CNTUNKALTI();

}  // namespace zelo

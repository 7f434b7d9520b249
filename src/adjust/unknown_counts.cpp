/*
 * Turns the parameter counts of each adjustment into a numbering of its unknowns. The counts are
 * first filled in by kind, then one shared pass derives the index bases and the total from them.
 * The two counting functions build a fresh numbering from the global counts on each call.
 */
#include "adjust/unknown_counts.h"

namespace zelo {
namespace {

// Needs all counts set beforehand. Counts 10, 1 and 2 give bases 0, 10 and 11, so the first
// unknown of the third kind is 12; an empty kind shares its base with the next.
template <int Kinds>
void numberKinds(UnknownNumbering<Kinds>& numbering) {
    int next = 0;
    for (int kind = 1; kind <= Kinds; ++kind) {
        numbering.bases[static_cast<std::size_t>(kind)] = next;
        next += numbering.counts[static_cast<std::size_t>(kind)];
    }
    numbering.total = next;
}

}  // namespace

PlanUnknownNumbering planUnknownNumbering(const ParameterCounts& counts) {
    PlanUnknownNumbering n;
    n.counts[PlanCoordinates] = 2 * counts.pointCount;
    n.counts[PlanScales] = counts.scaleCount;
    n.counts[PlanAddConsts] = counts.addConstCount;
    n.counts[PlanDirOrientations] = counts.orientationCount;
    n.counts[PlanAzOrientations] = counts.azOrientCount;
    n.counts[PlanGpsShiftsY] = counts.gpsCount[GpsShiftY];
    n.counts[PlanGpsShiftsX] = counts.gpsCount[GpsShiftX];
    n.counts[PlanGpsRotations] = counts.gpsCount[GpsRotation];
    n.counts[PlanGpsScales] = counts.gpsCount[GpsScale];
    // Entry 1 goes to kind 10, entry 2 to kind 11 and so on, which requires both enumerations to
    // keep the same order.
    for (int a = 1; a <= AffineParameterKinds; ++a)
        n.counts[static_cast<std::size_t>(PlanAffineShiftsY + a - 1)] = counts.affineCount[static_cast<std::size_t>(a)];
    numberKinds(n);
    return n;
}

AltiUnknownNumbering altiUnknownNumbering(const ControlParameters& counts) {
    AltiUnknownNumbering n;
    n.counts[AltiHeights] = counts.HeightUnknownCount;
    n.counts[AltiHeightShifts] = counts.HeightShiftCount;
    n.counts[AltiHeightRotationsX] = counts.HeightRotXCount;
    n.counts[AltiHeightRotationsY] = counts.HeightRotYCount;
    n.counts[AltiHeightScales] = counts.HeightScaleCount;
    numberKinds(n);
    return n;
}

int CNTUNKPLAN() { return planUnknownNumbering(parameterCounts()).total; }

int CNTUNKALTI() { return altiUnknownNumbering(controlParameters()).total; }

}  // namespace zelo

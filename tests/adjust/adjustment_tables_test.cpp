/*
 * Checks the arithmetic that places unknowns and equation coefficients in the adjustment's flat
 * arrays: positions in the packed normal matrix, counts and numbering of the unknowns, and table
 * sizes. Rows, kinds and unknowns count from 1, so a formula that is off by one shows up as a
 * wrong neighbour. The count tests write to the shared parameterCounts() and controlParameters()
 * and reset them afterwards, while the numbering test passes its own local copies. Tests that size
 * tables call capacityLimits().set() first, because the limits are shared state too.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_matrix.h"
#include "adjust/unknown_counts.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "input/point_lists.h"
#include "input/systematic_parameters.h"

namespace zelo {
namespace {

// The matrix is stored as one triangle, column by column, with the border as its first row and
// column. Element (i, j) with i <= j lies at j(j-1)/2 + i, and unknown k sits in column k + 1. For
// n unknowns the length is therefore (n+1)(n+2)/2, for example 4*5/2 = 10 for three.
TEST(NormalMatrixLayout, BorderedPackedPositions) {
    EXPECT_EQ(normalMatrixLength(0), 1);  // the border alone
    EXPECT_EQ(normalMatrixLength(3), 10);
    // Unknown 3 of 3: border element (1, 4) at 7, diagonal (4, 4) at 10.
    EXPECT_EQ(borderPosition(3), 7);
    EXPECT_EQ(diagonalPosition(3), 10);
    EXPECT_EQ(diagonalPosition(3), normalMatrixLength(3));
    // Unknowns 1 and 3: element (2, 4) at 4*3/2 + 2 = 8, in either order.
    EXPECT_EQ(unknownPosition(1, 3), 8);
    EXPECT_EQ(unknownPosition(3, 1), 8);
    EXPECT_EQ(unknownPosition(2, 2), diagonalPosition(2));
    // Ties the shortcuts to packedPosition over many columns, so a slip that happens to suit the
    // small examples above still fails.
    for (int k = 1; k <= 40; ++k) {
        EXPECT_EQ(borderPosition(k), packedPosition(1, k + 1));
        EXPECT_EQ(diagonalPosition(k), packedPosition(k + 1, k + 1));
        for (int j = 1; j <= k; ++j) EXPECT_EQ(unknownPosition(j, k), packedPosition(j + 1, k + 1));
    }
}

// The diagonal of the last permitted unknown must be exactly the last stored element. The expected
// length is 24001*24002/2, which corresponds to 24000 unknowns.
TEST(NormalMatrixLayout, LastUnknownOfTheCapacityEndsTheStore) {
    capacityLimits().set();
    const CapacityLimits& limits = capacityLimits();
    EXPECT_EQ(diagonalPosition(limits.MaxUnknowns), limits.NormalMatrixLength);
    EXPECT_EQ(normalMatrixLength(limits.MaxUnknowns), 288036001);
}

struct PlanCountCase {
    ParameterCounts counts;
    int expected;
};

class CntunkplanTest : public ::testing::TestWithParam<PlanCountCase> {};

// Builds counts from plain numbers; counters that are not passed keep their defaults.
ParameterCounts planCounts(int points, int scales, int addConsts, int dirOrient, int azOrient,
                           std::array<int, 4> gps, std::array<int, 6> affine) {
    ParameterCounts c;
    c.pointCount = points;
    c.scaleCount = scales;
    c.addConstCount = addConsts;
    c.orientationCount = dirOrient;
    c.azOrientCount = azOrient;
    // The kinds are numbered from 1 while the arrays passed in start at 0, hence the shift by one.
    for (int k = 0; k < 4; ++k) c.gpsCount[static_cast<std::size_t>(k + 1)] = gps[static_cast<std::size_t>(k)];
    for (int k = 0; k < 6; ++k) c.affineCount[static_cast<std::size_t>(k + 1)] = affine[static_cast<std::size_t>(k)];
    return c;
}

// The count function takes no argument and reads the shared counts, so the case is stored there
// first and reset afterwards to keep it out of later tests.
TEST_P(CntunkplanTest, SumsTheKindsOfParameterCounts) {
    parameterCounts() = GetParam().counts;
    EXPECT_EQ(CNTUNKPLAN(), GetParam().expected);
    parameterCounts().reset();
}

ParameterCounts withHeightKinds() {
    // The GPS height kinds 5..8 and the observation counters are no
    // planimetric unknowns.
    ParameterCounts c = planCounts(2, 0, 0, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    c.gpsCount[GpsHeightShift] = 7;
    c.gpsCount[GpsHeightScale] = 3;
    c.directionObsCount = 40;
    c.localGroupCount = 2;
    return c;
}

// A point counts twice, for Y and X, and the other planimetric kinds once each: the third case
// gives 2*10 + 1 + 2 + 5 + 1 = 29, the fourth 2*4 + 2 + (1+2+3+4) = 20.
INSTANTIATE_TEST_SUITE_P(
    Counts, CntunkplanTest,
    ::testing::Values(PlanCountCase{ParameterCounts{}, 0},
                      PlanCountCase{planCounts(3, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}), 6},
                      PlanCountCase{planCounts(10, 1, 2, 5, 1, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}), 29},
                      PlanCountCase{planCounts(4, 0, 0, 2, 0, {1, 2, 3, 4}, {0, 0, 0, 0, 0, 0}), 20},
                      PlanCountCase{planCounts(1, 0, 0, 0, 0, {0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}), 8},
                      PlanCountCase{withHeightKinds(), 5}));

// The expected 22 is 12 + 2 + 1 + 3 + 4. The session count is set to a large 50 so that including
// it by mistake could not go unnoticed.
TEST(Cntunkalti, SumsFiveCountersButNotTheHeightSessionCount) {
    ControlParameters& h = controlParameters();
    h.reset();
    EXPECT_EQ(CNTUNKALTI(), 0);
    h.HeightUnknownCount = 12;
    h.HeightShiftCount = 2;
    h.HeightSessionCount = 50;
    h.HeightRotXCount = 1;
    h.HeightRotYCount = 3;
    h.HeightScaleCount = 4;
    EXPECT_EQ(CNTUNKALTI(), 22);
    h.reset();
}

// Each kind starts right after the last index of the one before. Three points take 1 to 6, with Y
// of point p at 2p-1 and X at 2p, so the two scales get 7 and 8 and the addition constant 9.
TEST(UnknownNumbering, KindsFollowOneAnotherInCensusOrder) {
    const ParameterCounts c = planCounts(3, 2, 1, 4, 1, {2, 2, 1, 1}, {1, 1, 1, 1, 1, 1});
    const PlanUnknownNumbering n = planUnknownNumbering(c);
    EXPECT_EQ(n.total, 6 + 2 + 1 + 4 + 1 + 6 + 6);
    EXPECT_EQ(n.index(PlanCoordinates, coordinateUnknownY(2)), 3);
    EXPECT_EQ(n.index(PlanCoordinates, coordinateUnknownX(3)), 6);
    EXPECT_EQ(n.index(PlanScales, 1), 7);
    EXPECT_EQ(n.index(PlanAddConsts, 1), 9);
    EXPECT_EQ(n.index(PlanDirOrientations, 4), 13);
    EXPECT_EQ(n.index(PlanAzOrientations, 1), 14);
    EXPECT_EQ(n.index(PlanGpsShiftsY, 1), 15);
    EXPECT_EQ(n.index(PlanGpsShiftsX, 2), 18);
    EXPECT_EQ(n.index(PlanGpsRotations, 1), 19);
    EXPECT_EQ(n.index(PlanGpsScales, 1), 20);
    EXPECT_EQ(n.index(PlanAffineShiftsY, 1), 21);
    EXPECT_EQ(n.index(PlanAffineScalesY, 1), 26);
    EXPECT_EQ(coordinateUnknownY(0), 0);  // a fixed point has no unknowns

    ControlParameters h;
    h.HeightUnknownCount = 5;
    h.HeightShiftCount = 2;
    // Must not shift the later kinds: rotation X follows the two shifts directly, at 5 + 2 + 1 =
    // 8.
    h.HeightSessionCount = 9;
    h.HeightRotXCount = 1;
    h.HeightRotYCount = 1;
    h.HeightScaleCount = 2;
    const AltiUnknownNumbering a = altiUnknownNumbering(h);
    EXPECT_EQ(a.index(AltiHeights, 5), 5);
    EXPECT_EQ(a.index(AltiHeightShifts, 1), 6);
    EXPECT_EQ(a.index(AltiHeightRotationsX, 1), 8);
    EXPECT_EQ(a.index(AltiHeightRotationsY, 1), 9);
    EXPECT_EQ(a.index(AltiHeightScales, 2), 11);
    EXPECT_EQ(a.total, 11);
}

TEST(AdjustmentTables, SizedAgainstTheCapacityLimitsWithRowsFromOne) {
    capacityLimits().set();
    const CapacityLimits& limits = capacityLimits();
    ObservationEquations eq(limits);
    EXPECT_EQ(eq.capacity(), limits.MaxEquationEntries);
    // One element more than the capacity, because index 0 is left out of the count and entries run
    // from 1 to the capacity.
    EXPECT_EQ(eq.eqCoefCopy.size(), static_cast<std::size_t>(limits.MaxEquationEntries) + 1);
    // The last slot of the last observation row must land on the last entry, so the plan layout
    // fills the store exactly.
    EXPECT_EQ(equationEntry(limits.MaxObservations, PlanSlotsPerRow, PlanSlotsPerRow), limits.MaxEquationEntries);

    UnknownTable unknowns(limits);
    EXPECT_EQ(unknowns.capacity(), limits.MaxUnknowns);
    EXPECT_EQ(unknowns.pivotLimit.size(), unknowns.nrH.size());

    NewPointResults points(limits);
    EXPECT_EQ(points.capacity(), limits.MaxNewPoints);
    EXPECT_EQ(points.nrB.size(), points.totalDx.size());

    ObservationAdjustmentColumns obs(limits);
    EXPECT_EQ(obs.capacity(), limits.MaxObservations);
    EXPECT_EQ(obs.candEqRow.size(), obs.detectFactor.size());

    StationAdjustmentColumns stations(limits);
    EXPECT_EQ(stations.capacity(), limits.MaxStations);

    PointLists lists(limits);
    EXPECT_EQ(lists.listACapacity(), limits.MaxNewPoints);
    EXPECT_EQ(lists.listBCapacity(), limits.MaxUnknowns);

    SystematicParameters params(limits);
    EXPECT_EQ(params.capacity(), limits.MaxParamNumber);
    EXPECT_EQ(params.scaleGiven[1], ScaleToEstimate);
    EXPECT_EQ(params.affineValue[AffineScaleY].size(), params.scaleGiven.size());
    EXPECT_EQ(params.gpsHeightMeanError[4].size(), params.scaleGiven.size());
}

// An entry lies at slotsPerRow*(row-1) + slot; the third row of the plan layout starts after 16
// entries, so its eighth slot is 24.
TEST(AdjustmentTables, EquationSlotsOfBothLayouts) {
    // Row j of 8 slots: entries 8(j-1)+1 .. 8j; of 5 slots: 5(j-1)+1 .. 5j.
    EXPECT_EQ(equationEntry(1, SlotStationY, PlanSlotsPerRow), 1);
    EXPECT_EQ(equationEntry(3, SlotAddConst, PlanSlotsPerRow), 22);
    EXPECT_EQ(equationEntry(3, SlotEchY, PlanSlotsPerRow), 24);
    EXPECT_EQ(equationEntry(3, 5, AltiSlotsPerRow), 15);
}

// Distinct fill values reveal which array and which range a clear has touched.
TEST(AdjustmentTables, ClearingEntriesLeavesTheCopyAndLaterEntries) {
    CapacityLimits small;
    small.MaxEquationEntries = 40;
    ObservationEquations eq(small);
    std::iota(eq.eqIndex.begin(), eq.eqIndex.end(), 0);
    std::fill(eq.eqCoef.begin(), eq.eqCoef.end(), 2.0f);
    std::fill(eq.eqCoefCopy.begin(), eq.eqCoefCopy.end(), 3.0f);
    eq.clearEntries(16);
    EXPECT_EQ(eq.eqIndex[1], 0);
    EXPECT_EQ(eq.eqIndex[16], 0);
    EXPECT_EQ(eq.eqIndex[17], 17);
    EXPECT_EQ(eq.eqCoef[16], 0.0f);
    EXPECT_EQ(eq.eqCoef[17], 2.0f);
    EXPECT_EQ(eq.eqCoefCopy[1], 3.0f);
    // A count above the 40 entries must be cut to the capacity, and entry 40 itself must still be
    // cleared.
    eq.clearEntries(1000);  // never past the end
    EXPECT_EQ(eq.eqIndex[40], 0);
}

}  // namespace
}  // namespace zelo

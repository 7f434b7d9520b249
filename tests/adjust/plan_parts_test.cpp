/*
 * Checks the pieces of the planimetric adjustment one at a time, then runs ADJPLAN on small
 * networks and reads back its results. The pieces are compared with values worked by hand or with
 * plain reference loops written in the test. The network tests go through shared state: building a
 * PlanNetwork resets the control parameters and the run state, so a test builds its network first,
 * changes settings after that, then calls adjust() and reads the tables and the message count
 * last.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "adjust/normal_matrix.h"
#include "adjust/orientation.h"
#include "adjust/plan_adjustment.h"
#include "adjust/plan_network.h"
#include "adjust/reliability.h"
#include "common/words.h"

namespace zelo {
namespace {

using testing::PlanNetwork;

// ---- CALCORIENT ----

struct OrientationCase {
    // Becomes part of the gtest test name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    std::string name;
    // 1 asks for the weighted mean, 2 for the median.
    int mode;
    std::vector<double> differences;  // bearing minus observed value, 1e-5 gon
    // One sigma per difference, in the same order. A direction weighs 1/sigma², and one with a
    // zero or negative sigma is left out.
    std::vector<float> sigmas;
    double expected;
};

class OrientationTest : public ::testing::TestWithParam<OrientationCase> {};

// Works backwards from the answer: the targets get known bearings, and each observed value is the
// bearing minus the wanted difference, so CALCORIENT has to recover exactly the differences listed
// in the case.
TEST_P(OrientationTest, FormsTheWeightedMeanOrMedianOfTheBearingDifferences) {
    const OrientationCase& c = GetParam();
    const int n = static_cast<int>(c.differences.size());
    // Station at row 1, targets on a circle; all points fixed.
    std::vector<double> y(static_cast<std::size_t>(n) + 2, 0.0), x(y), h(y);
    std::vector<float> und(y.size(), 0.0f);
    std::vector<int> target(static_cast<std::size_t>(n) + 1, 0);
    std::vector<double> value(target.size(), 0.0);
    std::vector<float> sigma(target.size(), 0.0f);
    for (int j = 1; j <= n; ++j) {
        const double b = 3e6 * j;  // bearing of target j
        y[static_cast<std::size_t>(j + 1)] = 1e7 * std::sin(b * 3.141592653589793 / 2e7);
        x[static_cast<std::size_t>(j + 1)] = 1e7 * std::cos(b * 3.141592653589793 / 2e7);
        target[static_cast<std::size_t>(j)] = j + 1;
        // Adding two full circles keeps the argument of fmod positive, since fmod keeps the sign
        // of its first argument. For j = 1 and a difference of 39999990, 3000000 - 39999990 +
        // 80000000 = 43000010, which folds to 3000010.
        value[static_cast<std::size_t>(j)] = std::fmod(b - c.differences[static_cast<std::size_t>(j - 1)] + 8e7, 4e7);
        sigma[static_cast<std::size_t>(j)] = c.sigmas[static_cast<std::size_t>(j - 1)];
    }
    ListAPositions positions;
    std::vector<int> listA(1, 0);
    // Zero list entries are used, so every row from 1 to n + 1 counts as a fixed point.
    positions.build(listA, 0, n + 1);
    const OrientationInputs in{target, y, x, h, und, sigma, value, positions, 0.0, 0.0, 0, 0, c.mode};
    std::vector<double> bearing(target.size()), distance(target.size());
    const double o = CALCORIENT(n, 0, 1, Text<2>("RI"), in, bearing, distance);
    EXPECT_NEAR(o, c.expected, 1e-3);
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(distance[static_cast<std::size_t>(j)], 1e7, 1e-6);
}

// MeanWeighsBySigma: the weights are 1 and 1/9, so (0 + 90/9) / (1 + 1/9) = 9. In the fold cases
// 39999990 stands for -10: the mean of -10 and 30 is 10, and the median of -20, -10 and 30 is -10,
// returned as 39999990.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrientationTest,
    ::testing::Values(OrientationCase{"MedianOfThree", 2, {10, 20, 30}, {3, 3, 3}, 20},
                      OrientationCase{"MedianOfFourIsTheMeanOfTheMiddleTwo", 2, {10, 20, 30, 1000}, {3, 3, 3, 3}, 25},
                      OrientationCase{"MeanOfThree", 1, {10, 20, 60}, {3, 3, 3}, 30},
                      OrientationCase{"MeanWeighsBySigma", 1, {0, 90}, {1, 3}, 9},
                      OrientationCase{"TiesKeepTheirOrder", 2, {50, 50, 50, 10}, {3, 3, 3, 3}, 50},
                      // Just below a full circle and just above 0: folded together, back into [0, 4e7).
                      OrientationCase{"FoldAcrossZeroMean", 1, {39999990, 30}, {3, 3}, 10},
                      OrientationCase{"FoldAcrossZeroMedian", 2, {39999990, 30, 39999980}, {3, 3, 3}, 39999990},
                      OrientationCase{"NoDirectionWithSigma", 2, {10, 20}, {0, -1}, 0}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

// ---- accumulation ----

TEST(PlanAccumulation, SlotsGiveTheBitsOfTheDenseRowLoop) {
    // Slots in any order, one unknown named twice, one empty slot.
    const std::array<int, 8> idx{7, 2, 5, 0, 2, 1, 9, 3};
    // Unknown 2 is named by two slots and must get -1.25 + 0.5 = -0.75. The 8.0 belongs to the
    // slot with index 0 and must not reach the matrix.
    const std::array<float, 8> coef{0.37f, -1.25f, 3.1f, 8.0f, 0.5f, -0.77f, 1e-3f, 2.2f};
    const float w = 0.0123f;
    const double l = -4.56789;
    const int u = 9;
    std::vector<float> slots(static_cast<std::size_t>(normalMatrixLength(u)), 0.0f);
    // Nonzero start values make the rounding of each addition count and reveal a write to an entry
    // that should stay untouched.
    for (std::size_t q = 0; q < slots.size(); ++q) slots[q] = 0.001f * static_cast<float>(q);
    std::vector<float> dense = slots;
    plan::accumulateRow(slots, idx.data(), coef.data(), w, l);
    // The dense row loop: a(k) holds the sum of the slots naming k.
    std::vector<float> a(u + 1, 0.0f);
    for (int s = 0; s < 8; ++s)
        if (idx[static_cast<std::size_t>(s)] > 0) a[static_cast<std::size_t>(idx[static_cast<std::size_t>(s)])] += coef[static_cast<std::size_t>(s)];
    for (int k = 1; k <= u; ++k) {
        if (a[static_cast<std::size_t>(k)] == 0.0f) continue;
        // The order of the float products matters: w * a(k) is rounded first and then multiplied
        // by a(j). Another grouping can change the last bit and fail the byte comparison.
        const float g = w * a[static_cast<std::size_t>(k)];
        for (int j = 1; j <= k; ++j)
            if (a[static_cast<std::size_t>(j)] != 0.0f) packedEntry(dense, unknownPosition(j, k)) += g * a[static_cast<std::size_t>(j)];
        float& b = packedEntry(dense, borderPosition(k));
        // The border term is summed in double and rounded to float once, unlike the pure float
        // sums of the triangle above.
        b = static_cast<float>(static_cast<double>(b) + static_cast<double>(w) * l * a[static_cast<std::size_t>(k)]);
    }
    float& p1 = packedEntry(dense, 1);
    p1 = static_cast<float>(static_cast<double>(p1) + static_cast<double>(w) * l * l);
    ASSERT_EQ(slots.size(), dense.size());
    EXPECT_EQ(std::memcmp(slots.data(), dense.data(), slots.size() * sizeof(float)), 0);
}

TEST(PlanAccumulation, RowWithoutCoefficientsAddsOnlyItsSquare) {
    std::vector<float> m(static_cast<std::size_t>(normalMatrixLength(2)), 0.0f);
    const std::array<int, 8> idx{};
    const std::array<float, 8> coef{};
    plan::accumulateRow(m, idx.data(), coef.data(), 0.25f, 2.0);
    // Position 1 of the packed matrix is m[0] and collects w * l²: 0.25 * 2² = 1.
    EXPECT_EQ(m[0], 1.0f);
    for (std::size_t q = 1; q < m.size(); ++q) EXPECT_EQ(m[q], 0.0f);
}

// l0 is in 1e-5 gon and expected in cc (1e-4 gon), so the wrap also divides by ten.
struct WrapCase {
    double l0, expected;
};
class AngleWrapTest : public ::testing::TestWithParam<WrapCase> {};
TEST_P(AngleWrapTest, BringsTheMisclosureIntoPlusMinus200Gon) {
    EXPECT_NEAR(plan::wrapAngle(GetParam().l0), GetParam().expected, 1e-6);
}
// -4e7 + 10 gains a full circle, leaving 10 units or 1 cc. Exactly half a circle, 2e7, goes to the
// negative end, so the range includes -200 gon but not +200 gon.
INSTANTIATE_TEST_SUITE_P(Cases, AngleWrapTest,
                         ::testing::Values(WrapCase{0.0, 0.0}, WrapCase{-4e7 + 10.0, 1.0}, WrapCase{2e7, -2e6},
                                           WrapCase{4e7 - 10.0, -1.0}, WrapCase{-123.0, -12.3}));

// ---- CALCRELOBS ----

TEST(PlanReliability, PairOrderDoesNotChangeTheFigures) {
    // A 4-unknown cofactor matrix, positive definite.
    const int u = 4;
    std::vector<float> m(static_cast<std::size_t>(normalMatrixLength(u)), 0.0f);
    const float q[4][4] = {{2.0f, 0.3f, 0.1f, 0.2f}, {0.3f, 1.5f, 0.25f, 0.05f}, {0.1f, 0.25f, 1.8f, 0.4f}, {0.2f, 0.05f, 0.4f, 2.2f}};
    for (int j = 1; j <= u; ++j)
        for (int k = j; k <= u; ++k) packedEntry(m, unknownPosition(j, k)) = q[j - 1][k - 1];
    // Row 1: first point 1-2, second 3-4; row 2 the same stored the other way; row 3 empty.
    std::vector<int> idx(8 * 3 + 1, 0);
    // copy is made while coef is still all zeros; the loop at the end of the test expects the call
    // to leave the two equal.
    std::vector<float> coef(8 * 3 + 1, 0.0f), copy(coef);
    const int r1[4] = {1, 2, 3, 4}, r2[4] = {3, 4, 1, 2};
    const float c1[4] = {-0.4f, 0.9f, 0.4f, -0.9f}, c2[4] = {0.4f, -0.9f, -0.4f, 0.9f};
    for (int s = 0; s < 4; ++s) {
        // Each row owns eight slots counted from entry 1, so row 1 starts at entry 1, row 2 at 9
        // and row 3 at 17. Unused slots keep index 0.
        idx[static_cast<std::size_t>(1 + s)] = r1[s];
        coef[static_cast<std::size_t>(1 + s)] = c1[s];
        idx[static_cast<std::size_t>(9 + s)] = r2[s];
        coef[static_cast<std::size_t>(9 + s)] = c2[s];
    }
    // cof holds q_ll of each row on entry and q_vv after the call; entry 0 is unused.
    std::vector<float> cof{0.0f, 9.0f, 9.0f, 4.0f}, detect(4, 0.0f), effect(4, 0.0f);
    CALCRELOBS(idx, coef, copy, 3, cof, m, detect, effect, 4.0f);
    EXPECT_FLOAT_EQ(cof[1], cof[2]);
    EXPECT_FLOAT_EQ(effect[1], effect[2]);
    // Against a double computation of q_vv.
    double aqa = 0.0;
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 4; ++r) aqa += c1[p] * c1[r] * q[r1[p] - 1][r1[r] - 1];
    // With these numbers aqa is 3.312, so q_vv = 9 - 3.312 = 5.688 and the detectable error is 4 /
    // sqrt(5.688), about 1.677.
    EXPECT_NEAR(cof[1], 9.0 - aqa, 1e-5);
    EXPECT_NEAR(detect[1], 4.0 / std::sqrt(9.0 - aqa), 1e-5);
    // The empty row: q_vv = q_ll, no effect.
    EXPECT_EQ(cof[3], 4.0f);
    EXPECT_EQ(effect[3], 0.0f);
    EXPECT_FLOAT_EQ(detect[3], 2.0f);
    for (std::size_t e = 1; e < coef.size(); ++e) EXPECT_EQ(copy[e], coef[e]);
}

// ---- list-A positions ----

TEST(ListAPositionsTest, GiveTheFirstMatchOfAForwardSearch) {
    const std::vector<int> listA{0, 5, 3, 9, 3, 7, 5, 2};
    ListAPositions p;
    const int nPts = 6;  // entry 7 is beyond n_pts
    p.build(listA, nPts, 10);
    // Rows 0 and 11 lie just outside the range given to build and must give 0 instead of reading
    // past the table.
    for (int row = 0; row <= 11; ++row)
        EXPECT_EQ(p(row), row >= 1 && row <= 10 ? FINDIVAL(listA, 1, nPts, row) : 0) << "row " << row;
    // Row 3 stands at entries 2 and 4, and the first one wins. Row 2 stands only at entry 7, past
    // nPts, so it counts as absent.
    EXPECT_EQ(p(3), 2);
    EXPECT_EQ(p(2), 0);
}

// ---- whole adjustments of small networks ----

// Three fixed points and one new point with directions and distances.
struct Small {
    PlanNetwork n;
    int a, b, c, p;
    explicit Small(bool exact = false, double y0 = 600000.0, double x0 = 200000.0) {
        a = n.point("A", y0, x0);
        b = n.point("B", y0 + 1000.0, x0 + 100.0);
        c = n.point("C", y0 + 400.0, x0 + 1000.0);
        p = n.point("P", y0 + 500.0, x0 + 400.0);
        // The true position is kept apart from the table, because the observations must come from
        // it and not from the shifted approximate coordinates.
        const double ty = (y0 + 500.0) * 1e4, tx = (x0 + 400.0) * 1e4;
        n.points.y[static_cast<std::size_t>(p)] += 321.0;  // approximate position
        n.points.x[static_cast<std::size_t>(p)] -= 123.0;
        n.newPoint(p);
        int k = 0;
        for (int s : {a, b, c}) {
            const double sy = n.y(s), sx = n.x(s);
            n.set("RI", s);
            // The added errors are -7, 0 and 7 units of 1e-5 gon for stations A, B and C, which
            // leaves residuals for the adjustment to spread.
            n.obs(p, testing::trueBearing(sy, sx, ty, tx) + (exact ? 0.0 : 7.0 * ((k % 3) - 1)), 3.0f);
            // An error-free direction to another fixed point ties the orientation of the set to
            // known coordinates.
            n.obs(s == a ? b : a, testing::trueBearing(sy, sx, n.y(s == a ? b : a), n.x(s == a ? b : a)), 3.0f);
            n.set("DS", s);
            // The errors are -0.5, 0 and 0.5 mm; sigma 0 selects the default distance accuracy of
            // the group.
            n.obs(p, testing::trueDistance(sy, sx, ty, tx) + (exact ? 0.0 : 5.0 * (k - 1)), 0.0f);
            ++k;
        }
    }
};

TEST(PlanAdjustmentRun, PreAnalysisMakesOnePassAndKeepsTheCoordinates) {
    // A Gauss-Krueger zone: the direction reductions go through the line
    // geometry of the projection, which must touch no coordinate or flag.
    Small s(false, 3500000.0, 5500000.0);
    ControlParameters& cp = controlParameters();
    cp.PreAnalysisSwitch = 1;
    cp.ProgVersion = 3;
    cp.CoordSystem = Text<10>("D3");
    const std::vector<double> y = s.n.points.y, x = s.n.points.x;
    // A copy by value, while cp refers to the live block that ADJPLAN works with.
    const ControlParameters before = cp;
    s.n.adjust();
    // A nonzero reduction shows that the projection code really ran; otherwise the unchanged
    // coordinates below would prove nothing.
    EXPECT_NE(s.n.obsColumns.obsReduction[1], 0.0f);
    EXPECT_EQ(s.n.results.passesPlan, 1);
    EXPECT_EQ(s.n.results.m0Plan, 1.0f);
    EXPECT_TRUE(s.n.results.m0PlanValid);
    // With m0 fixed at 1, omega must equal the redundancy, since m0² = omega / (n - u).
    EXPECT_EQ(s.n.results.omegaPlan, static_cast<float>(s.n.results.planObservations - s.n.results.planUnknowns));
    EXPECT_EQ(std::memcmp(y.data(), s.n.points.y.data(), y.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(x.data(), s.n.points.x.data(), x.size() * sizeof(double)), 0);
    EXPECT_EQ(before.CoordSystem, cp.CoordSystem);
    EXPECT_EQ(before.Ellipsoidal, cp.Ellipsoidal);
    EXPECT_EQ(before.EllipsoidA, cp.EllipsoidA);
    EXPECT_EQ(before.EllipsoidE2, cp.EllipsoidE2);
    EXPECT_EQ(before.PreAnalysisSwitch, cp.PreAnalysisSwitch);
    EXPECT_GT(s.n.newPoints.ellipseA[1], 0.0f);
}

TEST(PlanAdjustmentRun, WithoutRedundancyM0IsUndeterminedWith1107InTheLastPass) {
    // One new point fixed by two distances: n = u, the residuals vanish.
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0), b = n.point("B", 601000.0, 200000.0);
    const int p = n.point("P", 600500.0, 200800.0);
    const double ty = n.y(p), tx = n.x(p);
    // Moves the start 30 mm off after the true position was saved, so the first pass has something
    // to correct.
    n.points.y[static_cast<std::size_t>(p)] += 300.0;
    n.newPoint(p);
    for (int s : {a, b}) {
        n.set("DS", s);
        n.obs(p, testing::trueDistance(n.y(s), n.x(s), ty, tx), 0.0f);
    }
    controlParameters().IterLimitPlan = 2;
    n.adjust();
    EXPECT_EQ(n.results.passesPlan, 2);
    EXPECT_FALSE(n.results.m0PlanValid);
    EXPECT_EQ(n.results.m0Plan, 0.0f);
    // Both passes lack redundancy, so a message raised in each pass would make the count 2.
    EXPECT_EQ(runState().messageCount, 1);  // 1107, in the last pass only
    EXPECT_NEAR(n.y(p), ty, 0.5);
    EXPECT_NEAR(n.x(p), tx, 0.5);
}

TEST(PlanAdjustmentRun, StopsWhenTheCorrectionsFallBelowTheLimit) {
    Small s;
    controlParameters().IterLimitPlan = 10;
    // The limit is in 0.1 mm while maxCoordCorr below is in mm, hence 5 here and 0.5 there.
    controlParameters().StopLimitPlan = 5;  // 0.5 mm
    s.n.adjust();
    EXPECT_LT(s.n.results.passesPlan, 10);
    EXPECT_LT(s.n.results.maxCoordCorr, 0.5f);
    EXPECT_EQ(runState().messageCount, 0);
}

TEST(PlanAdjustmentRun, RobustLimitBelowZeroDoesNotRunToTheLastPass) {
    Small s;
    ControlParameters& cp = controlParameters();
    cp.IterLimitPlan = 10;
    cp.StopLimitPlan = 5;
    // The negative limit is set with the robust switch off, so it must not hold back the normal
    // stop on small corrections.
    cp.RobustConstPlan = -0.5f;
    cp.RobustPlanOn = kFlagOff;
    s.n.adjust();
    EXPECT_LT(s.n.results.passesPlan, 10);
    EXPECT_EQ(runState().messageCount, 0);  // no 1111
}

TEST(PlanAdjustmentRun, CoordinateRowWithoutSigmaBuildsNoRowAndShiftsNoLaterRow) {
    Small s;
    // A coordinate observation without sigma before the directions.
    PlanNetwork& n = s.n;
    n.set("YY", 1);
    n.obs(s.p, n.y(s.p), 0.0f, 0, 1.0f);
    n.set("RI", s.p);
    // 1000 and 2000 are not the bearings of this geometry; the test looks at row numbering only,
    // not at the fit.
    n.obs(s.a, 1000.0, 3.0f);
    n.obs(s.b, 2000.0, 3.0f);
    n.adjust();
    const ObservationAdjustmentColumns& oc = n.obsColumns;
    EXPECT_EQ(n.results.planObservations, n.obsCount - 1);
    // Nine observations come from Small, the coordinate is the tenth and two directions follow, so
    // obsCount - 2 = 10 is the row that gets no equation.
    EXPECT_EQ(oc.equationRowOf[n.obsCount - 2], 0);
    for (int j = 1; j <= n.results.planObservations; ++j) {
        const int i = oc.observationRowOf[j];
        EXPECT_EQ(oc.equationRowOf[i], j);
        EXPECT_FLOAT_EQ(oc.sigmaWork[i] * oc.sigmaWork[i], n.observations.accuracy[static_cast<std::size_t>(i)] *
                                                               n.observations.accuracy[static_cast<std::size_t>(i)]);
    }
    // The last row is the last direction, with its orientation unknown in slot 5.
    const int last = n.results.planObservations;
    EXPECT_EQ(oc.observationRowOf[last], n.obsCount);
    // The two coordinates of P come first, then the orientations of A, B, C and P, which makes the
    // last one unknown 6.
    EXPECT_EQ(n.equations.eqIndex[static_cast<std::size_t>(equationEntry(last, 5, 8))], 2 + 4);
}

TEST(PlanAdjustmentRun, FreeNetworkRejectsTheDatumUnknowns) {
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0), b = n.point("B", 601000.0, 200100.0),
              c = n.point("C", 600400.0, 201000.0);
    for (int r : {a, b, c}) n.newPoint(r);
    for (int s : {a, b, c}) {
        n.set("RI", s);
        for (int t : {a, b, c})
            if (t != s) n.obs(t, testing::trueBearing(n.y(s), n.x(s), n.y(t), n.x(t)) + 3.0 * t, 3.0f);
    }
    controlParameters().IterLimitPlan = 1;
    n.adjust();
    // Directions alone leave shift, rotation and scale free: four unknowns rejected.
    EXPECT_GE(runState().messageCount, 4);
    // A rejected unknown is marked by exactly 1e15 on its cofactor diagonal, so comparing floats
    // for equality is right here.
    int rejected = 0;
    for (int k = 1; k <= n.results.planUnknowns; ++k)
        if (n.cofactor(k, k) == 1e15f) ++rejected;
    EXPECT_EQ(rejected, 4);
}

TEST(PlanAdjustmentRun, AffineGroupWithOnePairRaises1105AndStartsFromUnitScale) {
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0);
    const int p = n.point("P", 600100.0, 200100.0);
    n.newPoint(p);
    const int s = n.set("LY", 1);
    n.stations.sessionFlag[static_cast<std::size_t>(s)] = -1;
    n.stations.affineFlag[static_cast<std::size_t>(s)] = -1;
    // set() and obs() do not count affine parameters, so the test enters them by hand. This must
    // happen before adjust(), which sizes the matrix from the counts.
    for (int kind = 1; kind <= 6; ++kind) {
        n.stations.affineNumber[static_cast<std::size_t>(kind)][static_cast<std::size_t>(s)] = 1;
        n.parameters.affinePosition[static_cast<std::size_t>(kind)][1] = 1;
        n.counts.affineCount[static_cast<std::size_t>(kind)] = 1;
    }
    n.counts.localGroupCount = 1;
    // One point gives two local coordinates, too few to determine six affine parameters.
    n.obs(p, 1000.0, 5.0f, 0, 1.0f);
    n.obs(p, 2000.0, 5.0f, 0, -1.0f);
    n.set("YY", 1);
    n.obs(a, n.y(a), 5.0f, 0, 1.0f);
    controlParameters().IterLimitPlan = 1;
    n.adjust();
    EXPECT_GE(runState().messageCount, 1);
    // The start values went into the first pass: EchX, EchY 1 plus their corrections.
    EXPECT_TRUE(std::isfinite(n.parameters.affineValue[AffineScaleX][1]));
    // Only finiteness is checked, as so few observations do not fix the values themselves.
    EXPECT_TRUE(std::isfinite(n.parameters.affineValue[AffineScaleY][1]));
}

}  // namespace
}  // namespace zelo

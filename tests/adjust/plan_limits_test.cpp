// The planimetric adjustment at its limits: new points without a
// planimetric observation, rows without any sigma, a set of the largest
// size and a job with as many observation rows as the tables hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "adjust/plan_network.h"
#include "common/run_state.h"

namespace zelo {
namespace {

using testing::PlanNetwork;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Two new points give four unknowns even with no row to determine them. The coordinates must come
// back exactly unchanged, m0 must be flagged invalid, and the empty normal matrix must not lead to
// infinite or NaN ellipses.
TEST(PlanLimits, NewPointsWithoutPlanimetricObservations) {
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0);
    const int p = n.point("P", 600100.0, 200200.0), q = n.point("Q", 600300.0, 200100.0);
    n.newPoint(p);
    n.newPoint(q);
    n.set("HH", a);  // a height observation only
    n.obs(p, 12.5, 1.0f);
    controlParameters().IterLimitPlan = 2;
    const double y = n.y(p), x = n.x(q);
    n.adjust();
    EXPECT_EQ(n.results.planObservations, 0);
    EXPECT_EQ(n.results.planUnknowns, 4);
    EXPECT_FALSE(n.results.m0PlanValid);
    EXPECT_EQ(n.results.m0Plan, 0.0f);
    EXPECT_EQ(n.y(p), y);
    EXPECT_EQ(n.x(q), x);
    for (int k = 1; k <= 2; ++k) EXPECT_TRUE(std::isfinite(n.newPoints.ellipseA[at(k)]));
}

TEST(PlanLimits, RowsWithoutAnySigmaWeighTwelveOrdersMore) {
    PlanNetwork n;
    // The observations below pass sigma 0 as well, so neither the row nor its group supplies a
    // sigma.
    n.groups.SigmaDirection[1] = 0.0f;
    n.groups.DistA[1] = 0.0f;
    n.groups.DistB[1] = 0.0f;
    const int a = n.point("A", 600000.0, 200000.0), b = n.point("B", 601000.0, 200000.0),
              c = n.point("C", 600500.0, 201000.0);
    const int p = n.point("P", 600480.0, 200420.0);
    // The true position is saved before the start is shifted by 12 mm and 8 mm; the observations
    // are computed from it, so the adjustment must return to it.
    const double ty = n.y(p), tx = n.x(p);
    n.points.y[at(p)] += 120.0;
    n.points.x[at(p)] -= 80.0;
    n.newPoint(p);
    for (int s : {a, b, c}) {
        n.set("DS", s);
        n.obs(p, testing::trueDistance(n.y(s), n.x(s), ty, tx), 0.0f);
    }
    n.set("RI", p);
    for (int t : {a, b, c}) n.obs(t, testing::trueBearing(ty, tx, n.y(t), n.x(t)), 0.0f);
    controlParameters().IterLimitPlan = 4;
    n.adjust();
    EXPECT_EQ(n.results.planObservations, 6);
    EXPECT_NEAR(n.y(p), ty, 1.0);
    EXPECT_NEAR(n.x(p), tx, 1.0);
    // Very large weights could overflow or cancel to NaN in single precision, so the cofactors are
    // checked for finite values.
    for (int j = 1; j <= 6; ++j) EXPECT_TRUE(std::isfinite(n.obsColumns.rowCofactor[j])) << j;
    for (int k = 1; k <= n.results.planUnknowns; ++k) EXPECT_TRUE(std::isfinite(n.cofactor(k, k))) << k;
}

TEST(PlanLimits, SetOfFiveHundredDirections) {
    PlanNetwork n;
    const int p = n.point("P", 600000.0, 200000.0);
    const double ty = n.y(p), tx = n.x(p);
    std::vector<int> targets;
    for (int k = 0; k < 500; ++k) {
        // The targets stand evenly on a circle of 800 m around the true P; T0 has b = 0 and lies
        // exactly in the direction of x.
        const double b = 2.0 * 3.141592653589793 * k / 500.0;
        targets.push_back(n.point("T" + std::to_string(k), 600000.0 + 800.0 * std::sin(b), 200000.0 + 800.0 * std::cos(b)));
    }
    n.points.y[at(p)] += 90.0;
    n.points.x[at(p)] += 60.0;
    n.newPoint(p);
    n.set("RI", p);
    // Each reading is the bearing plus 3e6, wrapped at 4e7, so the orientation to be found is
    // -3e6, that is 37000000.
    for (int t : targets) n.obs(t, std::fmod(testing::trueBearing(ty, tx, n.y(t), n.x(t)) + 3e6, 4e7), 3.0f);
    n.set("DS", targets[0]);
    n.obs(p, 8e6, 2.0f);
    controlParameters().IterLimitPlan = 4;
    n.adjust();
    EXPECT_EQ(n.results.planObservations, 501);
    EXPECT_NEAR(n.y(p), ty, 1.0);
    EXPECT_NEAR(n.x(p), tx, 1.0);
    // remainder folds whole circles away, so -3000000 and 37000000 count as the same orientation.
    EXPECT_NEAR(std::remainder(n.unknowns.dirOrientation[1] - 37000000.0, 4e7), 0.0, 1.0);
}

TEST(PlanLimits, AsManyObservationRowsAsTheTablesHold) {
    capacityLimits().set();
    const int limit = capacityLimits().MaxObservations;
    PlanNetwork n(2000, 500, limit + 1);
    const int p = n.point("P", 600000.0, 200000.0);
    n.newPoint(p);
    // Given coordinates of P, y and x rows alternating, in sets of 500.
    double sy = 0, sx = 0;
    std::uint32_t seed = 99;
    for (int i = 0; i < limit; ++i) {
        if (i % 500 == 0) n.set("YY", 1);
        // Unsigned arithmetic wraps by definition, so the sequence is the same in every run. The
        // upper 24 bits become a fraction in [0, 1) and then an error from -20 up to 20, or 2 mm
        // either way.
        seed = seed * 1664525u + 1013904223u;
        const double e = static_cast<double>(seed >> 8) / 16777216.0 * 40.0 - 20.0;
        const bool yRow = i % 2 == 0;
        const double v = (yRow ? 600000e4 : 200000e4) + e;
        (yRow ? sy : sx) += v;
        // The last argument tells the kinds of row apart: 1 for y and -1 for x.
        n.obs(p, v, 2.0f, 0, yRow ? 1.0f : -1.0f);
    }
    n.points.y[at(p)] += 55.0;
    controlParameters().IterLimitPlan = 2;
    n.adjust();
    EXPECT_EQ(n.results.planObservations, limit);
    // The last row must have reached the tables, not just been counted.
    EXPECT_EQ(n.obsColumns.observationRowOf[limit], limit);
    // Equal weights: the means of the values.
    EXPECT_NEAR(n.y(p), sy / (limit / 2), 0.01);
    EXPECT_NEAR(n.x(p), sx / (limit / 2), 0.01);
    // The cofactor of a mean is sigma squared over the number of values: with sigma 2 and 1000
    // rows for y it would be 0.004.
    EXPECT_NEAR(n.cofactor(1, 1), 4.0 / (limit / 2), 1e-9);
}

}  // namespace
}  // namespace zelo

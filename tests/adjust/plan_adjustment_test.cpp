/*
 * Runs the planimetric adjustment and an independent least-squares solution on the same networks
 * and requires the same numbers. Each case fills a TwinNetwork, whose net side feeds adjust() and
 * whose ref side feeds PlanReference, so both sides must describe the same unknowns and
 * observations. The one parameterised test then compares counts, coordinates, mean errors,
 * ellipses, residual cofactors, orientations and systematic parameters. The program's tables count
 * from 1 and the reference's matrices from 0, which explains the index shifts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adjust/plan_network.h"
#include "adjust/plan_reference.h"
#include "adjust/twin_network.h"

namespace zelo {
namespace {

using testing::PlanNetwork;
using testing::PlanReference;
using testing::ReferenceNetwork;
using testing::ReferenceObservation;
using testing::ReferenceSolution;
using testing::TwinNetwork;
using testing::directionNetwork;
using testing::triangle;

// The name becomes the suffix of the test name, so it must be unique and hold only letters and
// digits; build receives a fresh TwinNetwork.
struct NetworkCase {
    std::string name;
    std::function<void(TwinNetwork&)> build;
};

const std::vector<NetworkCase>& networkCases() {
    // A function-local static is built on first use, so test registration does not depend on the
    // initialisation order of globals.
    static const std::vector<NetworkCase> cases = {
        {"DirectionsAndDistancesMedian", [](TwinNetwork& t) { directionNetwork(t); }},
        {"DirectionsAndDistancesMean",
         [](TwinNetwork& t) {
             // Only the program is given the changed mode; the reference stays the same, so the
             // mode must not move the final solution.
             directionNetwork(t);
             controlParameters().RobustPlanMode = 1;
         }},
        {"DistanceScaleAndConstantEstimated",
         [](TwinNetwork& t) {
             int a, b, c, p, q;
             triangle(t, a, b, c, p, q);
             PlanNetwork& n = t.net;
             t.distanceGroup();
             // Scale and constant are declared on both sides, as positions and counts in net and
             // as counts in ref; otherwise the numbers of unknowns differ. The two 0 arguments of
             // distances are their reference indices.
             n.parameters.scalePosition[7] = 1;
             n.counts.scaleCount = 1;
             n.parameters.addConstPosition[8] = 1;
             n.parameters.addConstGiven[8] = 0.0f;
             n.counts.addConstCount = 1;
             t.ref.scales = 1;
             t.ref.addConsts = 1;
             t.directions(a, {b, c, p, q});
             t.directions(p, {a, b, c, q});
             t.directions(q, {p, b, c, a});
             t.distances(p, {a, b, c, q}, 5, 0, 0, 0.0, 0.0, 12.0, 3.0);
             t.distances(q, {a, b, c}, 5, 0, 0, 0.0, 0.0, 12.0, 3.0);
             t.distances(a, {b, c}, 5, 0, 0, 0.0, 0.0, 12.0, 3.0);
         }},
        {"DistanceScaleAndConstantGiven",
         [](TwinNetwork& t) {
             int a, b, c, p, q;
             triangle(t, a, b, c, p, q);
             PlanNetwork& n = t.net;
             t.distanceGroup();
             // No position or count is set here, so both values are applied as known corrections;
             // the -1 arguments tell the reference that there is no unknown.
             n.parameters.scaleGiven[7] = 10.0f;
             n.parameters.addConstGiven[8] = 2.0f;
             t.directions(p, {a, b, c, q});
             t.directions(q, {p, b, c, a});
             t.distances(p, {a, b, c, q}, 5, -1, -1, 10.0, 2.0);
             t.distances(q, {a, b, c}, 5, -1, -1, 10.0, 2.0);
         }},
        {"AzimuthsWithGroupOrientation",
         [](TwinNetwork& t) {
             int a, b, c, p, q;
             triangle(t, a, b, c, p, q);
             PlanNetwork& n = t.net;
             // Group 4 is linked to orientation 3, which takes the first position. The azimuth
             // from c uses group 0 and index -1 and so carries no orientation unknown.
             n.groups.AziLink[4] = 3;
             n.parameters.azOrientPosition[3] = 1;
             n.counts.azOrientCount = 1;
             t.ref.azOrientations = 1;
             t.azimuths(a, {p, q}, 4, 0, 1500.0);
             t.azimuths(b, {p, q}, 4, 0, 1500.0);
             t.azimuths(c, {p}, 0, -1, 0.0);
             t.distances(p, {a, c, q});
             t.distances(q, {b});
         }},
        {"CoordinatesAndDifferences",
         [](TwinNetwork& t) {
             int a, b, c, p, q;
             triangle(t, a, b, c, p, q);
             t.coordinates({p}, 5.0f);
             t.differences(p, {q}, 2.0f);
             t.differences(a, {q, p}, 3.0f);
             t.directions(q, {a, b, c, p});
         }},
    };
    return cases;
}

class PlanAgainstReference : public ::testing::TestWithParam<NetworkCase> {};

// Put the reference value second, as it is the divisor. The floor of 1e-30 avoids 0 / 0 when both
// values are zero.
double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-30); }

TEST_P(PlanAgainstReference, AgreesWithAnIndependentLeastSquaresSolution) {
    TwinNetwork t;
    GetParam().build(t);
    PlanReference reference(t.ref);
    const ReferenceSolution s = reference.solve();
    t.net.adjust();
    const PlanNetwork& n = t.net;
    const JobResultCells& r = n.results;
    // These stop the test on a mismatch, since the loops below index both solutions with the
    // reference's counts.
    ASSERT_EQ(r.planUnknowns, s.u);
    ASSERT_EQ(r.planObservations, s.n);

    for (std::size_t q = 1; q < t.ref.y.size(); ++q) {
        const int row = t.row(static_cast<int>(q));
        EXPECT_NEAR(n.y(row), s.y[q], 1.0) << "point " << q;  // 0.1 mm
        EXPECT_NEAR(n.x(row), s.x[q], 1.0) << "point " << q;
    }
    ASSERT_TRUE(r.m0PlanValid);
    EXPECT_LT(relative(r.m0Plan, s.m0), 1e-3) << r.m0Plan << " " << s.m0;
    // The tolerance is twice that of m0 because omega grows with the square of m0: 0.1 % in m0 is
    // about 0.2 % in omega.
    EXPECT_LT(relative(r.omegaPlan, s.omega), 2e-3);
    // Mean errors of every unknown, and the ellipses of the points.
    for (int k = 1; k <= s.u; ++k)
        EXPECT_LT(relative(r.m0Plan * std::sqrt(n.cofactor(k, k)), s.m0 * std::sqrt(s.Q(k - 1, k - 1))), 1e-3)
            << "unknown " << k;
    for (int k = 1; k <= t.ref.newPoints; ++k) {
        // Each point has y before x, so point 1 uses Q(0, 0) and Q(1, 1). With qyy = qxx = 2.5 and
        // qyx = 1.5, w is 3, the half axes are 2 and 1 and theta is 50 gon. The axes are compared
        // without the factor m0.
        const double qyy = s.Q(2 * k - 2, 2 * k - 2), qxx = s.Q(2 * k - 1, 2 * k - 1), qyx = s.Q(2 * k - 2, 2 * k - 1);
        const double w = std::sqrt((qxx - qyy) * (qxx - qyy) + 4 * qyx * qyx);
        const double a = std::sqrt(0.5 * (qyy + qxx + w));
        const double b = std::sqrt(0.5 * (qyy + qxx - w));
        const double theta = std::atan2(2 * qyx, qxx - qyy + w) * 200.0 / 3.141592653589793;
        EXPECT_LT(relative(n.newPoints.ellipseA[static_cast<std::size_t>(k)], a), 1e-3);
        EXPECT_LT(relative(n.newPoints.ellipseB[static_cast<std::size_t>(k)], b), 1e-3);
        // The program's factor is 63.662 per radian.
        EXPECT_NEAR(n.newPoints.ellipseAzimuth[static_cast<std::size_t>(k)], theta * 63.662 / (200.0 / 3.141592653589793),
                    1e-3);
    }
    // q_vv by observation.
    for (int j = 1; j <= s.n; ++j) {
        const int i = n.obsColumns.observationRowOf[j];
        // Every row in these cases is planimetric, so none is skipped and row j is also
        // observation j.
        ASSERT_EQ(i, j);
        const double sigma = t.ref.obs[static_cast<std::size_t>(i - 1)].sigma;
        // Dividing by sigma squared gives a share between 0 and 1, so one absolute tolerance suits
        // rows of any sigma.
        EXPECT_NEAR(n.obsColumns.rowCofactor[j] / (sigma * sigma), s.qvv[static_cast<std::size_t>(i - 1)] / (sigma * sigma),
                    1e-3)
            << "row " << j;
    }
    // Orientations and the systematic parameters.
    for (int o = 0; o < t.ref.orientations; ++o) {
        const double mine = n.unknowns.dirOrientation[static_cast<std::size_t>(o + 1)];
        // Wraps the difference into half a circle either way, a full circle being 4e7. For 1
        // against 39999999 the sum is 60000002, fmod leaves 20000002 and the result is 2.
        double diff = std::fmod(mine - s.orientation[static_cast<std::size_t>(o)] + 8e7 + 2e7, 4e7) - 2e7;
        EXPECT_NEAR(diff, 0.0, 5.0) << "orientation " << o;  // 0.5 cc
    }
    // The parameters run in the order coordinates, scales, constants, direction orientations,
    // azimuth orientations. With two new points the first scale has index 4.
    const int scaleBase = 2 * t.ref.newPoints;
    for (int g = 0; g < t.ref.scales; ++g)
        EXPECT_NEAR(n.parameters.scaleValue[7], s.parameters(scaleBase + g), 0.01);
    for (int g = 0; g < t.ref.addConsts; ++g)
        EXPECT_NEAR(n.parameters.addConstValue[8], s.parameters(scaleBase + t.ref.scales + g), 0.01);
    for (int g = 0; g < t.ref.azOrientations; ++g) {
        const int k = 2 * t.ref.newPoints + t.ref.scales + t.ref.addConsts + t.ref.orientations + g;
        // The program holds the value in a unit ten times finer than the reference's; the mean
        // error is compared without that factor.
        EXPECT_NEAR(n.parameters.azOrientValue[3], 10.0 * s.parameters(k), 5.0);
        EXPECT_LT(relative(n.parameters.azOrientMeanError[3], s.m0 * std::sqrt(s.Q(k, k))), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, PlanAgainstReference, ::testing::ValuesIn(networkCases()),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zelo

// The set-up of the planimetric adjustment: a-priori sigmas from the
// group defaults and the centring errors, given-coordinate sets without a
// station, the misclosures of geographic coordinates in mm and the
// averaged rotations of GPS sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "adjust/plan_adjustment.h"
#include "adjust/plan_network.h"

namespace zelo {
namespace {

using testing::PlanNetwork;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

struct SigmaCase {
    std::string name;
    std::string type;         // "RI" or "DS"
    double metres;            // length of the line
    float given;              // the observation's own sigma (0: none)
    float setSigma;           // the set's direction sigma
    float groupSigma;         // the group's direction sigma
    float stationCentring;    // mm
    float targetCentring;     // mm
    float defaultCentring;    // mm
    float distA, distB, distC;  // mm, mm/km, mm/km^2
    float expected;           // cc or mm
    bool defaulted;
};

class PlanSigmaDefaults : public ::testing::TestWithParam<SigmaCase> {};

TEST_P(PlanSigmaDefaults, FillMissingSigmasFromTheGroupAndTheCentring) {
    const SigmaCase& c = GetParam();
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0);
    const int b = n.point("B", 600000.0 + c.metres, 200000.0);
    n.groups.SigmaDirection[3] = c.groupSigma;
    n.groups.DistA[3] = c.distA;
    n.groups.DistB[3] = c.distB;
    n.groups.DistC[3] = c.distC;
    const int s = n.set(c.type, a);
    n.stations.stationCentring[at(s)] = c.stationCentring;
    n.stations.stationAccuracy[at(s)] = c.setSigma;
    const double value = c.type == "DS" ? c.metres * 1e4 : 1000.0;
    const int i = n.obs(b, value, c.given, -3);  // the group's magnitude counts
    n.observations.centringError[at(i)] = c.targetCentring;
    controlParameters().CenteringDefault = c.defaultCentring;
    n.prepare();
    plan::firstPassEquations(n.tables(), n.values());
    EXPECT_NEAR(n.observations.accuracy[at(i)], c.expected, 1e-5f * std::max(1.0f, c.expected));
    EXPECT_EQ(n.obsColumns.sigmaDefaulted[at(i)], c.defaulted ? -1 : 0);
}

// Centring terms c * 6366197.7 / d for d in 0.1 mm.
float centringTerm(float c, double metres) { return static_cast<float>(c * 6366197.7 / (metres * 1e4)); }
float root(float a, float b, float c) { return std::sqrt(a * a + b * b + c * c); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanSigmaDefaults,
    ::testing::Values(
        SigmaCase{"DirectionFromTheGroup", "RI", 500.0, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 5.0f, true},
        SigmaCase{"SetSigmaBeforeTheGroup", "RI", 500.0, 0.0f, 2.5f, 5.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 2.5f, true},
        SigmaCase{"OwnSigmaKept", "RI", 500.0, 1.5f, 2.5f, 5.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, 1.5f, false},
        // 100 m, station centring 1 mm and target centring 0.5 mm: 6.37 cc and 3.18 cc.
        SigmaCase{"CentringOfBothEnds", "RI", 100.0, 0.0f, 0.0f, 5.0f, 1.0f, 0.5f, 0.0f, 0, 0, 0,
                  root(5.0f, centringTerm(1.0f, 100.0), centringTerm(0.5f, 100.0)), true},
        // A centring of 1e-5 or less is absent: the station takes the default, the target none.
        SigmaCase{"TinyCentringsCountAsAbsent", "RI", 100.0, 0.0f, 0.0f, 5.0f, 1e-5f, 1e-5f, 2.0f, 0, 0, 0,
                  root(5.0f, centringTerm(2.0f, 100.0), 0.0f), true},
        SigmaCase{"AllDefaultsZero", "RI", 500.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f, true},
        // 1000 m with 1 mm + 1 mm/km: the group terms add, 2 mm.
        SigmaCase{"DistanceGroupTermsAdd", "DS", 1000.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f,
                  true},
        SigmaCase{"DistanceCentringInQuadrature", "DS", 2000.0, 0.0f, 0.0f, 0.0f, 1.5f, 0.8f, 0.0f, 1.0f, 1.0f, 0.5f,
                  root(1.5f, 0.5f * 4.0f + 1.0f * 2.0f + 1.0f, 0.8f), true}),
    [](const ::testing::TestParamInfo<SigmaCase>& info) { return info.param.name; });

TEST(PlanSigmaDefaults, DirectionWithoutAnySigmaWeighsTwelveOrdersMore) {
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0), b = n.point("B", 600500.0, 200000.0);
    const int p = n.point("P", 600200.0, 200300.0);
    n.newPoint(p);
    n.groups.SigmaDirection[1] = 0.0f;
    n.set("RI", a);
    n.obs(b, 0.0, 0.0f);
    n.obs(p, 1000.0, 0.0f);
    n.prepare();
    plan::firstPassEquations(n.tables(), n.values());
    EXPECT_EQ(n.obsColumns.rowCofactor[1], 0.0f);
    // Its normal-matrix diagonal of the orientation: two rows of weight 1e12.
    const int k = 3;  // after the two coordinates of P
    const float w = 1.0f / (0.0f + 1e-12f);
    EXPECT_EQ(n.cofactor(k, k), w + w);
}

// ---- given coordinates without a station ----

TEST(PlanGivenCoordinates, SetWithoutStationAdjustsLikeCoordinates) {
    std::vector<double> result[2];
    for (int variant = 0; variant < 2; ++variant) {
        PlanNetwork n;
        const int a = n.point("A", 600000.0, 200000.0), b = n.point("B", 600800.0, 200100.0);
        const int p = n.point("P", 600300.0, 200500.0);
        n.points.y[at(p)] += 250.0;
        n.newPoint(p);
        n.set("DS", a);
        n.obs(p, testing::trueDistance(600000e4, 200000e4, 600300e4, 200500e4) + 12.0, 2.0f);
        n.set("DS", b);
        n.obs(p, testing::trueDistance(600800e4, 200100e4, 600300e4, 200500e4) - 7.0, 2.0f);
        // "EE" sets carry station row -1; "YY" sets station row 1.
        n.set(variant == 0 ? "EE" : "YY", variant == 0 ? -1 : 1);
        n.obs(p, 600300e4 + 31.0, 4.0f, 0, 1.0f);
        n.obs(p, 200500e4 - 18.0, 4.0f, 0, -1.0f);
        n.adjust();
        EXPECT_EQ(n.results.planObservations, 4);
        result[variant] = {n.y(p), n.x(p), n.results.m0Plan, n.cofactor(1, 1), n.cofactor(1, 2), n.cofactor(2, 2)};
    }
    EXPECT_EQ(result[0], result[1]);
}

// ---- geographic misclosures in mm ----

TEST(PlanGivenCoordinates, GeographicMisclosuresAreMillimetresOnTheSphere) {
    PlanNetwork n;
    ControlParameters& cp = controlParameters();
    cp.Ellipsoidal = kFlagOn;
    const double r = 6.38e10;  // 0.1 mm
    n.points.MeanRadius = r;
    const double deg = 3.141592653589793 / 180.0;
    const int a = n.point("A", 0.0, 0.0);
    const int p = n.point("P", 0.0, 0.0);
    n.points.y[at(a)] = 8.5 * deg;
    n.points.x[at(a)] = 47.0 * deg;
    n.points.y[at(p)] = 8.51 * deg;
    n.points.x[at(p)] = 47.02 * deg;
    n.newPoint(p);
    const double dl = 3e-9, dp = -2e-9;  // radians
    n.set("EE", -1);
    const int iy = n.obs(p, n.points.y[at(p)] + dl, 5.0f, 0, 1.0f);
    const int ix = n.obs(p, n.points.x[at(p)] + dp, 5.0f, 0, -1.0f);
    n.set("DE", a);
    const int jy = n.obs(p, n.points.y[at(p)] - n.points.y[at(a)] + dl, 5.0f, 0, 1.0f);
    const int jx = n.obs(p, n.points.x[at(p)] - n.points.x[at(a)] + dp, 5.0f, 0, -1.0f);
    n.prepare();
    plan::firstPassEquations(n.tables(), n.values());
    const double phi = n.points.x[at(p)], mean = 0.5 * (n.points.x[at(a)] + phi);
    EXPECT_NEAR(n.obsColumns.reducedObs[at(iy)], dl * r * std::cos(phi) * 0.1, 1e-4);
    EXPECT_NEAR(n.obsColumns.reducedObs[at(ix)], dp * r * 0.1, 1e-4);
    EXPECT_NEAR(n.obsColumns.reducedObs[at(jy)], dl * r * std::cos(mean) * 0.1, 1e-4);
    EXPECT_NEAR(n.obsColumns.reducedObs[at(jx)], dp * r * 0.1, 1e-4);
    EXPECT_GT(std::fabs(n.obsColumns.reducedObs[at(iy)]), 5.0f);  // mm, not radians
}

// ---- averaged session rotations ----

TEST(PlanSessionStart, AGroupWithoutPairsFeedsNoAverageAndAnUnfedPositionStaysZero) {
    PlanNetwork n;
    const int a = n.point("A", 600000.0, 200000.0), b = n.point("B", 601000.0, 200000.0);
    const int c = n.point("C", 600000.0, 201000.0);
    const int p = n.point("P", 600400.0, 200600.0);
    n.newPoint(p);
    // Rotation numbers 1 (two groups) and 2 (no group).
    n.parameters.gpsPosition[GpsRotation][1] = 1;
    n.parameters.gpsPosition[GpsRotation][2] = 2;
    n.counts.gpsCount[GpsRotation] = 2;
    n.counts.localGroupCount = 2;
    // Group 1: local coordinates turned by 30 gon from the network's.
    const double turn = 30.0 * 3.141592653589793 / 200.0;
    const int s1 = n.set("LY", 1);
    n.stations.sessionFlag[at(s1)] = -1;
    n.stations.parameterNumber[GpsRotation][at(s1)] = 1;
    double cy = 0, cx = 0;
    for (int t : {a, b, c}) {
        cy += n.y(t) / 3.0;
        cx += n.x(t) / 3.0;
    }
    for (int t : {a, b, c}) {
        const double dy = n.y(t) - cy, dx = n.x(t) - cx;
        n.obs(t, 5e6 + dy * std::cos(turn) - dx * std::sin(turn), 3.0f, 0, 1.0f);
        n.obs(t, 7e6 + dy * std::sin(turn) + dx * std::cos(turn), 3.0f, 0, -1.0f);
    }
    // Group 2 shares number 1 but has no pair (its x row has no sigma).
    const int s2 = n.set("LY", 1);
    n.stations.sessionFlag[at(s2)] = -1;
    n.stations.parameterNumber[GpsRotation][at(s2)] = 1;
    n.obs(p, 1e6, 3.0f, 0, 1.0f);
    n.obs(p, 2e6, -1.0f, 0, -1.0f);
    n.prepare();
    plan::firstPassEquations(n.tables(), n.values());
    EXPECT_NEAR(n.parameters.gpsValue[GpsRotation][1], 3e6, 1.0);  // 1e-5 gon
    EXPECT_EQ(n.parameters.gpsAverageCount[1][1], 1);
    EXPECT_EQ(n.parameters.gpsValue[GpsRotation][2], 0.0);
    EXPECT_EQ(n.parameters.gpsAverageCount[1][2], 0);
}

}  // namespace
}  // namespace zelo

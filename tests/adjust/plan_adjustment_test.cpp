#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adjust/plan_network.h"
#include "adjust/plan_reference.h"

namespace zelo {
namespace {

using testing::PlanNetwork;
using testing::PlanReference;
using testing::ReferenceNetwork;
using testing::ReferenceObservation;
using testing::ReferenceSolution;

// A network built twice: in the program's tables and for the reference.
// Observations are made from true coordinates with small deterministic
// errors; the approximate coordinates of the new points are off by a few
// centimetres.
class TwinNetwork {
public:
    explicit TwinNetwork(std::uint32_t seed = 12345) : seed_(seed) {
        // Point index 0 is unused.
        ref.y.push_back(0.0);
        ref.x.push_back(0.0);
        ref.position.push_back(0);
    }

    int fixed(const std::string& name, double y, double x) { return add(name, y, x, false); }
    int free(const std::string& name, double y, double x) { return add(name, y, x, true); }

    void directions(int station, const std::vector<int>& targets, float sigma = 3.0f) {
        net.set("RI", row(station));
        const int orientation = ref.orientations++;
        const double o = 1234567.0 + 1000.0 * orientation;  // the instrument's zero
        for (int t : targets) {
            const double b = bearing(station, t);
            double v = std::fmod(b - o + 8e7, 4e7) + noise(sigma * 10.0);
            net.obs(row(t), v, sigma);
            ReferenceObservation r{ReferenceObservation::Direction};
            r.from = station;
            r.to = t;
            r.value = v;
            r.sigma = sigma;
            r.orientation = orientation;
            ref.obs.push_back(r);
        }
    }

    // Azimuths ("AP": no reduction) of one group; azGroup the reference's
    // orientation unknown or -1; groupOffset added to the true bearing.
    void azimuths(int station, const std::vector<int>& targets, int group, int azGroup, double groupOffset,
                  float sigma = 3.0f) {
        net.set("AP", row(station));
        for (int t : targets) {
            const double v = std::fmod(bearing(station, t) - groupOffset + 8e7, 4e7) + noise(sigma * 10.0);
            net.obs(row(t), v, sigma, group);
            ReferenceObservation r{ReferenceObservation::Azimuth};
            r.from = station;
            r.to = t;
            r.value = v;
            r.sigma = sigma;
            r.azGroup = azGroup;
            ref.obs.push_back(r);
        }
    }

    // Distances of group g; the true distance less scale and constant.
    void distances(int station, const std::vector<int>& targets, int group = 1, int scale = -1, int addConst = -1,
                   double givenScale = 0.0, double givenAdd = 0.0, double trueScale = 0.0, double trueAdd = 0.0) {
        net.set("DS", row(station));
        for (int t : targets) {
            const double d = distance(station, t);
            const double km = d * 1e-7;
            const double v = d - 10.0 * (km * (scale >= 0 ? trueScale : givenScale) + (addConst >= 0 ? trueAdd : givenAdd)) +
                             noise(10.0 * sigmaOf(d));
            net.obs(row(t), v, 0.0f, group);
            ReferenceObservation r{ReferenceObservation::Distance};
            r.from = station;
            r.to = t;
            r.value = v;
            r.sigma = sigmaOf(v);
            r.scale = scale;
            r.addConst = addConst;
            r.givenScale = givenScale;
            r.givenAdd = givenAdd;
            ref.obs.push_back(r);
        }
    }

    // Coordinates of the points, y and x rows, sigma in mm.
    void coordinates(const std::vector<int>& targets, float sigma) {
        net.set("YY", 1);
        for (int t : targets) {
            for (int axis = 0; axis < 2; ++axis) {
                const double v = (axis == 0 ? trueY_[at(t)] : trueX_[at(t)]) + noise(10.0 * sigma);
                net.obs(row(t), v, sigma, 0, axis == 0 ? 1.0f : -1.0f);
                ReferenceObservation r{axis == 0 ? ReferenceObservation::CoordY : ReferenceObservation::CoordX};
                r.to = t;
                r.value = v;
                r.sigma = sigma;
                ref.obs.push_back(r);
            }
        }
    }

    void differences(int station, const std::vector<int>& targets, float sigma) {
        net.set("DY", row(station));
        for (int t : targets) {
            for (int axis = 0; axis < 2; ++axis) {
                const double v = (axis == 0 ? trueY_[at(t)] - trueY_[at(station)] : trueX_[at(t)] - trueX_[at(station)]) +
                                 noise(10.0 * sigma);
                net.obs(row(t), v, sigma, 0, axis == 0 ? 1.0f : -1.0f);
                ReferenceObservation r{axis == 0 ? ReferenceObservation::DiffY : ReferenceObservation::DiffX};
                r.from = station;
                r.to = t;
                r.value = v;
                r.sigma = sigma;
                ref.obs.push_back(r);
            }
        }
    }

    // Distance group 5 with scale designator 7 and addition constant 8.
    void distanceGroup() {
        net.groups.DistScaleId[5] = 7;
        net.parameters.scaleDesignatorInUse[5] = 7;
        net.groups.DistAddId[5] = 8;
    }

    int row(int point) const { return rows_[at(point)]; }
    static std::size_t at(int i) { return static_cast<std::size_t>(i); }

    PlanNetwork net;
    ReferenceNetwork ref;

private:
    int add(const std::string& name, double y, double x, bool isNew) {
        const int point = static_cast<int>(rows_.size());
        const double dy = isNew ? noise(300.0) + 150.0 : 0.0;
        const double dx = isNew ? noise(300.0) - 120.0 : 0.0;
        const int r = net.point(name, y + dy * 1e-4, x + dx * 1e-4);
        rows_.push_back(r);
        trueY_.push_back(y * 1e4);
        trueX_.push_back(x * 1e4);
        ref.y.push_back(net.y(r));
        ref.x.push_back(net.x(r));
        if (isNew) {
            net.newPoint(r);
            ref.position.push_back(++ref.newPoints);
        } else {
            ref.position.push_back(0);
        }
        return point;
    }
    double bearing(int s, int t) const {
        double b = PlanReference::bearing(trueY_[at(s)], trueX_[at(s)], trueY_[at(t)], trueX_[at(t)]);
        return b < 0 ? b + 4e7 : b;
    }
    double distance(int s, int t) const {
        return std::hypot(trueY_[at(t)] - trueY_[at(s)], trueX_[at(t)] - trueX_[at(s)]);
    }
    // The default sigma of a distance of group 1 (1 mm + 1 mm/km).
    static double sigmaOf(double d) { return static_cast<float>(1.0f + 1.0f * static_cast<float>(d * 1e-7)); }
    // A deterministic error in (-scale/2, scale/2).
    double noise(double scale) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return (static_cast<double>(seed_ >> 8) / 16777216.0 - 0.5) * scale;
    }

    std::uint32_t seed_;
    std::vector<int> rows_{0};
    std::vector<double> trueY_{0.0}, trueX_{0.0};
};

struct NetworkCase {
    std::string name;
    std::function<void(TwinNetwork&)> build;
};

// Five fixed and new points of a small triangulation: A, B, C fixed.
void triangle(TwinNetwork& t, int& a, int& b, int& c, int& p, int& q) {
    t.ref.position.reserve(8);
    a = t.fixed("A", 600000.0, 200000.0);
    b = t.fixed("B", 603000.0, 200500.0);
    c = t.fixed("C", 601200.0, 203100.0);
    p = t.free("P", 601500.0, 201200.0);
    q = t.free("Q", 602400.0, 202000.0);
}

void directionNetwork(TwinNetwork& t) {
    int a, b, c, p, q;
    triangle(t, a, b, c, p, q);
    t.directions(a, {b, c, p, q});
    t.directions(b, {a, c, p, q});
    t.directions(p, {a, b, c, q});
    t.directions(q, {p, b, c});
    t.distances(p, {a, b, q});
    t.distances(q, {c, b});
}

const std::vector<NetworkCase>& networkCases() {
    static const std::vector<NetworkCase> cases = {
        {"DirectionsAndDistancesMedian", [](TwinNetwork& t) { directionNetwork(t); }},
        {"DirectionsAndDistancesMean",
         [](TwinNetwork& t) {
             directionNetwork(t);
             controlParameters().RobustPlanMode = 1;
         }},
        {"DistanceScaleAndConstantEstimated",
         [](TwinNetwork& t) {
             int a, b, c, p, q;
             triangle(t, a, b, c, p, q);
             PlanNetwork& n = t.net;
             t.distanceGroup();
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

double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-30); }

TEST_P(PlanAgainstReference, AgreesWithAnIndependentLeastSquaresSolution) {
    TwinNetwork t;
    GetParam().build(t);
    PlanReference reference(t.ref);
    const ReferenceSolution s = reference.solve();
    t.net.adjust();
    const PlanNetwork& n = t.net;
    const JobResultCells& r = n.results;
    ASSERT_EQ(r.planUnknowns, s.u);
    ASSERT_EQ(r.planObservations, s.n);

    for (std::size_t q = 1; q < t.ref.y.size(); ++q) {
        const int row = t.row(static_cast<int>(q));
        EXPECT_NEAR(n.y(row), s.y[q], 1.0) << "point " << q;  // 0.1 mm
        EXPECT_NEAR(n.x(row), s.x[q], 1.0) << "point " << q;
    }
    ASSERT_TRUE(r.m0PlanValid);
    EXPECT_LT(relative(r.m0Plan, s.m0), 1e-3) << r.m0Plan << " " << s.m0;
    EXPECT_LT(relative(r.omegaPlan, s.omega), 2e-3);
    // Mean errors of every unknown, and the ellipses of the points.
    for (int k = 1; k <= s.u; ++k)
        EXPECT_LT(relative(r.m0Plan * std::sqrt(n.cofactor(k, k)), s.m0 * std::sqrt(s.Q(k - 1, k - 1))), 1e-3)
            << "unknown " << k;
    for (int k = 1; k <= t.ref.newPoints; ++k) {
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
        ASSERT_EQ(i, j);
        const double sigma = t.ref.obs[static_cast<std::size_t>(i - 1)].sigma;
        EXPECT_NEAR(n.obsColumns.rowCofactor[j] / (sigma * sigma), s.qvv[static_cast<std::size_t>(i - 1)] / (sigma * sigma),
                    1e-3)
            << "row " << j;
    }
    // Orientations and the systematic parameters.
    for (int o = 0; o < t.ref.orientations; ++o) {
        const double mine = n.unknowns.dirOrientation[static_cast<std::size_t>(o + 1)];
        double diff = std::fmod(mine - s.orientation[static_cast<std::size_t>(o)] + 8e7 + 2e7, 4e7) - 2e7;
        EXPECT_NEAR(diff, 0.0, 5.0) << "orientation " << o;  // 0.5 cc
    }
    const int scaleBase = 2 * t.ref.newPoints;
    for (int g = 0; g < t.ref.scales; ++g)
        EXPECT_NEAR(n.parameters.scaleValue[7], s.parameters(scaleBase + g), 0.01);
    for (int g = 0; g < t.ref.addConsts; ++g)
        EXPECT_NEAR(n.parameters.addConstValue[8], s.parameters(scaleBase + t.ref.scales + g), 0.01);
    for (int g = 0; g < t.ref.azOrientations; ++g) {
        const int k = 2 * t.ref.newPoints + t.ref.scales + t.ref.addConsts + t.ref.orientations + g;
        EXPECT_NEAR(n.parameters.azOrientValue[3], 10.0 * s.parameters(k), 5.0);
        EXPECT_LT(relative(n.parameters.azOrientMeanError[3], s.m0 * std::sqrt(s.Q(k, k))), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, PlanAgainstReference, ::testing::ValuesIn(networkCases()),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zelo

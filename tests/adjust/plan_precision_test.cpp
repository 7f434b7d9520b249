// Robust clipping, effects of undetected errors and relative precision on
// small networks, against an independent double-precision solution: the
// reference's cofactor matrix, variance factor and redundancies (Eigen),
// and plain solves of the observation equations the program built.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <Eigen/Dense>
#include <boost/math/distributions/normal.hpp>

#include "adjust/effect_lists.h"
#include "adjust/relative_precision.h"
#include "adjust/robust_clipping.h"
#include "adjust/twin_network.h"

namespace zelo {
namespace {

using testing::PlanNetwork;
using testing::PlanReference;
using testing::ReferenceSolution;
using testing::TwinNetwork;

std::size_t at(int i) { return static_cast<std::size_t>(i); }
double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-30); }
// The difference of two bearings in gon, within (-200, 200].
double gonDifference(double a, double b) {
    double d = std::fmod(a - b, 400.0);
    if (d > 200.0) d -= 400.0;
    if (d <= -200.0) d += 400.0;
    return d;
}

// Four fixed points around six new ones, no two placed alike: directions
// from every station to all others it sees, and distances.
struct Network {
    TwinNetwork t;
    std::vector<int> fixedPoints, newPoints;

    Network() {
        fixedPoints = {t.fixed("F1", 600000.0, 200000.0), t.fixed("F2", 603100.0, 200400.0),
                       t.fixed("F3", 603300.0, 203200.0), t.fixed("F4", 599800.0, 202900.0)};
        const double at[6][2] = {{600900.0, 200800.0}, {602200.0, 200700.0}, {602600.0, 202100.0},
                                 {601300.0, 202400.0}, {601700.0, 201500.0}, {600700.0, 201900.0}};
        for (int k = 0; k < 6; ++k)
            newPoints.push_back(t.free("N" + std::to_string(k + 1), at[k][0], at[k][1]));
        std::vector<int> all = fixedPoints;
        all.insert(all.end(), newPoints.begin(), newPoints.end());
        for (int s : all) {
            std::vector<int> targets;
            for (int p : all)
                if (p != s && (s != fixedPoints[0] || p != fixedPoints[2])) targets.push_back(p);
            t.directions(s, targets);
        }
        for (int s : newPoints) {
            std::vector<int> targets;
            for (int p : all)
                if (p > s) targets.push_back(p);
            if (!targets.empty()) t.distances(s, targets);
        }
    }
    PlanNetwork& net() { return t.net; }
};

// The observation equations the program built in its last pass, in double.
struct Equations {
    Eigen::MatrixXd A;
    Eigen::VectorXd sigma;
};
Equations equationsOf(const PlanNetwork& n) {
    const int rows = n.results.planObservations, u = n.results.planUnknowns;
    Equations e{Eigen::MatrixXd::Zero(rows, u), Eigen::VectorXd::Zero(rows)};
    for (int j = 1; j <= rows; ++j) {
        const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
        for (std::size_t s = 0; s < PlanSlotsPerRow; ++s)
            if (n.equations.eqIndex[b + s] != 0) e.A(j - 1, n.equations.eqIndex[b + s] - 1) += n.equations.eqCoefCopy[b + s];
        e.sigma(j - 1) = n.observations.accuracy[at(n.obsColumns.observationRowOf[j])];
    }
    return e;
}

TEST(RobustNetwork, PlantedErrorsAreClippedAndTheFiguresAgreeWithPlainSolves) {
    struct Planted {
        int row;
        double sigmas;
    };
    for (const std::vector<Planted>& planted :
         {std::vector<Planted>{{7, 30.0}}, std::vector<Planted>{{12, -15.0}, {40, 60.0}},
          std::vector<Planted>{{3, 100.0}, {25, -40.0}, {70, 12.0}}}) {
        Network w;
        PlanNetwork& n = w.net();
        for (const Planted& p : planted) {
            const double sigma = n.observations.accuracy[at(p.row)] > 0 ? n.observations.accuracy[at(p.row)] : 1.0;
            n.observations.value[at(p.row)] += 10.0 * p.sigmas * sigma;  // cc or mm to 1e-5 gon or 0.1 mm
        }
        ControlParameters& cp = controlParameters();
        cp.RobustPlanOn = kFlagOn;
        cp.RobustConstPlan = 2.5f;
        cp.IterLimitPlan = 12;
        n.adjust();
        const JobResultCells& r = n.results;
        const ObservationAdjustmentColumns& oc = n.obsColumns;
        ASSERT_TRUE(r.m0PlanValid);
        ASSERT_GE(oc.candCount, static_cast<int>(planted.size()));
        std::vector<int> candidates;
        for (int m = 1; m <= oc.candCount; ++m) candidates.push_back(oc.candObsRow[m]);
        for (const Planted& p : planted)
            EXPECT_EQ(std::count(candidates.begin(), candidates.end(), p.row), 1) << "planted row " << p.row;

        const Equations e = equationsOf(n);
        const int rows = r.planObservations, u = r.planUnknowns;
        const Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXf>(&n.unknowns.passSolution[1], u).cast<double>();
        // Every kept candidate at the common threshold: |d| = vR s.
        double vR = 0.0;
        for (int m = 1; m <= oc.candCount; ++m) {
            const int j = oc.candEqRow[m], i = oc.candObsRow[m];
            const double s = std::sqrt(std::max<double>(oc.rowCofactor[j], 1e-15));
            const double d = std::fabs(e.A.row(j - 1).dot(x) - oc.equationTerm[i]);
            if (m == 1) vR = d / s;
            EXPECT_NEAR(d, vR * s, 0.05 * vR + 1e-3) << "candidate " << i;
        }
        EXPECT_GE(vR, 2.5 - 1e-3);
        // x: a plain solve of the modified observations.
        Eigen::VectorXd l(rows);
        for (int j = 1; j <= rows; ++j) l(j - 1) = oc.equationTerm[oc.observationRowOf[j]];
        const Eigen::VectorXd p = e.sigma.array().square().inverse();
        const Eigen::MatrixXd N = e.A.transpose() * p.asDiagonal() * e.A;
        const Eigen::VectorXd xs = N.ldlt().solve(e.A.transpose() * p.asDiagonal() * l);
        for (int k = 0; k < u; ++k) EXPECT_NEAR(x(k), xs(k), 2e-3 + 1e-3 * std::fabs(xs(k))) << "unknown " << k + 1;
        // m0^2 from the clipped rows' redundancies and the others' residuals.
        const boost::math::normal z;
        double E = 0, S1 = 0, S2 = 0;
        for (int j = 1; j <= rows; ++j) {
            const int i = oc.observationRowOf[j];
            const double s2 = e.sigma(j - 1) * e.sigma(j - 1);
            const double rr = std::max<double>(oc.rowCofactor[j], 1e-15) / s2;
            const double tt = 2.5 * std::sqrt(rr);
            E += tt * tt + (1 - tt * tt) * (2 * boost::math::cdf(z, tt) - 1) - 2 * tt * boost::math::pdf(z, tt);
            if (std::count(candidates.begin(), candidates.end(), i) > 0)
                S2 += rr;
            else
                S1 += static_cast<double>(oc.residual[i]) * oc.residual[i] / s2;
        }
        const double m0 = std::sqrt((S1 + 6.25 * S2) / ((E / rows) * (rows - u)));
        EXPECT_LT(relative(r.m0Plan, m0), 1e-3) << r.m0Plan << " " << m0;
        // Final weights: the clipped rows' a-posteriori sigmas, and the
        // cofactors re-inverted with them.
        Eigen::VectorXd pw(rows);
        for (int j = 1; j <= rows; ++j) {
            const int i = oc.observationRowOf[j];
            double sw = e.sigma(j - 1);
            if (std::count(candidates.begin(), candidates.end(), i) > 0)
                sw *= std::sqrt(std::fabs(oc.residual[i]) / (2.5 * std::sqrt(std::max<double>(oc.rowCofactor[j], 1e-15))));
            EXPECT_LT(relative(oc.sigmaWork[i], sw), 1e-5) << "row " << i;
            pw(j - 1) = 1.0 / (sw * sw);
        }
        const Eigen::MatrixXd Q = (e.A.transpose() * pw.asDiagonal() * e.A).inverse();
        for (int k = 1; k <= u; ++k)
            EXPECT_LT(relative(n.cofactor(k, k), Q(k - 1, k - 1)), 1e-3) << "unknown " << k;
        EXPECT_LT(relative(n.cofactor(1, 2), Q(0, 1)), 1e-2);
    }
}

// The reference's solution of the plain network.
struct Solved {
    Network w;
    ReferenceSolution s;
    Solved() {
        PlanReference reference(w.t.ref);
        s = reference.solve();
        w.net().adjust();
    }
    PlanNetwork& n() { return w.net(); }
    // The row's detectability factor from the reference's redundancy.
    double factor(int j) {
        const double sigma = w.t.ref.obs[at(j - 1)].sigma;
        const double qvv = s.qvv[at(j - 1)];
        const double root = qvv > 0 ? std::sqrt(qvv) : 1e-12;
        const float delta0 = controlParameters().Delta0Plan;
        return sigma * 0.001 * delta0 > root ? -1000.0 / sigma : delta0 / root;
    }
    // Q (|f| a)' of row j over the unknowns. The program's unknown of a
    // direction-set orientation is the reference's with the other sign.
    Eigen::VectorXd effect(int j) {
        const PlanNetwork& net = n();
        const testing::ReferenceNetwork& ref = w.t.ref;
        const int firstOrientation = 2 * ref.newPoints + ref.scales + ref.addConsts + 1;
        Eigen::VectorXd a = Eigen::VectorXd::Zero(s.u);
        const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
        for (std::size_t q = 0; q < PlanSlotsPerRow; ++q) {
            const int k = net.equations.eqIndex[b + q];
            if (k == 0) continue;
            const bool orientation = k >= firstOrientation && k < firstOrientation + ref.orientations;
            a(k - 1) += (orientation ? -1.0 : 1.0) * net.equations.eqCoefCopy[b + q];
        }
        return s.Q * a * std::fabs(factor(j));
    }
};

double bearingGon(double dy, double dx) {
    double t = std::atan2(dy, dx) * 200.0 / M_PI;
    return t < 0 ? t + 400.0 : t;
}

TEST(PlanEffects, LargestEffectsAgreeWithTheReferenceCofactors) {
    Solved sv;
    const int np = sv.w.t.ref.newPoints;
    const int rows = sv.s.n;
    // Brute force over the rows in double.
    std::vector<double> na(at(np) + 1, 0), nb(at(np) + 1, 0), az(at(np) + 1, 0);
    std::vector<int> nrA(at(np) + 1, 0), nrB(at(np) + 1, 0);
    std::vector<Eigen::VectorXd> effects;
    for (int j = 1; j <= rows; ++j) effects.push_back(sv.effect(j));
    for (int pass = 1; pass <= 2; ++pass)
        for (int j = 1; j <= rows; ++j) {
            const int r = sv.factor(j) < 0 ? -j : j;
            for (int p = 1; p <= np; ++p) {
                const double dy = effects[at(j - 1)](2 * p - 2), dx = effects[at(j - 1)](2 * p - 1);
                const double l = std::hypot(dy, dx);
                if (pass == 1 && l > na[at(p)]) {
                    na[at(p)] = l;
                    az[at(p)] = bearingGon(dy, dx);
                    nrA[at(p)] = r;
                }
                const double c = std::fabs(l * std::sin((bearingGon(dy, dx) - az[at(p)]) * M_PI / 200.0));
                if (pass == 2 && c > nb[at(p)]) {
                    nb[at(p)] = c;
                    nrB[at(p)] = r;
                }
            }
        }
    PlanNetwork& n = sv.n();
    const PlanEffectInputs in{n.matrix, n.equations.eqIndex, n.equations.eqCoefCopy, n.obsColumns.detectFactor,
                              n.obsColumns.rowFlag, n.results.planObservations, np};
    for (int passes : {1, 2}) {
        planEffects(in, passes, n.newPoints);
        for (int p = 1; p <= np; ++p) {
            EXPECT_LT(relative(n.newPoints.na[at(p)], na[at(p)]), 1e-3) << p;
            EXPECT_NEAR(gonDifference(n.newPoints.azimuthN[at(p)], az[at(p)]), 0.0, 1e-3) << p;
            EXPECT_EQ(n.newPoints.nrA[at(p)], nrA[at(p)]) << p;
            if (passes == 2) {
                EXPECT_LT(relative(n.newPoints.nb[at(p)], nb[at(p)]), 1e-3) << p;
                EXPECT_EQ(n.newPoints.nrB[at(p)], nrB[at(p)]) << p;
            } else {
                EXPECT_EQ(n.newPoints.nb[at(p)], 0.0f);
                EXPECT_EQ(n.newPoints.nrB[at(p)], 0);
            }
        }
    }
}

RelativePrecisionInputs inputsOf(PlanNetwork& n, int np) {
    return RelativePrecisionInputs{n.matrix,
                                   n.pairs,
                                   n.positions,
                                   np,
                                   n.points,
                                   n.equations.eqIndex,
                                   n.equations.eqCoefCopy,
                                   n.obsColumns.detectFactor,
                                   n.obsColumns.rowFlag,
                                   n.results.planObservations,
                                   n.results.m0Plan,
                                   n.results.m0PlanValid,
                                   4,
                                   false};
}

TEST(RelativePrecision, EllipsesAgreeWithTheReferenceInEitherOrder) {
    Solved sv;
    const int np = sv.w.t.ref.newPoints;
    const Eigen::MatrixXd& Q = sv.s.Q;
    for (int p1 = 1; p1 <= np; ++p1)
        for (int p2 = p1 + 1; p2 <= np; ++p2) {
            const int y1 = 2 * p1 - 2, x1 = 2 * p1 - 1, y2 = 2 * p2 - 2, x2 = 2 * p2 - 1;
            const double qyy = Q(y2, y2) - 2 * Q(y1, y2) + Q(y1, y1);
            const double qxx = Q(x2, x2) - 2 * Q(x1, x2) + Q(x1, x1);
            const double qyx = Q(y2, x2) - Q(y1, x2) - Q(x1, y2) + Q(y1, x1);
            const double wq = std::sqrt((qxx - qyy) * (qxx - qyy) + 4 * qyx * qyx);
            const double a = sv.s.m0 * std::sqrt(0.5 * (qxx + qyy + wq));
            const double b = sv.s.m0 * std::sqrt(0.5 * (qxx + qyy - wq));
            // The program's factor is 63.66 per radian.
            const double theta = std::atan2(2 * qyx, qxx - qyy + wq) * 63.66;
            for (const std::array<int, 2>& pair : {std::array<int, 2>{p1, p2}, std::array<int, 2>{p2, p1}}) {
                const RelativeEllipse e = relativeEllipse(sv.n().matrix, pair[0], pair[1], sv.n().results.m0Plan);
                EXPECT_LT(relative(e.a, a), 1e-3) << p1 << " " << p2;
                EXPECT_LT(relative(e.b, b), 1e-3) << p1 << " " << p2;
                EXPECT_NEAR(e.theta, theta, 1e-3) << p1 << " " << p2;
            }
        }
}

TEST(RelativePrecision, RectanglesAgreeWithTheReferenceCofactors) {
    Solved sv;
    const int np = sv.w.t.ref.newPoints;
    const int rows = sv.s.n;
    std::vector<std::array<int, 2>> pairs;
    for (int p1 = 1; p1 <= np; ++p1)
        for (int p2 = 1; p2 <= np; ++p2)
            if (p1 != p2) pairs.push_back({p1, p2});
    const std::vector<RelativeRectangle> got = relativeRectangles(inputsOf(sv.n(), np), pairs);
    ASSERT_EQ(got.size(), pairs.size());
    std::vector<Eigen::VectorXd> effects;
    for (int j = 1; j <= rows; ++j) effects.push_back(sv.effect(j));
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        const int p1 = pairs[q][0], p2 = pairs[q][1];
        double na = 0, nb = 0, az = 0;
        int nrA = 0, nrB = 0;
        auto delta = [&](int j, double& dy, double& dx) {
            dy = effects[at(j - 1)](2 * p2 - 2) - effects[at(j - 1)](2 * p1 - 2);
            dx = effects[at(j - 1)](2 * p2 - 1) - effects[at(j - 1)](2 * p1 - 1);
        };
        for (int j = 1; j <= rows; ++j) {
            double dy, dx;
            delta(j, dy, dx);
            if (std::hypot(dy, dx) > na) {
                na = std::hypot(dy, dx);
                az = bearingGon(dy, dx);
                nrA = sv.factor(j) < 0 ? -j : j;
            }
        }
        for (int j = 1; j <= rows; ++j) {
            double dy, dx;
            delta(j, dy, dx);
            const double c = std::fabs(std::hypot(dy, dx) * std::sin((bearingGon(dy, dx) - az) * M_PI / 200.0));
            if (c > nb) {
                nb = c;
                nrB = sv.factor(j) < 0 ? -j : j;
            }
        }
        EXPECT_LT(relative(got[q].na, na), 1e-3) << p1 << " " << p2;
        EXPECT_LT(relative(got[q].nb, nb), 1e-3) << p1 << " " << p2;
        EXPECT_NEAR(gonDifference(got[q].azimuthA, az), 0.0, 1e-3) << p1 << " " << p2;
        EXPECT_EQ(got[q].nrA, nrA) << p1 << " " << p2;
        EXPECT_EQ(got[q].nrB, nrB) << p1 << " " << p2;
    }
}

}  // namespace
}  // namespace zelo

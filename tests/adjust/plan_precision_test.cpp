// Robust clipping, effects of undetected errors and relative precision on
// small networks, against an independent double-precision solution: the
// reference's cofactor matrix, variance factor and redundancies (Eigen),
// and plain solves of the observation equations the program built.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Dense>
#include <boost/math/distributions/normal.hpp>

#include "adjust/effect_lists.h"
#include "adjust/relative_precision.h"
#include "adjust/robust_clipping.h"
#include "adjust/relative_inputs.h"
#include "adjust/twin_network.h"
#include "common/message_numbers.h"
#include "input/control_cards.h"
#include "input/epoch_table.h"
#include "input/reader_tables.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "runtime/units.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using testing::PlanNetwork;
using testing::PlanReference;
using testing::ReferenceSolution;
using testing::TwinNetwork;

// Turns the program's int indices into vector subscripts. A negative index, such as the signed row
// number of an uncontrolled observation, would wrap to a huge subscript, so take the sign off
// first.
std::size_t at(int i) { return static_cast<std::size_t>(i); }
// The deviation is measured against b, so the reference value goes second. The floor of 1e-30
// avoids a division by zero: two zeros give 0, while any sizeable a against b = 0 gives a huge
// number and fails the check.
double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-30); }
// The difference of two bearings in gon, within (-200, 200].
double gonDifference(double a, double b) {
    // fmod keeps the sign of its dividend, so d lies within (-400, 400) and one correction is
    // enough. Example: 399.9 - 0.1 = 399.8, less 400 gives -0.2, so two bearings on either side of
    // north compare as close.
    double d = std::fmod(a - b, 400.0);
    if (d > 200.0) d -= 400.0;
    if (d <= -200.0) d += 400.0;
    return d;
}

// Four fixed points around six new ones, no two placed alike: directions
// from every station to all others it sees, and distances.
struct Network {
    // One set of calls fills both sides: t.net is what the program adjusts and t.ref is what the
    // reference solves, with the observations in the same order. The tests rely on this when they
    // compare row j of one with row j of the other.
    TwinNetwork t;
    std::vector<int> fixedPoints, newPoints;

    Network() {
        // The numbers returned here are the twin network's own. They are not rows of the point
        // table; t.row() translates them where a row is needed.
        fixedPoints = {t.fixed("F1", 600000.0, 200000.0), t.fixed("F2", 603100.0, 200400.0),
                       t.fixed("F3", 603300.0, 203200.0), t.fixed("F4", 599800.0, 202900.0)};
        const double at[6][2] = {{600900.0, 200800.0}, {602200.0, 200700.0}, {602600.0, 202100.0},
                                 {601300.0, 202400.0}, {601700.0, 201500.0}, {600700.0, 201900.0}};
        for (int k = 0; k < 6; ++k)
            newPoints.push_back(t.free("N" + std::to_string(k + 1), at[k][0], at[k][1]));
        std::vector<int> all = fixedPoints;
        all.insert(all.end(), newPoints.begin(), newPoints.end());
        // Each station sights the nine other points, except that F1 does not sight F3. The
        // opposite direction from F3 to F1 stays, so there are 10 * 9 - 1 = 89 directions.
        for (int s : all) {
            std::vector<int> targets;
            for (int p : all)
                if (p != s && (s != fixedPoints[0] || p != fixedPoints[2])) targets.push_back(p);
            t.directions(s, targets);
        }
        for (int s : newPoints) {
            std::vector<int> targets;
            // Taking just targets numbered above the station measures a pair of points once. The
            // station with the highest number is left without a target, hence the test for an
            // empty list below.
            for (int p : all)
                if (p > s) targets.push_back(p);
            if (!targets.empty()) t.distances(s, targets);
        }
    }
    PlanNetwork& net() { return t.net; }
};

// The observation equations the program built in its last pass, in double.
struct Equations {
    // Row j of the program is row j - 1 here, and unknown k is column k - 1.
    Eigen::MatrixXd A;
    Eigen::VectorXd sigma;
};
// Call it after adjust(), since the counts and the coefficients are results of the adjustment.
Equations equationsOf(const PlanNetwork& n) {
    const int rows = n.results.planObservations, u = n.results.planUnknowns;
    Equations e{Eigen::MatrixXd::Zero(rows, u), Eigen::VectorXd::Zero(rows)};
    for (int j = 1; j <= rows; ++j) {
        // The coefficients are stored sparsely, with PlanSlotsPerRow slots to a row; b is the
        // first slot of row j. An index of 0 marks an empty slot. Coefficients are added up, so
        // two slots naming the same unknown both count.
        const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
        for (std::size_t s = 0; s < PlanSlotsPerRow; ++s)
            if (n.equations.eqIndex[b + s] != 0) e.A(j - 1, n.equations.eqIndex[b + s] - 1) += n.equations.eqCoefCopy[b + s];
        // Equation rows and observation rows are numbered separately, and observationRowOf leads
        // from the first to the second. The a-priori accuracy is taken here, not sigmaWork, which
        // holds the changed sigmas of clipped rows.
        e.sigma(j - 1) = n.observations.accuracy[at(n.obsColumns.observationRowOf[j])];
    }
    return e;
}

// Checks a robust adjustment step by step: the planted rows are found, the clipped rows share one
// threshold, and then the solution, m0, the final sigmas and the cofactors are each recomputed in
// double from the program's own equations and modified observations.
TEST(RobustNetwork, PlantedErrorsAreClippedAndTheFiguresAgreeWithPlainSolves) {
    struct Planted {
        int row;
        double sigmas;
    };
    // One, two and three gross errors of either sign, from 12 to 100 sigmas in size, so that
    // several candidates have to be clipped together.
    for (const std::vector<Planted>& planted :
         {std::vector<Planted>{{7, 30.0}}, std::vector<Planted>{{12, -15.0}, {40, 60.0}},
          std::vector<Planted>{{3, 100.0}, {25, -40.0}, {70, 12.0}}}) {
        Network w;
        PlanNetwork& n = w.net();
        for (const Planted& p : planted) {
            // A row without an accuracy of its own is given a sigma of 1. Example: 30 sigmas at a
            // sigma of 5 shift the value by 10 * 30 * 5 = 1500 units.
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
        // More rows than the planted ones may be clipped, because a gross error also spreads into
        // the residuals of its neighbours. The check is therefore a lower bound, and the loop
        // below asks for each planted row exactly once.
        ASSERT_GE(oc.candCount, static_cast<int>(planted.size()));
        std::vector<int> candidates;
        for (int m = 1; m <= oc.candCount; ++m) candidates.push_back(oc.candObsRow[m]);
        for (const Planted& p : planted)
            EXPECT_EQ(std::count(candidates.begin(), candidates.end(), p.row), 1) << "planted row " << p.row;

        const Equations e = equationsOf(n);
        const int rows = r.planObservations, u = r.planUnknowns;
        // The program's solution is single precision and counted from 1, so the map starts at
        // element 1 and the values are widened before they meet the double-precision matrices.
        const Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXf>(&n.unknowns.passSolution[1], u).cast<double>();
        // Every kept candidate at the common threshold: |d| = vR s.
        double vR = 0.0;
        // d is the residual against the modified observation and s the root of its cofactor,
        // floored so that it can be divided by. The first candidate sets the ratio vR, and the
        // others have to show the same ratio within about 5 percent.
        for (int m = 1; m <= oc.candCount; ++m) {
            const int j = oc.candEqRow[m], i = oc.candObsRow[m];
            const double s = std::sqrt(std::max<double>(oc.rowCofactor[j], 1e-15));
            const double d = std::fabs(e.A.row(j - 1).dot(x) - oc.equationTerm[i]);
            if (m == 1) vR = d / s;
            EXPECT_NEAR(d, vR * s, 0.05 * vR + 1e-3) << "candidate " << i;
        }
        // The common threshold may be raised above the clipping constant while the passes run, but
        // it must not end below it.
        EXPECT_GE(vR, 2.5 - 1e-3);
        // x: a plain solve of the modified observations.
        Eigen::VectorXd l(rows);
        // equationTerm is counted by observation row, so the right-hand side goes through
        // observationRowOf to line up with the rows of A. For clipped rows it already holds the
        // modified value.
        for (int j = 1; j <= rows; ++j) l(j - 1) = oc.equationTerm[oc.observationRowOf[j]];
        const Eigen::VectorXd p = e.sigma.array().square().inverse();
        // Ordinary normal equations with the a-priori weights 1 / sigma^2. The clipping acts
        // through the modified right-hand side alone, so a plain least-squares solve has to
        // reproduce the robust solution.
        const Eigen::MatrixXd N = e.A.transpose() * p.asDiagonal() * e.A;
        const Eigen::VectorXd xs = N.ldlt().solve(e.A.transpose() * p.asDiagonal() * l);
        // The absolute part of the tolerance carries unknowns near zero, the relative part the
        // large ones, whose single-precision error grows with their size.
        for (int k = 0; k < u; ++k) EXPECT_NEAR(x(k), xs(k), 2e-3 + 1e-3 * std::fabs(xs(k))) << "unknown " << k + 1;
        // m0^2 from the clipped rows' redundancies and the others' residuals.
        const boost::math::normal z;
        // E sums, over the rows, the expected value of min(z^2, tt^2) for a standard normal z:
        // what a squared residual is worth on average once it is cut off at tt. Example: rr = 0.64
        // gives tt = 2.5 * 0.8 = 2 and a term of 4 - 3 * 0.9545 - 4 * 0.0540 = 0.92, against 1
        // without clipping.
        double E = 0, S1 = 0, S2 = 0;
        for (int j = 1; j <= rows; ++j) {
            const int i = oc.observationRowOf[j];
            const double s2 = e.sigma(j - 1) * e.sigma(j - 1);
            // The cofactor of the residual divided by the variance of the observation, which is
            // the redundancy share of the row without a unit.
            const double rr = std::max<double>(oc.rowCofactor[j], 1e-15) / s2;
            const double tt = 2.5 * std::sqrt(rr);
            E += tt * tt + (1 - tt * tt) * (2 * boost::math::cdf(z, tt) - 1) - 2 * tt * boost::math::pdf(z, tt);
            // A clipped row counts with its redundancy, since its residual sits at the threshold;
            // 6.25 below is the square of the constant 2.5. The other rows count with their
            // weighted squared residuals.
            if (std::count(candidates.begin(), candidates.end(), i) > 0)
                S2 += rr;
            else
                S1 += static_cast<double>(oc.residual[i]) * oc.residual[i] / s2;
        }
        // E / rows lowers the redundancy rows - u to what clipped residuals can be expected to
        // reach. Dividing by rows - u alone would make m0 too small whenever clipping cuts
        // something off.
        const double m0 = std::sqrt((S1 + 6.25 * S2) / ((E / rows) * (rows - u)));
        EXPECT_LT(relative(r.m0Plan, m0), 1e-3) << r.m0Plan << " " << m0;
        // Final weights: the clipped rows' a-posteriori sigmas, and the
        // cofactors re-inverted with them.
        Eigen::VectorXd pw(rows);
        for (int j = 1; j <= rows; ++j) {
            const int i = oc.observationRowOf[j];
            double sw = e.sigma(j - 1);
            // Only clipped rows get a larger sigma. Example: a residual of 10 times the root of
            // its cofactor gives sqrt(10 / 2.5) = 2, so sigma doubles and the weight drops to a
            // quarter.
            if (std::count(candidates.begin(), candidates.end(), i) > 0)
                sw *= std::sqrt(std::fabs(oc.residual[i]) / (2.5 * std::sqrt(std::max<double>(oc.rowCofactor[j], 1e-15))));
            EXPECT_LT(relative(oc.sigmaWork[i], sw), 1e-5) << "row " << i;
            pw(j - 1) = 1.0 / (sw * sw);
        }
        // The program's cofactors have to belong to the final sigmas, not to those used during the
        // passes, so the matrix is inverted again with pw.
        const Eigen::MatrixXd Q = (e.A.transpose() * pw.asDiagonal() * e.A).inverse();
        for (int k = 1; k <= u; ++k)
            EXPECT_LT(relative(n.cofactor(k, k), Q(k - 1, k - 1)), 1e-3) << "unknown " << k;
        // One element off the diagonal, with a wider tolerance, because it can be small against
        // the diagonal and so loses more digits in single precision.
        EXPECT_LT(relative(n.cofactor(1, 2), Q(0, 1)), 1e-2);
    }
}

// The reference's solution of the plain network.
struct Solved {
    // w is declared before s and holds both networks. The reference reads w.t.ref, so observations
    // have to be complete before this constructor runs.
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
        // The reference counts its observations from 0 and the program its rows from 1, hence j -
        // 1.
        const double sigma = w.t.ref.obs[at(j - 1)].sigma;
        const double qvv = s.qvv[at(j - 1)];
        // Rounding can push the cofactor of an uncontrolled residual to zero or slightly below;
        // the small root then leads to the uncontrolled branch for ordinary sigmas instead of a
        // NaN.
        const double root = qvv > 0 ? std::sqrt(qvv) : 1e-12;
        const float delta0 = controlParameters().Delta0Plan;
        // The negative sign marks the row as uncontrolled, and the size is capped at 1000 / sigma.
        // Example: sigma 5 and delta0 4 put the limit at a root of 0.02. A root of 2.5 gives 1.6,
        // a root of 0.01 gives -200, and at the limit itself both formulas give 200 in size.
        return sigma * 0.001 * delta0 > root ? -1000.0 / sigma : delta0 / root;
    }
    // Q (|f| a)' of row j over the unknowns. The program's unknown of a
    // direction-set orientation is the reference's with the other sign.
    Eigen::VectorXd effect(int j) {
        const PlanNetwork& net = n();
        const testing::ReferenceNetwork& ref = w.t.ref;
        // The unknowns are ordered as two coordinates for each new point, then scales, addition
        // constants and orientations. With six new points and neither scales nor constants the
        // first orientation is unknown 13.
        const int firstOrientation = 2 * ref.newPoints + ref.scales + ref.addConsts + 1;
        Eigen::VectorXd a = Eigen::VectorXd::Zero(s.u);
        const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
        for (std::size_t q = 0; q < PlanSlotsPerRow; ++q) {
            const int k = net.equations.eqIndex[b + q];
            if (k == 0) continue;
            const bool orientation = k >= firstOrientation && k < firstOrientation + ref.orientations;
            // Without the change of sign the products with s.Q would add the orientation terms the
            // wrong way round, and the effects on the coordinates would be wrong although both
            // solutions agree.
            a(k - 1) += (orientation ? -1.0 : 1.0) * net.equations.eqCoefCopy[b + q];
        }
        // The size of the factor scales the effect. Its sign is a mark for uncontrolled rows and
        // must not turn the effect around, which would shift its bearing by 200 gon.
        return s.Q * a * std::fabs(factor(j));
    }
};

// The bearing counts from the x axis towards y, so dy goes first into atan2. Negative angles are
// lifted by a full circle: dy = -1, dx = 0 gives -100 and so 300 gon.
double bearingGon(double dy, double dx) {
    double t = std::atan2(dy, dx) * 200.0 / M_PI;
    return t < 0 ? t + 400.0 : t;
}

// For each new point na is the longest displacement an undetected error in one row can cause, and
// nb the largest displacement across the direction of na. Both come with the row responsible.
TEST(PlanEffects, LargestEffectsAgreeWithTheReferenceCofactors) {
    Solved sv;
    const int np = sv.w.t.ref.newPoints;
    const int rows = sv.s.n;
    // Brute force over the rows in double.
    std::vector<double> na(at(np) + 1, 0), nb(at(np) + 1, 0), az(at(np) + 1, 0);
    std::vector<int> nrA(at(np) + 1, 0), nrB(at(np) + 1, 0);
    std::vector<Eigen::VectorXd> effects;
    for (int j = 1; j <= rows; ++j) effects.push_back(sv.effect(j));
    // Two passes are needed, because nb is measured across the final azimuth of na and that is
    // known only after the rows have been searched once.
    for (int pass = 1; pass <= 2; ++pass)
        for (int j = 1; j <= rows; ++j) {
            // The row number carries the mark of the factor: -17 means row 17 is responsible and
            // uncontrolled.
            const int r = sv.factor(j) < 0 ? -j : j;
            for (int p = 1; p <= np; ++p) {
                // Point p has its y effect at element 2p - 2 and its x effect at 2p - 1, so point
                // 3 uses elements 4 and 5.
                const double dy = effects[at(j - 1)](2 * p - 2), dx = effects[at(j - 1)](2 * p - 1);
                const double l = std::hypot(dy, dx);
                // The strict comparison keeps the first of several rows with equal effects; the
                // exact comparison of row numbers below depends on such details.
                if (pass == 1 && l > na[at(p)]) {
                    na[at(p)] = l;
                    az[at(p)] = bearingGon(dy, dx);
                    nrA[at(p)] = r;
                }
                // The part of the displacement perpendicular to na. Example: a length of 10 at 30
                // gon from the azimuth gives 10 * sin(27 degrees) = 4.5. During the first pass the
                // azimuth is still provisional and the value is not used.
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
    // A single pass has to deliver na alone and leave nb and its row at zero; two passes deliver
    // both.
    for (int passes : {1, 2}) {
        planEffects(in, passes, n.newPoints);
        for (int p = 1; p <= np; ++p) {
            EXPECT_LT(relative(n.newPoints.na[at(p)], na[at(p)]), 1e-3) << p;
            // Azimuths are compared through gonDifference, since 399.9999 and 0.0001 are
            // neighbours although their plain difference is almost 400.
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

RelativePrecisionInputs inputsOf(PlanNetwork& n, int np) { return testing::relativeInputs(n, np); }

// The ellipse of a pair describes the coordinate difference of its two points, and swapping the
// points leaves the cofactors of that difference unchanged. Both orders are therefore held against
// the same figures.
TEST(RelativePrecision, EllipsesAgreeWithTheReferenceInEitherOrder) {
    Solved sv;
    const int np = sv.w.t.ref.newPoints;
    const Eigen::MatrixXd& Q = sv.s.Q;
    for (int p1 = 1; p1 <= np; ++p1)
        for (int p2 = p1 + 1; p2 <= np; ++p2) {
            const int y1 = 2 * p1 - 2, x1 = 2 * p1 - 1, y2 = 2 * p2 - 2, x2 = 2 * p2 - 1;
            // Error propagation for the difference of point 2 minus point 1: both variances less
            // twice the covariance. Leaving out the covariance would treat the points as
            // independent.
            const double qyy = Q(y2, y2) - 2 * Q(y1, y2) + Q(y1, y1);
            const double qxx = Q(x2, x2) - 2 * Q(x1, x2) + Q(x1, x1);
            const double qyx = Q(y2, x2) - Q(y1, x2) - Q(x1, y2) + Q(y1, x1);
            // The axes are m0 times the roots of the eigenvalues of the 2 by 2 matrix. Example:
            // qxx = 3, qyy = 1, qyx = 1 gives wq = 2.828, eigenvalues 3.414 and 0.586, and an
            // azimuth of atan2(2, 4.828) = 0.3927 radian, which is 25.0 gon.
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
    // Ordered pairs, so both directions of a line are tested. The lengths agree for the two, but
    // the azimuth of na turns by 200 gon with the sign of the difference.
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
        // An error in row j moves both points at once, and what counts for the pair is the
        // movement of p2 relative to p1. If both move alike the pair shows no effect, however
        // large the movement is.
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
        // As for single points, the search across na starts once its azimuth is final.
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

// ---- the listing and XML of the relative ellipses and rectangles ----

constexpr int kListingUnit = 16;

// A job's listing, log and XML files in a scratch folder.
class WithListing : public ::testing::Test {
protected:
    void SetUp() override {
        // Units, XML state, messages and texts are shared by the whole process, so what an earlier
        // test left behind is cleared before files are opened.
        unitNumbers().reset();
        resetXmlResultFile();
        SETUNITS(false);
        ASSERT_EQ(units::open(30, {dir_.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
        ASSERT_EQ(units::open(kListingUnit, {dir_.file("job.prn"), units::OpenStatus::Unknown, units::Action::Write}),
                  0);
        // The listing's texts are read from the build tree. Expected lines that quote
        // listingTexts() depend on this having succeeded, hence the assertion.
        Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
        ASSERT_TRUE(RDTEXTF(home, 0, 14, "2026.1.0 - WINDOWS/LINUX"));
        XMLOPEN(dir_.file("job.prnx"));
    }
    void TearDown() override {
        resetXmlResultFile();
        // Closes units that a test left open when it ended early at an assertion.
        units::closeAll();
        unitNumbers().reset();
        runState().reset();
        listingTexts().reset();
    }
    // Call it after the last write and before looking at listing_, xml_ or lines_. Both files are
    // closed first, so that buffered records have reached the disk when they are read back.
    void finish() {
        XMLCLOSE();
        units::close(kListingUnit);
        listing_ = test::slurp(dir_.file("job.prn"));
        xml_ = test::slurp(dir_.file("job.prnx"));
        lines_.clear();
        std::size_t a = 0;
        while (a < listing_.size()) {
            // Records end in CR LF, so the next one starts two bytes further on. An empty record
            // stays in lines_ as an empty string, which keeps the distances between lines right.
            const std::size_t e = listing_.find("\r\n", a);
            lines_.push_back(listing_.substr(a, e - a));
            a = e + 2;
        }
    }
    // Indices of the listing lines equal to s.
    std::vector<std::size_t> find(const std::string& s) const {
        std::vector<std::size_t> r;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i] == s) r.push_back(i);
        return r;
    }
    std::size_t countXml(const std::string& s) const {
        std::size_t c = 0;
        for (std::size_t p = xml_.find(s); p != std::string::npos; p = xml_.find(s, p + 1)) ++c;
        return c;
    }
    bool xmlAccepted() const {
        // xmllint checks here that the file is well formed, not that it follows a schema. A
        // machine without xmllint also gives a non-zero status and so false.
        return std::system(("xmllint --noout " + dir_.file("job.prnx") + " 2>/dev/null").c_str()) == 0;
    }
    static std::string f(const char* format, double v) {
        char b[64];
        std::snprintf(b, sizeof b, format, v);
        return b;
    }

    test::ScratchDir dir_;
    std::string listing_, xml_;
    std::vector<std::string> lines_;
};

class RelativeListing : public WithListing {
protected:
    void SetUp() override {
        // The base class goes first, so that the units are open and the texts loaded when the
        // network is adjusted.
        WithListing::SetUp();
        sv_ = std::make_unique<Solved>();
        n().pairs.allocate(200);
        np_ = sv_->w.t.ref.newPoints;
    }
    void TearDown() override {
        // The network goes before the shared state it was adjusted with is reset.
        sv_.reset();
        WithListing::TearDown();
    }
    PlanNetwork& n() { return sv_->n(); }
    // The list-A row of new point p.
    int rowOf(int p) const { return sv_->w.t.net.lists.listA[at(p)]; }
    std::string key(int row) const { return std::string(sv_->w.t.net.points.key(row).view()); }

    // The ellipse line of a pair, "(2X,A14,3X,A14,2A9,F9.1)".
    std::string ellipseLine(int r1, int r2, const std::string& a, const std::string& b, double theta) const {
        // The axes come in as text and are set right-aligned in nine columns, so that a message
        // text can stand where a number would. A full line is 2 + 14 + 3 + 14 + 9 + 9 + 9 = 60
        // characters long.
        char t[200];
        std::snprintf(t, sizeof t, "  %-14s   %-14s%9s%9s%9.1f", key(r1).c_str(), key(r2).c_str(), a.c_str(), b.c_str(),
                      theta);
        return t;
    }

    std::unique_ptr<Solved> sv_;
    int np_ = 0;
};

const char* kEllipseTitle = "  RELATIVE ERROR ELLIPSES";
const char* kEllipseRule = "  ========================";
const char* kEllipseColumns = "  FROM POINT       TO POINT             A        B   AZIMUTH";
const char* kEllipseUnits = "                                     [MM]     [MM]    [GON]";
// Columns first..last of listing-text line n.
std::string textColumns(int n, std::size_t first, std::size_t last) {
    // Columns count from 1 and both ends are included: 50 to 58 becomes substr(49, 9).
    return std::string(listingTexts().line(n).view().substr(first - 1, last - first + 1));
}
// For a text of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the result
// is empty.
std::string trimmedText(const std::string& t) { return t.substr(0, t.find_last_not_of(' ') + 1); }

TEST_F(RelativeListing, EllipsesPageAfter55AndThen57Pairs) {
    // 120 pairs over the new points, each in both orders.
    std::vector<std::array<int, 2>> pairs;
    // Six new points give 30 ordered pairs, so the loops run through the points four times to
    // reach 120. Repeated pairs are expected to be listed again.
    while (pairs.size() < 120)
        for (int p1 = 1; p1 <= np_ && pairs.size() < 120; ++p1)
            for (int p2 = 1; p2 <= np_ && pairs.size() < 120; ++p2)
                if (p1 != p2) pairs.push_back({p1, p2});
    // The pair lists hold rows of the point table, while relativeEllipse takes positions in list
    // A; rowOf translates between the two.
    for (const auto& p : pairs) n().pairs.plan1.append(PointPair{rowOf(p[0]), rowOf(p[1])});
    writeRelativeEllipses(inputsOf(n(), np_), n().relativePairs);
    finish();
    ASSERT_EQ(find(kEllipseTitle).size(), 1u);
    const std::size_t first = find(kEllipseTitle)[0];
    EXPECT_EQ(lines_[first + 1], kEllipseRule);
    const std::vector<std::size_t> columns = find(kEllipseColumns);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], first + 2);
    for (std::size_t c : columns) EXPECT_EQ(lines_[c + 1], kEllipseUnits);
    // Pair lines: 55 on the first page, 57 on the second, 8 on the third;
    // each later page starts with the three header lines.
    const std::array<std::size_t, 3> perPage{55, 57, 8};
    std::size_t pair = 0;
    for (std::size_t page = 0; page < 3; ++page) {
        if (page > 0) {
            // From one column heading to the next: two heading lines, the pairs of the page and
            // three lines before the columns are repeated. That is 2 + 55 + 3 = 60 lines after the
            // first heading and 62 after the second.
            EXPECT_EQ(columns[page], columns[page - 1] + 2 + perPage[page - 1] + 3);
        }
        for (std::size_t q = 0; q < perPage[page]; ++q, ++pair) {
            const auto& p = pairs[pair];
            const RelativeEllipse e = relativeEllipse(n().matrix, p[0], p[1], n().results.m0Plan);
            const std::string line = lines_[columns[page] + 2 + q];
            // The values are narrowed to float before they are formatted, since a value near a
            // rounding limit could otherwise print a different last digit than the listing.
            EXPECT_EQ(line, ellipseLine(rowOf(p[0]), rowOf(p[1]), f("%9.1f", static_cast<float>(e.a)),
                                        f("%9.1f", static_cast<float>(e.b)), static_cast<float>(e.theta)))
                << pair;
            // The result table counts pairs from 1. Flag F means the pair was computed and T that
            // it was skipped.
            const RelativeEllipseTable& t = n().relativePairs.ellipses;
            EXPECT_EQ(t.flag[pair + 1], 'F');
            EXPECT_EQ(t.meanErrorA[pair + 1], static_cast<float>(e.a));
            EXPECT_EQ(t.azimuthA[pair + 1], static_cast<float>(e.theta));
        }
    }
    EXPECT_EQ(countXml("<ellipse "), 120u);
    EXPECT_NE(xml_.find("<relativeEllipses mode=\"4\" type=\"planimetric\">"), std::string::npos) << xml_.substr(0, 800);
    EXPECT_TRUE(xmlAccepted());
}

TEST_F(RelativeListing, ModeOneListsTheAxesTimes245AndTheXmlPlain) {
    n().pairs.plan1.append(PointPair{rowOf(1), rowOf(2)});
    RelativePrecisionInputs in = inputsOf(n(), np_);
    in.mode = 1;
    writeRelativeEllipses(in, n().relativePairs);
    finish();
    const RelativeEllipse e = relativeEllipse(n().matrix, 1, 2, n().results.m0Plan);
    const float a = static_cast<float>(e.a), b = static_cast<float>(e.b);
    ASSERT_EQ(find("  RELATIVE ERROR ELLIPSES  *) AXES x 2.45 (95%)").size(), 1u);
    const std::vector<std::size_t> heading =
        find("  FROM POINT       TO POINT" + std::string(11, ' ') + "*)A      *)B   AZIMUTH");
    ASSERT_EQ(heading.size(), 1u) << listing_;
    const std::size_t c = heading[0];
    // The rule under this longer title has its full 45 characters.
    EXPECT_EQ(lines_[c - 1], "  " + std::string(45, '='));
    EXPECT_EQ(lines_[c + 1], kEllipseUnits);
    EXPECT_EQ(lines_[c + 2], ellipseLine(rowOf(1), rowOf(2), f("%9.2f", 2.45f * a), f("%9.2f", 2.45f * b),
                                         static_cast<float>(e.theta)));
    EXPECT_EQ(n().relativePairs.ellipses.meanErrorA[1], 2.45f * a);
    const std::string xmlA = "meanErrorA=\"" + f("%.2f", a) + "\"";
    EXPECT_NE(xml_.find(xmlA), std::string::npos) << xml_;
    EXPECT_NE(xml_.find("mode=\"1\""), std::string::npos);
}

TEST_F(RelativeListing, AVarianceFactorNotDeterminedShowsItsTextAndAPairNotComputableIsSkipped) {
    const int fixedRow = sv_->w.t.row(sv_->w.fixedPoints[0]);
    n().pairs.plan1.append(PointPair{rowOf(1), rowOf(2)});
    n().pairs.plan1.append(PointPair{rowOf(1), fixedRow});  // a fixed point
    n().pairs.plan1.append(PointPair{rowOf(3), rowOf(3)});  // twice the same point
    // The 7 is a mark put in beforehand: if it is still there after the run, skipping a pair
    // leaves its table entry untouched. The table has to be reserved first, or there would be no
    // entry 2 to write to.
    RelativeEllipseTable& t = n().relativePairs.ellipses;
    t.reserve(3);
    t.meanErrorA[2] = 7.0f;
    RelativePrecisionInputs in = inputsOf(n(), np_);
    // The variance factor itself remains in the inputs; only the validity flag is withdrawn. The
    // axes then give way to a text, while the azimuth, which does not depend on m0, is still
    // listed.
    in.m0Valid = false;
    const int before = runState().messageCount;
    writeRelativeEllipses(in, n().relativePairs);
    finish();
    const RelativeEllipse e = relativeEllipse(n().matrix, 1, 2, n().results.m0Plan);
    const std::size_t c = find(kEllipseColumns)[0];
    const std::string notComputed = textColumns(45, 50, 58);
    EXPECT_EQ(lines_[c + 2], ellipseLine(rowOf(1), rowOf(2), notComputed, notComputed, static_cast<float>(e.theta)));
    // The table differs from the listing here: its azimuth stays 0 although the pair is flagged F.
    EXPECT_EQ(t.azimuthA[1], 0.0f);
    EXPECT_EQ(t.flag[1], 'F');
    EXPECT_EQ(t.flag[2], 'T');
    EXPECT_EQ(t.flag[3], 'T');
    EXPECT_EQ(t.meanErrorA[2], 7.0f);  // kept
    // One message for the pair with a fixed point and one for the pair of identical points; the
    // pair without a variance factor adds none.
    EXPECT_EQ(runState().messageCount, before + 2);
    EXPECT_NE(listing_.find(" &**** 1103"), std::string::npos);
    EXPECT_EQ(countXml("<ellipse "), 1u);
    // The XML attribute carries the same text as the listing column, without the blanks around it.
    const std::size_t lead = notComputed.find_first_not_of(' ');
    EXPECT_NE(xml_.find("meanErrorA=\"" + trimmedText(notComputed.substr(lead)) + "\""), std::string::npos) << xml_;
    EXPECT_TRUE(xmlAccepted());
}

TEST_F(RelativeListing, PairsOfPointRowsAbove10000) {
    // The same points under rows 10001 and 15000 of a larger point table.
    PointTable points;
    points.setJobDefaults(20000);
    points.setKey(10001, Text<14>("HIGH-A"));
    points.setKey(15000, Text<14>("HIGH-B"));
    // The new points keep their positions in list A and so their unknowns in the solved matrix;
    // just their point rows change. Position 1 becomes row 10001 and position 2 row 15000, so the
    // expected figures can be computed from positions 1 and 2.
    std::vector<int> listA(at(np_) + 1, 0);
    for (int p = 1; p <= np_; ++p) listA[at(p)] = 100 + p;
    listA[1] = 10001;
    listA[2] = 15000;
    ListAPositions positions;
    positions.build(listA, np_, 20000);
    PointPairLists pairs(capacityLimits());
    // The ellipse pair runs from position 2 to 1 and the rectangle pair from 1 to 2, which is why
    // the expected values below name them in different order.
    pairs.plan1.append(PointPair{15000, 10001});
    pairs.plan2.append(PointPair{10001, 15000});
    RelativePrecisionInputs in = inputsOf(n(), np_);
    RelativePrecisionInputs high{in.matrix, pairs, positions, np_, points, in.eqIndex, in.eqCoefCopy,
                                 in.detectFactor, in.rowFlag, in.rows, in.m0, in.m0Valid, in.mode, in.robust};
    writeRelativeEllipses(high, n().relativePairs);
    writeRelativeRectangles(high, n().relativePairs);
    finish();
    const RelativeEllipse e = relativeEllipse(n().matrix, 2, 1, n().results.m0Plan);
    EXPECT_EQ(n().relativePairs.ellipses.flag[1], 'F');
    EXPECT_EQ(n().relativePairs.ellipses.meanErrorA[1], static_cast<float>(e.a));
    const std::array<int, 2> pair{1, 2};
    const RelativeRectangle r = relativeRectangles(in, std::span<const std::array<int, 2>>(&pair, 1))[0];
    EXPECT_EQ(n().relativePairs.rectangles.flag[1], 'F');
    EXPECT_EQ(n().relativePairs.rectangles.na[1], r.na);
    EXPECT_EQ(n().relativePairs.rectangles.nrB[1], r.nrB);
    EXPECT_NE(xml_.find("point1=\"HIGH-B\""), std::string::npos);
}

// The rectangle line, "(A133)": keys at 3-16 and 20-33, na, nb and the
// azimuth "(F7.1)" at 35-41, 44-50, 53-59, the rows "(I5)" at 68-72, 78-82.
std::string rectangleLine(const std::string& k1, const std::string& k2, const std::string& na, const std::string& nb,
                          double azimuth, int nrA, int nrB) {
    // As with the ellipses, na and nb come in as text, seven columns wide here. The 82 characters
    // are filled up with blanks to 133 because find and the comparisons take blanks at the end
    // into account.
    char t[200];
    std::snprintf(t, sizeof t, "  %-14s   %-14s %7s  %7s  %7.1f        %5d     %5d", k1.c_str(), k2.c_str(), na.c_str(),
                  nb.c_str(), azimuth, nrA, nrB);
    std::string s(t);
    s.resize(133, ' ');
    return s;
}

TEST_F(RelativeListing, RectanglesWithTheirHeadingsAndAnUncontrolledRowResponsible) {
    // Neighbouring points in a circle: with six points q = 5 pairs point 6 with point 1. The 61st
    // pair names one point twice and has to be refused.
    for (int q = 0; q < 60; ++q) n().pairs.plan2.append(PointPair{rowOf(1 + q % np_), rowOf(1 + (q + 1) % np_)});
    n().pairs.plan2.append(PointPair{rowOf(1), rowOf(1)});
    RelativePrecisionInputs in = inputsOf(n(), np_);
    std::vector<std::array<int, 2>> positions;
    for (int q = 0; q < 60; ++q) positions.push_back({1 + q % np_, 1 + (q + 1) % np_});
    const std::vector<RelativeRectangle> plain = relativeRectangles(in, positions);
    // The row responsible for na of the first pair taken as uncontrolled.
    std::vector<float> factors(n().obsColumns.detectFactor.begin(), n().obsColumns.detectFactor.end());
    // Changing the sign keeps the size of the factor, so the effects stay as they were and just
    // the mark of the responsible row changes. The index needs that row to be controlled at first,
    // since a negative number would not be a valid subscript.
    factors[at(plain[0].nrA)] = -factors[at(plain[0].nrA)];
    // The factors are changed in a separate vector, which has to stay alive until the rectangles
    // have been written; the network keeps its own.
    in.detectFactor = factors;
    in.robust = true;
    const std::vector<RelativeRectangle> got = relativeRectangles(in, positions);
    ASSERT_EQ(got[0].nrA, -plain[0].nrA);
    writeRelativeRectangles(in, n().relativePairs);
    finish();
    const std::string title = "  RELATIVE RECTANGLES";
    ASSERT_EQ(find(title).size(), 1u);
    const std::size_t t = find(title)[0];
    EXPECT_EQ(lines_[t + 1], "  " + std::string(19, '='));
    const std::string plainHeading = "  FROM POINT       TO POINT           NA       NB   AZIMUTH        ROW A     ROW B";
    EXPECT_EQ(lines_[t + 2], plainHeading + "   (ROBUST WEIGHTS)");
    const std::string units = "                                    [MM]     [MM]    [GON]";
    EXPECT_EQ(lines_[t + 3], units);
    // The repeated heading is the plain one.
    ASSERT_EQ(find(plainHeading).size(), 1u);
    const std::size_t second = find(plainHeading)[0];
    // Title, rule, column heading and units come before the first pair at t + 4. After 55 pairs
    // and three more lines the repeated heading stands at t + 62.
    EXPECT_EQ(second, t + 4 + 55 + 3);
    for (int q = 0; q < 60; ++q) {
        const RelativeRectangle& e = got[at(q)];
        // This local at hides the helper of the same name for the rest of the loop body. Pairs 0
        // to 54 follow the first heading and pairs 55 to 59 the units line of the repeated one.
        const std::size_t at = q < 55 ? t + 4 + static_cast<std::size_t>(q) : second + 2 + static_cast<std::size_t>(q - 55);
        // A value caused by an uncontrolled row has no meaningful size, so its column shows a
        // text. The row number is listed without sign, while the table below keeps the sign.
        const std::string na = e.nrA >= 0 ? f("%7.1f", e.na) : textColumns(45, 81, 87);
        const std::string nb = e.nrB >= 0 ? f("%7.1f", e.nb) : textColumns(45, 81, 87);
        EXPECT_EQ(lines_[at], rectangleLine(key(rowOf(1 + q % np_)), key(rowOf(1 + (q + 1) % np_)), na, nb, e.azimuthA,
                                            std::abs(e.nrA), std::abs(e.nrB)))
            << q;
    }
    EXPECT_EQ(n().relativePairs.rectangles.flag[61], 'T');
    EXPECT_EQ(n().relativePairs.rectangles.nrA[1], got[0].nrA);
    EXPECT_NE(listing_.find(" &**** 1104"), std::string::npos);
    EXPECT_EQ(countXml("<rectangle "), 60u);
    const std::string uncontrolled = textColumns(45, 81, 87);
    EXPECT_NE(xml_.find("na=\"" + trimmedText(uncontrolled.substr(uncontrolled.find_first_not_of(' '))) + "\""),
              std::string::npos);
    EXPECT_TRUE(xmlAccepted());
}

TEST_F(WithListing, AClipThresholdStillRaisedInTheLastPassIsRaisedAfterThePasses) {
    // With a single pass the threshold is still being raised when the passes end, which calls for
    // message 1111. With six passes it has time to settle, so no message is expected and the count
    // is 0 for the second network.
    for (int passes : {1, 6}) {
        Network w;
        PlanNetwork& n = w.net();
        // New points 20 m off: nearly every misclosure is above 500 sigma.
        for (int k = 1; k <= n.listALength; ++k) n.points.y[at(n.lists.listA[at(k)])] += 200000.0;
        ControlParameters& cp = controlParameters();
        cp.RobustPlanOn = kFlagOn;
        cp.IterLimitPlan = passes;
        n.adjust();
        EXPECT_EQ(n.results.adjStatus, 0);
        if (passes == 1) {
            EXPECT_EQ(n.results.passesPlan, 1);
            EXPECT_EQ(runState().messageCount, 1);
        } else {
            EXPECT_GT(n.results.passesPlan, 1);
            EXPECT_EQ(runState().messageCount, 0);
        }
    }
    finish();
    // The first and the last occurrence coincide, so the message stands there at most once. That
    // also holds if it is absent, which the next check rules out.
    EXPECT_EQ(listing_.find(" &**** 1111"), listing_.rfind(" &**** 1111"));
    EXPECT_NE(listing_.find(" &**** 1111"), std::string::npos);
}

TEST(RobustNetwork, AThresholdBeyondTheIntegerRangeStillStopsThePasses) {
    Network w;
    PlanNetwork& n = w.net();
    for (int k = 1; k <= n.listALength; ++k) n.points.y[at(n.lists.listA[at(k)])] += 200000.0;
    // Misclosures in sigmas grow as the accuracy shrinks: one of 500 sigmas at an accuracy of 5
    // becomes 2.5e8 at 1e-5. The threshold has to survive such sizes, and the limit of one pass
    // must still end the run with its message.
    for (int i = 1; i <= n.obsCount; ++i) n.observations.accuracy[at(i)] = 1e-5f;
    ControlParameters& cp = controlParameters();
    cp.RobustPlanOn = kFlagOn;
    cp.IterLimitPlan = 1;
    n.adjust();
    EXPECT_EQ(n.results.passesPlan, 1);
    EXPECT_EQ(runState().messageCount, 1);  // 1111
}

TEST_F(WithListing, TheGraphicsRecordsOfTheEffectsReplaceUncontrolledValues) {
    ASSERT_EQ(units::open(12, {dir_.file("job.ipl"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    Solved sv;
    PlanNetwork& n = sv.n();
    // Point 2's largest effects taken as coming from an uncontrolled row.
    const int np = sv.w.t.ref.newPoints;
    const PlanEffectInputs in{n.matrix, n.equations.eqIndex, n.equations.eqCoefCopy, n.obsColumns.detectFactor,
                              n.obsColumns.rowFlag, n.results.planObservations, np};
    // Computed with the unchanged factors first, to learn which row is responsible for point 2.
    // Its sign is changed afterwards and the earlier results are kept in plain for comparison.
    planEffects(in, 2, n.newPoints);
    const int rowA = n.newPoints.nrA[2];
    n.obsColumns.detectFactor[rowA] = -n.obsColumns.detectFactor[rowA];
    const NewPointResults plain = n.newPoints;

    controlParameters().GraphicsSwitch = 3;
    controlParameters().ReliabilityMode = 2;
    parameterCounts() = n.counts;
    JobTitle title;
    ParameterGroupTable groups;
    EpochTable epochs;
    LTypeTable lTypes;
    AccuracyGroupTable accuracy;
    const ReaderTables job{title, n.points, groups, accuracy, n.lists, n.pairs, epochs,
                           n.stations, n.observations, lTypes, n.parameters};
    AltimetricTables altimetric;
    PlanGroupSums groupSums;
    const AdjustmentTables adjustment{n.equations,     n.unknowns,        n.newPoints, n.obsColumns,
                                      n.stationColumns, n.sessionMeanErrors, n.positions, n.results,
                                      n.relativePairs, altimetric,        groupSums};
    // The store counts its elements from 1, so it is one longer than the matrix and the copy
    // starts at the second element.
    NormalMatrixStore store;
    store.elements.assign(n.matrix.size() + 1, 0.0f);
    std::copy(n.matrix.begin(), n.matrix.end(), store.elements.begin() + 1);
    WREFFPLAN(job, adjustment, store, 1);
    units::close(12);
    const std::string ipl = test::slurp(dir_.file("job.ipl"));
    std::string expected;
    for (int p = 1; p <= np; ++p) {
        const int row = n.lists.listA[at(p)];
        const NewPointResults& r = n.newPoints;
        EXPECT_EQ(r.nrA[at(p)], p == 2 ? -rowA : plain.nrA[at(p)]);
        // WREFFPLAN brings the results up to date with the changed factor: nrA of point 2 turns
        // negative and its na becomes -999 in the table as well as in the record. An nb caused by
        // an uncontrolled row is treated the same way.
        const double na = r.nrA[at(p)] < 0 ? -999.0 : plain.na[at(p)];
        const double nb = r.nrB[at(p)] < 0 ? -999.0 : plain.nb[at(p)];
        EXPECT_EQ(r.na[at(p)], static_cast<float>(na));
        char line[200];
        std::snprintf(line, sizeof line, "  %8d%10.1f%10.1f%10.4f        %-14s\r\n", row, na, nb, plain.azimuthN[at(p)],
                      std::string(n.points.key(row).view()).c_str());
        expected += line;
    }
    // The closing record has 56 blanks before its text, and the comparison below covers the file
    // to the last byte.
    expected += std::string(56, ' ') + "ENDE\r\n";
    EXPECT_EQ(ipl, expected);
}

TEST_F(WithListing, TheEfficiencyRecordFollowsTheCofactorDump) {
    writeRobustEfficiency(1.0370439f);
    finish();
    ASSERT_GE(lines_.size(), 2u);
    EXPECT_EQ(lines_[lines_.size() - 2], "");
    EXPECT_EQ(lines_.back(), "  " + textColumns(165, 1, 42) + "   1.0370439");
}

TEST(RobustPreAnalysis, ScalesTheCofactorsByTheEfficiency) {
    std::vector<float> plain;
    // The plain run comes first, since the robust run is compared with its matrix.
    for (bool robust : {false, true}) {
        Network w;
        PlanNetwork& n = w.net();
        ControlParameters& cp = controlParameters();
        cp.PreAnalysisSwitch = 1;
        cp.RobustPlanOn = robust ? kFlagOn : kFlagOff;
        cp.RobustConstPlan = 1.5f;
        n.adjust();
        ASSERT_TRUE(n.results.m0PlanValid);
        // A pre-analysis has no residuals to clip, so robust estimation shows solely as a common
        // factor on the cofactors.
        EXPECT_EQ(n.obsColumns.candCount, 0);
        if (!robust) {
            plain = n.matrix;
            EXPECT_EQ(n.results.robustEfficiency, 1.0f);
            continue;
        }
        const float c = robustPreAnalysisEfficiency(1.5f);
        EXPECT_EQ(n.results.robustEfficiency, c);
        for (int k = 1; k <= n.results.planUnknowns; ++k)
            EXPECT_NEAR(n.cofactor(k, k), c * packedValue(plain, unknownPosition(k, k)), 1e-5 * n.cofactor(k, k));
        // Cofactors go with the square of the sigmas, so a factor c on the cofactors means sqrt(c)
        // on each sigma. Example: c = 1.21 raises the sigmas by 1.1.
        EXPECT_FLOAT_EQ(n.obsColumns.sigmaWork[1], n.observations.accuracy[1] * std::sqrt(c));
    }
}

TEST(RobustNetwork, ATinyLimitAndNoObservationsStayFinite) {
    {
        Network w;
        controlParameters().RobustPlanOn = kFlagOn;
        // With a limit this small nearly any residual exceeds it, so a large share of the rows can
        // become candidates and little unclipped information is left. The figures still have to be
        // finite and each candidate has to name a real equation row.
        controlParameters().RobustConstPlan = 0.005f;
        controlParameters().IterLimitPlan = 3;
        w.net().adjust();
        EXPECT_TRUE(std::isfinite(w.net().results.m0Plan));
        for (int m = 1; m <= w.net().obsColumns.candCount; ++m) EXPECT_GT(w.net().obsColumns.candEqRow[m], 0);
        for (int k = 1; k <= w.net().results.planUnknowns; ++k)
            EXPECT_TRUE(std::isfinite(w.net().unknowns.passSolution[at(k)]));
    }
    {
        // List A without a planimetric observation.
        PlanNetwork n;
        // One new point and no observation: there are no rows, so m0 must be reported as not valid
        // and stay 0 instead of coming from a division by zero.
        n.newPoint(n.point("LONE", 600000.0, 200000.0));
        controlParameters().RobustPlanOn = kFlagOn;
        n.adjust();
        EXPECT_EQ(n.results.planObservations, 0);
        EXPECT_FALSE(n.results.m0PlanValid);
        EXPECT_EQ(n.results.m0Plan, 0.0f);
    }
}

TEST_F(RelativeListing, AHundredThousandRectanglePairsAndEveryRowUncontrolled) {
    // Raises the capacity above the 200 pairs set up for the fixture.
    n().pairs.allocate(100000);
    for (int q = 0; q < 100000; ++q) n().pairs.plan2.append(PointPair{rowOf(1 + q % np_), rowOf(1 + (q + 2) % np_)});
    std::vector<float> factors(n().obsColumns.detectFactor.begin(), n().obsColumns.detectFactor.end());
    // The extra -1 makes a factor of 0 negative too, so no row escapes the mark.
    for (float& f : factors) f = -std::fabs(f) - 1.0f;
    RelativePrecisionInputs in = inputsOf(n(), np_);
    in.detectFactor = factors;
    writeRelativeRectangles(in, n().relativePairs);
    finish();
    EXPECT_EQ(countXml("<rectangle "), 100000u);
    const RelativeRectangleTable& t = n().relativePairs.rectangles;
    // A sample of 11 pairs from 1 to 99731, enough to reach both ends of the table without 200000
    // checks.
    for (int q = 1; q <= 100000; q += 9973) {
        EXPECT_LT(t.nrA[q], 0);
        EXPECT_EQ(t.flag[q], 'F');
    }
    EXPECT_EQ(listing_.find("&****"), std::string::npos);
}

TEST_F(RelativeListing, EmptyPairListsWriteNothing) {
    writeRelativeEllipses(inputsOf(n(), np_), n().relativePairs);
    writeRelativeRectangles(inputsOf(n(), np_), n().relativePairs);
    finish();
    // Without pairs not even a title or an enclosing XML element may appear.
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(xml_.find("relative"), std::string::npos);
}

// Delta_k = sum over the row's slots in slot order of Q(k, j) |f| a, read
// element by element from the packed store, in single precision.
float naiveEffect(const PlanNetwork& n, int j, int k) {
    // The order of operations is part of the result: the factor times the coefficient first, then
    // the cofactor, summed in slot order. Single-precision sums change in their last bits if terms
    // are regrouped, so rewriting this expression could break the exact comparisons that use it.
    const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
    const float f = std::fabs(n.obsColumns.detectFactor[j]);
    float sum = 0.0f;
    for (std::size_t s = 0; s < PlanSlotsPerRow; ++s) {
        const int idx = n.equations.eqIndex[b + s];
        if (idx == 0) continue;
        sum += n.cofactor(k, idx) * (f * n.equations.eqCoefCopy[b + s]);
    }
    return sum;
}

// Holds the optimised products against naiveEffect with EXPECT_EQ, so not one bit may differ. The
// tolerances of the other tests would let a changed order of summation pass.
TEST(PlanEffects, TheBlockedProductsKeepTheBitsOfThePlainOnes) {
    Solved sv;
    PlanNetwork& n = sv.n();
    const int np = sv.w.t.ref.newPoints;
    const int rows = n.results.planObservations;
    std::vector<float> na(at(np) + 1, 0.0f);
    std::vector<int> nrA(at(np) + 1, 0);
    for (int j = 1; j <= rows; ++j)
        for (int p = 1; p <= np; ++p) {
            // naiveEffect takes unknowns counted from 1: y of point p is 2p - 1 and x is 2p, one
            // more than in the Eigen vectors above.
            const float dy = naiveEffect(n, j, 2 * p - 1), dx = naiveEffect(n, j, 2 * p);
            const float l = std::sqrt(dy * dy + dx * dx);
            if (l > na[at(p)]) {
                na[at(p)] = l;
                nrA[at(p)] = n.obsColumns.detectFactor[j] < 0 ? -j : j;
            }
        }
    const PlanEffectInputs in{n.matrix, n.equations.eqIndex, n.equations.eqCoefCopy, n.obsColumns.detectFactor,
                              n.obsColumns.rowFlag, rows, np};
    planEffects(in, 1, n.newPoints);
    std::vector<std::array<int, 2>> pairs;
    for (int p = 2; p <= np; ++p) pairs.push_back({1, p});
    const std::vector<RelativeRectangle> r = relativeRectangles(inputsOf(n, np), pairs);
    for (int p = 1; p <= np; ++p) {
        EXPECT_EQ(n.newPoints.na[at(p)], na[at(p)]) << p;
        EXPECT_EQ(n.newPoints.nrA[at(p)], nrA[at(p)]) << p;
    }
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        float best = 0.0f;
        for (int j = 1; j <= rows; ++j) {
            const int p = pairs[q][1];
            // The effects of the two points are summed separately and then subtracted. Combining
            // the cofactors before the sum would be equal on paper but would round differently.
            const float dy = naiveEffect(n, j, 2 * p - 1) - naiveEffect(n, j, 1);
            const float dx = naiveEffect(n, j, 2 * p) - naiveEffect(n, j, 2);
            best = std::max(best, std::sqrt(dy * dy + dx * dx));
        }
        EXPECT_EQ(r[q].na, best) << q;
    }
}

}  // namespace
}  // namespace zelo

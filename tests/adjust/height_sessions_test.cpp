// GPS height sessions: the adjusted heights and session parameters against
// a double-precision Gauss-Newton solve of the geometric model written in
// the test: the heights of a session, taken about the session's reference
// point, are tilted in the plane of easting and height and in the plane of
// northing and height by an angle theta (a positive angle raising the +y
// or +x side), shifted and scaled; derivatives by finite differences.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "height_fixture.h"

namespace zelo::heighttest {
namespace {

constexpr double kPi = std::numbers::pi;

struct SessionParams {
    double shift = 0.0;   // mm
    double tiltY = 0.0;   // rad, plane of easting and height
    double tiltX = 0.0;   // rad, plane of northing and height
    double scale = 1.0;
};

// The height (mm) that the session's observed height h (mm) stands for:
// about the reference point (y0, x0, h0) the vector (dy, dh) turned by
// tiltY and (dx, dh) by tiltX, each changing the height alone, then shifted
// and scaled.
double sessionHeight(double h, double dy, double dx, double h0, const SessionParams& p) {
    const double dh = h - h0;
    const double ry = std::hypot(dy, dh), fy = std::atan2(dh, dy);
    const double rx = std::hypot(dx, dh), fx = std::atan2(dh, dx);
    const double turned = h + (ry * std::sin(fy + p.tiltY) - ry * std::sin(fy)) +
                          (rx * std::sin(fx + p.tiltX) - rx * std::sin(fx));
    return p.scale * (turned + p.shift);
}

class SessionTest : public HeightFixture {};

TEST(SessionPolarAngle, CoversTheFourQuadrantsAndTheAxes) {
    const double cases[][2] = {{3.0, 4.0}, {-3.0, 4.0}, {-3.0, -4.0}, {3.0, -4.0}, {5.0, 0.0},
                               {-5.0, 0.0}, {0.0, 2.0}, {0.0, -2.0}, {0.0, 0.0}};
    for (const auto& c : cases) {
        double expected = std::atan2(c[1], c[0]);
        if (expected < 0.0) expected += 2.0 * kPi;
        EXPECT_NEAR(sessionPolarAngle(c[0], c[1]), expected, 1e-12) << c[0] << " " << c[1];
    }
}

// Eight points, five of them fixed, three new; one session of type "LH"
// with shift, both tilts and scale observes all eight; levelling ties the
// new points.
TEST_F(SessionTest, ShiftTiltsAndScaleMatchAGaussNewtonSolve) {
    struct P {
        double y, x, H;
        bool fixed;
    };
    const P pts[] = {{0, 0, 420.0, true},       {2500, 300, 455.5, true},  {-1800, 2100, 510.2, true},
                     {900, -2600, 388.7, true}, {3100, 2800, 472.9, true}, {1200, 1100, 440.0, false},
                     {-700, -900, 401.3, false}, {2000, -1500, 430.8, false}};
    std::vector<int> rows;
    std::vector<int> newPoints;
    for (int k = 0; k < 8; ++k) {
        const P& p = pts[k];
        const double approx = p.fixed ? p.H : p.H + 0.3 * (k - 5);
        rows.push_back(point("G" + std::to_string(k), p.y, p.x, approx));
        if (!p.fixed) newPoints.push_back(rows.back());
    }
    listB(newPoints);
    const SessionParams truth{42.0, 3.0e-5, -2.0e-5, 1.000015};
    // The observed heights: the true heights taken back through the model
    // by fixed-point iteration, with small errors.
    const double y0 = [&] { double s = 0; for (const P& p : pts) s += p.y; return s / 8.0 * 1000.0; }();
    const double x0 = [&] { double s = 0; for (const P& p : pts) s += p.x; return s / 8.0 * 1000.0; }();
    std::vector<double> hObs(8);
    for (int k = 0; k < 8; ++k) hObs[static_cast<std::size_t>(k)] = pts[k].H * 1000.0;
    for (int it = 0; it < 50; ++it) {
        double h0 = 0;
        for (double h : hObs) h0 += h;
        h0 /= 8.0;
        for (int k = 0; k < 8; ++k) {
            const double target = pts[k].H * 1000.0 + 2.0 * std::sin(2.1 * k);
            double& h = hObs[static_cast<std::size_t>(k)];
            h += target - sessionHeight(h, pts[k].y * 1000.0 - y0, pts[k].x * 1000.0 - x0, h0, truth);
        }
    }
    for (int k = 0; k < 8; ++k) hObs[static_cast<std::size_t>(k)] = std::round(hObs[static_cast<std::size_t>(k)] * 10.0) / 10.0;
    const int session = set("LH", 1);
    for (int k = 0; k < 8; ++k) row(rows[static_cast<std::size_t>(k)], hObs[static_cast<std::size_t>(k)] * 10.0, 5.0f);
    for (int kind = 1; kind <= 4; ++kind) {
        t_.stations.parameterNumber[static_cast<std::size_t>(4 + kind)][at(session)] = 7;
        t_.parameters.gpsHeightPosition[static_cast<std::size_t>(kind)][7] = 1;
    }
    cp().HeightShiftCount = cp().HeightRotXCount = cp().HeightRotYCount = cp().HeightScaleCount = 1;
    cp().HeightSessionCount = 1;
    struct Level {
        int a, b;
    };
    const Level levels[] = {{0, 5}, {5, 6}, {6, 7}, {7, 3}, {1, 5}, {2, 6}};
    std::vector<double> dObs;
    for (const Level& l : levels) {
        set("DH", rows[static_cast<std::size_t>(l.a)]);
        const double d = std::round(((pts[l.b].H - pts[l.a].H) * 1000.0 + 0.8 * std::cos(l.a + 2.0 * l.b)) * 10.0);
        row(rows[static_cast<std::size_t>(l.b)], d, 1.5f);
        dObs.push_back(d / 10.0);
    }
    cp().IterLimitHeight = 8;
    cp().StopLimitHeight = 0;
    run();

    // Gauss-Newton: unknowns the three new heights (mm) and the shift,
    // the two tilts and the scale.
    Eigen::VectorXd p(7);
    p << pts[5].H * 1000.0 + 300.0, pts[6].H * 1000.0, pts[7].H * 1000.0, 0.0, 0.0, 0.0, 1.0;
    double h0 = 0;
    for (double h : hObs) h0 += h;
    h0 /= 8.0;
    auto heightOf = [&](const Eigen::VectorXd& v, int k) { return pts[k].fixed ? pts[k].H * 1000.0 : v(k - 5); };
    auto residuals = [&](const Eigen::VectorXd& v) {
        Eigen::VectorXd r(14);
        const SessionParams sp{v(3), v(4), v(5), v(6)};
        for (int k = 0; k < 8; ++k)
            r(k) = (heightOf(v, k) - sessionHeight(hObs[static_cast<std::size_t>(k)], pts[k].y * 1000.0 - y0,
                                                   pts[k].x * 1000.0 - x0, h0, sp)) / 5.0;
        for (int m = 0; m < 6; ++m)
            r(8 + m) = (heightOf(v, levels[m].b) - heightOf(v, levels[m].a) - dObs[static_cast<std::size_t>(m)]) / 1.5;
        return r;
    };
    for (int it = 0; it < 20; ++it) {
        const Eigen::VectorXd r = residuals(p);
        Eigen::MatrixXd J(14, 7);
        for (int c = 0; c < 7; ++c) {
            const double step = c < 4 ? 1e-3 : c < 6 ? 1e-9 : 1e-9;
            Eigen::VectorXd a = p, b = p;
            a(c) += step;
            b(c) -= step;
            J.col(c) = (residuals(a) - residuals(b)) / (2.0 * step);
        }
        p -= (J.transpose() * J).ldlt().solve(J.transpose() * r);
    }
    // The passes solve in single precision: the tolerance is the float
    // rounding of a system with the job's condition figure, 1e-8 sqrt(F)
    // in mm (about 0.1 mm here, where the scale's coefficients of some
    // 4e5 mm make the figure 1e14), and that over the session's 5 km for
    // the tilts.
    const double cond = res().conditionEstimateAlti;
    ASSERT_GT(cond, 1.0);
    const double tolerance = 1e-8 * std::sqrt(cond);
    for (int k = 5; k < 8; ++k) EXPECT_NEAR(H(rows[static_cast<std::size_t>(k)]) * 0.1, p(k - 5), tolerance) << k;
    const auto value = [&](int kind) { return t_.parameters.gpsHeightValue[static_cast<std::size_t>(kind)][1]; };
    EXPECT_NEAR(value(1) * 0.1, p(3), tolerance);
    // Rotation values in 1e-5 gon hold half the tilt angle.
    EXPECT_NEAR(2.0 * value(2) * 7.853981663183348e-8, p(4), tolerance / 5e6);
    EXPECT_NEAR(2.0 * value(3) * 7.853981663183348e-8, p(5), tolerance / 5e6);
    EXPECT_NEAR(value(4), p(6), tolerance / 4e5);
    EXPECT_TRUE(res().m0AltiValid);
    const double m0 = std::sqrt(residuals(p).squaredNorm() / (14 - 7));
    EXPECT_NEAR(res().m0Alti, m0, 0.01 * m0);
    // Mean errors of the session parameters come from the inverse.
    EXPECT_GT(t_.parameters.gpsHeightMeanError[1][1], 0.0f);
}

// With rotation values of 0 the tilt coefficient is -dy pi/2e6 and an
// unscaled session takes -1 for its shift.
TEST_F(SessionTest, RotationZeroGivesTheEastingCoefficient) {
    const int a = point("A", 100.0, 0.0, 400.0);
    const int b = point("B", -300.0, 50.0, 410.0);
    const int c = point("C", 500.0, -50.0, 405.0);
    listB({a});
    const int session = set("LH", 1);
    const int ra = row(a, 4000000.0, 5.0f);
    const int rb = row(b, 4100000.0, 5.0f);
    row(c, 4050000.0, 5.0f);
    t_.stations.parameterNumber[5][at(session)] = 3;
    t_.stations.parameterNumber[6][at(session)] = 3;
    t_.parameters.gpsHeightPosition[1][3] = 1;
    t_.parameters.gpsHeightPosition[2][3] = 1;
    cp().HeightShiftCount = cp().HeightRotXCount = 1;
    cp().HeightSessionCount = 1;
    cp().IterLimitHeight = 1;
    run();
    ASSERT_EQ(oc().equationRowOf[ra], 1);
    const int e = oc().equationRowOf[rb];
    ASSERT_EQ(e, 2);
    const auto slot = [&](int s) { return t_.equations.eqCoefCopy[static_cast<std::size_t>(equationEntry(e, s, 5))]; };
    const auto index = [&](int s) { return t_.equations.eqIndex[static_cast<std::size_t>(equationEntry(e, s, 5))]; };
    EXPECT_EQ(index(1), 0);  // B is fixed
    EXPECT_EQ(index(2), 2);
    EXPECT_EQ(index(3), 3);
    EXPECT_EQ(index(5), 0);
    EXPECT_FLOAT_EQ(slot(2), -1.0f);
    const double dy = 0.1 * (t_.points.y[at(b)] - alti().y0[session]);
    ASSERT_NE(dy, 0.0);
    EXPECT_NEAR(slot(3), -dy * kPi / 2e6, 1e-6 * std::fabs(dy * kPi / 2e6));
}

}  // namespace
}  // namespace zelo::heighttest

#include "geodesy/distributions.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace zelo {
namespace {

const boost::math::normal_distribution<double> kNormal;

double normalCdf(double x) { return boost::math::cdf(kNormal, x); }

// Single-precision series: within 1e-6 of the exact distribution function.
constexpr double kNormalTolerance = 1e-6;

TEST(Distributions, NormalDistributionOverAGrid) {
    double worst = 0.0;
    for (int i = -700; i <= 700; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        float p = -1.0f;
        int status = -1;
        NORMCDF(x, p, status);
        EXPECT_EQ(status, 0) << x;
        EXPECT_NEAR(p, normalCdf(x), kNormalTolerance) << x;
        worst = std::max(worst, std::fabs(p - normalCdf(x)));
    }
    std::cout << "  normal: largest difference to Boost.Math " << worst << "\n";
}

TEST(Distributions, NormalDistributionSaturatesBeyondSeven) {
    float p = -1.0f;
    int status = -1;
    NORMCDF(0.0f, p, status);
    EXPECT_EQ(p, 0.5f);
    EXPECT_EQ(status, 0);
    NORMCDF(7.0f, p, status);  // still the series
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(p, 1.0, 1e-6);
    NORMCDF(-7.0f, p, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(p, 0.0, 1e-6);
    NORMCDF(7.0001f, p, status);
    EXPECT_EQ(p, 1.0f);
    EXPECT_EQ(status, 2);
    NORMCDF(-8.0f, p, status);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(status, 1);
    p = 0.25f;
    NORMCDF(std::numeric_limits<float>::quiet_NaN(), p, status);
    EXPECT_EQ(p, 0.25f);  // left as it was
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NORMCDFW(1.5f), [] {
        float q = 0;
        int s = 0;
        NORMCDF(1.5f, q, s);
        return q;
    }());
    EXPECT_EQ(NORMCDFW(9.0f), 1.0f);
}

// The inverse stops when |Phi(z) - p| < 1e-6 (Phi in single precision), so
// it is checked in probability, and in z within that probability over the
// density.
TEST(Distributions, InverseNormalOverAGrid) {
    double worstP = 0.0, worstZ = 0.0;
    const float ps[] = {1e-7f, 2e-7f, 1e-6f, 1e-5f, 1e-4f, 0.001f, 0.01f, 0.025f, 0.05f, 0.1f,
                        0.2f,  0.3f,  0.4f,  0.45f, 0.49f, 0.499f, 0.5f, 0.501f, 0.6f, 0.7f,
                        0.8f,  0.9f,  0.95f, 0.975f, 0.99f, 0.999f, 0.9999f, 0.99999f, 0.999999f};
    for (float p : ps) {
        SCOPED_TRACE(p);
        float z = 99.0f;
        int status = -1;
        INVNORM(p, z, status);
        EXPECT_EQ(status, 0);
        const double exact = boost::math::quantile(kNormal, static_cast<double>(p));
        const double dp = std::fabs(normalCdf(z) - p);
        EXPECT_LT(dp, 1.5e-6);
        const double density = boost::math::pdf(kNormal, exact);
        EXPECT_NEAR(z, exact, 1.5e-6 / density + 1e-6);
        worstP = std::max(worstP, dp);
        worstZ = std::max(worstZ, std::fabs(z - exact));
    }
    std::cout << "  inverse normal: largest difference to Boost.Math " << worstP
              << " in probability, " << worstZ << " in z\n";
}

TEST(Distributions, InverseNormalBoundsAndClamps) {
    float z = 0;
    int status = -1;
    INVNORM(0.975f, z, status);
    EXPECT_NEAR(z, 1.959964, 1e-4);
    EXPECT_EQ(status, 0);
    INVNORM(0.05f, z, status);
    EXPECT_NEAR(z, -1.644854, 1e-4);
    INVNORM(0.5f, z, status);
    EXPECT_NEAR(z, 0.0, 3e-6);
    EXPECT_EQ(status, 0);
    INVNORM(1e-9f, z, status);  // beyond the bound of 0.9999999
    EXPECT_EQ(z, -7.0f);
    EXPECT_EQ(status, 0);
    INVNORM(0.0f, z, status);
    EXPECT_EQ(z, -7.0f);
    EXPECT_EQ(status, 0);
    INVNORM(1.0f, z, status);
    EXPECT_EQ(z, 7.0f);
    EXPECT_EQ(status, 0);
    INVNORM(1.2f, z, status);
    EXPECT_EQ(z, 7.0f);
    EXPECT_EQ(status, 2);
    INVNORM(-0.1f, z, status);
    EXPECT_EQ(z, -7.0f);
    EXPECT_EQ(status, 1);
}

TEST(Distributions, InverseOfAnyDistributionFunction) {
    float target = 0.975f, x = 0;
    int status = -1;
    INVCDF(NORMCDFW, 1.0f, target, 1e-6f, x, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x, 1.959964, 1e-4);

    // The chi-square quantile of 5 degrees of freedom.
    auto chi5 = [](float v) {
        float f = 0;
        int s = 0;
        CHISQDIST(v, 5, f, s);
        return f;
    };
    target = 0.95f;
    INVCDF(chi5, 5.0f, target, 1e-6f, x, status);
    EXPECT_EQ(status, 0);
    const boost::math::chi_squared_distribution<double> chi(5);
    EXPECT_NEAR(x, boost::math::quantile(chi, 0.95), 2e-4);

    target = 1.5f;
    INVCDF(NORMCDFW, 1.0f, target, 1e-6f, x, status);
    EXPECT_EQ(target, 1.0f);
    EXPECT_EQ(status, 2);
    EXPECT_NEAR(NORMCDFW(x), 1.0f, 1e-6);
    target = -0.5f;
    INVCDF(NORMCDFW, -1.0f, target, 1e-6f, x, status);
    EXPECT_EQ(target, 0.0f);
    EXPECT_EQ(status, 1);

    // A target the function never reaches runs out of steps.
    auto half = [](float) { return 0.5f; };
    target = 0.7f;
    INVCDF(half, 1.0f, target, 1e-6f, x, status);
    EXPECT_EQ(status, 3);
}

// The exact sums (n up to 174) over a grid of arguments, large ones included.
TEST(Distributions, ChiSquareOverAGrid) {
    double worst = 0.0;
    for (int n : {1, 2, 3, 4, 5, 7, 10, 25, 50, 99, 100, 150, 173, 174}) {
        const boost::math::chi_squared_distribution<double> chi(n);
        for (double q : {1e-6, 0.001, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 0.999, 0.999999}) {
            const float x = static_cast<float>(boost::math::quantile(chi, q));
            SCOPED_TRACE(testing::Message() << "n " << n << " x " << x);
            float f = -1;
            int status = -1;
            CHISQDIST(x, n, f, status);
            EXPECT_EQ(status, 0);
            const double expected = boost::math::cdf(chi, static_cast<double>(x));
            EXPECT_NEAR(f, expected, 2e-7);
            worst = std::max(worst, std::fabs(f - expected));
        }
        for (float x : {0.001f, 1.0f, 149.9f, 150.0f, 151.0f, 300.0f, 1000.0f, 1e5f, 1e15f}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " x " << x);
            float f = -1;
            int status = -1;
            CHISQDIST(x, n, f, status);
            EXPECT_EQ(status, 0);
            const double expected = boost::math::cdf(chi, static_cast<double>(x));
            EXPECT_NEAR(f, expected, 2e-7);
            worst = std::max(worst, std::fabs(f - expected));
        }
    }
    std::cout << "  chi-square: largest difference to Boost.Math " << worst << "\n";
}

TEST(Distributions, ChiSquareLargeArgumentsOfTheExactSums) {
    // exp(-x/2) must not be cut to 0 from x = 150 on.
    float f = 0;
    int status = -1;
    CHISQDIST(150.0f, 150, f, status);
    EXPECT_NEAR(f, 0.5153, 1e-3);
    EXPECT_NEAR(f, boost::math::cdf(boost::math::chi_squared_distribution<double>(150), 150.0), 2e-7);
    CHISQDIST(160.0f, 174, f, status);
    EXPECT_NEAR(f, boost::math::cdf(boost::math::chi_squared_distribution<double>(174), 160.0), 2e-7);
    CHISQDIST(1e15f, 3, f, status);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(status, 0);
}

// Wilson-Hilferty for 175 and more degrees of freedom, against its formula.
TEST(Distributions, ChiSquareWilsonHilferty) {
    double worst = 0.0;
    for (int n : {175, 176, 200, 500, 1000, 24000, 1000000}) {
        for (double r : {0.5, 0.8, 0.9, 0.95, 1.0, 1.05, 1.1, 1.3, 2.0}) {
            const float x = static_cast<float>(r * n);
            SCOPED_TRACE(testing::Message() << "n " << n << " x " << x);
            float f = -1;
            int status = -1;
            CHISQDIST(x, n, f, status);
            EXPECT_EQ(status, 0);
            const double v = 2.0 / (9.0 * n);
            const double z = std::clamp((std::cbrt(static_cast<double>(x) / n) - 1.0 + v) / std::sqrt(v), -7.0, 7.0);
            EXPECT_NEAR(f, normalCdf(z), kNormalTolerance);
            worst = std::max(worst, std::fabs(f - normalCdf(z)));
        }
    }
    // The switch from the exact sums at 174 to the approximation at 175: the
    // two differ by the error of the approximation.
    const float x = 190.0f;
    float f174 = 0, f175 = 0;
    int status = 0;
    CHISQDIST(x, 174, f174, status);
    CHISQDIST(x, 175, f175, status);
    EXPECT_NEAR(f174, boost::math::cdf(boost::math::chi_squared_distribution<double>(174), 190.0), 2e-7);
    const double v = 2.0 / (9.0 * 175);
    EXPECT_NEAR(f175, normalCdf((std::cbrt(190.0 / 175) - 1.0 + v) / std::sqrt(v)), kNormalTolerance);
    std::cout << "  Wilson-Hilferty: largest difference to its formula " << worst << "\n";
}

TEST(Distributions, ChiSquareArgumentChecks) {
    float f = -1;
    int status = -1;
    CHISQDIST(2.0f * std::log(2.0f), 2, f, status);
    EXPECT_NEAR(f, 0.5, 1e-7);
    EXPECT_EQ(status, 0);
    CHISQDIST(3.841459f, 1, f, status);
    EXPECT_NEAR(f, 0.95, 1e-6);
    // n = 0: status 4 and the value for n = 1.
    float f1 = 0;
    CHISQDIST(3.841459f, 1, f1, status);
    CHISQDIST(3.841459f, 0, f, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(f, f1);
    // n = 2000000: status 3 and the value for n = 1000000.
    float fMax = 0;
    CHISQDIST(1000500.0f, 1000000, fMax, status);
    CHISQDIST(1000500.0f, 2000000, f, status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(f, fMax);
    // x < 0: F = 0, status 1; with a bad n the last status set survives.
    CHISQDIST(-1.0f, 3, f, status);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(status, 1);
    CHISQDIST(-1.0f, 0, f, status);
    EXPECT_EQ(status, 4);
    CHISQDIST(-1.0f, 2000000, f, status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(f, 0.0f);
    // x above 1e15 is computed at 1e15.
    CHISQDIST(3e15f, 5, f, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(f, 1.0f);
    CHISQDIST(3e15f, 0, f, status);
    EXPECT_EQ(status, 4);
    // Arguments below 1e-16 give 0.
    CHISQDIST(1e-17f, 1, f, status);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(status, 0);
}

// J(x) = integral from x to 6.4 + 0.2x of exp(-t^2/2)/t dt. Simpson's rule
// with 16 intervals is close to the integral for the robust constants the
// adjustments pass (about 1.5 to 8).
TEST(Distributions, NormalIntegralOfTheRobustPreAnalysis) {
    auto integrand = [](double t) { return std::exp(-t * t / 2.0) / t; };
    double worst = 0.0;
    for (float x : {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 5.0f, 6.0f, 7.5f}) {
        SCOPED_TRACE(x);
        const double exact = boost::math::quadrature::gauss_kronrod<double, 31>::integrate(
            integrand, static_cast<double>(x), 6.4 + 0.2 * x, 10, 1e-14);
        float j = -1;
        NORMINTEG(x, j);
        // Simpson's error with 16 intervals: below 2e-4 of the value and
        // below 1e-5 absolutely.
        EXPECT_NEAR(j, exact, 2e-4 * exact);
        EXPECT_NEAR(j, exact, 1e-5);
        worst = std::max(worst, std::fabs(j - exact) / exact);
    }
    float j = -1;
    NORMINTEG(8.0f, j);  // the interval closes at 8
    EXPECT_EQ(j, 0.0f);
    std::cout << "  normal integral: largest relative difference " << worst << "\n";
}

}  // namespace
}  // namespace zelo

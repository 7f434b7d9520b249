/*
 * Evaluates the normal and chi-square distribution functions, inverts distribution functions and
 * integrates one related density. INVNORM and INVCDF choose their start values differently but
 * share secantSearch, which calls the distribution function once per step; INVNORM reaches NORMCDF
 * through normalValue, which drops the status. CHISQDIST picks a closed form, a finite sum or a
 * normal approximation by the degrees of freedom. No state is kept between calls.
 */
#include "geodesy/distributions.h"

#include <algorithm>
#include <cmath>

#include "geodesy/angles.h"

namespace zelo {

namespace {

constexpr double kInverseRootTwoPi = 0.3989422804014327;
constexpr int kSecantSteps = 1000;
constexpr float kNormalBound = 7.0f;

// Secant steps on g(z) = value(z) - target from the start pair (za newest).
// Returns true when |value(z) - target| < tol within the step limit.
template <typename Value>
bool secantSearch(Value value, float target, float tol, float za, float zb, float& z) {
    // The start points are not tested against tol, so at least one step is taken. After a failure
    // z holds the last iterate.
    float fa = value(za);
    float fb = value(zb);
    z = za;
    for (int step = 0; step < kSecantSteps; ++step) {
        float g = fa - fb;
        // Keeps the divisor away from zero when two function values coincide, while preserving the
        // direction of the step.
        if (std::fabs(g) < 1e-8f) g = std::copysign(1e-8f, g);
        z = za + (zb - za) * (fa - target) / g;
        zb = za;
        fb = fa;
        za = z;
        fa = value(z);
        if (std::fabs(fa - target) < tol) return true;
    }
    return false;
}

float normalValue(float z) {
    float p = 0.0f;
    int status = 0;
    NORMCDF(z, p, status);
    return p;
}

}  // namespace

void NORMCDF(float x, float& p, int& status) {
    status = 0;
    const float d = std::fabs(x);
    if (d > kNormalBound) {
        if (x < 0.0f) {
            status = 1;
            p = 0.0f;
        } else {
            status = 2;
            p = 1.0f;
        }
        return;
    }
    // NaN passes the bound test because comparisons with it are false. It must leave before the
    // term count, as converting NaN to int is undefined.
    if (std::isnan(x)) return;
    // An odd number of terms: 5 at 0, 61 at 4, 125 at 7.
    const int n = d <= 4.0f ? 2 * static_cast<int>((14.0f * d + 5.0f) / 2.0f) + 1
                            : 2 * static_cast<int>((21.0f * d - 23.0f) / 2.0f) + 1;
    const float x2 = x * x;
    float s = d;
    // Evaluates d + d^3/3 + d^5/(3*5) + ... from the innermost term outwards; times the density
    // this is Phi(d) - 0.5. The divisors are odd, hence the odd n.
    for (int r = n; r >= 3; r -= 2) s = d + x2 * s / static_cast<float>(r);
    const double dd = d;
    const float density = static_cast<float>(std::exp(-dd * dd / 2.0) * kInverseRootTwoPi);
    p = 0.5f + std::copysign(1.0f, x) * s * density;
}

float NORMCDFW(float x) { return normalValue(x); }

void INVNORM(float p, float& z, int& status) {
    status = 0;
    if (p < 0.0f) {
        status = 1;
        z = -kNormalBound;
        return;
    }
    if (p > 1.0f) {
        status = 2;
        z = kNormalBound;
        return;
    }
    // The search runs in the upper half and the sign is put back at the end: p = 0.1 is solved as
    // q = 0.9 and the root negated.
    const float s = p > 0.5f ? 1.0f : -1.0f;
    const float q = p > 0.5f ? p : 1.0f - p;
    // This close to 1 the search tolerance of 1e-6 no longer determines z, so the bound is
    // returned with status 0.
    if (q > 0.9999999) {
        z = kNormalBound * s;
        return;
    }
    // Rational start value, then secant steps on the distribution function.
    const float t = std::sqrt(-2.0f * std::log(q));
    const float z0 = (2.515517f + 0.802853f * t + 0.010328f * t * t) /
                         (1.0f + 1.432788f * t + 0.189269f * t * t + 0.001308f * t * t * t) -
                     t;
    const float z1 = normalValue(z0) <= q ? 1.1f * z0 : 0.9f * z0;
    float root = z1;
    if (!secantSearch(normalValue, q, 1e-6f, z1, z0, root)) status = 3;
    z = root * s;
}

void INVCDF(DistributionFunction f, float x0, float& target, float tol, float& x, int& status) {
    status = 0;
    if (target < 0.0f) {
        status = 1;
        target = 0.0f;
    } else if (target > 1.0f) {
        status = 2;
        target = 1.0f;
    }
    const float x1 = f(x0) <= target ? 1.1f * x0 : 0.9f * x0;
    float root = x1;
    if (!secantSearch(f, target, tol, x1, x0, root)) status = 3;
    x = root;
}

void CHISQDIST(float x, int n, float& f, int& status) {
    status = 0;
    if (x < 0.0f) {
        status = 1;
        // F is already settled, but n is still checked, so an n out of range replaces status 1.
        if (n < 1) status = 4;
        if (n > 1000000) status = 3;
        f = 0.0f;
        return;
    }
    if (x > 1e15f) {
        status = 2;
        x = 1e15f;
    }
    if (n < 1) {
        status = 4;
        n = 1;
    }
    if (n > 1000000) {
        status = 3;
        n = 1000000;
    }
    if (x < 1e-16f) {
        f = 0.0f;
        return;
    }

    if (n >= 175) {
        // Wilson-Hilferty: the cube root of chi2/n is nearly normal.
        const double v = 2.0 / (9.0 * n);
        // The cube root has mean 1 - v and variance v. For n = 200 and x = 200, v is 0.00111 and z
        // = 0.00111 / 0.0333 = 0.033, so F is about 0.513.
        const double z = (std::cbrt(static_cast<double>(x) / n) - 1.0 + v) / std::sqrt(v);
        float p = 0.0f;
        int normalStatus = 0;
        NORMCDF(static_cast<float>(std::clamp(z, -7.0, 7.0)), p, normalStatus);
        if (normalStatus != 0) status = 5;
        f = p;
        return;
    }

    // Exact sums of the upper tail. Every term is formed as the exponential
    // of its logarithm, so that neither exp(-x/2) nor the powers of x
    // underflow or overflow for large arguments.
    const double xd = x;
    const double root = std::sqrt(xd);
    float p = 0.0f;
    int normalStatus = 0;
    NORMCDF(static_cast<float>(std::min(root, 7.0)), p, normalStatus);
    if (normalStatus != 0) status = 5;
    const double halfX = xd / 2.0;
    if (n == 1) {
        f = static_cast<float>(std::erf(root / std::sqrt(2.0)));
        return;
    }
    if (n == 2) {
        f = static_cast<float>(-std::expm1(-halfX));
        return;
    }
    const double logX = std::log(xd);
    // Each further term adds two degrees of freedom and is the previous one times x/r. For n = 4
    // and x = 4 the even sum starts at exp(-2) = 0.135 and gains 0.271 at r = 4, so F = 1 - 0.406
    // = 0.594. The parity of n decides which sum is used.
    double evenSum = std::exp(-halfX);
    double evenLogTerm = -halfX + std::log(halfX);
    double oddSum = std::erfc(root / std::sqrt(2.0));  // 2 (1 - Phi(sqrt x))
    double oddLogTerm = -halfX + 0.5 * std::log(2.0 * xd / kPi);
    for (int r = 3; r <= n; ++r) {
        if (r % 2 == 0) {
            evenSum += std::exp(evenLogTerm);
            evenLogTerm += logX - std::log(static_cast<double>(r));
        } else {
            oddSum += std::exp(oddLogTerm);
            oddLogTerm += logX - std::log(static_cast<double>(r));
        }
    }
    const double upper = n % 2 == 0 ? evenSum : oddSum;
    f = static_cast<float>(1.0 - upper);
}

void NORMINTEG(float x, float& j) {
    const double xd = x;
    // Sixteen panels of this width end at 6.4 + 0.2x: for x = 2, h is 0.3 and the end 6.8. The
    // width falls to zero at x = 8, so x must stay below that.
    const double h = 0.4 - 0.05 * xd;
    auto integrand = [](double t) { return std::exp(-t * t / 2.0) / (t + 1e-12); };
    double sum = 0.0;
    for (int k = 0; k < 16; ++k) {
        const double a = xd + k * h;
        const double b = a + h;
        sum += h * (integrand(a) + 4.0 * integrand(a + h / 2.0) + integrand(b)) / 6.0;
    }
    j = static_cast<float>(sum);
}

}  // namespace zelo

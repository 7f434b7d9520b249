// Test helpers for the packed normal-equation kernels: bordered systems,
// a plain double-precision solve, and the sweep written out step by step
// with the exchanges of the pivot and the last unknown. The files that use
// them are compiled without contraction (-ffp-contract=off), so that the
// step-by-step sweep rounds every product and difference on its own, as the
// kernels do, also under -march=native.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace zelo::testing {

// A bordered packed matrix of order u+1: element (r, c) at c(c-1)/2 + r.
struct PackedSystem {
    int u = 0;
    std::vector<float> m;  // m[q-1] = position q

    explicit PackedSystem(int unknowns)
        : u(unknowns), m(static_cast<std::size_t>((unknowns + 1) * (unknowns + 2) / 2), 0.0f) {}

    float& at(std::int64_t r, std::int64_t c) {
        if (r > c) std::swap(r, c);
        return m[static_cast<std::size_t>(c * (c - 1) / 2 + r - 1)];
    }
    float at(std::int64_t r, std::int64_t c) const {
        if (r > c) std::swap(r, c);
        return m[static_cast<std::size_t>(c * (c - 1) / 2 + r - 1)];
    }
    // Unknown block, border and corner in the unknowns' own numbering.
    float& n(int j, int k) { return at(j + 1, k + 1); }
    float n(int j, int k) const { return at(j + 1, k + 1); }
    float& rhs(int k) { return at(1, k + 1); }
    float rhs(int k) const { return at(1, k + 1); }
    float& omega() { return m[0]; }
    std::int64_t size() const { return static_cast<std::int64_t>(m.size()); }
};

// Dense symmetric matrix in double, 1-based.
struct DenseMatrix {
    int n = 0;
    std::vector<double> a;
    explicit DenseMatrix(int order) : n(order), a(static_cast<std::size_t>((order + 1) * (order + 1)), 0.0) {}
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i * (n + 1) + j)]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i * (n + 1) + j)]; }
};

// Inverse of a symmetric positive definite matrix by plain Gauss-Jordan
// elimination with partial pivoting, in double precision.
inline DenseMatrix invert(const DenseMatrix& in) {
    const int n = in.n;
    DenseMatrix a = in;
    DenseMatrix inv(n);
    for (int i = 1; i <= n; ++i) inv(i, i) = 1.0;
    for (int col = 1; col <= n; ++col) {
        int pivot = col;
        for (int r = col + 1; r <= n; ++r)
            if (std::fabs(a(r, col)) > std::fabs(a(pivot, col))) pivot = r;
        for (int c = 1; c <= n; ++c) {
            std::swap(a(col, c), a(pivot, c));
            std::swap(inv(col, c), inv(pivot, c));
        }
        const double d = a(col, col);
        for (int c = 1; c <= n; ++c) {
            a(col, c) /= d;
            inv(col, c) /= d;
        }
        for (int r = 1; r <= n; ++r) {
            if (r == col) continue;
            const double f = a(r, col);
            if (f == 0.0) continue;
            for (int c = 1; c <= n; ++c) {
                a(r, c) -= f * a(col, c);
                inv(r, c) -= f * inv(col, c);
            }
        }
    }
    return inv;
}

// A random well-conditioned system: symmetric, diagonally dominant normal
// matrix, random right-hand side, and position 1 chosen so that the
// weighted sum of squared residuals is clearly positive.
inline PackedSystem randomSystem(int u, unsigned seed, double zeroShare = 0.0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    PackedSystem s(u);
    for (int k = 1; k <= u; ++k) {
        for (int j = 1; j < k; ++j)
            s.n(j, k) = unit(gen) < zeroShare ? 0.0f : static_cast<float>(value(gen));
        s.rhs(k) = unit(gen) < zeroShare ? 0.0f : static_cast<float>(10.0 * value(gen));
    }
    for (int k = 1; k <= u; ++k) {
        double rowSum = 0.0;
        for (int j = 1; j <= u; ++j)
            if (j != k) rowSum += std::fabs(s.n(j, k));
        s.n(k, k) = static_cast<float>(rowSum + 1.0 + 4.0 * unit(gen));
    }
    s.omega() = static_cast<float>(1000.0 * u + 1.0);
    return s;
}

inline DenseMatrix denseUnknownBlock(const PackedSystem& s) {
    DenseMatrix d(s.u);
    for (int j = 1; j <= s.u; ++j)
        for (int k = 1; k <= s.u; ++k) d(j, k) = s.n(j, k);
    return d;
}

// What the sweep step by step does, written out with the exchange of the
// pivot and the last unknown before and after each step. Records the
// unknowns it rejects, in order, and the step of each.
struct LiteralSweep {
    std::vector<int> rejected;
    std::vector<int> rejectedAtStep;

    static void exchange(PackedSystem& s, std::int64_t x, std::int64_t y) {
        const std::int64_t order = s.u + 1;
        for (std::int64_t r = 1; r <= order; ++r) {
            if (r == x || r == y) continue;
            std::swap(s.at(r, x), s.at(r, y));
        }
        std::swap(s.at(x, x), s.at(y, y));
    }

    void run(PackedSystem& s) {
        const int u = s.u;
        if (u < 1) return;
        const std::int64_t last = u + 1;
        std::vector<float> limit(static_cast<std::size_t>(u) + 1);
        std::vector<int> done(static_cast<std::size_t>(u) + 1, 0);
        for (int k = 1; k <= u; ++k) limit[static_cast<std::size_t>(k)] = 1e-6f * s.n(k, k);
        for (int step = 1; step <= u; ++step) {
            int p = 0;
            float best = -1e38f;
            for (int k = 1; k <= u; ++k)
                if (done[static_cast<std::size_t>(k)] == 0 && s.n(k, k) > best) {
                    best = s.n(k, k);
                    p = k;
                }
            if (p == 0)
                for (int k = u; k >= 1; --k)
                    if (done[static_cast<std::size_t>(k)] == 0) p = k;
            done[static_cast<std::size_t>(p)] = -1;
            if (p < u) exchange(s, p + 1, last);
            const float d = s.at(last, last);
            if (d > limit[static_cast<std::size_t>(p)] && d > 1e-17f) {
                s.at(last, last) = -1.0f / d;
                for (std::int64_t r = u; r >= 1; --r) {
                    const float ar = s.at(r, last);
                    if (ar == 0.0f) continue;
                    for (std::int64_t r2 = 1; r2 <= r; ++r2) {
                        const float ar2 = s.at(r2, last);
                        if (ar2 == 0.0f) continue;
                        s.at(r2, r) = s.at(r2, r) - ar2 * (ar / d);
                    }
                    s.at(r, last) = ar / d;
                }
            } else {
                rejected.push_back(p);
                rejectedAtStep.push_back(step);
                for (std::int64_t r = 1; r <= last; ++r) s.at(r, last) = 0.0f;
                s.at(last, last) = -1e15f;
            }
            if (p < u) exchange(s, p + 1, last);
        }
        for (std::int64_t c = 2; c <= last; ++c)
            for (std::int64_t r = 2; r <= c; ++r) s.at(r, c) = -s.at(r, c);
    }
};

}  // namespace zelo::testing

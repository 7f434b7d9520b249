#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/packed_systems.h"
#include "common/console.h"
#include "common/run_state.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

using testing::DenseMatrix;
using testing::LiteralSweep;
using testing::PackedSystem;

constexpr int Planimetric = -1;
constexpr int Altimetric = 0;

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        capacityLimits().set();
        runState().reset();
    }

    // Runs SWEEPNORM on the system with fresh work columns.
    void sweep(PackedSystem& s, int kindFlag = Planimetric) {
        pivotDone.assign(static_cast<std::size_t>(s.u) + 1, 7);
        pivotLimit.assign(static_cast<std::size_t>(s.u) + 1, 7.0f);
        SWEEPNORM(s.m, s.u, s.size(), pivotDone, pivotLimit, kindFlag);
    }

    std::vector<int> pivotDone;
    std::vector<float> pivotLimit;
};

double maxAbs(const DenseMatrix& a) {
    double m = 0.0;
    for (int i = 1; i <= a.n; ++i)
        for (int j = 1; j <= a.n; ++j) m = std::max(m, std::fabs(a(i, j)));
    return m;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Position of the first entry where two stores differ in their bits, or 0.
std::int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t q = 0; q < a.size(); ++q)
        if (!sameBits(a[q], b[q])) return static_cast<std::int64_t>(q) + 1;
    return 0;
}

struct ReferenceCase {
    int u;
    unsigned seed;
};

class SweepReferenceTest : public SweepTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(SweepReferenceTest, SolutionInverseAndResidualSumMatchDoublePrecisionSolve) {
    const auto [u, seed] = GetParam();
    PackedSystem s = testing::randomSystem(u, seed);
    const PackedSystem original = s;
    const DenseMatrix n = testing::denseUnknownBlock(original);
    const DenseMatrix q = testing::invert(n);

    sweep(s);

    const double qScale = maxAbs(q);
    std::vector<double> x(static_cast<std::size_t>(u) + 1, 0.0);
    double xScale = 0.0;
    double btx = 0.0;
    for (int j = 1; j <= u; ++j) {
        for (int k = 1; k <= u; ++k) x[static_cast<std::size_t>(j)] += q(j, k) * original.rhs(k);
        xScale = std::max(xScale, std::fabs(x[static_cast<std::size_t>(j)]));
        btx += original.rhs(j) * x[static_cast<std::size_t>(j)];
    }
    for (int j = 1; j <= u; ++j) {
        for (int k = j; k <= u; ++k)
            EXPECT_NEAR(s.n(j, k), q(j, k), 1e-4 * qScale) << "Q(" << j << "," << k << ")";
        EXPECT_NEAR(s.rhs(j), x[static_cast<std::size_t>(j)], 1e-4 * xScale) << "x" << j;
        EXPECT_EQ(pivotDone[static_cast<std::size_t>(j)], -1);
        EXPECT_EQ(pivotLimit[static_cast<std::size_t>(j)], 1e-6f * original.n(j, j));
    }
    const double omega = original.m[0] - btx;
    EXPECT_NEAR(s.m[0], omega, 1e-4 * std::fabs(omega));
    EXPECT_EQ(runState().messageCount, 0);
}

INSTANTIATE_TEST_SUITE_P(RandomSystems, SweepReferenceTest,
                         ::testing::Values(ReferenceCase{1, 1}, ReferenceCase{2, 2}, ReferenceCase{3, 3},
                                           ReferenceCase{7, 4}, ReferenceCase{16, 5}, ReferenceCase{17, 6},
                                           ReferenceCase{40, 7}, ReferenceCase{75, 8}));

// The sweep must give bit for bit what the step-by-step form with the
// exchanges gives: same single-precision operations on every element.
struct ExactCase {
    const char* name;
    int u;
    unsigned seed;
    double zeroShare;
    int dependentPairs;    // unknowns made copies of others: rejected
    int negativeZeros;     // off-diagonal zeros stored as -0
};

class SweepExactTest : public SweepTest, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(SweepExactTest, EqualsStepByStepSweepWithExchanges) {
    const ExactCase c = GetParam();
    PackedSystem s = testing::randomSystem(c.u, c.seed, c.zeroShare);
    std::mt19937 gen(c.seed + 1000);
    // Unknown k becomes a copy of unknown j: the sweep rejects one of them.
    for (int t = 0; t < c.dependentPairs; ++t) {
        const int j = 1 + static_cast<int>(gen() % static_cast<unsigned>(c.u));
        int k = 1 + static_cast<int>(gen() % static_cast<unsigned>(c.u));
        if (k == j) k = j % c.u + 1;
        for (int r = 1; r <= c.u; ++r)
            if (r != k) s.n(r, k) = s.n(r, j);
        s.n(k, k) = s.n(j, j);
        s.n(j, k) = s.n(j, j);
        s.rhs(k) = s.rhs(j);
    }
    int placed = 0;
    for (int k = 2; k <= c.u && placed < c.negativeZeros; ++k)
        for (int j = 1; j < k && placed < c.negativeZeros; ++j)
            if (s.n(j, k) == 0.0f) {
                s.n(j, k) = -0.0f;
                ++placed;
            }
    ASSERT_EQ(placed, c.negativeZeros);

    PackedSystem literal = s;
    LiteralSweep reference;
    reference.run(literal);

    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
    EXPECT_EQ(runState().messageCount, static_cast<int>(reference.rejected.size()));
    if (!reference.rejected.empty()) {
        EXPECT_EQ(runState().currentCard, reference.rejected.back());
    }
    if (c.dependentPairs > 0) {
        EXPECT_FALSE(reference.rejected.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SweepExactTest,
    ::testing::Values(ExactCase{"one", 1, 11, 0.0, 0, 0}, ExactCase{"two", 2, 12, 0.0, 0, 0},
                      ExactCase{"five", 5, 13, 0.0, 0, 0}, ExactCase{"fifteen", 15, 14, 0.0, 0, 0},
                      ExactCase{"sixteen", 16, 15, 0.0, 0, 0}, ExactCase{"seventeen", 17, 16, 0.0, 0, 0},
                      ExactCase{"dense50", 50, 17, 0.0, 0, 0}, ExactCase{"sparse40", 40, 18, 0.6, 0, 0},
                      ExactCase{"verySparse60", 60, 19, 0.95, 0, 0},
                      ExactCase{"dependent30", 30, 20, 0.0, 3, 0},
                      ExactCase{"sparseDependent45", 45, 21, 0.7, 4, 0},
                      ExactCase{"negativeZeros35", 35, 22, 0.5, 0, 12},
                      ExactCase{"manyPanels300", 300, 23, 0.9, 2, 0}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// An element whose row has a zero pivot-column element is left untouched,
// even a negative zero: 0 * f would turn it into +0.
TEST_F(SweepTest, NegativeZeroInTheMatrixKeepsItsSign) {
    const int u = 24;  // more steps than are applied together
    PackedSystem s = testing::randomSystem(u, 41);
    for (int k = 2; k <= u; ++k) s.n(1, k) = 0.0f;  // unknown 1 is coupled to nothing
    s.rhs(1) = 0.0f;
    s.n(1, 5) = -0.0f;
    // Unknowns 1 and 5 come last, so that the column of unknown 5 takes the
    // steps of the others with zeros in row 1.
    for (int k = 2; k <= u; ++k)
        if (k != 5) s.n(k, k) *= 4.0f;
    s.n(1, 1) = 0.5f;
    PackedSystem literal = s;
    LiteralSweep().run(literal);
    ASSERT_EQ(literal.n(1, 5), 0.0f);
    ASSERT_FALSE(std::signbit(literal.n(1, 5)));  // -0 left alone, then negated
    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
}

// A multiplier a/d that underflows to a negative zero becomes a matrix
// element; later steps must leave it as it is, as above.
TEST_F(SweepTest, PivotColumnElementThatUnderflowsKeepsItsSign) {
    const int u = 24;  // more steps than are applied together
    PackedSystem s = testing::randomSystem(u, 43);
    for (int k = 2; k <= u; ++k) s.n(1, k) = 0.0f;
    s.rhs(1) = 0.0f;
    s.n(1, 1) = 1e20f;    // pivoted first
    s.n(1, 9) = -1e-30f;  // scaled by 1/1e20: -0
    PackedSystem literal = s;
    LiteralSweep().run(literal);
    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
}

TEST_F(SweepTest, MatrixFullOfNegativeZerosKeepsTheirSigns) {
    const int u = 100;  // some 4700 off-diagonal zeros, all stored as -0
    PackedSystem s = testing::randomSystem(u, 47, 0.95);
    int zeros = 0;
    for (int k = 2; k <= u; ++k)
        for (int j = 1; j < k; ++j)
            if (s.n(j, k) == 0.0f) {
                s.n(j, k) = -0.0f;
                ++zeros;
            }
    ASSERT_GT(zeros, 4096);
    PackedSystem literal = s;
    LiteralSweep().run(literal);
    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
}

TEST_F(SweepTest, InfiniteMultiplierGivesTheStepByStepResult) {
    // Unknown 1 (diagonal 0.5, the largest) has a pivot-column element of
    // 3e38: its multiplier 6e38 is infinite, and infinities and NaN spread.
    const int u = 24;
    PackedSystem s = testing::randomSystem(u, 53, 0.6);
    for (int k = 2; k <= u; ++k) s.n(k, k) *= 1e-3f;
    s.n(1, 1) = 0.5f;
    for (int k = 2; k <= u; ++k) s.n(1, k) = 0.0f;
    s.n(1, 20) = 3e38f;
    s.n(20, 20) = 1e-6f;  // pivoted late: its column takes the step of unknown 1 with the others
    PackedSystem literal = s;
    LiteralSweep().run(literal);
    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
}

// Beyond 4096 unknowns a pass takes more steps; a system of small coupled
// groups keeps the step-by-step sweep quick while the pivots hop between
// the groups.
TEST_F(SweepTest, LargeSystemOfSmallGroupsEqualsStepByStepSweep) {
    const int u = 4100;
    const int group = 5;
    PackedSystem s(u);
    std::mt19937 gen(61);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int k = 1; k <= u; ++k) {
        const int first = (k - 1) / group * group + 1;
        for (int j = first; j < k; ++j) s.n(j, k) = value(gen);
        s.n(k, k) = 2.0f * group + 3.0f * value(gen);
        s.rhs(k) = 10.0f * value(gen);
    }
    // Two unknowns made copies of their neighbours: rejected.
    for (int k : {1002, 3999}) {
        for (int j = (k - 1) / group * group + 1; j <= u && (j - 1) / group == (k - 1) / group; ++j)
            if (j != k && j != k - 1) s.n(j, k) = s.n(j, k - 1);
        s.n(k, k) = s.n(k - 1, k - 1);
        s.n(k - 1, k) = s.n(k - 1, k - 1);
        s.rhs(k) = s.rhs(k - 1);
    }
    s.omega() = 1e6f;
    PackedSystem literal = s;
    LiteralSweep reference;
    reference.run(literal);
    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
    EXPECT_EQ(reference.rejected.size(), 2u);
    EXPECT_EQ(runState().messageCount, 2);
}

TEST_F(SweepTest, NoUnknownsLeavesTheMatrixAlone) {
    std::vector<float> matrix{12.5f};
    pivotDone.assign(1, 7);
    pivotLimit.assign(1, 7.0f);
    SWEEPNORM(matrix, 0, 1, pivotDone, pivotLimit, Planimetric);
    EXPECT_EQ(matrix[0], 12.5f);
    EXPECT_EQ(pivotDone[0], 7);
    EXPECT_EQ(runState().messageCount, 0);
}

TEST_F(SweepTest, EqualLargestDiagonalsPivotTheLowerIndexFirst) {
    // N = [1 1; 1 1] is singular: whichever unknown goes first is accepted,
    // the other is rejected.
    PackedSystem s(2);
    s.n(1, 1) = 1.0f;
    s.n(2, 2) = 1.0f;
    s.n(1, 2) = 1.0f;
    s.rhs(1) = 3.0f;
    s.rhs(2) = 3.0f;
    s.omega() = 10.0f;
    sweep(s);
    EXPECT_EQ(s.rhs(1), 3.0f);
    EXPECT_EQ(s.n(1, 1), 1.0f);
    EXPECT_EQ(s.n(2, 2), 1e15f);
    EXPECT_EQ(s.rhs(2), 0.0f);
    EXPECT_EQ(s.n(1, 2), 0.0f);
    EXPECT_EQ(s.m[0], 1.0f);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(runState().currentCard, 2);
}

TEST_F(SweepTest, TieBetweenLaterUnknownsAlsoGoesToTheLowerIndex) {
    // Unknowns 2 and 3 are the same (diagonal 5); unknown 1 is smaller.
    PackedSystem s(3);
    s.n(1, 1) = 2.0f;
    s.n(2, 2) = 5.0f;
    s.n(3, 3) = 5.0f;
    s.n(2, 3) = 5.0f;
    s.rhs(1) = 4.0f;
    s.rhs(2) = 10.0f;
    s.rhs(3) = 10.0f;
    s.omega() = 100.0f;
    sweep(s, Altimetric);
    EXPECT_EQ(s.rhs(1), 2.0f);
    EXPECT_EQ(s.rhs(2), 2.0f);
    EXPECT_EQ(s.rhs(3), 0.0f);
    EXPECT_EQ(s.n(3, 3), 1e15f);
    EXPECT_FLOAT_EQ(s.n(2, 2), 0.2f);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(runState().currentCard, 3);
}

TEST_F(SweepTest, DiagonalAtTheFloorIsRejectedAndJustAboveIsAccepted) {
    PackedSystem at(1);
    at.n(1, 1) = 1e-17f;
    at.rhs(1) = 1e-17f;
    sweep(at);
    EXPECT_EQ(at.n(1, 1), 1e15f);
    EXPECT_EQ(at.rhs(1), 0.0f);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(runState().currentCard, 1);

    runState().reset();
    const float above = std::nextafter(1e-17f, 1.0f);
    PackedSystem over(1);
    over.n(1, 1) = above;
    over.rhs(1) = above;
    sweep(over);
    EXPECT_EQ(over.n(1, 1), 1.0f / above);
    EXPECT_EQ(over.rhs(1), 1.0f);
    EXPECT_EQ(runState().messageCount, 0);
}

TEST_F(SweepTest, ReducedDiagonalExactlyAtItsLimitIsRejected) {
    // Unknown 1 has diagonal 1 and goes first; unknown 2 (diagonal D < 1,
    // coupling a) is then reduced to D - a*(a/1). Find D and a in single
    // precision for which that is exactly 1e-6 * D, the limit of unknown 2.
    bool found = false;
    float dFound = 0.0f, aFound = 0.0f, limit = 0.0f;
    for (int k = 9; k <= 16 && !found; ++k) {
        const float target = std::ldexp(static_cast<float>(k), -24);  // multiple of the spacing below 1
        float d = target / 1e-6f;
        for (int i = 0; i < 8; ++i) d = std::nextafter(d, 0.0f);
        for (int i = 0; i < 16 && !found; ++i, d = std::nextafter(d, 1.0f)) {
            if (1e-6f * d != target || d < 0.5f || d >= 1.0f) continue;
            const float x = d - target;  // exact
            float a = std::sqrt(x);
            for (int t = 0; t < 8; ++t) a = std::nextafter(a, 0.0f);
            for (int t = 0; t < 16 && !found; ++t, a = std::nextafter(a, 1.0f)) {
                const float product = a * a;
                if (d - product == target) {
                    found = true;
                    dFound = d;
                    aFound = a;
                    limit = target;
                }
            }
        }
    }
    ASSERT_TRUE(found);

    PackedSystem s(2);
    s.n(1, 1) = 1.0f;
    s.n(2, 2) = dFound;
    s.n(1, 2) = aFound;
    s.rhs(1) = 1.0f;
    s.rhs(2) = 1.0f;
    sweep(s);
    EXPECT_EQ(pivotLimit[2], limit);
    EXPECT_EQ(s.n(2, 2), 1e15f);
    EXPECT_EQ(s.rhs(2), 0.0f);
    EXPECT_EQ(s.n(1, 2), 0.0f);
    EXPECT_EQ(s.n(1, 1), 1.0f);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(runState().currentCard, 2);
}

TEST_F(SweepTest, DiagonalThatIsNotANumberIsTakenLastAndRejected) {
    PackedSystem s = testing::randomSystem(6, 31);
    s.n(3, 3) = std::numeric_limits<float>::quiet_NaN();
    for (int j = 1; j <= 6; ++j)
        if (j != 3) s.n(j, 3) = 0.0f;
    s.rhs(3) = 0.0f;
    PackedSystem literal = s;
    LiteralSweep reference;
    reference.run(literal);
    sweep(s);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
    ASSERT_EQ(reference.rejected.size(), 1u);
    EXPECT_EQ(reference.rejected[0], 3);
    EXPECT_EQ(s.n(3, 3), 1e15f);
    EXPECT_EQ(runState().currentCard, 3);
    EXPECT_TRUE(std::isfinite(s.rhs(1)));
}

// A network of five points with directions only, every point a station
// observing all others, no fixed point: translations, rotation and scale
// are free (4 dependent unknowns among 10 coordinates and 5 orientations).
TEST_F(SweepTest, FreeDirectionNetworkRejectsItsDependentUnknowns) {
    const double y[] = {0.0, 1000000.0, 900000.0, -100000.0, 450000.0};  // mm
    const double x[] = {0.0, 100000.0, 1100000.0, 900000.0, 500000.0};
    constexpr int points = 5;
    constexpr int u = 3 * points;
    constexpr double rho = 636619.772;  // cc per radian
    constexpr double weight = 1.0 / 9.0;
    DenseMatrix n(u);
    std::vector<double> b(u + 1, 0.0);
    double omega = 0.0;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> reduced(-5.0, 5.0);
    for (int i = 0; i < points; ++i)
        for (int j = 0; j < points; ++j) {
            if (i == j) continue;
            const double dy = y[j] - y[i], dx = x[j] - x[i];
            const double s2 = dy * dy + dx * dx;
            const int idx[] = {2 * i + 1, 2 * i + 2, 2 * j + 1, 2 * j + 2, 2 * points + i + 1};
            const double a[] = {-rho * dx / s2, rho * dy / s2, rho * dx / s2, -rho * dy / s2, -1.0};
            const double l = reduced(gen);
            for (int p = 0; p < 5; ++p) {
                for (int q = 0; q < 5; ++q) n(idx[p], idx[q]) += weight * a[p] * a[q];
                b[static_cast<std::size_t>(idx[p])] += weight * a[p] * l;
            }
            omega += weight * l * l;
        }
    PackedSystem s(u);
    for (int k = 1; k <= u; ++k) {
        for (int j = 1; j <= k; ++j) s.n(j, k) = static_cast<float>(n(j, k));
        s.rhs(k) = static_cast<float>(b[static_cast<std::size_t>(k)]);
    }
    s.omega() = static_cast<float>(omega);
    const PackedSystem original = s;

    sweep(s);

    std::vector<int> accepted, rejected;
    for (int k = 1; k <= u; ++k) (s.n(k, k) == 1e15f ? rejected : accepted).push_back(k);
    ASSERT_EQ(rejected.size(), 4u);
    EXPECT_EQ(runState().messageCount, 4);
    EXPECT_NE(std::find(rejected.begin(), rejected.end(), runState().currentCard), rejected.end());
    for (int k : rejected) {
        EXPECT_EQ(s.rhs(k), 0.0f) << k;
        for (int j = 1; j <= u; ++j)
            if (j != k) {
                EXPECT_EQ(s.n(j, k), 0.0f) << j << "," << k;
            }
    }

    // The accepted unknowns are solved as if the rejected ones were fixed.
    const int na = static_cast<int>(accepted.size());
    auto unknown = [&accepted](int p) { return accepted[static_cast<std::size_t>(p - 1)]; };
    DenseMatrix reducedN(na);
    for (int p = 1; p <= na; ++p)
        for (int q = 1; q <= na; ++q) reducedN(p, q) = original.n(unknown(p), unknown(q));
    const DenseMatrix q = testing::invert(reducedN);
    const double qScale = maxAbs(q);
    for (int p = 1; p <= na; ++p) {
        double xp = 0.0;
        for (int r = 1; r <= na; ++r) xp += q(p, r) * original.rhs(unknown(r));
        EXPECT_NEAR(s.rhs(unknown(p)), xp, 2e-3 * std::max(1.0, std::fabs(xp))) << unknown(p);
        for (int r = 1; r <= na; ++r) EXPECT_NEAR(s.n(unknown(p), unknown(r)), q(p, r), 1e-3 * qScale);
    }
}

TEST_F(SweepTest, WrongSizesAreRefused) {
    PackedSystem s(3);
    pivotDone.assign(4, 0);
    pivotLimit.assign(4, 0.0f);
    EXPECT_THROW(SWEEPNORM(s.m, 3, s.size() - 1, pivotDone, pivotLimit, Planimetric), std::invalid_argument);
    std::vector<int> shortDone(3, 0);
    EXPECT_THROW(SWEEPNORM(s.m, 3, s.size(), shortDone, pivotLimit, Planimetric), std::invalid_argument);
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

// A fresh run whose messages go to the log file run.log (unit 30) of dir.
bool startRunWithLog(const test::ScratchDir& dir) {
    capacityLimits().set();
    runState().reset();
    unitNumbers().reset();
    SETUNITS(false);
    return units::open(30, {dir.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}) == 0;
}

// A rejected unknown is reported by its number: 1102 in the planimetric
// part, 1202 in the altimetric part, with the unknown's index as context.
TEST(SweepMessages, RejectionRaisesItsNumberWithTheUnknownsIndex) {
    for (const auto& [kindFlag, number] : {std::pair{-1, std::string("1102")}, std::pair{0, std::string("1202")}}) {
        test::ScratchDir dir;
        ASSERT_TRUE(startRunWithLog(dir));
        PackedSystem s(2);
        s.n(1, 1) = 4.0f;
        s.rhs(1) = 2.0f;  // unknown 2 has no weight at all
        std::vector<int> done(3, 0);
        std::vector<float> limit(3, 0.0f);
        SWEEPNORM(s.m, s.u, s.size(), done, limit, kindFlag);
        units::close(30);
        const std::string log = test::slurp(dir.file("run.log"));
        EXPECT_NE(log.find("   &**** " + number + "  ***** "), std::string::npos) << log;
        EXPECT_NE(log.find("\r\n     2 "), std::string::npos) << log;
        EXPECT_EQ(runState().messageCount, 1);
        unitNumbers().reset();
    }
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

using testing::LiteralSweep;
using testing::PackedSystem;

// Everything the silent sweep reports, in the order it reports it: the
// start of step m as m, a rejected unknown p as -p.
class RecordedReport final : public SweepReport {
public:
    void stepStarted(int step) override { events.push_back(step); }
    void unknownRejected(int unknown) override { events.push_back(-unknown); }
    std::vector<int> events;
};

// The report the literal sweep implies: every step, each rejection right
// after the start of its step.
std::vector<int> expectedEvents(int u, const LiteralSweep& literal) {
    std::vector<int> events;
    std::size_t next = 0;
    for (int step = 1; step <= u; ++step) {
        events.push_back(step);
        if (next < literal.rejectedAtStep.size() && literal.rejectedAtStep[next] == step)
            events.push_back(-literal.rejected[next++]);
    }
    return events;
}

// Systems of a size at which the sweep runs on several threads, and small
// ones, each with the literal sweep's result computed once.
struct ParallelCase {
    const char* name;
    PackedSystem (*build)();
};

// Groups of `group` coupled unknowns, each group also coupled to the next
// one through its first unknown: sparse, with fill-in inside a band.
PackedSystem bandedGroups(int u, int group, unsigned seed) {
    PackedSystem s(u);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int k = 1; k <= u; ++k) {
        const int first = (k - 1) / group * group + 1;
        for (int j = first; j < k; ++j) s.n(j, k) = value(gen);
        if (first > group && k == first) s.n(first - group, k) = value(gen);
        s.n(k, k) = 2.0f * group + 4.0f + 3.0f * value(gen);
        s.rhs(k) = 10.0f * value(gen);
    }
    s.omega() = 1e6f;
    return s;
}

// Unknown k becomes a copy of unknown j: the sweep rejects one of the two.
void makeDependent(PackedSystem& s, int j, int k) {
    for (int r = 1; r <= s.u; ++r)
        if (r != k && r != j) s.n(r, k) = s.n(r, j);
    s.n(k, k) = s.n(j, j);
    s.n(j, k) = s.n(j, j);
    s.rhs(k) = s.rhs(j);
}

const ParallelCase parallelCases[] = {
    {"dense1100", [] { return testing::randomSystem(1100, 71); }},
    {"denseDependent1030",
     [] {
         PackedSystem s = testing::randomSystem(1030, 72);
         makeDependent(s, 17, 900);
         makeDependent(s, 1029, 3);
         return s;
     }},
    {"sparse1500", [] { return testing::randomSystem(1500, 73, 0.995); }},
    {"bandedGroups2400",
     [] {
         PackedSystem s = bandedGroups(2400, 6, 74);
         makeDependent(s, 1201, 1202);
         return s;
     }},
    {"negativeZerosAndInfinity1300",
     [] {
         PackedSystem s = bandedGroups(1300, 5, 75);
         int placed = 0;
         for (int k = 2; k <= s.u && placed < 300; k += 7)
             for (int j = 1; j < k && placed < 300; j += 11)
                 if (s.n(j, k) == 0.0f) {
                     s.n(j, k) = -0.0f;
                     ++placed;
                 }
         s.n(640, 641) = -1e-30f;  // multipliers that underflow to -0
         s.n(1, 1) = 1e20f;
         s.n(1, 2) = -1e-25f;
         s.n(1000, 1001) = std::numeric_limits<float>::infinity();  // sends the sweep to the exact path
         return s;
     }},
    {"notANumber1100",
     [] {
         PackedSystem s = bandedGroups(1100, 4, 76);
         s.n(500, 500) = std::numeric_limits<float>::quiet_NaN();
         s.rhs(77) = std::numeric_limits<float>::quiet_NaN();
         return s;
     }},
    {"manyNegativeZeros1024",
     [] {
         PackedSystem s = bandedGroups(1024, 3, 77);
         for (int k = 2; k <= s.u; ++k)
             for (int j = std::max(1, k - 8); j < k; ++j)
                 if (s.n(j, k) == 0.0f) s.n(j, k) = -0.0f;
         return s;
     }},
    {"one", [] { return testing::randomSystem(1, 78); }},
    {"two", [] { return testing::randomSystem(2, 79); }},
    {"seventy", [] { return testing::randomSystem(70, 80, 0.5); }},
};

struct LiteralResult {
    PackedSystem input{0};
    PackedSystem output{0};
    LiteralSweep sweep;
};

const LiteralResult& literalResult(std::size_t c) {
    static std::vector<std::unique_ptr<LiteralResult>> results(std::size(parallelCases));
    if (!results[c]) {
        auto r = std::make_unique<LiteralResult>();
        r->input = parallelCases[c].build();
        r->output = r->input;
        r->sweep.run(r->output);
        results[c] = std::move(r);
    }
    return *results[c];
}

struct PathCase {
    int threads;  // 0: all hardware threads
    SweepVectors vectors;
    bool splitPivotColumn = false;
};

class SweepPathTest : public ::testing::TestWithParam<std::tuple<std::size_t, PathCase>> {
protected:
    void SetUp() override {
        capacityLimits().set();
        runState().reset();
    }
};

// The same bits as the literal step-by-step sweep, the same report in the
// same order, on every number of threads and with either instruction set.
TEST_P(SweepPathTest, EqualsStepByStepSweepBitForBit) {
    const auto [c, path] = GetParam();
    const LiteralResult& literal = literalResult(c);
    PackedSystem s = literal.input;
    std::vector<int> done(static_cast<std::size_t>(s.u) + 1, 7);
    std::vector<float> limit(static_cast<std::size_t>(s.u) + 1, 7.0f);
    RecordedReport report;
    SweepSettings settings;
    settings.threads = path.threads;
    settings.vectors = path.vectors;
    if (path.splitPivotColumn) settings.splitPivotColumnFrom = 0;
    sweepNormalEquations(s.m, s.u, done, limit, report, settings);

    EXPECT_EQ(firstDifference(s.m, literal.output.m), 0);
    EXPECT_EQ(report.events, expectedEvents(s.u, literal.sweep));
    for (int k = 1; k <= s.u; ++k) {
        EXPECT_EQ(done[static_cast<std::size_t>(k)], -1);
        EXPECT_TRUE(sameBits(limit[static_cast<std::size_t>(k)], 1e-6f * literal.input.n(k, k))) << k;
    }
    EXPECT_EQ(runState().messageCount, 0);  // the silent sweep raises nothing
}

std::string pathCaseName(const ::testing::TestParamInfo<std::tuple<std::size_t, PathCase>>& info) {
    const std::size_t c = std::get<0>(info.param);
    const PathCase path = std::get<1>(info.param);
    return std::string(parallelCases[c].name) + "_" +
           (path.threads == 0 ? std::string("allThreads") : std::to_string(path.threads) + "threads") + "_" +
           (path.vectors == SweepVectors::Widest ? "widest" : "baseline") + (path.splitPivotColumn ? "_splitColumn" : "");
}

INSTANTIATE_TEST_SUITE_P(
    ThreadsAndVectors, SweepPathTest,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(parallelCases)),
                       ::testing::Values(PathCase{1, SweepVectors::Widest}, PathCase{2, SweepVectors::Widest},
                                         PathCase{3, SweepVectors::Widest}, PathCase{0, SweepVectors::Widest},
                                         PathCase{1, SweepVectors::Baseline}, PathCase{3, SweepVectors::Baseline},
                                         PathCase{0, SweepVectors::Baseline}, PathCase{2, SweepVectors::Widest, true},
                                         PathCase{3, SweepVectors::Widest, true}, PathCase{0, SweepVectors::Widest, true},
                                         PathCase{3, SweepVectors::Baseline, true})),
    pathCaseName);

TEST(SweepThreads, FewHundredUnknownsStayOnTheCallingThread) {
    SweepSettings settings;
    settings.threads = 8;
    EXPECT_EQ(sweepThreadCount(settings, 300), 1);
    EXPECT_EQ(sweepThreadCount(settings, sweepParallelUnknowns - 1), 1);
    EXPECT_EQ(sweepThreadCount(settings, sweepParallelUnknowns), 8);
}

TEST(SweepThreads, EnvironmentLimitsTheThreadsUnlessTheCallerSetsThem) {
    const char* saved = std::getenv("ZELO_THREADS");
    const std::string savedValue = saved ? saved : "";
    const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    SweepSettings automatic;
    SweepSettings four;
    four.threads = 4;
    for (const auto& [value, expected] : {std::pair<const char*, int>{"3", 3}, {"1", 1}, {" 2", 2},
                                          {"0", hardware}, {"-5", hardware}, {"many", hardware}}) {
        ::setenv("ZELO_THREADS", value, 1);
        EXPECT_EQ(sweepThreadCount(automatic, 5000), expected) << value;
        EXPECT_EQ(sweepThreadCount(four, 5000), 4) << value;
        EXPECT_EQ(sweepThreadCount(automatic, 100), 1) << value;
    }
    ::unsetenv("ZELO_THREADS");
    EXPECT_EQ(sweepThreadCount(automatic, 5000), hardware);
    if (saved) ::setenv("ZELO_THREADS", savedValue.c_str(), 1);
}

// SWEEPNORM shows what the silent sweep reports: text 310 first, 1102 with
// text 310 after each rejected unknown in the order of the steps.
TEST(SweepMessages, RejectedUnknownsAreRaisedInTheOrderOfTheSteps) {
    test::ScratchDir dir;
    ASSERT_TRUE(startRunWithLog(dir));
    PackedSystem s = testing::randomSystem(40, 81);
    makeDependent(s, 3, 30);
    makeDependent(s, 12, 7);
    makeDependent(s, 25, 26);
    PackedSystem literal = s;
    LiteralSweep reference;
    reference.run(literal);
    ASSERT_EQ(reference.rejected.size(), 3u);
    std::vector<int> done(41, 0);
    std::vector<float> limit(41, 0.0f);
    SWEEPNORM(s.m, s.u, s.size(), done, limit, -1);
    units::close(30);
    EXPECT_EQ(firstDifference(s.m, literal.m), 0);
    EXPECT_EQ(runState().messageCount, 3);
    EXPECT_EQ(runState().currentCard, reference.rejected.back());
    const std::string log = test::slurp(dir.file("run.log"));
    std::size_t at = 0;
    for (int p : reference.rejected) {
        char value[16];
        std::snprintf(value, sizeof value, "\r\n%6d ", p);
        const std::size_t message = log.find("   &**** 1102  ***** ", at);
        ASSERT_NE(message, std::string::npos) << log;
        const std::size_t shown = log.find(value, message);
        ASSERT_NE(shown, std::string::npos) << p << "\n" << log;
        at = shown + 1;
    }
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo

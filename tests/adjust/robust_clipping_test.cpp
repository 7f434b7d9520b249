// The robust block of the positions on small hand-built systems, each rule
// reached on purpose, and the efficiency of the robust pre-analysis against
// Boost.Math.
#include "adjust/robust_clipping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/expint.hpp>

#include "adjust/robust_system.h"
#include "common/message_numbers.h"

namespace zelo {
namespace {

using testing::RobustTestSystem;

// A mean of the values, all with one sigma.
RobustTestSystem meanOf(const std::vector<float>& l, float s = 1.0f) {
    // Row j holds l[j - 1], because rows count from 1. The weights are equal, so the solution is
    // the plain mean and each row gets the cofactor s^2 (n - 1) / n. The system comes back solved,
    // ready for robust().
    RobustTestSystem t(1);
    for (float v : l) t.row({{1, 1.0f}}, v, s);
    t.solve();
    return t;
}

// A small system of u unknowns and n rows drawn from a seed: coefficients
// in quarter steps, about a third of the rows with errors up to 30. The
// seeds below were found by a search for systems that reach a rule.
RobustTestSystem drawn(std::uint32_t seed) {
    // The upper 24 bits of the state give a float in [0, 1) without rounding. The seeds in the
    // tests fit this exact order and number of draws: a draw added, removed or moved gives another
    // system, which may no longer reach its rule.
    auto rnd = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const int u = 2 + static_cast<int>(rnd() * 2);
    // Two to six rows more than unknowns, so n - u stays positive.
    const int n = u + 2 + static_cast<int>(rnd() * 5);
    RobustTestSystem t(u);
    for (int j = 0; j < n; ++j) {
        std::vector<std::pair<int, float>> c;
        for (int k = 1; k <= u; ++k)
            if (rnd() < 0.7f) c.push_back({k, std::round((rnd() * 4 - 2) * 4) / 4});
        const float l = rnd() < 0.3f ? std::round((rnd() * 60 - 30)) : std::round((rnd() * 2 - 1) * 10) / 10;
        t.row(c, l, 1.0f);
    }
    t.solve();
    return t;
}

// Every kept candidate ends with |a x - equationTerm| = vR s, within the
// sweeps' convergence bound.
void expectClippedToThreshold(const RobustTestSystem& t, float vR) {
    // Without candidates this loop checks nothing, so a test that needs a clip has to assert it
    // separately. At vR = 2.5 the tolerance is 0.125 + 0.0001, and it is not scaled by s.
    for (int m = 1; m <= t.oc.candCount; ++m) {
        const int j = t.oc.candEqRow[m];
        const float s = std::sqrt(std::max(t.oc.rowCofactor[j], 1e-15f));
        EXPECT_NEAR(std::fabs(t.misfit(j)), vR * s, 0.05f * vR + 1e-4f) << "candidate row " << j;
    }
}

// m0^2 = (S1 + k^2 S2) / ((E/n)(n - u)), with E from Boost's normal
// distribution.
double referenceM0Squared(const RobustTestSystem& t, double k) {
    // k has to be the limit the block really clipped with. After the misclosure rule has raised
    // the limit, the k passed to robust() would give a wrong reference.
    const boost::math::normal z;
    std::vector<bool> candidate(static_cast<std::size_t>(t.rows) + 1, false);
    for (int m = 1; m <= t.oc.candCount; ++m) candidate[static_cast<std::size_t>(t.oc.candEqRow[m])] = true;
    double E = 0, S1 = 0, S2 = 0;
    for (int j = 1; j <= t.rows; ++j) {
        const double s2 = static_cast<double>(t.sigma[static_cast<std::size_t>(j)]) * t.sigma[static_cast<std::size_t>(j)];
        const double r = std::max<double>(t.oc.rowCofactor[j], 1e-15) / s2;
        const double tt = k * std::sqrt(r);
        // The expected value of min(z^2, tt^2) for a standard normal z. In a mean of six rows with
        // sigma 1, r = 5/6 and k = 2.5 give tt = 2.28 and a term of about 0.96; for a large tt the
        // term tends to 1.
        E += tt * tt + (1 - tt * tt) * (2 * boost::math::cdf(z, tt) - 1) - 2 * tt * boost::math::pdf(z, tt);
        // A clipped row counts with its limit, (k sqrt(r))^2 = k^2 r, instead of its own residual;
        // the factor k^2 is applied in the return.
        if (candidate[static_cast<std::size_t>(j)])
            S2 += r;
        else
            S1 += static_cast<double>(t.oc.residual[j]) * t.oc.residual[j] / s2;
    }
    return (S1 + k * k * S2) / ((E / t.rows) * (t.rows - t.u));
}

// The mean starts at 32 / 9 = 3.56, so row 9 has w = 8.44 / 0.943 = 8.96 and the tied rows have w
// = 6.44 / 0.943 = 6.84.
TEST(RobustBlock, TiedCandidatesAreDroppedForALargerOneAndClippedTogetherLater) {
    // Rows 7 and 8 tie (the same w); row 9, larger, replaces both in the
    // first round; the second round clips the tied pair together.
    RobustTestSystem t = meanOf({0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f, 10.0f, 10.0f, 12.0f});
    const RobustOutcome o = t.robust(2.5f);
    EXPECT_TRUE(o.clipped);
    EXPECT_EQ(t.candidates(), (std::vector<int>{9, 7, 8}));
    // Two rounds take candidates and the third finds no more; that closing round is counted too.
    EXPECT_EQ(o.rounds, 3);
    EXPECT_EQ(o.clipThreshold, 2.5f);
    // The first six rows sum to 0 and each clipped row ends 2.5 * 0.943 = 2.36 above x, so x = 3 *
    // 2.36 / 6 = 1.18.
    expectClippedToThreshold(t, o.clipThreshold);
    EXPECT_EQ(o.pendingNumber, 0);
    EXPECT_EQ(t.results.adjStatus, 0);
    EXPECT_NEAR(o.m0Squared, referenceM0Squared(t, 2.5), 1e-4 * referenceM0Squared(t, 2.5));
    // The clipped solution is written back.
    EXPECT_EQ(t.unknowns.passSolution[1], t.unknowns.passSolutionCopy[1]);
    // The solution stands in three places that have to agree after a clip: both solution columns
    // and the border of the matrix.
    EXPECT_EQ(packedValue(t.matrix, borderPosition(1)), t.unknowns.passSolution[1]);
    EXPECT_EQ(t.results.maxCoordCorr, std::fabs(t.unknowns.passSolution[1]));
}

// The mean is 20.1 / 9 = 2.23 and both rows at 10 have w = 8.24. No larger row displaces them, so
// the second round is already the closing one.
TEST(RobustBlock, ATieAloneIsClippedInOneRound) {
    RobustTestSystem t = meanOf({0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f, 0.1f, 10.0f, 10.0f});
    const RobustOutcome o = t.robust(2.5f);
    EXPECT_EQ(t.candidates(), (std::vector<int>{8, 9}));
    EXPECT_EQ(o.rounds, 2);
    expectClippedToThreshold(t, o.clipThreshold);
}

// The mean is 0 and the largest w is 0.4 / 0.913 = 0.44. m0 is still computed, with every row in
// S1.
TEST(RobustBlock, NoCandidateLeavesThePlainSolution) {
    RobustTestSystem t = meanOf({0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f});
    const float x0 = t.unknowns.passSolution[1];
    const RobustOutcome o = t.robust(2.5f);
    EXPECT_FALSE(o.clipped);
    EXPECT_EQ(t.oc.candCount, 0);
    EXPECT_EQ(o.rounds, 1);
    EXPECT_EQ(t.unknowns.passSolution[1], x0);
    EXPECT_NEAR(o.m0Squared, referenceM0Squared(t, 2.5), 1e-4 * referenceM0Squared(t, 2.5));
}

// The misclosure count is set by hand; triggers tells whether its share of the rows lies above 40
// %.
struct MisclosureCase {
    int rows;
    int misclosures;
    bool triggers;
};

class MisclosureRule : public ::testing::TestWithParam<MisclosureCase> {};

TEST_P(MisclosureRule, MoreThanFortyPercentTakesTheWorstMisclosureFirst) {
    const MisclosureCase c = GetParam();
    std::vector<float> l(static_cast<std::size_t>(c.rows), 0.0f);
    for (int j = 0; j < c.rows; ++j) l[static_cast<std::size_t>(j)] = 0.1f * static_cast<float>((j % 5) - 2);
    l.back() = 40.0f;
    RobustTestSystem t = meanOf(l);
    // row() has already fed these statistics, but 40 sigma lies below their bound of 500, so the
    // count is still 0. The share is therefore set here, after the system is built, with the last
    // row as the worst one.
    t.misclosures.count = c.misclosures;
    t.misclosures.obsRow = c.rows;
    t.misclosures.eqRow = c.rows;
    const float n = static_cast<float>(c.rows);
    // w has to be taken before robust(), which writes the clipped solution over passSolution.
    const float w = std::fabs(t.unknowns.passSolution[1] - 40.0f) / std::sqrt(t.oc.rowCofactor[c.rows]);
    ASSERT_NEAR(w, 40.0f * std::sqrt((n - 1) / n), 0.05f);
    const RobustOutcome o = t.robust(2.5f);
    // With ten rows w = 37.97 and the limit becomes 2.5 + 0.9 * 35.47 = 34.42. The raised limit
    // stays below w, so the worst row is still clipped.
    if (c.triggers)
        EXPECT_NEAR(o.clipThreshold, 2.5f + 0.9f * (w - 2.5f), 1e-3f);
    else
        EXPECT_EQ(o.clipThreshold, 2.5f);
    ASSERT_GE(t.oc.candCount, 1);
    EXPECT_EQ(t.oc.candObsRow[1], c.rows);
    expectClippedToThreshold(t, o.clipThreshold);
}

INSTANTIATE_TEST_SUITE_P(Shares, MisclosureRule,
                         ::testing::Values(MisclosureCase{15, 6, false},   // 40 %: allowed
                                           MisclosureCase{17, 7, true},    // 41 %
                                           MisclosureCase{10, 10, true})); // all

TEST(RobustBlock, AMisclosureCandidateThatIsNoOutlierGivesWayToTheScan) {
    // Row 7 lies near the mean: under the misclosure rule it is no outlier.
    std::vector<float> l{0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f, 3.1f, 25.0f};
    RobustTestSystem t = meanOf(l);
    t.misclosures.count = 8;
    t.misclosures.obsRow = 7;
    t.misclosures.eqRow = 7;
    // All 8 rows count as misclosures, which is above 40 %, but row 7 has only w = 0.41 / 0.935 =
    // 0.44, so the limit is not raised.
    const RobustOutcome o = t.robust(2.5f);
    EXPECT_EQ(o.clipThreshold, 2.5f);
    // With row 8 clipped, x falls to 0.777 and row 7 reaches w = 2.323 / 0.935 = 2.48, just under
    // the limit. A value of 3.12 instead of 3.1 would make it a second candidate.
    EXPECT_EQ(t.candidates(), (std::vector<int>{8}));
    expectClippedToThreshold(t, 2.5f);
}

TEST(RobustBlock, ARowOfLowRedundancyIsNeverACandidate) {
    // Unknown 2 has a sharp row (sigma 1, redundancy about 1e-4) and a weak
    // one (sigma 100) 10000 apart: both have w near 100.
    RobustTestSystem t(2);
    for (float v : {0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f}) t.row({{1, 1.0f}}, v, 1.0f);
    const int sharp = t.row({{2, 1.0f}}, 0.0f, 1.0f);
    const int weak = t.row({{2, 1.0f}}, 10000.0f, 100.0f);
    t.solve();
    const float r = t.oc.rowCofactor[sharp];
    // With sigma 1 the cofactor is also the redundancy, 1 - 1 / 1.0001. The two assertions make
    // sure that the row is kept out for its low redundancy and not for a small w.
    ASSERT_LT(r, 0.005f);
    ASSERT_GT(std::fabs(t.unknowns.passSolution[2]) / std::sqrt(r), 50.0f);
    t.robust(2.5f);
    const std::vector<int> c = t.candidates();
    EXPECT_EQ(std::count(c.begin(), c.end(), sharp), 0);
    EXPECT_EQ(std::count(c.begin(), c.end(), weak), 1);
}

TEST(RobustBlock, TheTopCandidateComingBackWithTheSameIntegerPartLeaves1112) {
    const std::vector<float> l{0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f, 0.1f, 25.0f};
    RobustTestSystem first = meanOf(l);
    first.robust(2.5f);
    const float w = first.oc.lastW[8];
    ASSERT_GT(w, 2.5f);

    RobustTestSystem again = meanOf(l);
    // The same integer part with another fraction, so a match can only come from comparing the
    // integer parts. The first system was run just to learn w.
    again.oc.lastW[8] = std::trunc(w) + 0.01f;
    const RobustOutcome o = again.robust(2.5f);
    EXPECT_EQ(o.pendingNumber, msg::RobustCandidateRepeats);
    EXPECT_EQ(o.pendingContext, 8);
    EXPECT_EQ(again.results.adjStatus, -1);
    EXPECT_EQ(o.rounds, 1);  // the block ends after the round's sweeps

    // A limit below 1: a first candidate with w below 1 is no repeat.
    RobustTestSystem small = meanOf({0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f, 0.1f, 0.2f});
    // The mean is 0.0375, so row 4 has the largest w, 0.4375 / 0.935 = 0.47: above the limit of
    // 0.2, but with integer part 0.
    const RobustOutcome s = small.robust(0.2f);
    EXPECT_NE(s.pendingNumber, msg::RobustCandidateRepeats);
}

TEST(RobustBlock, ACandidateWhoseResidualTurnsAgainstItsClipIsReleased) {
    RobustTestSystem t = drawn(2921869759u);
    const RobustOutcome o = t.robust(1.5f);
    EXPECT_GE(o.released, 1);
    EXPECT_EQ(o.pendingNumber, 0);
    expectClippedToThreshold(t, o.clipThreshold);
    // Released rows are back at their reduced observations.
    for (int j = 1; j <= t.rows; ++j) {
        // candidates() returns observation rows while j is an equation row; row() gives both the
        // same number, so they can be compared.
        const std::vector<int> c = t.candidates();
        if (std::count(c.begin(), c.end(), j) == 0) {
            EXPECT_EQ(t.oc.robustTerm[j], 0.0f) << j;
            EXPECT_EQ(t.oc.equationTerm[j], t.oc.reducedObs[j]) << j;
        }
    }
}

TEST(RobustBlock, HundredSweepsWithoutConvergenceLeave1110) {
    RobustTestSystem t = drawn(612276867u);
    const RobustOutcome o = t.robust(1.5f);
    // The pending context is the number of sweeps done. The clip distances are not checked here,
    // because they hold only after convergence.
    EXPECT_EQ(o.pendingNumber, msg::RobustSweepsNotConverged);
    EXPECT_EQ(o.pendingContext, 100);
    EXPECT_EQ(t.results.adjStatus, -1);
    EXPECT_TRUE(std::isfinite(o.m0Squared));
}

TEST(RobustBlock, AZeroSigmaRowAndAHugeResidualStayFinite) {
    RobustTestSystem t(2);
    for (float v : {0.3f, -0.2f, 0.1f, -0.4f, 0.2f}) t.row({{1, 1.0f}}, v, 1.0f);
    const int sharp = t.row({{1, 1.0f}}, 1.0f, 0.0f);  // weight 1e12
    for (float v : {0.1f, -0.1f, 0.2f, 0.0f}) t.row({{2, 1.0f}}, v, 1.0f);
    // The square of 1e20 does not fit a float, so a sum of squared residuals in single precision
    // would become infinite if this row were not clipped.
    const int huge = t.row({{2, 1.0f}}, 1e20f, 1.0f);
    t.solve();
    // The zero sigma and the huge row both count as misclosures, but 2 of 11 rows is 18 %, so the
    // limit stays at 2.5.
    const RobustOutcome o = t.robust(2.5f);
    EXPECT_TRUE(o.clipped);
    const std::vector<int> c = t.candidates();
    EXPECT_EQ(std::count(c.begin(), c.end(), huge), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), sharp), 0);
    EXPECT_TRUE(std::isfinite(o.m0Squared));
    EXPECT_TRUE(std::isfinite(o.E));
    for (int k = 1; k <= 2; ++k) EXPECT_TRUE(std::isfinite(t.unknowns.passSolution[static_cast<std::size_t>(k)]));
}

TEST(RobustBlock, APassWithoutObservationsIsSkipped) {
    RobustTestSystem t(1);
    t.solve();
    const RobustOutcome o = t.robust(2.5f);
    // The m0 formula divides by n and by n - u, here 0 and -1, so the block reports 0 and hands
    // the limit back unchanged.
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.m0Squared, 0.0f);
    EXPECT_EQ(o.clipThreshold, 2.5f);
}

// In an ordinary run the last row would be clipped, with w = 40 / 0.894 = 44.7. In a pre-analysis
// m0 comes from E alone, as if the sum of squares were n - u.
TEST(RobustBlock, APreAnalysisFindsNoCandidate) {
    RobustTestSystem t = meanOf({0.0f, 0.0f, 0.0f, 0.0f, 50.0f});
    const RobustOutcome o = t.robust(2.5f, true);
    EXPECT_FALSE(o.clipped);
    EXPECT_EQ(t.oc.candCount, 0);
    ASSERT_TRUE(o.m0PreValid);
    EXPECT_NEAR(o.m0Pre, std::sqrt(1.0f / (o.E / 5.0f)), 1e-5f);
}

TEST(MisclosureStatistics, CountsAbove500SigmaAndKeepsTheLargestRatio) {
    MisclosureStatistics m;
    m.observe(1, 1, 499.0f, 1.0f);
    m.observe(2, 2, -600.0f, 1.0f);
    m.observe(3, 3, 2000.0f, 2.0f);
    m.observe(4, 4, 1.0f, 0.0f);  // sigma 0: any misclosure
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(m.obsRow, 4);
    // The reset has to clear the largest ratio along with the count, or the ratio of row 4 would
    // still compete with the new rows.
    m.reset();
    // The ratios are 2500 and 700, so the earlier row stays. Its observation and equation rows
    // differ, which shows that each number is kept in its own field.
    m.observe(5, 7, 5000.0f, 2.0f);
    m.observe(6, 8, -700.0f, 1.0f);
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.obsRow, 5);
    EXPECT_EQ(m.eqRow, 7);
}

// 1 / (2 Phi(k) - 1 + k E1(k^2/2) / sqrt(2 pi)).
double referenceEfficiency(double k) {
    // The denominator is the mean of min(1, k / |z|) for a standard normal z; the part beyond k
    // gives the E1 term. For k = 1.5 it is 0.866 + 0.107 = 0.973, an efficiency of about 1.027.
    const boost::math::normal z;
    return 1.0 / (2 * boost::math::cdf(z, k) - 1 + k * boost::math::expint(1, k * k / 2) / std::sqrt(2 * M_PI));
}

class RobustEfficiency : public ::testing::TestWithParam<float> {};

TEST_P(RobustEfficiency, AgreesWithTheExponentialIntegral) {
    const float k = GetParam();
    // Within the error of the 16-interval Simpson rule and its cut at
    // 6.4 + 0.2k.
    EXPECT_NEAR(robustPreAnalysisEfficiency(k), referenceEfficiency(k), 5e-4 * referenceEfficiency(k)) << k;
}

INSTANTIATE_TEST_SUITE_P(Limits, RobustEfficiency, ::testing::Values(1.0f, 1.5f, 2.5f, 5.0f));

TEST(RobustEfficiency, ALimitOfEightOrMoreLeavesOne) {
    // At k = 8 the cut 6.4 + 0.2k equals k, so nothing is left to integrate and the result is
    // exactly 1.
    EXPECT_EQ(robustPreAnalysisEfficiency(8.0f), 1.0f);
    EXPECT_EQ(robustPreAnalysisEfficiency(20.0f), 1.0f);
    EXPECT_GT(robustPreAnalysisEfficiency(3.0f), 1.0f);
}

TEST(RobustFinalWeights, APreAnalysisScalesTheCofactorsAndTheSigmas) {
    RobustTestSystem t(2);
    for (float v : {0.0f, 0.0f, 0.0f}) t.row({{1, 1.0f}}, v, 2.0f);
    for (float v : {0.0f, 0.0f}) t.row({{1, 1.0f}, {2, -1.0f}}, v, 1.0f);
    t.solve();
    // A copy, because robustFinalWeights scales the cofactors in place.
    const std::vector<float> before = t.matrix;
    t.robust(1.5f, true);
    robustFinalWeights(t.system(1.5f, true), false, t.oc, t.equations, t.unknowns, t.results, 4.14f);
    const float c = robustPreAnalysisEfficiency(1.5f);
    EXPECT_EQ(t.results.robustEfficiency, c);
    // j <= k visits each stored element of the symmetric matrix once, the diagonal included. The
    // border is left out.
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= k; ++j)
            EXPECT_EQ(packedValue(t.matrix, unknownPosition(j, k)), packedValue(before, unknownPosition(j, k)) * c);
    // Cofactors scale with c, so sigmas scale with its root: 2 * sqrt(1.027) = 2.03. Row 1 has the
    // cofactor 4 - 1.33 = 2.67 before scaling and about 2.74 after it.
    EXPECT_FLOAT_EQ(t.oc.sigmaWork[1], 2.0f * std::sqrt(c));
    // The reliability numbers on the scaled weights: q_vv = c (q_ll - a Q a').
    EXPECT_NEAR(t.oc.qvvCopy[1], c * t.oc.rowCofactor[1], 1e-5f);
}

TEST(RobustBlock, ARejectedUnknownIsNotMovedByTheClips) {
    // Unknowns 1 and 2 only ever appear as their sum: the sweep rejects one.
    RobustTestSystem t(2);
    for (float v : {0.3f, -0.2f, 0.1f, -0.4f, 0.2f, 0.0f, 30.0f}) t.row({{1, 1.0f}, {2, 1.0f}}, v, 1.0f);
    t.solve();
    // Which of the two is rejected is left to the sweep, so the test looks for the marked diagonal
    // instead of assuming one.
    int rejected = 0;
    for (int k = 1; k <= 2; ++k)
        if (packedValue(t.matrix, diagonalPosition(k)) >= kRejectedDiagonal) rejected = k;
    ASSERT_NE(rejected, 0);
    // system() does not set the number of rejected unknowns, so the test sets it and calls
    // robustClipping directly.
    RobustSystem system = t.system(2.5f);
    system.rejected = 1;
    const RobustOutcome o = robustClipping(system, t.misclosures, t.oc, t.unknowns, t.results);
    EXPECT_TRUE(o.clipped);
    EXPECT_EQ(t.unknowns.passSolution[static_cast<std::size_t>(rejected)], 0.0f);
    EXPECT_TRUE(std::isfinite(o.m0Squared));
    expectClippedToThreshold(t, o.clipThreshold);
}

}  // namespace
}  // namespace zelo

// Robust height adjustment: gross errors are clipped until their
// standardised residual equals the clip threshold, the 1000-sigma rule and
// its message 1211, and the pre-analysis efficiency against the expected
// Huber weight integrated with Boost.Math.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include "height_fixture.h"
#include "runtime/format.h"

namespace zelo::heighttest {
namespace {

class RobustTest : public HeightFixture {
protected:
    void SetUp() override {
        HeightFixture::SetUp();
        cp().RobustHeightOn = -1;
        cp().RobustConstHeight = 2.5f;
    }
    // A levelling loop network of n new points around two fixed points;
    // the differences exact to 0.1 mm except `gross` (mm) on row `bad`.
    std::vector<int> network(int bad, double gross, double approxOffset) {
        const int f1 = point("F1", 0.0, 0.0, 300.0);
        const int f2 = point("F2", 4000.0, 0.0, 340.0);
        std::vector<int> pts;
        for (int k = 0; k < 6; ++k)
            pts.push_back(point("N" + std::to_string(k), 500.0 * k, 700.0 + 100.0 * (k % 2), 310.0 + 4.0 * k + approxOffset * (k + 1)));
        truth_ = {{f1, 300.0}, {f2, 340.0}};
        for (int k = 0; k < 6; ++k) truth_[pts[static_cast<std::size_t>(k)]] = 310.0 + 4.0 * k;
        listB(pts);
        std::vector<std::pair<int, int>> lines = {{f1, pts[0]}, {f2, pts[5]}, {f1, pts[2]}, {f2, pts[3]}};
        for (int k = 0; k + 1 < 6; ++k) lines.push_back({pts[static_cast<std::size_t>(k)], pts[static_cast<std::size_t>(k + 1)]});
        for (int k = 0; k + 2 < 6; ++k) lines.push_back({pts[static_cast<std::size_t>(k)], pts[static_cast<std::size_t>(k + 2)]});
        std::vector<int> rows;
        for (std::size_t m = 0; m < lines.size(); ++m) {
            const auto [a, b] = lines[m];
            set("DH", a);
            const double err = std::round(3.0 * std::sin(1.7 * static_cast<double>(m))) * 0.1 +
                               (static_cast<int>(m) == bad ? gross : 0.0);
            rows.push_back(row(b, (truth_[b] - truth_[a]) * 1e4 + err * 10.0, 1.0f));
        }
        return rows;
    }
    std::map<int, double> truth_;
};

// One difference is 40 mm off: it is the only candidate, its standardised
// residual ends at the clip threshold and the heights stay within a few
// tenths of a millimetre of the truth.
TEST_F(RobustTest, AGrossErrorIsClippedToTheThreshold) {
    const std::vector<int> rows = network(6, 40.0, 0.2);
    cp().IterLimitHeight = 6;
    run();
    ASSERT_GE(oc().candCount, 1);
    EXPECT_EQ(oc().candObsRow[1], rows[6]);
    const float vR = work().clipThreshold;
    EXPECT_GE(vR, cp().RobustConstHeight);
    for (int c = 1; c <= oc().candCount; ++c) {
        const int i = oc().candObsRow[at(c)];
        const int j = oc().candEqRow[at(c)];
        double ax = 0.0;
        for (int s = 1; s <= 5; ++s) {
            const auto e = static_cast<std::size_t>(equationEntry(j, s, 5));
            const int idx = t_.equations.eqIndex[e];
            if (idx != 0) ax += t_.equations.eqCoefCopy[e] * t_.unknowns.passSolution[at(idx)];
        }
        const double s = std::sqrt(std::max(oc().rowCofactor[at(j)], 1e-15f));
        const double w = std::fabs(ax - oc().equationTerm[at(i)]) / s;
        EXPECT_NEAR(w, vR, 0.05 * vR / s + 1e-3) << "candidate " << c;
    }
    for (const auto& [r, h] : truth_) EXPECT_NEAR(H(r) * 1e-4, h, 0.6e-3) << r;
    // The clipped observation gets its a-posteriori sigma from its residual.
    EXPECT_GT(oc().sigmaWork[at(rows[6])], 1.0f);
    EXPECT_TRUE(res().m0AltiValid);
}

// All differences miss by more than 1000 sigma (the approximate heights
// are 5 m and more off) and the worst of them also has a gross error: it
// becomes the only candidate of the first search, raises the clip
// threshold, and in the last permitted pass message 1211 reports the
// maximum number of passes.
TEST_F(RobustTest, EveryRowBeyondAThousandSigmaRaisesTheThreshold) {
    network(1, 60.0, 5.0);  // every new point off by a different amount
    cp().IterLimitHeight = 1;
    run();
    finishFiles();
    EXPECT_GT(std::trunc(10.0 * work().clipThreshold), std::trunc(10.0 * cp().RobustConstHeight));
    EXPECT_NE(listing_.find(fmt::writeRecord("(1X,'&****',I5,2X,'***** ',I4)", {1211, 1})), std::string::npos)
        << listing_;
}

// Pre-analysis with the robust flag: one pass, the heights keep their
// approximate values, and the inverse is scaled by the efficiency
// 1 / E[min(1, k/|t|)] of the Huber weight for a standard normal t.
TEST_F(RobustTest, PreAnalysisScalesTheInverseByTheHuberEfficiency) {
    for (const float k : {1.5f, 2.0f, 2.5f, 3.0f, 9.0f}) {
        SCOPED_TRACE(k);
        TearDown();
        SetUp();
        cp().RobustConstHeight = k;
        cp().PreAnalysisSwitch = 2;
        const std::vector<int> rows = network(-1, 0.0, 0.0);
        std::vector<double> before;
        for (int r = 2; r <= t_.points.count(); ++r) before.push_back(H(r));
        run();
        EXPECT_EQ(res().passesAlti, 1);
        for (int r = 2; r <= t_.points.count(); ++r) EXPECT_EQ(H(r), before[static_cast<std::size_t>(r - 2)]);
        double expected = 1.0;
        if (k < 8.0f) {
            const boost::math::normal_distribution<double> normal;
            const double kk = k;
            const double tail = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
                [&](double t) { return kk / t * boost::math::pdf(normal, t); }, kk, 40.0);
            const double weight = (2.0 * boost::math::cdf(normal, kk) - 1.0) + 2.0 * tail;
            expected = 1.0 / weight;
        }
        EXPECT_NEAR(res().robustEfficiency, expected, 2e-4 * expected);
        const int j = oc().equationRowOf[rows[0]];
        EXPECT_NEAR(oc().sigmaWork[at(rows[0])], std::sqrt(res().robustEfficiency), 1e-5);
        // The final reliability numbers take the scaled cofactors: q_vv
        // scales with the efficiency.
        EXPECT_NEAR(oc().qvvCopy[at(j)], res().robustEfficiency * oc().rowCofactor[at(j)],
                    1e-4 * res().robustEfficiency);
    }
}

}  // namespace
}  // namespace zelo::heighttest

namespace zelo::heighttest {
namespace {

// A point tied by one precise difference and observed by a height of
// sigma 100 mm: the difference has a redundancy number of about 1e-4. With
// a 1 m error in the difference its standardised residual is about 10, yet
// only the height observation may become a candidate.
TEST_F(RobustTest, ARowWithARedundancyBelowAThousandthIsNeverACandidate) {
    const int f = point("F", 0.0, 0.0, 400.0);
    const int p = point("P", 100.0, 0.0, 405.0);
    listB({p});
    set("DH", f);
    const int dh = row(p, 50000.0 + 10000.0, 1.0f);
    set("HH", p);
    const int hh = row(p, 4050000.0, 100.0f);
    cp().IterLimitHeight = 3;
    run();
    const int e = oc().equationRowOf[dh];
    const float r = oc().rowCofactor[at(e)] / 1.0f;
    ASSERT_LT(r, 0.001f);
    ASSERT_GT(r, 0.0f);
    // The plain solution: x = Q (1000 mm / 1 + 0 / 1e4) with Q = 1/(1 + 1e-4),
    // v = x - 1000, q_vv = 1 - Q: w = |v| / sqrt(q_vv) = 10.
    const double q = 1.0 / (1.0 + 1e-4);
    const double w = std::fabs(1000.0 * q - 1000.0) / std::sqrt(1.0 - q);
    EXPECT_NEAR(w, 10.0, 0.01);
    EXPECT_NEAR(r, 1.0 - q, 1e-3 * (1.0 - q) + 1e-7);
    bool hhIsCandidate = false;
    for (int c = 1; c <= oc().candCount; ++c) {
        EXPECT_NE(oc().candObsRow[at(c)], dh);
        hhIsCandidate = hhIsCandidate || oc().candObsRow[at(c)] == hh;
    }
    EXPECT_TRUE(hhIsCandidate);
}

}  // namespace
}  // namespace zelo::heighttest

namespace zelo::heighttest {
namespace {

// A point between two fixed points, levelled from both with the same gross
// error (3 m each way) and held by a weak height of sigma 1 m: the two
// differences have equal standardised residuals, so they are clipped
// together, and their residuals are correlated by 0.9999. Clipping one
// undoes nearly all of the other; the cycles creep towards the threshold by
// about 0.3 mm a cycle, more than 5 % of it, so after 100 cycles message
// 1210 stops the treatment and releases the slot the cycle visits first.
TEST_F(RobustTest, OneHundredCyclesWithoutConvergenceRaise1210) {
    const int f1 = point("F1", 0.0, 0.0, 400.0);
    const int p = point("P", 500.0, 0.0, 405.0);
    const int f2 = point("F2", 1000.0, 0.0, 410.0);
    listB({p});
    set("DH", f1);
    const int first = row(p, 50000.0 + 30000.0, 10.0f);
    set("DH", p);
    const int second = row(f2, 50000.0 + 30000.0, 10.0f);
    set("HH", p);
    row(p, 4050000.0, 1000.0f);
    cp().IterLimitHeight = 1;
    run();
    finishFiles();
    // The residual correlation of the two differences.
    const double q = 1.0 / (2.0 / 100.0 + 1.0 / 1e6);
    const double rho = q / (100.0 - q);
    EXPECT_NEAR(rho, 0.9999, 1e-6);
    const std::string m1210 = fmt::writeRecord("(1X,'&****',I5,2X,'***** ',I4)", {1210, 100});
    EXPECT_NE(listing_.find(m1210), std::string::npos) << listing_;
    EXPECT_EQ(res().adjStatus, -1);
    // The slot visited first (the second difference) was released: its
    // equation takes the plain observation again; the other one stays.
    ASSERT_EQ(oc().candCount, 1);
    EXPECT_EQ(oc().candObsRow[1], first);
    EXPECT_EQ(oc().robustTerm[at(second)], 0.0f);
    EXPECT_EQ(oc().equationTerm[at(second)], oc().reducedObs[at(second)]);
    EXPECT_NE(oc().robustTerm[at(first)], 0.0f);
}

}  // namespace
}  // namespace zelo::heighttest

namespace zelo::heighttest {
namespace {

struct RepeatCase {
    int maxPasses;
    int passes;    // passes made
    int messages;  // lines of message 1212 in the listing
};

class RepeatTest : public RobustTest, public ::testing::WithParamInterface<RepeatCase> {};

// Three new points levelled by five lines, three of them with gross errors
// of 9 to 17 cm. The error-free line F1 - B (row 5) is the first candidate;
// clipping the tied pair found next reverses its residual, so it is
// released, found again, released again, and then found with the same
// standardised residual: the treatment stops there, every pass, with
// adjStatus -1. Only in the last permitted pass does message 1212 name the
// row; with four passes permitted the stop limit ends the loop after two,
// and no message is raised.
TEST_P(RepeatTest, TheTopCandidateRepeatingWithTheSameWStopsTheTreatment) {
    const RepeatCase& rc = GetParam();
    cp().IterLimitHeight = rc.maxPasses;
    const int f1 = point("F1", 0.0, 0.0, 300.0);
    const int f2 = point("F2", 4000.0, 0.0, 340.0);
    const int a = point("A", 0.0, 700.0, 310.0);
    const int b = point("B", 500.0, 700.0, 314.0);
    const int c = point("C", 1000.0, 700.0, 318.0);
    listB({a, b, c});
    const int lines[5][2] = {{f1, a}, {f2, c}, {a, b}, {b, c}, {f1, b}};
    const double gross[5] = {-159.0, -88.0, -166.0, 30.0, 0.0};  // mm
    const float sigmas[5] = {5.1f, 1.8f, 7.2f, 2.6f, 3.4f};
    std::vector<int> rows;
    for (int m = 0; m < 5; ++m) {
        set("DH", lines[m][0]);
        rows.push_back(row(lines[m][1], H(lines[m][1]) - H(lines[m][0]) + gross[m] * 10.0, sigmas[m]));
    }
    run();
    finishFiles();
    EXPECT_EQ(res().passesAlti, rc.passes);
    EXPECT_EQ(res().adjStatus, -1);
    const std::string m1212 = fmt::writeRecord("(1X,'&****',I5,2X,'***** ',I4)", {1212, rows[4]});
    int count = 0;
    for (std::size_t p = listing_.find(m1212); p != std::string::npos; p = listing_.find(m1212, p + 1)) ++count;
    EXPECT_EQ(count, rc.messages) << listing_;
    // No other row is named.
    int any = 0;
    for (std::size_t p = listing_.find("1212  *****"); p != std::string::npos; p = listing_.find("1212  *****", p + 1))
        ++any;
    EXPECT_EQ(any, count);
}

INSTANTIATE_TEST_SUITE_P(Passes, RepeatTest,
                         ::testing::Values(RepeatCase{1, 1, 1}, RepeatCase{2, 2, 1}, RepeatCase{4, 2, 0}));

}  // namespace
}  // namespace zelo::heighttest

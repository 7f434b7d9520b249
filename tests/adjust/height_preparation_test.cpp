// The preparation of the height observations: elevation angles on a sphere
// reduced to height differences, the default accuracy against error
// propagation, the reciprocal modes, pre-analysis values, levelled
// differences and the paths that leave nothing to adjust.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include "height_fixture.h"

namespace zelo::heighttest {
namespace {

constexpr double kRho = 6366197.7;  // 1e-5 gon per radian

class PreparationTest : public HeightFixture {
protected:
    void SetUp() override {
        HeightFixture::SetUp();
        cp().RefractionCoeff = 0.13f;
    }
    int prepare() {
        int skip = 0;
        PREPALTI(t_.readerTables(), t_.adjustmentTables(), skip);
        return skip;
    }
    float sigma(int i) const { return t_.observations.accuracy[at(i)]; }
    std::vector<int> list() {
        std::vector<int> out;
        for (int e = 1; e <= alti().processingLength; ++e) out.push_back(alti().processingList[e]);
        return out;
    }

    // The elevation angle (1e-5 gon) that an instrument ih above a station
    // at height hs sees to a signal sh above a target at height ht, the two
    // a sea-level arc d apart on a sphere of radius R (metres), with the
    // line of sight bent by refraction k: the geometric angle plus k theta/2.
    static double observedAngle(double d, double hs, double ht, double ih, double sh, double R, double k) {
        const double theta = d / R;
        const double r1 = R + hs + ih;
        const double r2 = R + ht + sh;
        const double beta = std::atan2(r2 * std::cos(theta) - r1, r2 * std::sin(theta));
        return (beta + k * theta / 2.0) * kRho;
    }
};

struct SphereCase {
    double d;   // m
    double hs;  // m
    double dh;  // m
    float ih, sh;
};

// The station and the target stand on a sphere of the job's radius (origin
// height 0) with eccentric instrument and signal heights; the reduced
// height difference is the true one within 1 mm.
TEST_F(PreparationTest, ElevationAnglesOnASphereGiveTheTrueHeightDifference) {
    const SphereCase cases[] = {
        {150.0, 420.0, 12.0, 1.55f, 1.20f},  {1200.0, 500.0, -85.0, 1.62f, 2.10f},
        {3000.0, 1800.0, 450.0, 1.48f, 0.0f}, {5000.0, 2000.0, 800.0, 1.70f, 1.30f},
        {5000.0, 2800.0, -800.0, 1.51f, 4.0f}, {4200.0, 0.0, 300.0, 0.0f, 1.0f},
    };
    const double R = kSwissRadius * 1e-4;
    std::vector<int> rows;
    for (const SphereCase& c : cases) {
        const double az = 0.7 + 0.3 * static_cast<double>(rows.size());
        const int s = point("S" + std::to_string(rows.size()), 1000.0, 2000.0, c.hs);
        const int t = point("T" + std::to_string(rows.size()), 1000.0 + c.d * std::sin(az), 2000.0 + c.d * std::cos(az),
                            c.hs + c.dh);
        set("HW", s);
        rows.push_back(row(t, observedAngle(c.d, c.hs, c.hs + c.dh, c.ih, c.sh, R, 0.13), 5.0f, c.ih, c.sh));
    }
    listB({2});
    EXPECT_EQ(prepare(), 0);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int i = rows[k];
        EXPECT_NEAR(alti().dRed[i] * 1e-4, cases[k].dh, 1e-3) << "case " << k;
        EXPECT_NEAR(alti().coordDistance[i] * 1e-4, cases[k].d, 1e-6);
    }
    EXPECT_EQ(work().heightDiffCount, static_cast<int>(rows.size()));
    EXPECT_EQ(list(), rows);
}

// Error propagation of dh = d tan(beta) + (1 - k) d^2 / 2R + ih - sh: the
// partial derivatives by k, d and beta taken numerically, the instrument
// and signal heights together; one-sided sightings are multiplied by f1.
TEST_F(PreparationTest, TheDefaultSigmaFollowsErrorPropagationAndTheTargetKind) {
    struct Case {
        double d, dh;
        const char* target;  // the 8-character name: an inaccessible point ends in 7, 8 or 9
        bool inaccessible;
    };
    const Case cases[] = {{800.0, 25.0, "T0000001", false}, {2500.0, -180.0, "T0000009", true},
                          {4000.0, 600.0, "T0000007", true}, {300.0, 2.0, "T0000005", false}};
    const double R = kSwissRadius * 1e-4;
    std::vector<int> rows;
    for (const Case& c : cases) {
        const int s = point("S" + std::to_string(rows.size()), 0.0, 100.0 * static_cast<double>(rows.size()), 600.0);
        const int t = point(c.target, c.d, 100.0 * static_cast<double>(rows.size()), 600.0 + c.dh);
        set("HW", s);
        rows.push_back(row(t, observedAngle(c.d, 600.0, 600.0 + c.dh, 1.5, 1.5, R, 0.13), 0.0f, 1.5f, 1.5f));
    }
    listB({2});
    prepare();
    const ControlParameters& c = cp();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int i = rows[k];
        const double beta = t_.observations.value[at(i)] / kRho;
        const double dmm = cases[k].d * 1000.0;
        const double Rmm = R * 1000.0;
        auto model = [&](double kk, double d, double b) { return d * std::tan(b) + (1.0 - kk) * d * d / (2.0 * Rmm); };
        const double h = 1e-6;
        const double byK = (model(0.13 + h, dmm, beta) - model(0.13 - h, dmm, beta)) / (2 * h);
        const double byD = (model(0.13, dmm + 1.0, beta) - model(0.13, dmm - 1.0, beta)) / 2.0;
        const double byBeta = (model(0.13, dmm, beta + 1e-9) - model(0.13, dmm, beta - 1e-9)) / 2e-9;
        const double sd = cases[k].inaccessible ? c.SigmaHeightDist2 : c.SigmaHeightDist1;
        const double shs = cases[k].inaccessible ? c.SigmaSignalHeight : c.SigmaInstrHeight;
        const double sb = c.SigmaHeightAngle * std::numbers::pi / 2e6;
        const double expected = std::sqrt(std::pow(byK * c.SigmaRefraction, 2) + shs * shs + std::pow(byD * sd, 2) +
                                          std::pow(byBeta * sb, 2));
        EXPECT_NEAR(sigma(i), c.ReciprocalFactor * expected, 1e-4 * expected) << "case " << k;
    }
}

TEST_F(PreparationTest, TheTargetKindFollowsTheNameFormat) {
    EXPECT_TRUE(isInaccessiblePoint(Text<14>("ABCDEFG9"), 8));
    EXPECT_FALSE(isInaccessiblePoint(Text<14>("ABCDEFG6"), 8));
    EXPECT_FALSE(isInaccessiblePoint(Text<14>("ABCDEFG9"), 12));
    EXPECT_TRUE(isInaccessiblePoint(Text<14>("ABCDEFGHIJ.8"), 12));
    EXPECT_FALSE(isInaccessiblePoint(Text<14>("ABCDEFGHIJK8"), 12));
}

struct ModeCase {
    int mode;
    int entries;  // list entries of the pair
};

class ReciprocalModeTest : public PreparationTest, public ::testing::WithParamInterface<ModeCase> {};

// A reciprocal pair A->B and B->A without sigma, with an unrelated row
// between them.
TEST_P(ReciprocalModeTest, PairsBecomeTheirListEntriesAndMisclosure) {
    const ModeCase& m = GetParam();
    cp().ReciprocalMode = m.mode;
    const double R = kSwissRadius * 1e-4;
    const int a = point("A", 0.0, 0.0, 500.0);
    const int b = point("B", 1800.0, 900.0, 560.0);
    const int c = point("C", -700.0, 300.0, 470.0);
    const double d = std::hypot(1800.0, 900.0);
    set("HW", a);
    const int ab = row(b, observedAngle(d, 500.0, 560.0, 1.5, 1.5, R, 0.13) + 3.0, 0.0f, 1.5f, 1.5f);
    const int ac = row(c, observedAngle(std::hypot(700.0, 300.0), 500.0, 470.0, 1.5, 1.5, R, 0.13), 4.0f, 1.5f, 1.5f);
    set("HW", b);
    const int ba = row(a, observedAngle(d, 560.0, 500.0, 1.5, 1.5, R, 0.13) - 2.0, 0.0f, 1.5f, 1.5f);
    listB({b});
    // The one-sided sigma of each row, from a run without pairing.
    std::array<double, 2> dh{};
    {
        cp().ReciprocalMode = 1;
        prepare();
        dh = {static_cast<double>(alti().dRed[ab]), static_cast<double>(alti().dRed[ba])};
    }
    const float oneSidedAB = sigma(ab) / cp().ReciprocalFactor;
    const float oneSidedBA = sigma(ba) / cp().ReciprocalFactor;
    t_.observations.accuracy[at(ab)] = 0.0f;
    t_.observations.accuracy[at(ba)] = 0.0f;
    cp().ReciprocalMode = m.mode;
    std::fill(alti().misclosure.begin(), alti().misclosure.end(), 0.0f);
    prepare();
    const std::vector<int> entries = list();
    if (m.mode == 1) {
        EXPECT_EQ(entries, (std::vector<int>{ab, ac, ba}));
        EXPECT_EQ(alti().partner[ab], 0);
    } else {
        EXPECT_EQ(alti().partner[ab], ba);
        EXPECT_EQ(alti().partner[ba], ab);
    }
    if (m.mode == 0) {
        EXPECT_EQ(entries, (std::vector<int>{ab, ac}));
        EXPECT_EQ(alti().dRed[ab], static_cast<int>(std::trunc((dh[0] - dh[1]) / 2.0)));
        EXPECT_NEAR(alti().misclosure[ab], 0.05 * (dh[0] + dh[1]), 0.051);  // the second dh untruncated
        EXPECT_FLOAT_EQ(sigma(ab), oneSidedAB);
    }
    if (m.mode == 2) {
        EXPECT_EQ(entries, (std::vector<int>{ab, ba, ac}));
        EXPECT_NEAR(sigma(ab), 1.41421 * oneSidedAB, 1e-5 * oneSidedAB);
        EXPECT_NEAR(sigma(ba), 1.41421 * oneSidedBA, 1e-5 * oneSidedBA);
        EXPECT_NEAR(alti().misclosure[ab], 0.05 * (dh[0] + dh[1]), 0.051);  // the second dh untruncated
        EXPECT_EQ(alti().dRed[ab], static_cast<int>(dh[0]));
    }
    EXPECT_EQ(work().heightDiffCount, m.entries + 1);
    EXPECT_FLOAT_EQ(sigma(ac), 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReciprocalModeTest,
                         ::testing::Values(ModeCase{0, 1}, ModeCase{1, 2}, ModeCase{2, 2}));

// Pre-analysis replaces every value by the one computed from the
// approximate heights: the elevation angle reproduces the height
// difference when the angle is reduced again.
TEST_F(PreparationTest, PreAnalysisValuesReproduceTheApproximateHeights) {
    const int a = point("A", 0.0, 0.0, 700.0);
    const int b = point("B", 2600.0, -1200.0, 912.3456);
    set("HW", a);
    const int hw = row(b, 0.0, 3.0f, 1.6f, 0.8f);
    set("DH", a);
    const int dh = row(b, 0.0, 2.0f);
    set("HH", b);
    const int hh = row(b, 0.0, 5.0f);
    t_.points.OriginHeight = 1000.0;
    listB({b});
    cp().PreAnalysisSwitch = 2;
    prepare();
    EXPECT_DOUBLE_EQ(t_.observations.value[at(dh)], H(b) - H(a));
    EXPECT_DOUBLE_EQ(t_.observations.value[at(hh)], H(b) + 1000.0);
    const double angle = t_.observations.value[at(hw)];
    cp().PreAnalysisSwitch = 0;
    prepare();
    EXPECT_DOUBLE_EQ(t_.observations.value[at(hw)], angle);
    EXPECT_NEAR(alti().dRed[hw], H(b) - H(a), 1.0);
}

// Levelled differences: rows without sigma get 9999 and message 1201; the
// reduced difference is the value rounded half away from zero.
TEST_F(PreparationTest, LevelledDifferencesRoundHalfAwayAndTakeSigma9999) {
    const int a = point("A", 0.0, 0.0, 400.0);
    const int b = point("B", 10.0, 0.0, 401.0);
    set("DH", a);
    const int r1 = row(b, -12.5, 0.0f);
    const int r2 = row(b, 12.5, 1.0f);
    const int r3 = row(b, 7.0, 1.0f, 0.0f, 0.0f, 3);  // group 3: not in the height part
    listB({b});
    prepare();
    EXPECT_EQ(alti().dRed[r1], -13);
    EXPECT_EQ(alti().dRed[r2], 13);
    EXPECT_FLOAT_EQ(sigma(r1), 9999.0f);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(alti().stationSet[r3], 0);
    EXPECT_EQ(list(), (std::vector<int>{r1, r2}));
    EXPECT_EQ(alti().pair[r1], (PointPair{a, b}));
}

// Nothing to adjust: n = 0 gives message 1200 and the skip flag; an empty
// list B sets m0 1 (valid exactly when n exceeds the recorded list B).
TEST_F(PreparationTest, NothingToAdjustSetsTheSkipFlag) {
    const int a = point("A", 0.0, 0.0, 400.0);
    const int b = point("B", 10.0, 0.0, 401.0);
    set("DH", a);
    row(b, 10.0, -1.0f);
    listB({b});
    EXPECT_EQ(prepare(), -1);
    EXPECT_EQ(work().n, 0);
    EXPECT_EQ(runState().messageCount, 1);

    t_.observations.accuracy[1] = 1.0f;
    set("DH", a);
    row(b, 10.0, 1.0f);
    listB({});
    for (int L : {1, 2, 3}) {
        t_.lists.recordedListBLength = L;
        EXPECT_EQ(prepare(), -1);
        EXPECT_EQ(work().n, 2);
        EXPECT_FLOAT_EQ(res().m0Alti, 1.0f);
        EXPECT_EQ(res().m0AltiValid, 2 > L) << L;
        EXPECT_FLOAT_EQ(res().omegaAlti, static_cast<float>(std::max(2 - L, 0)));
    }
}

// The Swiss projection term shortens the distance by (x_s + x_t - 2x_1)^2
// 3.072e-23; none at the northing of point 1.
TEST_F(PreparationTest, TheSwissProjectionTermScalesTheDistance) {
    cp().CoordSystem = "CH";
    const double x1 = t_.points.x[1] * 1e-4;
    struct Case {
        double x;  // northing of both points, m
    };
    const Case cases[] = {{x1}, {x1 + 60000.0}, {x1 - 90000.0}};
    std::vector<int> rows;
    for (const Case& c : cases) {
        const int s = point("S" + std::to_string(rows.size()), 600000.0, c.x, 500.0);
        const int t = point("T" + std::to_string(rows.size()), 603000.0, c.x, 500.0);
        set("HW", s);
        const double beta = 0.01;  // rad
        rows.push_back(row(t, beta * kRho, 2.0f, 0.0f, 0.0f));
    }
    listB({2});
    prepare();
    const ControlParameters& c = cp();
    const double q = 1.0 / (2.0 * kSwissRadius);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double x = cases[k].x * 1e4;
        const double u = std::pow(2.0 * x - 2.0 * t_.points.x[1], 2) * 3.072e-23;
        const double d = 3000.0 * 1e4;
        double dh = (1.0 + 1.568e-11 * 500.0e4 - u) * d * std::tan(0.01) +
                    1e4 * static_cast<double>(static_cast<float>((1.0 - c.RefractionCoeff) * 1e-4 * q) *
                                              static_cast<float>(d * d));
        dh -= c.RefractionCoeff * q * dh * dh;
        EXPECT_NEAR(alti().dRed[rows[k]], std::trunc(dh), 1.0) << k;
        if (k == 0) {
            EXPECT_EQ(u, 0.0);
        } else {
            EXPECT_GT(u, 1e-6);
        }
    }
}

}  // namespace
}  // namespace zelo::heighttest

namespace zelo::heighttest {
namespace {

// Heights without an accuracy stay in the list but out of n and get no
// equation row; a pending message of the planimetric part (adjStatus odd)
// leaves only the heading lines and message 1213.
TEST_F(PreparationTest, HeightsWithoutSigmaAndAPendingMessage) {
    const int a = point("A", 0.0, 0.0, 400.0);
    const int b = point("B", 10.0, 0.0, 401.0);
    listB({b});
    set("DH", a);
    const int d = row(b, 10000.0, 1.0f);
    set("HH", b);
    const int h0 = row(b, 4010000.0, 0.0f);
    const int h1 = row(b, 4010010.0, 3.0f);
    run();
    EXPECT_EQ(work().n, 2);
    EXPECT_EQ(work().heightObsCount, 1);
    EXPECT_EQ(list(), (std::vector<int>{d, h0, h1}));
    EXPECT_EQ(oc().equationRowOf[h0], 0);
    EXPECT_EQ(oc().equationRowOf[h1], 2);
    EXPECT_TRUE(res().m0AltiValid);

    res().adjStatus = -1;
    EXPECT_EQ(prepare(), -1);
    EXPECT_EQ(work().n, 0);
    EXPECT_EQ(work().u, 0);
    EXPECT_EQ(alti().processingLength, 0);
    finishFiles();
    // Heading line 1 cut to its first 20 columns, line 62 under it, each
    // written whole (133 columns), then the message.
    const std::string blanks(113, ' ');
    EXPECT_NE(listing_.find("  ALTIMETRIC LISTING" + blanks + "\r\n  ==================" + blanks + "\r\n &**** 1213"),
              std::string::npos)
        << listing_;
}

}  // namespace
}  // namespace zelo::heighttest

namespace zelo::heighttest {
namespace {

// In UTM the projection term is the scale of the line less 1: here the
// mean of GeographicLib's transverse Mercator point scale along the line
// (Simpson's rule over its ends and middle, on the ellipsoid). Near the
// central meridian it lengthens the reduced distance by about 4e-4; a steep
// sight of some 450 m makes that 18 cm.
TEST_F(PreparationTest, TheUtmProjectionTermIsTheTransverseMercatorScale) {
    cp().CoordSystem = "UTM32";
    struct Case {
        double x1, y1, x2, y2;  // northing, easting of station and target, m
        double beta;             // elevation angle, rad
    };
    const Case cases[] = {
        {5200000.0, 500000.0, 5202000.0, 502200.0, 0.15},
        {5200000.0, 650000.0, 5197500.0, 651000.0, 0.12},
        {5350000.0, 380000.0, 5351000.0, 377500.0, -0.1},
        {5100000.0, 300000.0, 5103000.0, 300000.0, 0.2},
        {5100000.0, 720000.0, 5100000.0, 717000.0, 0.05},
    };
    std::vector<int> rows;
    for (const Case& c : cases) {
        const std::string n = std::to_string(rows.size());
        const int s = point("S" + n, c.y1, c.x1, 800.0);
        const int t = point("T" + n, c.y2, c.x2, 1200.0);
        set("HW", s);
        rows.push_back(row(t, c.beta * kRho, 2.0f));
    }
    listB({2});
    prepare();

    const GeographicLib::TransverseMercator tm(6378137.0, 1.0 / 298.257222101, 0.9996);
    const double centralMeridian = 9.0;
    auto pointScale = [&](double x, double y) {
        double lat = 0, lon = 0, gamma = 0, k = 0;
        tm.Reverse(centralMeridian, y - 500000.0, x, lat, lon, gamma, k);
        return k;
    };
    const ControlParameters& cpar = cp();
    const double q = 1.0 / (2.0 * kSwissRadius);
    for (std::size_t m = 0; m < rows.size(); ++m) {
        SCOPED_TRACE(m);
        const Case& c = cases[m];
        const double k = (pointScale(c.x1, c.y1) + 4.0 * pointScale((c.x1 + c.x2) / 2.0, (c.y1 + c.y2) / 2.0) +
                          pointScale(c.x2, c.y2)) /
                         6.0;
        const double u = k - 1.0;
        const double d = std::hypot(c.x2 - c.x1, c.y2 - c.y1) * 1e4;
        EXPECT_NEAR(alti().coordDistance[rows[m]], d, 1e-3);
        auto reduced = [&](double scaleTerm) {
            double dh = (1.0 + 1.568e-11 * 1200.0e4 - scaleTerm) * d * std::tan(c.beta) +
                        1e4 * static_cast<double>(static_cast<float>((1.0 - cpar.RefractionCoeff) * 1e-4 * q) *
                                                  static_cast<float>(d * d));
            return dh - cpar.RefractionCoeff * q * dh * dh;
        };
        EXPECT_NEAR(alti().dRed[rows[m]], std::trunc(reduced(u)), 1.0);
        // Without the term the difference would be off by centimetres.
        EXPECT_GT(std::fabs(reduced(u) - reduced(0.0)), 100.0);
    }
}

}  // namespace
}  // namespace zelo::heighttest

// The listing pages and XML elements of the card-55 and card-65 pairs, the
// census file "UNBH.txt" and the matrix prints of the height adjustment,
// byte for byte; pairs far beyond 8000 and point rows above 65535.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "height_fixture.h"
#include "runtime/format.h"

namespace zelo::heighttest {
namespace {

// The text without leading and trailing blanks, as the XML writer leaves it.
std::string strip(std::string_view t) {
    const std::size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos) return "";
    return std::string(t.substr(a, t.find_last_not_of(' ') - a + 1));
}

class PairsTest : public HeightFixture {
protected:
    // A levelling line F - A - B - C - F2 with a check line A - C; A, B, C new.
    void line(int firstRow = 0) {
        if (firstRow > 0) t_.points.setCount(firstRow - 1);
        f1_ = point("F1", 0.0, 0.0, 500.0);
        a_ = point("A", 100.0, 0.0, 501.0);
        b_ = point("B", 200.0, 0.0, 502.0);
        c_ = point("C", 300.0, 0.0, 503.0);
        f2_ = point("F2", 400.0, 0.0, 504.0);
        listB({a_, b_, c_});
        const int pts[] = {f1_, a_, b_, c_, f2_};
        const double dh[] = {10012.0, 9987.0, 10005.0, 9990.0};
        for (int k = 0; k < 4; ++k) {
            set("DH", pts[k]);
            row(pts[k + 1], dh[k], 1.0f + 0.5f * static_cast<float>(k));
        }
        set("DH", a_);
        row(c_, 20004.0, 2.0f);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < listing_.size()) {
            const std::size_t end = listing_.find("\r\n", at);
            out.push_back(listing_.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
    double relative(int p, int q) {
        return res().m0Alti * std::sqrt(static_cast<double>(Q(q, q)) - 2.0 * Q(p, q) + Q(p, p));
    }
    int f1_ = 0, a_ = 0, b_ = 0, c_ = 0, f2_ = 0;
};

struct ModeCase {
    int mode;
    const char* valueFormat;
    double factor;
};

class PairModesTest : public PairsTest, public ::testing::WithParamInterface<ModeCase> {};

// Mode 4 lists one decimal, mode 1 two decimals of 1.96 times the mean
// error; the XML carries the mean error itself. A page of 9 lines breaks
// the list and repeats the column heading.
TEST_P(PairModesTest, Card55ListsThePairsWithTheirPageBreak) {
    const ModeCase& m = GetParam();
    cp().ProgVersion = m.mode;
    line();
    runState().linesPerPage = 9;
    t_.pairs.height1.append({a_, c_});
    t_.pairs.height1.append({c_, b_});
    t_.pairs.height1.append({f1_, b_});  // a fixed point: message 1203
    t_.pairs.height1.append({b_, a_});
    run();
    finishFiles();
    const std::vector<std::string> l = lines();
    const std::string rowAC = fmt::writeRecord("(2X,A14,3X,A14)", {Text<14>("A").view(), Text<14>("C").view()}) +
                              fmt::writeRecord(m.valueFormat, {m.factor * relative(1, 3)});
    const std::string rowCB = fmt::writeRecord("(2X,A14,3X,A14)", {Text<14>("C").view(), Text<14>("B").view()}) +
                              fmt::writeRecord(m.valueFormat, {m.factor * relative(2, 3)});
    const std::string rowBA = fmt::writeRecord("(2X,A14,3X,A14)", {Text<14>("B").view(), Text<14>("A").view()}) +
                              fmt::writeRecord(m.valueFormat, {m.factor * relative(1, 2)});
    // Columns 1-38 of line 22 and 99-101 of line 81; in mode 1 the mark
    // of line 122 at columns 39-40, the line cut after its last character.
    const std::string columns = "  FROM POINT       TO POINT           MH ";
    const std::string units = "                                     [MM]";
    std::vector<std::string> expected;
    if (m.mode == 1) {
        expected = {"  RELATIVE HEIGHT PRECISION, 95% LEVEL", "  ====================================",
                    "  FROM POINT       TO POINT           *)"};
    } else {
        expected = {"  RELATIVE HEIGHT PRECISION", "  =========================", columns};
    }
    // The page header (3 lines), the heading (4), rows A-C and C-B: the
    // page is full before the third pair, whose message follows the
    // repeated heading.
    std::size_t at = 0;
    while (at < l.size() && l[at] != expected[0]) ++at;
    ASSERT_LT(at + 9, l.size()) << listing_;
    EXPECT_EQ(l[at + 1], expected[1]);
    EXPECT_EQ(l[at + 2], expected[2]);
    EXPECT_EQ(l[at + 3], units);
    EXPECT_EQ(l[at + 4], rowAC);
    EXPECT_EQ(l[at + 5], rowCB);
    EXPECT_NE(l[at + 6].find("ZELO  Network adjustment"), std::string::npos) << l[at + 6];  // the new page
    EXPECT_EQ(l[at + 9], expected[2]);
    EXPECT_EQ(l[at + 10], units);
    EXPECT_EQ(l[at + 11], " &**** 1203  *****    3");
    EXPECT_EQ(l[at + 12], rowBA);
    const std::string xmlAC = "<ellipse point1=\"A\" type1=\"\" point2=\"C\" type2=\"\" meanErrorA=\"" +
                              strip(fmt::writeRecord("(F9.2)", {relative(1, 3)})) + "\"";
    EXPECT_NE(xml_.find(xmlAC), std::string::npos) << xml_;
    EXPECT_NE(xml_.find("<relativeEllipses mode=\"" + std::to_string(m.mode) + "\" type=\"altimetric\">"),
              std::string::npos);
    EXPECT_EQ(alti().card55Flag[3], 'T');
    EXPECT_NEAR(alti().card55Value[1], m.factor * relative(1, 3), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Modes, PairModesTest,
                         ::testing::Values(ModeCase{4, "(F9.1)", 1.0}, ModeCase{1, "(F9.2)", 1.96}));

// Card 65: the largest effect on the pair's height difference with the
// observation number, in the columns of the column heading.
TEST_F(PairsTest, Card65ListsTheLargestEffectAndItsObservation) {
    line();
    t_.pairs.height2.append({a_, c_});
    t_.pairs.height2.append({a_, a_});  // the same unknown twice: message 1204
    res().planObservations = 40;
    run();
    finishFiles();
    const std::vector<std::string> l = lines();
    std::size_t at = 0;
    while (at < l.size() && l[at] != "  LARGEST EFFECTS ON HEIGHT DIFFERENCES OF POINT PAIRS") ++at;
    ASSERT_LT(at + 5, l.size()) << listing_;
    // Columns 1-38 of line 191, then 48-49, 50-54 and 67-70 of line 195:
    // "NH" over the effect (35-41), "NR H" over the number (45-49).
    EXPECT_EQ(l[at + 2], "  FROM POINT       TO POINT           NH     NR H");
    EXPECT_EQ(l[at + 3], "                                    [MM]");
    const std::string& r = l[at + 4];
    ASSERT_EQ(r.size(), 133u);
    EXPECT_EQ(r.substr(0, 33), fmt::writeRecord("(2X,A14,3X,A14)", {Text<14>("A").view(), Text<14>("C").view()}));
    EXPECT_EQ(r.substr(34, 7), fmt::writeRecord("(F7.1)", {alti().card65Effect[1]}));
    EXPECT_EQ(r.substr(44, 5), fmt::writeRecord("(I5)", {alti().card65Observation[1]}));
    EXPECT_GT(alti().card65Observation[1], 40);
    EXPECT_EQ(alti().card65Flag[2], 'T');
    EXPECT_NE(xml_.find("<rectangle point1=\"A\" type1=\"\" point2=\"C\" type2=\"\" na=\"" +
                        strip(r.substr(34, 7))),
              std::string::npos)
        << xml_;
}

// More than 8000 card-65 pairs are all evaluated; a network whose rows lie
// above 65535 gives the same figures as at the start of the table.
TEST_F(PairsTest, ManyPairsAndHighRowsKeepTheirResults) {
    line();
    for (int k = 0; k < 8100; ++k) t_.pairs.height2.append({k % 2 ? a_ : b_, c_});
    run();
    ASSERT_EQ(alti().card65Flag.capacity() >= 8100, true);
    const float effectAC = alti().card65Effect[2];
    const float effectBC = alti().card65Effect[1];
    EXPECT_EQ(alti().card65Effect[8100], effectAC);
    EXPECT_EQ(alti().card65Effect[8099], effectBC);
    const double hA = H(a_), hB = H(b_), hC = H(c_);
    const float m0 = res().m0Alti;

    TearDown();
    SetUp();
    line(70001);
    ASSERT_GT(a_, 65535);
    t_.pairs.height2.append({b_, c_});
    run();
    EXPECT_DOUBLE_EQ(H(a_), hA);
    EXPECT_DOUBLE_EQ(H(b_), hB);
    EXPECT_DOUBLE_EQ(H(c_), hC);
    EXPECT_EQ(res().m0Alti, m0);
    EXPECT_EQ(alti().card65Effect[1], effectBC);
}

// The census of the unknowns of a job with a session.
TEST_F(PairsTest, TheCensusListsEveryUnknownInItsOrder) {
    line();
    const int s = set("LH", 1);
    row(a_, 5010000.0, 10.0f);
    row(b_, 5020000.0, 10.0f);
    t_.stations.parameterNumber[5][at(s)] = 4;
    t_.stations.parameterNumber[8][at(s)] = 4;
    t_.parameters.gpsHeightPosition[1][4] = 1;
    t_.parameters.gpsHeightPosition[4][4] = 1;
    cp().HeightShiftCount = 1;
    cp().HeightScaleCount = 1;
    cp().HeightSessionCount = 1;
    run();
    EXPECT_EQ(test::slurp(dir_.file("UNBH.txt")),
              "A) Neupunkte (H)\r\n           3\r\n     1 A             \r\n     2 B             \r\n"
              "     3 C             \r\nB) Ansch.P. als Beobachtungen\r\n           0\r\nC) GPS DeltaH\r\n"
              "           1\r\n     4    1\r\nD) GPS RotXH\r\n           0\r\nE) GPS RotYH\r\n           0\r\n"
              "F) GPS EchH\r\n           1\r\n     5    1\r\n\r\nTotal Unbekannte:   5\r\n"
              "Dimension NormGl:   5\r\nTest:   5\r\n");
}

// The normal matrix of the first pass and the inverse of the last, under
// their headings, and the equations of the first pass to A_MAT.
TEST_F(PairsTest, MatrixPrintsAndTheEquationFile) {
    line();
    cp().MatrixOption = 3;
    cp().MatrixDumpSwitch = 1;
    cp().IterLimitHeight = 2;
    ASSERT_EQ(units::open(unitNumbers().matrix, {dir_.file("A_MAT"), units::OpenStatus::Unknown, units::Action::Write}),
              0);
    run();
    units::close(unitNumbers().matrix);
    finishFiles();
    const std::vector<std::string> l = lines();
    std::size_t at = 0;
    while (at < l.size() && l[at].rfind("  NORMAL-EQUATION MATRIX OF THE HEIGHTS", 0) != 0) ++at;
    ASSERT_LT(at + 5, l.size()) << listing_;
    EXPECT_EQ(l[at + 2], "           1         2         3         4         5         6         7         8         9        10");
    // N of A, B, C: weights 1/sigma^2 of the lines F1-A (1), A-B (1.5),
    // B-C (2), C-F2 (2.5) and A-C (2).
    const double w[] = {1.0, 1.0 / 2.25, 1.0 / 4.0, 1.0 / 6.25, 1.0 / 4.0};
    EXPECT_EQ(l[at + 3], fmt::writeRecord("(2X,I4,(T7,1P,10E10.2))", {1, static_cast<float>(w[0] + w[1] + w[4])}));
    EXPECT_EQ(l[at + 4],
              fmt::writeRecord("(2X,I4,(T7,1P,10E10.2))", {2, static_cast<float>(-w[1]), static_cast<float>(w[1] + w[2])}));
    while (at < l.size() && l[at].rfind("  COFACTOR MATRIX Qxx OF THE HEIGHTS", 0) != 0) ++at;
    ASSERT_LT(at + 5, l.size());
    EXPECT_EQ(l[at + 3], fmt::writeRecord("(2X,I4,(T7,1P,10E10.2))", {1, Q(1, 1)}));
    const std::string amat = test::slurp(dir_.file("A_MAT"));
    // Header, then per row the three coefficients, l and sigma on one line.
    EXPECT_EQ(amat.substr(0, 22), "         3         5\r\n");
    EXPECT_EQ(amat.find(fmt::writeRecord("((5E15.7))", {1.0f, 0.0f, 0.0f, 1.2f, 1.0f})), 22u) << amat;
}

}  // namespace
}  // namespace zelo::heighttest

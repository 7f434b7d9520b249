/*
 * Checks the list of unknowns that WRUNBL writes as UNBL.txt into the current directory. Each test
 * fills the counts, and where needed the point and position tables, calls WRUNBL and compares the
 * text of the file. The counts belong to no fixture object, so the run state is reset before and
 * after each test. Unknowns are numbered straight through all sections, so a change in one count
 * shifts the numbers in the sections after it.
 */
#include "adjust/unknowns_census.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/run_state.h"
#include "input/parameter_counts.h"
#include "input/point_lists.h"
#include "input/point_table.h"
#include "input/systematic_parameters.h"
#include "run_state_reset.h"
#include "test_support.h"

namespace zelo {
namespace {

class CensusTest : public ::testing::Test {
protected:
    // WRUNBL is given no path, so the process itself has to move into the scratch directory. The
    // tables are allocated after the reset, with the limits that hold then.
    void SetUp() override {
        ASSERT_NE(::getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
        test::resetRunState();
        lists_.allocate(capacityLimits());
        parameters_.allocate(capacityLimits());
    }
    void TearDown() override {
        test::resetRunState();
        EXPECT_EQ(::chdir(cwd_), 0);
    }
    test::ScratchDir dir_;
    char cwd_[4096];
    PointTable points_{20};
    PointLists lists_;
    SystematicParameters parameters_;
};

std::string lines(std::initializer_list<std::string> l) {
    std::string s;
    for (const std::string& x : l) s += x + "\r\n";
    return s;
}

// Count lines are list-directed integers: a blank and eleven columns.
std::string count(int n) {
    // An int has at most eleven characters with its sign, so the unsigned subtraction cannot wrap.
    // For 3 it gives ten blanks after the leading one.
    std::string s = std::to_string(n);
    return " " + std::string(11 - s.size(), ' ') + s;
}

TEST_F(CensusTest, ThreeNewPointsAndAConnectionPointWithParameters) {
    const char* keys[] = {"ORIGIN", "N1", "N2", "N3", "C1"};
    for (int r = 1; r <= 5; ++r) points_.setKey(r, Text<14>(keys[r - 1]));
    points_.setKey(4, Text<14>("N3        2020"));
    // The list counts from 1 and holds table rows: entries 1 to 4 name rows 2 to 5. With a length
    // of 3 and a pointCount of 4, N1 to N3 are new points and C1, the entry after them, is the
    // connection point.
    for (int i = 1; i <= 4; ++i) lists_.listA[static_cast<std::size_t>(i)] = i + 1;
    lists_.listALength = 3;
    ParameterCounts& c = parameterCounts();
    c.pointCount = 4;
    c.scaleCount = 2;
    c.addConstCount = 1;
    c.orientationCount = 2;
    c.gpsCount[GpsRotation] = 1;
    parameters_.scalePosition[65] = 1;  // designator A
    parameters_.scalePosition[3] = 2;
    parameters_.addConstPosition[7] = 1;
    ASSERT_TRUE(WRUNBL(points_, lists_, parameters_, c));
    // Every point takes two numbers, so four points use 1 to 8. Two scales follow as 9 and 10, the
    // constant as 11, the orientations as 12 and 13 and the GPS rotation as 14, which is also the
    // total.
    const std::string expected = lines({
        "A) Neupunkte (y,x)", count(3),
        "     1     2 N1            ", "     3     4 N2            ", "     5     6 N3        2020",
        "B) Ansch.P. als Beobachtungen", count(1), "     7     8 C1            ",
        "C) Massstaebe Distanzmessungen", count(2), "     9  A", "    10  3",
        "D) Additionskonstanten", count(1), "    11  7",
        "E) Orientierungen Richtungen", count(2),
        "    12    1. Station im Messfile mit Richtungsmessungen",
        "    13    2. Station im Messfile mit Richtungsmessungen",
        "F) Orientierungen Azimute", count(0),
        "G) GPS DeltaY", count(0), "H) GPS DeltaX", count(0),
        "I) GPS Rotationen", count(1), "    14    1",
        "J) GPS Massstaebe", count(0), "K) Affin DY", count(0), "L) Affin DX", count(0),
        "M) Affin RotX", count(0), "N) Affin EchX", count(0), "O) Affin RotY", count(0), "P) Affin EchY", count(0),
        "", "Total Unbekannte:  14", "Dimension NormGl:  14"});
    EXPECT_EQ(test::slurp("UNBL.txt"), expected);
}

TEST_F(CensusTest, TotalsBeyondFourDigitsShowAsterisks) {
    ParameterCounts& c = parameterCounts();
    // 10000 needs five columns and the total has four.
    c.affineCount[AffineScaleY] = 10000;
    ASSERT_TRUE(WRUNBL(points_, lists_, parameters_, c));
    const std::string file = test::slurp("UNBL.txt");
    EXPECT_NE(file.find("\r\nTotal Unbekannte:****\r\nDimension NormGl:****\r\n"), std::string::npos);
}

TEST_F(CensusTest, ASecondJobReplacesTheFile) {
    parameterCounts().orientationCount = 3;
    ASSERT_TRUE(WRUNBL(points_, lists_, parameters_, parameterCounts()));
    parameterCounts().orientationCount = 1;
    ASSERT_TRUE(WRUNBL(points_, lists_, parameters_, parameterCounts()));
    const std::string file = test::slurp("UNBL.txt");
    EXPECT_NE(file.find("Total Unbekannte:   1\r\n"), std::string::npos);
    // The first run wrote three station lines, so a second one would still be found if the file
    // were appended to.
    EXPECT_EQ(file.find("    2. Station"), std::string::npos);
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

// A designator whose code is no printable character is shown as its number.
TEST_F(CensusTest, DesignatorsThatAreNoCharactersShowTheirNumber) {
    ParameterCounts& c = parameterCounts();
    c.azOrientCount = 3;
    parameters_.azOrientPosition[10] = 1;   // would be a line feed
    parameters_.azOrientPosition[200] = 2;  // beyond ASCII
    parameters_.azOrientPosition[90] = 3;   // Z
    ASSERT_TRUE(WRUNBL(points_, lists_, parameters_, c));
    const std::string file = test::slurp("UNBL.txt");
    EXPECT_NE(file.find("F) Orientierungen Azimute\r\n           3\r\n     1  10\r\n     2 200\r\n     3  Z\r\n"),
              std::string::npos)
        << file;
}

}  // namespace
}  // namespace zelo

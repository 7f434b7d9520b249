// The coordinate lists: the approximate list (points of list A or B), the
// final list with its av93 marks and elements, the 4-decimal and the
// geographic forms, page breaks, and the point elements of the XML file.
#include "listing/coordinate_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "listing/listing_fixture.h"
#include "xmlout/xml_coordinates.h"

namespace zelo::test {
namespace {

// Drives WRKOOR with small point tables and compares the listing column by column and the XML text
// by element. list() bundles the fixture's points, lists and flags with the arguments of the test;
// a test fills these tables first, and sets finalListFlag in the run state beforehand when it
// wants the final list. Where XML is checked, the calls XMLAPXO and XMLAPXC, or XMLFINO and
// XMLFINC, have to bracket list().
class CoordinateListTest : public ListingTest {
protected:
    // progVersion 4 gives three decimals and 2 gives four. The two counts must match the list
    // lengths, or the final list has no marks.
    void list(int progVersion, bool geographic = false, int newPoints = 0, int heightUnknowns = 0) {
        CoordinateListInputs in{points, lists, progVersion, 0.0, runState().linesPerPage};
        in.geographic = geographic;
        in.newPointCount = newPoints;
        in.heightUnknownCount = heightUnknowns;
        in.flags = &flags;
        // Lengths are held in units of 0.1 mm, so 12345000 / 10000 = 1234.5 m. The values differ
        // from those of row 1, which lets a test tell the two origins apart.
        in.originY = 12345000.0;  // 1234.5 m
        in.originX = 67890000.0;  // 6789.0 m
        WRKOOR(in);
    }
    // Rows 1 (the origin), a fixed point and a point of each list.
    void threePoints() {
        // Keeps row 1, so F1 becomes row 2, N1 row 3 and H1 row 4; FourDecimalFinalListHasNoMarks
        // relies on N1 being row 3.
        points.setCount(1);
        addPoint("F1", 1000.0, 2000.0, 400.0);
        const int n1 = addPoint("N1", 2600123.4567, 1200456.7891, 512.3456);
        points.undulation[static_cast<std::size_t>(n1)] = 1.5f;
        points.eta[static_cast<std::size_t>(n1)] = 2.3f;
        points.xi[static_cast<std::size_t>(n1)] = -0.8f;
        // The name takes ten columns and the code E1 starts in the eleventh; the XML splits the
        // two into name and type.
        const int h1 = addPoint("H1        E1", 2600000.0, 1200000.0, -3.25);
        toListA(n1);
        toListB(h1);
    }
};

const std::string kN1Line3 = at({{3, "N1"}, {21, "2600123.457"}, {32, " 1200456.789"}, {44, "   512.346"},
                                 {54, "     1.500"}, {64, "      2.3"}, {73, "    -0.8"}});
const std::string kH1Line3 = at({{3, "H1        E1"}, {21, "2600000.000"}, {32, " 1200000.000"}, {44, "    -3.250"},
                                 {54, "     0.000"}, {64, "      0.0"}, {73, "     0.0"}});

TEST_F(CoordinateListTest, ApproximateListHoldsThePointsOfTheLists) {
    threePoints();
    XMLAPXO();
    list(4);
    XMLAPXC();
    EXPECT_EQ(listingLines(), (std::vector<std::string>{textSlice(111, 1, 79), textSlice(112, 1, 79), kN1Line3,
                                                        kH1Line3}));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find(R"(<point name="N1" type="" easting="2600123.45670" northing="1200456.78910" )"
                       R"(height="512.34560" geoidUnd="1.50" eta_cc="2.30" xi_cc="-0.80"/>)"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(name="H1" type="E1")"), std::string::npos);
    EXPECT_EQ(xml.find(R"(name="F1")"), std::string::npos);
    EXPECT_EQ(xml.find(R"(name="ORIGIN")"), std::string::npos);
}

TEST_F(CoordinateListTest, FinalListHoldsEveryPointWithItsMarks) {
    points.setCount(1);
    // The class is ten times the category plus the tolerance: 23 is category 2, tolerance 3. The
    // listing prints the tolerance digit first, as 32.
    const int n1 = addPoint("N1", 2600123.4567, 1200456.7891, 512.3456, 23);
    const int k6 = addPoint("K6", 10.0, 20.0, 30.0, 62);
    addPoint("Z0", 1.0, 2.0, 3.0, 0);
    // The order of these calls gives N1 position 1 and K6 position 2 in both lists. The flag
    // arrays are indexed by this position, not by the table row.
    toListA(n1);
    toListA(k6);
    toListB(n1);
    toListB(k6);
    flags.planReliability[1] = ToleranceFlag::Kept;
    flags.planAccuracy[1] = ToleranceFlag::Exceeded;
    flags.altiAccuracy[1] = ToleranceFlag::Kept;  // altimetric reliability not classified
    // K6 gets the plan flags as well, so that their absence from its line proves the category 6
    // rule.
    for (auto* f : {&flags.planReliability, &flags.planAccuracy, &flags.altiReliability, &flags.altiAccuracy})
        (*f)[2] = ToleranceFlag::Exceeded;
    runState().finalListFlag = 1;
    XMLFINO();
    // Both counts equal the list lengths, 2 and 2; otherwise the marks would stay blank, as
    // MarksNeedListsHoldingExactlyTheUnknowns shows.
    list(4, false, 2, 2);
    XMLFINC();
    const std::string kept = textSlice(111, 110, 113);
    const std::string exceeded = textSlice(111, 114, 117);
    ASSERT_EQ(kept[0], ' ');
    // Marks stand at 85 for plan reliability, 91 for height reliability, 99 for plan accuracy and
    // 105 for height accuracy; 91 stays blank for N1.
    const std::string n1Line = at({{3, "N1"}, {18, "32"}, {21, "2600123.457"}, {32, " 1200456.789"},
                                   {44, "   512.346"}, {54, "     0.000"}, {64, "      0.0"}, {73, "     0.0"},
                                   {85, kept}, {99, exceeded}, {105, kept}});
    // Category 6: height marks only.
    const std::string k6Line = at({{3, "K6"}, {18, "26"}, {21, "     10.000"}, {32, "      20.000"},
                                   {44, "    30.000"}, {54, "     0.000"}, {64, "      0.0"}, {73, "     0.0"},
                                   {91, exceeded}, {105, exceeded}});
    const std::string z0Line = at({{3, "Z0"}, {21, "      1.000"}, {32, "       2.000"}, {44, "     3.000"},
                                   {54, "     0.000"}, {64, "      0.0"}, {73, "     0.0"}});
    const std::string origin = at({{3, "ORIGIN"}, {21, " 600000.000"}, {32, "  200000.000"}, {44, "     0.000"},
                                   {54, "     0.000"}, {64, "      0.0"}, {73, "     0.0"}});
    // A mark can end in blanks, which the lines read back do not have. For a string of blanks npos
    // + 1 is 0, and the erase empties it.
    auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    EXPECT_EQ(listingLines(), (std::vector<std::string>{textSlice(111, 1, 110), textSlice(112, 1, 112), origin,
                                                        trimmed(n1Line), trimmed(k6Line), z0Line}));
    const std::string xml = xmlText();
    // The origin shows the coordinates the caller passed.
    EXPECT_NE(xml.find(R"(<point name="ORIGIN" type="" easting="1234.50000" northing="6789.00000")"),
              std::string::npos)
        << xml;
    auto av93 = [&](const std::string& name, const std::string& cat, const std::string& tol, const std::string& rp,
                    const std::string& ra, const std::string& ap, const std::string& aa) {
        auto t = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1).substr(s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' ')); };
        return "<av93 name=\"" + name + "\" type=\"\" cat=\"" + cat + "\" tol=\"" + tol + "\" relPlan=\"" + t(rp) +
               "\" relAlti=\"" + t(ra) + "\" accPlan=\"" + t(ap) + "\" accAlti=\"" + t(aa) + "\"/>";
    };
    EXPECT_NE(xml.find(av93("N1", "2", "3", kept, "", exceeded, kept)), std::string::npos) << xml;
    EXPECT_NE(xml.find(av93("K6", "6", "2", "", exceeded, "", exceeded)), std::string::npos) << xml;
    EXPECT_NE(xml.find(av93("Z0", "0", "0", "", "", "", "")), std::string::npos) << xml;
    EXPECT_NE(xml.find(av93("ORIGIN", "0", "0", "", "", "", "")), std::string::npos) << xml;
}

TEST_F(CoordinateListTest, MarksNeedListsHoldingExactlyTheUnknowns) {
    points.setCount(1);
    const int n1 = addPoint("N1", 1.0, 2.0, 3.0, 23);
    toListA(n1);
    toListB(n1);
    // Both flags are set, so blank mark columns can come from the count check alone.
    flags.planReliability[1] = ToleranceFlag::Kept;
    flags.altiReliability[1] = ToleranceFlag::Kept;
    runState().finalListFlag = 1;
    list(4, false, 2, 0);  // list A shorter than n_pts, list B longer than nH
    const std::vector<std::string> l = listingLines();
    ASSERT_EQ(l.size(), 4U);
    EXPECT_EQ(l[3], at({{3, "N1"}, {18, "32"}, {21, "      1.000"}, {32, "       2.000"}, {44, "     3.000"},
                        {54, "     0.000"}, {64, "      0.0"}, {73, "     0.0"}}));
}

TEST_F(CoordinateListTest, FourDecimalFinalListHasNoMarks) {
    threePoints();
    points.pointClass[3] = 23;
    flags.planReliability[1] = ToleranceFlag::Kept;
    runState().finalListFlag = 1;
    XMLFINO();
    // The counts 1 and 1 match the lists, so the missing marks and class digits are due to the
    // four-decimal layout.
    list(2, false, 1, 1);
    XMLFINC();
    const std::vector<std::string> l = listingLines();
    ASSERT_EQ(l.size(), 6U);
    EXPECT_EQ(l[4], at({{3, "N1"}, {21, "2600123.4567"}, {33, "1200456.7891"}, {45, "  512.3456"},
                        {55, "    1.5000"}, {65, "     2.3"}, {73, "    -0.8"}}));
    EXPECT_EQ(xmlText().find("<av93"), std::string::npos);
}

TEST_F(CoordinateListTest, GeographicLinesKeepTheSignOfSmallAngles) {
    points.setCount(0);
    const int g = addPoint("G1", 0.0, 0.0, 500.1234);
    // Geographic coordinates are radians, written straight into the table. -0.5 is -28.6479
    // degrees: 0.6479 * 60 = 38.87 minutes and 0.8734 * 60 = 52.40 seconds.
    points.y[static_cast<std::size_t>(g)] = -0.5;   // -28 38 52.40313
    points.x[static_cast<std::size_t>(g)] = -0.01;  // -0 34 22.64807
    toListA(g);
    XMLAPXO();
    list(4, true);
    XMLAPXC();
    // The latitude is -0.573 degrees, whose whole degrees are 0. The minus must therefore come
    // from the angle itself, or -0 would print as 0.
    EXPECT_EQ(listingLines(),
              (std::vector<std::string>{textLine(128), textLine(129),
                                        at({{3, "G1"}, {17, "   -28 38 52.40313    -0 34 22.64807"},
                                            {53, "    500.1234    0.0000     0.0     0.0"}})}));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find(R"(easting="-28.6478897565" northing="-0.5729577951" height="500.12340" lonDeg="-28" )"
                       R"(lonMin="38" lonSec="52.40313" latDeg="-0" latMin="34" latSec="22.64807")"),
              std::string::npos)
        << xml;
}

TEST_F(CoordinateListTest, PageBreakAtTheLinesPerPage) {
    points.setCount(1);
    runState().linesPerPage = 9;
    for (int i = 1; i <= 3; ++i) toListA(addPoint("P" + std::to_string(i), i, i, i));
    list(4);
    const std::vector<std::string> l = listingLines();
    // 7 lines counted after the headings: P1 and P2 fill the page to 9,
    // P3 starts a page (header lines 1 to 3, headings).
    ASSERT_EQ(l.size(), 2U + 2U + 3U + 2U + 1U);
    // Indices 0 and 1 are the first headings, 2 and 3 the points P1 and P2, 4 to 6 the page
    // header, 7 and 8 the repeated headings, and 9 is P3.
    EXPECT_EQ(l[4], textLine(1));
    // The repeated heading runs to column 109, although this is the approximate list, whose first
    // heading ends at 79.
    EXPECT_EQ(l[7], textSlice(111, 1, 109));
    EXPECT_EQ(l[8], textLine(112));
    EXPECT_EQ(l[9].substr(0, 4), "  P3");
    EXPECT_EQ(runState().pageNumber, 1);
}

TEST_F(CoordinateListTest, NoPointsGivesTheHeadingOnly) {
    points.setCount(0);
    list(4, true);
    EXPECT_EQ(listingLines(), (std::vector<std::string>{textLine(128), textLine(129)}));
}

}  // namespace
}  // namespace zelo::test

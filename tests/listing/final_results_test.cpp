// The final results: the final coordinates with their mean errors (plane
// and geographic, the modes' layouts, the origin of each system, points of
// unobserved epochs, values not computed), the external reliability with
// the tolerance classification, and the XML elements beside the listing.
#include "listing/final_results.h"
#include "listing/coordinate_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "listing/listing_fixture.h"

namespace zelo::test {
namespace {

// Runs WRRESUL on hand-filled tables and checks the listing, the XML, the result file and what the
// run leaves in the points, flags, classes and run state. A test adds points, then puts them into
// list A with newPoint or list B with heightPoint, which also store the results by list position
// and keep the counts in step; effects adds the reliability values for a position in list A.
// Several runs in one test append to the same listing, so lineOf takes the occurrence wanted.
class FinalResultsTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        points.setCount(1);
        runState().resultsPage = 4;
        runState().pageNumber = 9;
        // Mode 2 lists the external reliability with both axes, mode 1 leaves out nb and nrB, and
        // mode 0 drops the list.
        controlParameters().ReliabilityMode = 2;
        controlParameters().RobustPlanOn = kFlagOff;
        controlParameters().RobustHeightOn = kFlagOff;
    }
    void run(double originY = 6000000000.0, double originX = 2000000000.0) {
        const ReaderTables job = readerTables();
        const AdjustmentTables adjustment = adjustmentTables();
        FinalResultsInputs in{job, adjustment, originY, originX, 0.0f, 0, Text<4>(), Text<8>(), Text<8>("NEWCODE"),
                              runFileNames().coordinateFile, runFileNames().measurementFile, &flags, &classes};
        WRRESUL(in);
    }
    // The listing line that begins with the key.
    std::string lineOf(const std::string& key, int occurrence = 1) {
        const std::string start = "  " + key;
        int seen = 0;
        // The character after the key has to be a blank or the line end, so P1 does not find P10.
        // seen goes up last, after the other conditions hold, so it counts real matches.
        for (const std::string& l : listingLines())
            if (l.rfind(start, 0) == 0 && (l.size() == start.size() || l[start.size()] == ' ') && ++seen == occurrence)
                return l;
        return "(no line of " + key + ")";
    }
    // A new point at list-A position k with its ellipse and corrections.
    void newPoint(int row, float a, float b, float azimuth, float dy, float dx) {
        // Has to come first: toListA lengthens the list, and its new length is the position that
        // indexes the newPoints arrays.
        toListA(row);
        const auto k = static_cast<std::size_t>(lists.listALength);
        newPoints.ellipseA[k] = a;
        newPoints.ellipseB[k] = b;
        newPoints.ellipseAzimuth[k] = azimuth;
        newPoints.totalDy[k] = dy;
        newPoints.totalDx[k] = dx;
        // The two counts are kept equal to the list length; the coordinate list drops its marks
        // when count and length differ.
        parameterCounts().pointCount = lists.listALength;
        lists.recordedListALength = lists.listALength;
    }
    void heightPoint(int row, float dh, float q) {
        // Same scheme for list B: the new length is the position, while the number of heights is
        // held in the control parameters.
        toListB(row);
        const auto m = static_cast<std::size_t>(lists.listBLength);
        unknowns.totalHeightCorrection[m] = dh;
        unknowns.heightMeanError[m] = q;
        controlParameters().HeightUnknownCount = lists.listBLength;
        lists.recordedListBLength = lists.listBLength;
    }
    // k is the position in list A that newPoint gave, not the table row. A negative nrA marks the
    // point as uncontrolled: its na is listed as infinite and the number without the sign.
    void effects(int k, float na, float nb, float azimuthN, int nrA, int nrB) {
        const auto i = static_cast<std::size_t>(k);
        newPoints.na[i] = na;
        newPoints.nb[i] = nb;
        newPoints.azimuthN[i] = azimuthN;
        newPoints.nrA[i] = nrA;
        newPoints.nrB[i] = nrB;
    }
    // Both m0 determined.
    void m0(float plan, float alti) {
        results.m0Plan = plan;
        // Without the valid flag the mean errors are listed as undetermined, whatever value is
        // stored.
        results.m0PlanValid = true;
        results.m0Alti = alti;
        results.m0AltiValid = true;
    }
    ToleranceClassification classes;
};

TEST_F(FinalResultsTest, PlaneCoordinatesWithMeanErrors) {
    const int n1 = addPoint("N1", 2600123.4567, 1200456.7891, 512.3456);
    const int h1 = addPoint("H1", 2600000.0, 1200000.0, -3.25);
    addPoint("F1", 1000.0, 2000.0, 400.0);
    const int e1 = addPoint("E1        X1", 10.0, 20.0, 30.0);
    points.positionObsCount[static_cast<std::size_t>(n1)] = 3;
    points.heightObsCount[static_cast<std::size_t>(h1)] = 2;
    epochs.count = 1;
    epochs.codes[1] = "X1";
    // X1 is not used, so E1 must show a text instead of results, though newPoint gives it
    // corrections of 9.0.
    epochs.used[1] = 0;
    newPoint(n1, 1.5f, 0.5f, 12.3456f, 1.23f, -4.56f);
    newPoint(e1, 1.0f, 1.0f, 0.0f, 9.0f, 9.0f);
    heightPoint(h1, 0.7f, 0.4f);
    m0(2.0f, 1.5f);
    controlParameters().ReliabilityMode = 0;
    run();
    const std::vector<std::string> l = listingLines();
    ASSERT_GE(l.size(), 7U);
    EXPECT_EQ(l[3], textLine(79, 1, 100) + "CH");
    EXPECT_EQ(l[4], textLine(80));
    EXPECT_EQ(l[5], textLine(81));
    EXPECT_EQ(l[6], textLine(82));
    // The axes are multiplied by the plan value given to m0(): 1.5 * 2.0 = 3.0 and 0.5 * 2.0 =
    // 1.0. The last two columns are the counts of plan and height observations.
    EXPECT_EQ(lineOf("N1"), at({{3, "N1"}, {17, "2600123.457 1200456.789   512.346"}, {51, "     1.2    -4.6"},
                                {75, "    3.0   1.0   12.3"}, {102, "    3    0"}}));
    EXPECT_EQ(lineOf("H1"), at({{3, "H1"}, {17, "2600000.000 1200000.000    -3.250"}, {67, "    0.7"},
                                {95, "    0.6    0    2"}}));
    EXPECT_EQ(lineOf("F1"), at({{3, "F1"}, {17, "   1000.000    2000.000   400.000"}, {102, "    0    0"}}));
    // The text from message 220 takes the place of corrections and mean errors; the counts after
    // it remain.
    EXPECT_EQ(lineOf("E1        X1"), at({{3, "E1        X1"}, {17, "     10.000      20.000    30.000"},
                                          {55, textLine(220, 60, 105)}, {102, "    0    0"}}));
    // The listed new points take the job's point code.
    EXPECT_EQ(points.pointCode[static_cast<std::size_t>(n1)], "NEWCODE");
    EXPECT_EQ(points.pointCode[static_cast<std::size_t>(h1)], "NEWCODE");
    // H1 is row 3 and holds NEWCODE, as checked just above, so the condition rests on F1, row 4: a
    // point in neither list keeps its blank code.
    EXPECT_TRUE(points.pointCode[3].blank() || points.pointCode[4].blank());
    // The kept page number comes back after the variable points; the
    // tolerance statistics take the page after it.
    EXPECT_EQ(runState().pageNumber, 10);
    const std::string xml = xmlText();
    EXPECT_NE(xml.find(R"(<point name="N1" type="" easting="2600123.45670" northing="1200456.78910" )"
                       R"(height="512.34560" dy="1.2" dx="-4.6" meanErrorA="3.00" meanErrorB="1.00" )"
                       R"(azimuthA="12.35" planimetricElements="3" altimetricElements="0"/>)"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(<point name="H1" type="" easting="2600000.00000" northing="1200000.00000" )"
                       R"(height="-3.25000" dh="0.7" meanErrorH="0.60" planimetricElements="0" )"
                       R"(altimetricElements="2"/>)"),
              std::string::npos);
    EXPECT_NE(xml.find(R"(<point name="E1" type="X1" easting="10.00000" northing="20.00000" height="30.00000" )"
                       R"(planimetricElements="0" altimetricElements="0"/>)"),
              std::string::npos);
    EXPECT_NE(xml.find("<externalReliabilityApriori/>"), std::string::npos);
}

TEST_F(FinalResultsTest, ValuesNotComputed) {
    const int n1 = addPoint("N1", 1.0, 2.0, 3.0);
    const int n2 = addPoint("N2", 1.0, 2.0, 3.0);
    newPoint(n1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    newPoint(n2, 1e-6f, 1.0f, 0.0f, 0.0f, 0.0f);  // an axis below 1e-5
    heightPoint(n1, 0.0f, 1.0f);
    results.m0Plan = 1.0f;
    results.m0PlanValid = true;  // N1 valid; N2's axis too small
    // With this flag off, the height mean error becomes a text although heightPoint gives 1.0.
    results.m0AltiValid = false;
    controlParameters().ReliabilityMode = 0;
    run();
    EXPECT_EQ(lineOf("N1").substr(74, 27), "    1.0   1.0    0.0" + textSlice(45, 50, 56));
    // One axis below the limit is enough to replace both axes and the azimuth by the text,
    // although the other axis is 1.0.
    EXPECT_EQ(lineOf("N2").substr(74, 20), textSlice(45, 29, 48));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find(R"(name="N2" type="" easting="1.00000" northing="2.00000" height="3.00000" dy="0.0" )"
                       R"(dx="0.0" meanErrorA="indet" meanErrorB="indet" azimuthA="indet")"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(meanErrorH="indet")"), std::string::npos);
}

TEST_F(FinalResultsTest, ModeOneTitleAndFactors) {
    controlParameters().ProgVersion = 1;
    const int n1 = addPoint("N1", 1.0, 2.0, 3.0);
    newPoint(n1, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f);
    heightPoint(n1, 0.0f, 1.0f);
    m0(1.0f, 1.0f);
    controlParameters().ReliabilityMode = 0;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        controlParameters().ListingLanguage = language;
        // The listing is opened anew for each language with Replace, so the fixed indices below
        // refer to this pass and not to lines of the first.
        units::close(unitNumbers().listing);
        units::OpenSpec spec;
        spec.path = dir.file("listing.prn");
        spec.status = units::OpenStatus::Replace;
        spec.action = units::Action::Write;
        ASSERT_EQ(units::open(unitNumbers().listing, spec), 0);
        run();
        const std::vector<std::string> l = listingLines();
        ASSERT_GE(l.size(), 6U);
        std::string title = language != 0 ? at({{1, textSlice(79, 1, 69)}, {70, textSlice(122, 90, 101)},
                                                {84, textSlice(122, 70, 82)}, {100, textSlice(79, 94, 100)}, {107, "CH"}})
                                          : at({{1, textSlice(79, 1, 56)}, {57, textSlice(122, 90, 106)},
                                                {76, textSlice(122, 70, 82)}, {100, textSlice(79, 94, 100)}, {107, "CH"}});
        EXPECT_EQ(l[3], title);
        EXPECT_EQ(l[4], "  " + std::string(language != 0 ? 79 : 71, '*'));
        // Message 122 overwrites two characters at columns 79, 85 and 99 of the heading, one text
        // for the two axes and one for the height mean error. Trailing blanks are cut, as in the
        // lines read back.
        std::string heading = textSlice(81, 1, 112);
        heading.replace(78, 2, textSlice(122, 85, 86));
        heading.replace(84, 2, textSlice(122, 85, 86));
        heading.replace(98, 2, textSlice(122, 87, 88));
        EXPECT_EQ(l[5], heading.substr(0, heading.find_last_not_of(' ') + 1));
        // Four decimals; axes times 2.45, the height mean error times 1.96.
        EXPECT_EQ(lineOf("N1"), at({{3, "N1"}, {17, "      1.0000      2.0000    3.0000"}, {51, "     0.0     0.0    0.0"},
                                    {75, "   2.45  4.90    3.0   1.96    0    0"}}));
    }
    // The XML carries no factor.
    EXPECT_NE(xmlText().find(R"(meanErrorA="1.00" meanErrorB="2.00" azimuthA="3.00" meanErrorH="1.00")"),
              std::string::npos);
}

struct OriginCase {
    const char* code;
    double y, x;  // metres
};

TEST_F(FinalResultsTest, OriginOfTheCoordinateSystem) {
    // CH and LOC keep the origin passed in; F2E and D3 replace it with their own.
    const OriginCase cases[] = {{"CH", 1234.5, 6789.0}, {"F2E", 600000.0, 2200000.0}, {"LOC", 1234.5, 6789.0},
                                {"D3", 3500000.0, 0.0}};
    controlParameters().ReliabilityMode = 0;
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Reset in each pass, because the run overwrites row 1: after F2E, LOC would otherwise
        // start from 600000 and 2200000.
        points.y[1] = 12345000.0;
        points.x[1] = 67890000.0;
        controlParameters().CoordSystem = c.code;
        run(points.y[1], points.x[1]);
        EXPECT_DOUBLE_EQ(points.y[1], c.y * 10000.0);
        EXPECT_DOUBLE_EQ(points.x[1], c.x * 10000.0);
    }
}

TEST_F(FinalResultsTest, GeographicCoordinates) {
    controlParameters().Ellipsoidal = kFlagOn;
    const int g = addPoint("G1", 0.0, 0.0, 500.1234);
    points.y[static_cast<std::size_t>(g)] = -0.5;
    points.x[static_cast<std::size_t>(g)] = -0.01;
    newPoint(g, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    results.m0Plan = 1.0f;
    results.m0PlanValid = true;
    controlParameters().ReliabilityMode = 0;
    controlParameters().ResultFileSwitch = 1;
    run();
    EXPECT_EQ(lineOf("G1"), at({{3, "G1"}, {17, "   -28 38 52.40313    -0 34 22.64807    500.1234"},
                                {75, "    1.0   1.0    0.0"}, {102, "    0    0"}}));
    EXPECT_EQ(listingLines()[5], textLine(126));
    const std::vector<std::string> res = resultLines();
    ASSERT_EQ(res.size(), 3U);  // "$$EL", the origin row and G1
    EXPECT_EQ(res[0], "$$EL");
    EXPECT_EQ(res[2].substr(0, 68), at({{1, "G1"}, {33, "  -28 38 52.403129   -0 34 22.648067"}}));
    // No XML coordinates element for a geographic job.
    EXPECT_EQ(xmlText().find("<coordinates"), std::string::npos);
}

TEST_F(FinalResultsTest, ExternalReliabilityListAndClassification) {
    // Six classified new points (class 22: tolerance 120 mm of na), na 500,
    // 700, 700, 300, 900, 150 mm; a seventh uncontrolled; a height point.
    const float na[] = {500, 700, 700, 300, 900, 150};
    // Keeps the table rows, because the list of largest exceedances names rows and not list
    // positions.
    std::vector<int> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(addPoint("P" + std::to_string(i + 1), 1.0, 2.0, 3.0, 22));
        newPoint(rows.back(), 2.0f, 1.0f, 50.0f, 1.0f, 2.0f);
        effects(i + 1, na[i], 10.0f, 33.3f, 40 + i, 50 + i);
    }
    const int u = addPoint("U1", 1.0, 2.0, 3.0, 22);
    newPoint(u, 2.0f, 1.0f, 50.0f, 1.0f, 2.0f);
    // The -12 makes na of U1 infinite, while the positive 13 leaves nb at 1.0.
    effects(7, 1.0f, 1.0f, 0.0f, -12, 13);
    const int h = addPoint("H6", 1.0, 2.0, 3.0, 63);
    heightPoint(h, 0.5f, 0.25f);
    unknowns.nh[1] = 3.0f;
    unknowns.nrH[1] = 21;
    controlParameters().KooListMode = 0;
    run();
    // Six finite values, the smallest, 150, above the tolerance of 120, and the infinite one of
    // U1.
    EXPECT_EQ(classes.planReliabilityExceeded, 7);
    EXPECT_EQ(classes.planInfinite, 1);
    EXPECT_EQ(classes.planFinite, 6);
    // Five places in falling order. The two 700s stay in list order, P2 before P3; 150 is sixth
    // and drops out, and the infinite value of U1 is counted apart.
    const ExceedanceList expected{{{900, rows[4]}, {700, rows[1]}, {700, rows[2]}, {500, rows[0]}, {300, rows[3]}}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(classes.planReliabilityLargest[i].value, expected[i].value);
        EXPECT_EQ(classes.planReliabilityLargest[i].row, expected[i].row);
    }
    EXPECT_EQ(classes.planAccuracyExceeded, 0);  // a' = 2 mm, tolerance 40 mm
    // Class 63: heights are classified (no tolerance at level 3, category 6).
    EXPECT_EQ(classes.altiReliabilityExceeded, 0);
    EXPECT_EQ(flags.planReliability[1], ToleranceFlag::Exceeded);
    EXPECT_EQ(flags.planAccuracy[1], ToleranceFlag::Kept);
    // Index 1 is H6 here, the first of list B, whereas planReliability[1] is P1, the first of list
    // A.
    EXPECT_EQ(flags.altiReliability[1], ToleranceFlag::Kept);
    // The run sets the mode from 0 to 2, the value on which WRFINAL prints the final coordinate
    // list.
    EXPECT_EQ(controlParameters().KooListMode, 2);
    EXPECT_EQ(runState().pageNumber, 10);
    // The line of P1 (mode 4: one decimal).
    EXPECT_EQ(lineOf("P1", 2), at({{3, "P1"}, {18, "22"}, {21, "  500.0**   10.0   33.3"}, {53, "    40    50"},
                                   {71, "    1.0    2.0"}, {92, "    2.0"}, {101, "    1.0   50.0"}}));
    // The second occurrence, since the first is the line in the coordinates with mean errors. The
    // infinite na takes the place of a number and still has the exceedance stars, and nrA shows 12
    // without its sign.
    EXPECT_EQ(lineOf("U1", 2), at({{3, "U1"}, {18, "22"}, {21, textSlice(45, 81, 87) + "**    1.0    0.0"},
                                   {53, "    12    13"}, {71, "    1.0    2.0"}, {92, "    2.0"},
                                   {101, "    1.0   50.0"}}));
    // The text at column 115 is cut off again and replaced: 0.25 lies midway between two tenths
    // and is listed as 0.2, the even one, while the XML has 0.25.
    EXPECT_EQ(lineOf("H6", 2), at({{3, "H6"}, {18, "36"}, {44, "    3.0"}, {65, "    21"}, {85, "    0.5"},
                                   {115, "   0.25"}}).substr(0, 114) + "    0.2");
    const std::string xml = xmlText();
    EXPECT_NE(xml.find(R"(<point name="U1" type="" na="infinite" nb="1.0" azimuthN="0.00" nrA="12" nrB="13" )"
                       R"(dy="1.0" dx="2.0" meanErrorA="2.00" meanErrorB="1.00" azimuthA="50.00"/>)"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(<point name="H6" type="" nh="3.0" nrH="21" dh="0.5" meanErrorH="0.25"/>)"),
              std::string::npos);
}

TEST_F(FinalResultsTest, RobustHeadingsAndSwitchOne) {
    struct Case {
        int plan, alti, line;
    };
    // The heading after message 123 depends on both robust switches; 124 is the one with both
    // switches off.
    const Case cases[] = {{kFlagOn, kFlagOff, 171}, {kFlagOff, kFlagOn, 172}, {kFlagOn, kFlagOn, 173},
                          {kFlagOff, kFlagOff, 124}};
    const int n = addPoint("N1", 1.0, 2.0, 3.0);
    newPoint(n, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    effects(1, 4.0f, 5.0f, 6.0f, 7, 8);
    controlParameters().ReliabilityMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        controlParameters().RobustPlanOn = c.plan;
        controlParameters().RobustHeightOn = c.alti;
        // Each run appends two lines of N1, one with the coordinates and one with the reliability,
        // so the last one of the fourth run is number 8.
        run();
        const std::vector<std::string> l = listingLines();
        bool found = false;
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            if (l[i] == textLine(123) && l[i + 1] == textLine(c.line) && l[i + 2] == textLine(125)) found = true;
        EXPECT_TRUE(found);
    }
    // Switch 1: no nb and no nrB.
    EXPECT_EQ(lineOf("N1", 8), at({{3, "N1"}, {21, "    4.0"}, {37, "    6.0"}, {53, "     7"}, {71, "    0.0    0.0"},
                                   {92, "    1.0"}, {101, "    1.0    0.0"}}));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find(R"(<point name="N1" type="" na="4.0" azimuthN="6.00" nrA="7" dy="0.0")"), std::string::npos)
        << xml;
}

TEST_F(FinalResultsTest, SecondJobWithoutClassificationShowsNoFlags) {
    const int n = addPoint("N1", 1.0, 2.0, 3.0, 23);
    // N1 comes from the coordinate file, so its record has flag columns.
    runFileNames().coordinateFile = file("points.koo", lines({"$$PK", planeRecord("N1", "32", "1.0", "2.0", "3.0")}));
    points.fileRecord[static_cast<std::size_t>(n)] = 1;
    points.KooOffset = 1;
    newPoint(n, 100.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    effects(1, 500.0f, 1.0f, 0.0f, 3, 4);
    controlParameters().ResultFileSwitch = 2;
    run();
    EXPECT_EQ(flags.planReliability[1], ToleranceFlag::Exceeded);
    EXPECT_EQ(flags.planAccuracy[1], ToleranceFlag::Exceeded);
    std::vector<std::string> res = resultLines();
    ASSERT_EQ(res.size(), 2U);
    // Both exceeded flags are written as 0, in columns 123 and 125; the line ends there, so the
    // four columns asked for give three characters.
    EXPECT_EQ(res[1].substr(122, 4), "0 0");
    controlParameters().ReliabilityMode = 0;
    run();
    // The flags hold Exceeded from the first run and have to be cleared, although mode 0
    // classifies nothing.
    EXPECT_EQ(flags.planReliability[1], ToleranceFlag::NotClassified);
    res = resultLines();
    ASSERT_EQ(res.size(), 4U);
    EXPECT_LE(res[3].size(), 122U);  // the flag columns stay blank
}

}  // namespace
}  // namespace zelo::test

namespace zelo::test {
namespace {

// Class codes that name no tolerance element: level 0 or above 6, or
// category 0 (5, 10, 27, 60, 100). They are listed with their digits but
// not classified, in the external reliability and in the final list.
TEST_F(FinalResultsTest, ClassCodesWithoutTolerance) {
    const int codes[] = {5, 10, 27, 60, 100};
    for (int i = 0; i < 5; ++i) {
        const int r = addPoint("C" + std::to_string(codes[i]), 1.0, 2.0, 3.0, codes[i]);
        newPoint(r, 500.0f, 400.0f, 0.0f, 0.0f, 0.0f);
        effects(i + 1, 900.0f, 900.0f, 0.0f, -1, -1);  // uncontrolled, far beyond any tolerance
        // Each point is in both lists at the same position, so i + 1 indexes the plan and the
        // height arrays alike.
        heightPoint(r, 0.0f, 500.0f);
        unknowns.nh[static_cast<std::size_t>(i + 1)] = 900.0f;
        unknowns.nrH[static_cast<std::size_t>(i + 1)] = -1;
    }
    run();
    EXPECT_EQ(classes.planReliabilityExceeded + classes.planAccuracyExceeded + classes.altiReliabilityExceeded +
                  classes.altiAccuracyExceeded,
              0);
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(flags.planReliability[static_cast<std::size_t>(p)], ToleranceFlag::NotClassified);
        EXPECT_EQ(flags.altiAccuracy[static_cast<std::size_t>(p)], ToleranceFlag::NotClassified);
    }
    // The units digit comes first: 27 gives 72. For 100 the units digit is 0 and the remaining 10
    // does not fit one column, hence the star.
    EXPECT_EQ(lineOf("C27", 2).substr(17, 2), "72");
    EXPECT_EQ(lineOf("C100", 2).substr(17, 2), "0*");
    EXPECT_EQ(lineOf("C100", 2).find("**"), std::string::npos);
    runState().finalListFlag = 1;
    CoordinateListInputs in{points, lists, 4, 0.0, runState().linesPerPage};
    // Counts equal to the list lengths, so missing marks come from the classes and not from the
    // count check.
    in.newPointCount = 5;
    in.heightUnknownCount = 5;
    in.flags = &flags;
    WRKOOR(in);
    // The run wrote two lines for C60, so the third is the one from WRKOOR. Class 60 is shown as
    // 06 and the mark columns stay blank.
    EXPECT_EQ(lineOf("C60", 3), at({{3, "C60"}, {18, "06"}, {21, "      1.000       2.000     3.000     0.000"},
                                    {64, "      0.0     0.0"}}));
}

}  // namespace
}  // namespace zelo::test

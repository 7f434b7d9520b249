// The closing sections of the final results: the run summary page (the
// quotients, the test probability against Boost.Math's chi-squared
// distribution, the decimal figures, the row texts), the observation
// groups and epochs, the variable points and the tolerance statistics.
#include "listing/run_summary.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "listing/listing_fixture.h"
#include "runtime/format.h"

namespace zelo::test {
namespace {

// Fixture for the tests below. A test fills the shared run state and the member tables, calls
// run() once, then reads the result back twice, as fixed columns of the listing and as attributes
// of the XML text.
class RunSummaryTest : public ListingTest {
protected:
    // The base SetUp runs first and the settings follow it. The tests count on these values: page
    // number 9 becomes 10 when a statistics page follows, and 62 is the bound in the paging
    // checks. A test that needs another value sets it after this has run.
    void SetUp() override {
        ListingTest::SetUp();
        runState().resultsPage = 4;
        runState().pageNumber = 9;
        runState().linesPerPage = 62;
        ControlParameters& cp = controlParameters();
        cp.ReliabilityMode = 0;
        cp.RobustPlanOn = kFlagOff;
        cp.RobustHeightOn = kFlagOff;
        cp.CenteringDefault = 0.0f;
        // With the counts and sums empty, just the groups that a test fills can give group lines.
        // The sums are sized by the capacity of the accuracy tables, so both take the same group
        // indices.
        accuracy.clearCounts();
        results.groupSums.clear(accuracy.capacity());
    }
    // The two tables are built here, at the time of the call, so a test has to finish its settings
    // before it calls run().
    void run() {
        const ReaderTables job = readerTables();
        const AdjustmentTables adjustment = adjustmentTables();
        // The 12.5 is the calculation time; it returns in the XML as the value of calculationTime,
        // which one test checks.
        FinalResultsInputs in{job, adjustment, 0.0, 0.0, 12.5f, 0, Text<4>(), Text<8>(), Text<8>(),
                              runFileNames().coordinateFile, runFileNames().measurementFile, &flags, &classes};
        WRRESUL(in);
    }
    // A planimetric part of one variable point with n coordinate
    // observations, u unknowns and the given Omega.
    void planPart(int n, int u, float omega) {
        // The redundancy that follows is n - u, for instance 12 - 2 = 10. All n observations are
        // booked as coordinate observations. A test with other kinds lowers coordinateObsCount
        // afterwards and sets the other counts so that their sum is still n, as in 4 + 6 = 10.
        const int row = addPoint("N1", 100.0, 200.0, 0.0);
        toListA(row);
        lists.recordedListALength = lists.listALength;
        parameterCounts().pointCount = lists.listALength;
        parameterCounts().coordinateObsCount = n;
        results.planUnknowns = u;
        results.omegaPlan = omega;
        results.m0Plan = 1.25f;
        results.m0PlanValid = true;
    }
    // The listing line of summary row `text` (found by its caption).
    std::string summaryRow(int text) {
        // Columns 1 to 22 of the text line are taken as the caption, and the first listing line
        // that begins with them is the row. It is padded with blanks to 133 columns, so that a
        // check of far columns also works on a line that was printed short.
        const std::string caption = textLine(text, 1, 22);
        for (const std::string& l : listingLines())
            if (l.rfind(caption, 0) == 0) return l + std::string(133 - std::min<std::size_t>(l.size(), 133), ' ');
        return "(no row " + std::to_string(text) + ")";
    }
    // Columns count from 1 and both ends belong to the result, as in a print format: columns 26 to
    // 32 are substr(25, 7). A first column beyond the end of the line by more than one makes
    // substr throw.
    static std::string cols(const std::string& l, int first, int last) {
        return l.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }
    // The value of attribute of the first element named element.
    static std::string attribute(const std::string& xml, const std::string& element, const std::string& name) {
        // The blank after the name keeps a longer element name with the same beginning from
        // matching.
        const std::size_t e = xml.find("<" + element + " ");
        if (e == std::string::npos) return "(no " + element + ")";
        const std::size_t end = xml.find('>', e);
        // The leading blank keeps the name from matching the tail of a longer attribute name. The
        // search may run past this element, so a hit behind its closing bracket is rejected below.
        const std::size_t a = xml.find(" " + name + "=\"", e);
        if (a == std::string::npos || a > end) return "(no " + name + ")";
        // The 3 covers the blank before the name and the equals sign and quote after it. For plan
        // the value begins 7 characters after a.
        const std::size_t v = a + name.size() + 3;
        return xml.substr(v, xml.find('"', v) - v);
    }
    // Needs at least one character that is not blank; on a blank string the search gives npos and
    // substr throws.
    static std::string trimmed(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }
    static bool isKeyLine(const std::string& l) {
        // A key line is made of full cells of 16 columns, so its length is a multiple of 16 and at
        // most 7 * 16 = 112. A line that begins with columns 40 to 55 of text 105 could pass the
        // cell check too and is ruled out by its text.
        if (l.empty() || l.size() % 16 != 0 || l.size() > 112 || l.rfind(textSlice(105, 40, 55), 0) == 0) return false;
        // In each cell columns 1 and 2 are blank, column 3 starts the key and columns 13 to 16 are
        // blank, which leaves ten columns for the key.
        for (std::size_t at = 0; at < l.size(); at += 16)
            if (l.compare(at, 2, "  ") != 0 || l[at + 2] == ' ' || l.compare(at + 12, 4, "    ") != 0) return false;
        return true;
    }
    // Lines of keys only: 16 columns a key, at most seven.
    std::vector<std::string> keyLines() {
        std::vector<std::string> out;
        for (const std::string& l : listingLines())
            if (isKeyLine(l)) out.push_back(l);
        return out;
    }
    std::vector<std::string> linesStartingWith(const std::string& start) {
        std::vector<std::string> out;
        for (const std::string& l : listingLines())
            if (l.rfind(start, 0) == 0) out.push_back(l);
        return out;
    }
    // run() hands over its address, so it has to live as long as the call; as a member it does.
    ToleranceClassification classes;
};

// ---- test probability ------------------------------------------------------

struct ProbabilityCase {
    float omega;
    int r;
};

class ProbabilityTest : public RunSummaryTest, public ::testing::WithParamInterface<ProbabilityCase> {};

// Checks the printed probability, its side mark and its stars against the exact distribution, and
// then that the XML carries the same figure and the redundancy.
TEST_P(ProbabilityTest, AgainstBoostChiSquared) {
    const ProbabilityCase& c = GetParam();
    // Two unknowns and r + 2 observations give exactly the redundancy r, which is also the number
    // of degrees of freedom of the reference distribution.
    planPart(c.r + 2, 2, c.omega);
    run();
    const boost::math::chi_squared_distribution<double> chi(c.r);
    // From Omega = r upwards the row shows the upper tail and the mark >, below it the lower tail
    // and no mark. With r = 2, Omega 4.0 gives exp(-2) = 13.5 percent above, and Omega 0.8 gives 1
    // - exp(-0.4) = 33.0 percent below.
    const bool upper = c.omega >= static_cast<float>(c.r);
    double expected = 100.0 * boost::math::cdf(chi, static_cast<double>(c.omega));
    if (upper) expected = 100.0 - expected;
    // The exact sums hold to the last printed decimal; the Wilson-Hilferty
    // approximation (r >= 175) to about a tenth of a percent.
    const double tolerance = c.r <= 174 ? 0.051 : 0.15;
    const std::string l = summaryRow(87);
    ASSERT_EQ(cols(l, 33, 33), "%") << l;
    const double printed = std::stod(cols(l, 26, 32));
    EXPECT_NEAR(printed, expected, tolerance) << "Omega " << c.omega << " r " << c.r;
    EXPECT_EQ(cols(l, 19, 19), upper ? ">" : " ");
    // The stars are expected below 20 percent, on either tail. The printed figure is compared, not
    // the computed one, so the stars must agree with what the reader sees: 13.5 has them, 33.0
    // does not.
    EXPECT_EQ(cols(l, 34, 35), printed < 20.0 ? "**" : "  ");
    const std::string xml = xmlText();
    EXPECT_EQ(attribute(xml, "propThatQ", "plan"), cols(l, 26, 32).substr(cols(l, 26, 32).find_first_not_of(' ')));
    EXPECT_EQ(attribute(xml, "redundancy", "plan"), std::to_string(c.r));
}

// Each redundancy has one Omega below it and one above it, so both tails are tested. The values
// 174 and 175 lie on the two sides of the change from the exact sums to the approximation, and the
// last case has Omega equal to r, which belongs to the upper tail.
INSTANTIATE_TEST_SUITE_P(
    Table, ProbabilityTest,
    ::testing::Values(ProbabilityCase{0.3f, 1}, ProbabilityCase{2.5f, 1}, ProbabilityCase{0.8f, 2},
                      ProbabilityCase{4.0f, 2}, ProbabilityCase{1.2f, 5}, ProbabilityCase{11.0f, 5},
                      ProbabilityCase{20.5f, 30}, ProbabilityCase{43.0f, 30}, ProbabilityCase{150.0f, 174},
                      ProbabilityCase{200.0f, 174}, ProbabilityCase{160.0f, 175}, ProbabilityCase{190.0f, 175},
                      ProbabilityCase{230.0f, 250}, ProbabilityCase{280.0f, 250}, ProbabilityCase{470.0f, 500},
                      ProbabilityCase{540.0f, 500}, ProbabilityCase{5.0f, 5}));

TEST_F(RunSummaryTest, SignificanceLevelJustAboveAndBelowP) {
    for (const double delta : {0.05, -0.05}) {
        // Each pass needs a fresh listing and fresh settings, so the fixture is set up and torn
        // down by hand inside the loop.
        SetUp();
        planPart(12, 2, 18.5f);  // r = 10
        const boost::math::chi_squared_distribution<double> chi(10);
        const double P = 100.0 - 100.0 * boost::math::cdf(chi, 18.5);
        controlParameters().LimitValue18 = P + delta;
        run();
        EXPECT_EQ(cols(summaryRow(87), 34, 35), delta > 0 ? "**" : "  ") << "level " << P + delta;
        TearDown();
    }
    // The loop ends with a TearDown, and the framework calls one more after the test body; this
    // SetUp gives that call something to take down.
    SetUp();
}

// Only the planimetric part is robust here; SetUp has switched the heights off. The plan column
// therefore shows its constant, the height column a text, and the test probability is replaced by
// a text in both outputs.
TEST_F(RunSummaryTest, RobustPartIsNotTested) {
    planPart(12, 2, 18.5f);
    controlParameters().RobustPlanOn = kFlagOn;
    controlParameters().RobustConstPlan = 2.5f;
    run();
    const std::string l = summaryRow(87);
    EXPECT_EQ(cols(l, 26, 34), textSlice(164, 63, 71));
    // The nine characters of the text fill columns 26 to 34. Column 35 could still hold the second
    // star of a significant result and has to be blank.
    EXPECT_EQ(cols(l, 35, 35), " ");
    EXPECT_EQ(cols(summaryRow(164), 26, 33), "    2.50");
    EXPECT_EQ(cols(summaryRow(164), 36, 43), textSlice(164, 50, 57));
    const std::string xml = xmlText();
    EXPECT_EQ(attribute(xml, "propThatQ", "plan"), "not calc.");
    EXPECT_EQ(attribute(xml, "limitRobustComp", "plan"), "2.50");
    EXPECT_EQ(attribute(xml, "limitRobustComp", "alti"), "not robust");
}

// No point enters list A and there are no observations, so the rows have nothing to divide by.
// Both the plan columns 26 to 33 and the height columns 36 to 43 must show the text for an
// undetermined value.
TEST_F(RunSummaryTest, NoRedundancyAndNoVariablePoint) {
    parameterCounts().coordinateObsCount = 0;
    run();
    for (int row : {85, 86, 87}) {
        const std::string l = summaryRow(row);
        EXPECT_EQ(cols(l, 26, 33), textSlice(45, 50, 57)) << row;
        EXPECT_EQ(cols(l, 36, 43), textSlice(45, 50, 57)) << row;
    }
    const std::string xml = xmlText();
    EXPECT_EQ(attribute(xml, "meanErrorQuotientWithoutRounding", "plan"), "indet");
    EXPECT_EQ(attribute(xml, "meanErrorQuotientFinalControl", "alti"), "indet");
    EXPECT_EQ(attribute(xml, "propThatQ", "plan"), "indet");
    EXPECT_EQ(attribute(xml, "maxMeanCoordError", "plan"), "indet");
}

// ---- quotients and figures ---------------------------------------------------

TEST_F(RunSummaryTest, QuotientsOfKindsAndGroupsNotRobust) {
    // The final control comes from the group sums, 8 + 18 = 26, and not from the Omega of 30 given
    // here, so the two sources cannot be confused. Row 85 repeats the m0 of 1.25 set by planPart.
    planPart(10, 4, 30.0f);  // 4 coordinate observations below, 6 distances
    parameterCounts().coordinateObsCount = 4;
    parameterCounts().distanceObsCount = 6;
    accuracy.DistanceCount[2] = 6;
    accuracy.DistA[2] = 3.0f;
    accuracy.DistB[2] = 1.0f;
    accuracy.DistC[2] = 0.0f;
    // The first figure of a group is its sum of squares, the second its redundancy. Coordinates
    // give sqrt(8 / 2) = 2, which turns the 10.0 mm a priori into 20.0 mm; the last two figures
    // matter only in the robust case.
    results.groupSums.coordinates = {8.0f, 2.0f, 0.0f, 0.0f};
    results.groupSums.distance[2] = {18.0f, 2.0f, 0.0f, 0.0f};
    controlParameters().KoordSigmaPos = 10.0f;
    run();
    // T = 26 over r = 6.
    EXPECT_EQ(cols(summaryRow(86), 26, 33), fmt::writeRecord("(F8.2)", {std::sqrt(26.0f / 6.0f)}));
    EXPECT_EQ(cols(summaryRow(85), 26, 33), "    1.25");
    // The distance group: sigma 4 mm, quotient sqrt(18/2) = 3.
    const std::vector<std::string> d = linesStartingWith(std::string(51, ' ') + "  2");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], at({{54, "2    6    4.0 MM   12.0 MM   3.00    2.000"}}));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("type=\"distance\" group=\"2\" obsCount=\"6\" meApriori=\"4.0\" meFinal=\"12.0\" "
                       "quotient=\"3.00\" redundandy=\"2.000\""),
              std::string::npos);
    EXPECT_NE(xml.find("type=\"coordObs\" obsCount=\"4\" meApriori=\"10.0\" meFinal=\"20.0\" quotient=\"2.00\""),
              std::string::npos);
}

// In the robust case the third figure of a group enters multiplied by the squared constant, here
// 4, and the fourth is E, which is divided by the number of observations. The expected quotients
// are 3.16 for the coordinates, 4.69 for the distances and 3.27 for the final control.
TEST_F(RunSummaryTest, QuotientsRobust) {
    planPart(10, 4, 30.0f);
    parameterCounts().coordinateObsCount = 4;
    parameterCounts().distanceObsCount = 6;
    accuracy.DistanceCount[2] = 6;
    accuracy.DistA[2] = 3.0f;
    accuracy.DistB[2] = 1.0f;
    results.groupSums.coordinates = {8.0f, 2.0f, 0.5f, 2.0f};
    results.groupSums.distance[2] = {18.0f, 2.0f, 1.0f, 3.0f};
    ControlParameters& cp = controlParameters();
    cp.RobustPlanOn = kFlagOn;
    cp.RobustConstPlan = 2.0f;
    run();
    // Coordinates: E/n = 0.5, sqrt((4*0.5 + 8)/(0.5*2)); distances: E/n = 0.5,
    // sqrt((4*1 + 18)/(0.5*2)).
    const float qc = std::sqrt((4.0f * 0.5f + 8.0f) / (0.5f * 2.0f));
    const float qd = std::sqrt((4.0f * 1.0f + 18.0f) / (0.5f * 2.0f));
    // Final control: D = r * sum E / N = 6 * 5 / 10, sqrt((4 * 1.5 + 26) / D).
    const float t = std::sqrt((4.0f * 1.5f + 26.0f) / (6.0f * 5.0f / 10.0f));
    EXPECT_EQ(cols(summaryRow(86), 26, 33), fmt::writeRecord("(F8.2)", {t}));
    const std::string xml = xmlText();
    // The XML value has no leading blanks, so the figure is formatted as in the listing and then
    // trimmed.
    EXPECT_NE(xml.find("quotient=\"" + trimmed(fmt::writeRecord("(F7.2)", {qd})) + "\""), std::string::npos) << qd;
    EXPECT_NE(xml.find("quotient=\"" + trimmed(fmt::writeRecord("(F7.2)", {qc})) + "\""), std::string::npos) << qc;
}

struct DecimalCase {
    float condition;
    std::string text;
};
class DecimalTest : public RunSummaryTest, public ::testing::WithParamInterface<DecimalCase> {};
TEST_P(DecimalTest, FromTheConditionEstimate) {
    results.conditionEstimate = GetParam().condition;
    run();
    EXPECT_EQ(cols(summaryRow(91), 26, 32), GetParam().text);
}
// The cases fit 6.6 less the decimal logarithm of the condition: 100 gives 4.6. A condition below
// 1 counts as 1, so 0.5 does not raise the figure, and a result below zero, as 6.6 - 7 for 1.0e7,
// is shown as 0.0.
INSTANTIATE_TEST_SUITE_P(Table, DecimalTest,
                         ::testing::Values(DecimalCase{0.5f, "    6.6"}, DecimalCase{1.0f, "    6.6"},
                                           DecimalCase{100.0f, "    4.6"}, DecimalCase{1.0e7f, "    0.0"}));

TEST_F(RunSummaryTest, LargestCorrectionAndMaximalMeanError) {
    planPart(5, 2, 3.0f);
    // With one decimal this rounds to 100000.0, eight characters for a field of seven. The listing
    // then shows a text in its place, while the XML keeps the asterisks of the overflowing field.
    results.maxCoordCorr = 99999.95f;
    results.maxHeightCorr = 12.34f;
    results.maxEllipseA = 4.0f;  // times m0 1.25
    run();
    const std::string l = summaryRow(115);
    EXPECT_EQ(cols(l, 24, 30), textSlice(45, 73, 79));
    EXPECT_EQ(cols(l, 34, 40), "   12.3");
    EXPECT_EQ(cols(summaryRow(92), 24, 30), "    5.0");
    // There is no height part, so its mean error is undetermined, although the height correction
    // in the row above is still printed.
    EXPECT_EQ(cols(summaryRow(92), 34, 40), textSlice(45, 50, 56));
    const std::string xml = xmlText();
    EXPECT_EQ(attribute(xml, "maxCorrLastIteration", "plan"), "*******");  // the number, too wide for F7.1
    EXPECT_EQ(attribute(xml, "maxMeanCoordError", "plan"), "5.0");
    EXPECT_EQ(attribute(xml, "calculationTime", "value"), "12.5");
}

// ---- observation groups ----------------------------------------------------

TEST_F(RunSummaryTest, GroupDesignationsAndParameters) {
    planPart(30, 4, 20.0f);
    parameterCounts().coordinateObsCount = 0;
    parameterCounts().distanceObsCount = 10;
    parameterCounts().directionObsCount = 20;
    parameterCounts().azimuthObsCount = 0;
    // The groups test how a number is printed. 65 appears as the letter A, its character code, and
    // scale 66 below as B, while 5, 11, 50 and 200 stay numbers. Five groups of 4 make up the 20
    // directions.
    for (int g : {5, 11, 50, 65, 200}) {
        accuracy.DirectionCount[static_cast<std::size_t>(g)] = 4;
        accuracy.SigmaDirection[static_cast<std::size_t>(g)] = 3.0f;
        results.groupSums.direction[static_cast<std::size_t>(g)] = {4.0f, 1.0f, 0.0f, 0.0f};
    }
    results.groupSums.direction[5].R = 0.0f;  // no redundancy: "indet"
    accuracy.DistanceCount[3] = 10;
    accuracy.DistA[3] = 2.0f;
    accuracy.DistB[3] = 0.0f;
    accuracy.DistC[3] = 0.0f;
    accuracy.DistScaleId[3] = 66;
    accuracy.DistAddId[3] = 7;
    // A given value other than zero marks the scale as fixed, so its mean error reads given. The
    // additive constant has zero there and counts as estimated; its mean error needs m0, which is
    // made invalid below, so it reads indet.
    parameters.scaleGiven[66] = 10.0f;  // given
    parameters.scaleValue[66] = 10.0f;
    parameters.addConstGiven[7] = 0.0f;  // estimated, m0 not determined
    parameters.addConstValue[7] = 1.5f;
    results.groupSums.distance[3] = {9.0f, 4.0f, 0.0f, 0.0f};
    results.m0PlanValid = false;
    run();
    // All direction lines share this beginning and come in rising group order, so the index in ri
    // follows the list above. Group 200 has sqrt(4 / 1) = 2, which turns 3.0 into 6.0.
    const std::vector<std::string> ri = linesStartingWith(textLine(103));
    ASSERT_EQ(ri.size(), 5u);
    EXPECT_EQ(cols(ri[0], 52, 54), "  5");
    EXPECT_EQ(cols(ri[0], 70, 87), textSlice(45, 30, 47));
    EXPECT_EQ(cols(ri[1], 52, 54), " 11");
    EXPECT_EQ(cols(ri[2], 52, 54), " 50");
    EXPECT_EQ(cols(ri[3], 52, 54), "  A");
    EXPECT_EQ(cols(ri[4], 52, 54), "200");
    EXPECT_EQ(cols(ri[4], 70, 87), "    6.0 CC   2.00 ");
    const std::vector<std::string> ds = linesStartingWith("    B     10.00");
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(cols(ds[0], 17, 24), textSlice(45, 61, 68));
    EXPECT_EQ(cols(ds[0], 30, 42), "  7      1.50");
    EXPECT_EQ(cols(ds[0], 43, 51), textSlice(45, 50, 58));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("type=\"distance\" scaleNr=\"B\" scaleCorr=\"10.00\" scaleME=\"given\" addNr=\"7\" "
                       "addCorr=\"1.50\" addME=\"indet\" group=\"3\""),
              std::string::npos);
    EXPECT_NE(xml.find("type=\"direction\" group=\"5\" obsCount=\"4\" meApriori=\"3.0\" meFinal=\"indet\" "
                       "quotient=\"indet\" redundandy=\"0.000\""),
              std::string::npos);
    EXPECT_NE(xml.find("group=\"A\""), std::string::npos);
    EXPECT_NE(xml.find("group=\"50\""), std::string::npos);
}

// An azimuth group without an orientation unknown must leave the aziNr attribute out altogether.
// Coordinate differences have no single mean error, so their XML goes straight from the count to
// the quotient sqrt(9 / 1) = 3.
TEST_F(RunSummaryTest, AzimuthWithoutOrientationAndCoordinateDifferences) {
    planPart(8, 2, 6.0f);
    parameterCounts().coordinateObsCount = 0;
    parameterCounts().azimuthObsCount = 4;
    parameterCounts().coordDiffObsCount = 4;
    accuracy.AzimuthCount[2] = 4;
    accuracy.SigmaAzimuth[2] = 5.0f;
    results.groupSums.azimuth[2] = {4.0f, 1.0f, 0.0f, 0.0f};
    results.groupSums.coordinateDifferences = {9.0f, 1.0f, 0.0f, 0.0f};
    run();
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("type=\"azimuth\" group=\"2\" obsCount=\"4\""), std::string::npos);
    EXPECT_EQ(xml.find("aziNr"), std::string::npos);
    EXPECT_NE(xml.find("type=\"coordDiff\" obsCount=\"4\" quotient=\"3.00\" redundandy=\"1.000\""),
              std::string::npos);
    const std::vector<std::string> cd = linesStartingWith(textLine(132, 1, 13));
    ASSERT_EQ(cd.size(), 1u);
    EXPECT_EQ(cols(cd[0], 15, 23), textSlice(132, 110, 118));
    EXPECT_EQ(cols(cd[0], 55, 59), "    4");
    EXPECT_EQ(cols(cd[0], 80, 86), "   3.00");
}

TEST_F(RunSummaryTest, BlankLineBeforeTheFirstHeightLine) {
    planPart(8, 2, 6.0f);
    results.groupSums.heightObservationCount = 3;
    results.groupSums.gpsHeightCount = 2;
    results.groupSums.heightObservations = {4.0f, 1.0f, 0.0f, 0.0f};
    results.groupSums.gpsHeights = {1.0f, 1.0f, 0.0f, 0.0f};
    controlParameters().KoordSigmaHeight = 20.0f;
    run();
    const std::vector<std::string> l = listingLines();
    std::size_t first = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i].rfind(textLine(139, 1, 11), 0) == 0) {
            first = i;
            break;
        }
    // Fails both when no height line was found and when it is the very first line, so the index
    // first - 1 below is valid.
    ASSERT_GT(first, 0u);
    EXPECT_EQ(l[first - 1], " ");
    EXPECT_EQ(cols(l[first], 14, 22), textSlice(132, 100, 108));
    EXPECT_EQ(cols(l[first], 55, 87), "    3   20.0 MM   40.0 MM   2.00 ");
    // The GPS heights follow directly, so the blank line stands before the block and not before
    // each of its lines.
    EXPECT_EQ(cols(l[first + 1], 14, 22), textSlice(132, 118, 126));
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("type=\"heightObs\" obsCount=\"3\""), std::string::npos);
    EXPECT_NE(xml.find("type=\"heightGps\" obsCount=\"2\""), std::string::npos);
}

// ---- epochs ------------------------------------------------------------------

TEST_F(RunSummaryTest, EpochsObservedUnobservedAndEliminated) {
    planPart(3, 2, 1.0f);
    epochs.count = 2;
    epochs.codes[1] = "E1";
    epochs.used[1] = -1;
    epochs.descriptions[1] = "SPRING CAMPAIGN";
    epochs.codes[2] = "E2";
    epochs.used[2] = 0;
    epochs.undeclaredCount = 1;
    epochs.undeclaredCodes[1] = "E9";
    run();
    EXPECT_EQ(linesStartingWith("  E1  :  SPRING CAMPAIGN").size(), 1u);
    EXPECT_EQ(linesStartingWith("  E2  :  " + textLine(220, 60, 81)).size(), 1u);
    EXPECT_EQ(linesStartingWith("  E9  :  " + textLine(221, 1, 37)).size(), 1u);
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("<epoch name=\"E2\" description=\"unobserved epoch\""), std::string::npos);
    EXPECT_NE(xml.find("<epoch name=\"E9\" description=\"epoch eliminated from obs.file\""), std::string::npos);
}

// The 99 declared epochs and one undeclared epoch cannot fit on a page of 62 lines. The heading
// has to be repeated once, and the undeclared epoch must still follow after the break.
TEST_F(RunSummaryTest, HundredEpochsGoOnOnANewPage) {
    planPart(3, 2, 1.0f);
    epochs.count = 99;
    for (int i = 1; i <= 99; ++i) {
        epochs.codes[static_cast<std::size_t>(i)] = Text<4>("E" + std::to_string(i));
        epochs.used[static_cast<std::size_t>(i)] = -1;
    }
    epochs.undeclaredCount = 1;
    epochs.undeclaredCodes[1] = "X";
    run();
    const std::vector<std::string> l = listingLines();
    // Every page holds at most the lines per page.
    int onPage = 0, pages = 0, headings = 0;
    for (const std::string& line : l) {
        if (line.find("ZELO") != std::string::npos && line.find("Date:") != std::string::npos) {
            onPage = 0;
            ++pages;
        }
        EXPECT_LE(++onPage, 62);
        if (line == textSlice(220, 1, 29)) ++headings;
    }
    EXPECT_EQ(headings, 2);
    EXPECT_EQ(linesStartingWith("  E99 :").size(), 1u);
    EXPECT_EQ(linesStartingWith("  X   :").size(), 1u);
}

// ---- variable points ----------------------------------------------------------

TEST_F(RunSummaryTest, EightThousandVariablePointsOverSeveralPages) {
    // At seven keys a row this takes 1143 rows, far more than a page of 62 lines holds, so the
    // list has to break many times without losing or repeating a key.
    const int n = 8000;
    for (int i = 1; i <= n; ++i) {
        const int row = addPoint("P" + std::to_string(i), 1.0 * i, 2.0 * i, 0.0);
        toListA(row);
    }
    lists.recordedListALength = n;
    parameterCounts().pointCount = n;
    run();
    const std::vector<std::string> l = listingLines();
    int onPage = 0, continuation = 0, keys = 0;
    int lastPage = 0;
    for (const std::string& line : l) {
        if (line.find("Date:") != std::string::npos) onPage = 0;
        EXPECT_LE(++onPage, 62);
        if (line.find("Page") != std::string::npos && line.find("Least-squares") != std::string::npos) {
            const int page = std::stoi(line.substr(106, 4));
            if (lastPage > 0) {
                // Page numbers may begin again at 1 or rise by one; the single jump allowed is to
                // 10, the page after the kept number 9.
                EXPECT_TRUE(page == 1 || page == lastPage + 1 || page == 10) << page;
            }
            lastPage = page;
        }
        if (line == textLine(107)) ++continuation;
    }
    for (const std::string& line : keyLines()) keys += static_cast<int>(line.size() / 16);
    EXPECT_EQ(keys, n);
    EXPECT_GE(continuation, 2);
    EXPECT_EQ(runState().pageNumber, 10);  // the kept page, then the statistics page
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("<variablePoints type=\"planimetric\" count=\"8000\""), std::string::npos);
}

// Two rows of seven hold 14 keys. With 14 the list just fits and no continuation heading appears;
// the fifteenth key brings the heading and a third row.
TEST_F(RunSummaryTest, FifteenKeysWithRoomForTwoRows) {
    for (const int n : {14, 15}) {
        SetUp();
        for (int i = 1; i <= n; ++i) toListA(addPoint("K" + std::to_string(i), 1.0, 2.0, 0.0));
        lists.recordedListALength = n;
        parameterCounts().pointCount = n;
        // The summary page ends at line 26 without distance groups (the
        // header, 22 rows, the groups title); with the blank line c' is 27,
        // and room = P - 27 - 3 = 2.
        runState().linesPerPage = 32;
        run();
        EXPECT_EQ(linesStartingWith(textLine(107)).size(), n == 15 ? 1u : 0u) << n;
        EXPECT_EQ(keyLines().size(), n == 15 ? 3u : 2u) << n;
        const std::string xml = xmlText();
        const std::string last = "<variablePoint name=\"K" + std::to_string(n) + "\"";
        // Equal first and last positions mean the last point is not written twice at the break.
        // They are also equal when nothing is found, so the next check asks for the name itself.
        EXPECT_EQ(xml.find(last), xml.rfind(last));
        EXPECT_NE(xml.find("name=\"K" + std::to_string(n) + "\""), std::string::npos);
        TearDown();
    }
    SetUp();
}

// Without the statistics no new page is begun, so the page number keeps the 9 from SetUp.
TEST_F(RunSummaryTest, ModeTwoHasNoStatistics) {
    planPart(3, 2, 1.0f);
    controlParameters().ProgVersion = 2;
    run();
    EXPECT_EQ(runState().pageNumber, 9);
    EXPECT_EQ(xmlText().find("av93Stats"), std::string::npos);
}

TEST_F(RunSummaryTest, LargestExceedanceWithItsTolerance) {
    const int row = addPoint("T1", 100.0, 200.0, 0.0, 24);  // category 2, level 4
    toListA(row);
    lists.recordedListALength = 1;
    parameterCounts().pointCount = 1;
    // Replaces the 0 from SetUp, so that the reliability value in na is tested against its
    // tolerance. The entries of newPoints with index 1 belong to the first point of list A.
    controlParameters().ReliabilityMode = 2;
    newPoints.ellipseA[1] = 1.0f;
    newPoints.ellipseB[1] = 1.0f;
    newPoints.na[1] = 412.5f;
    newPoints.nrA[1] = 3;
    run();
    const std::vector<std::string> l = linesStartingWith("  1   T1");
    ASSERT_EQ(l.size(), 1u);
    // The value 412.5 is above the tolerance of 300.0 for this category and level. The mean error
    // stays within its own limit, so the statistics below count one point out of tolerance but
    // none for the mean error.
    EXPECT_EQ(cols(l[0], 7, 50), "T1              4   2      412.5   (  300.0)");
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("<biggestOutTol dimension=\"planimetry\" type=\"rel\" point=\"T1\" tolLevel=\"4\" "
                       "pointCategory=\"2\" value=\"412.50\" tolerance=\"300.00\""),
              std::string::npos);
    EXPECT_NE(xml.find("<statistic dimension=\"planimetric\" nOutTol=\"1\" nInfinite=\"0\" meOutTol=\"0\""),
              std::string::npos);
}

}  // namespace
}  // namespace zelo::test

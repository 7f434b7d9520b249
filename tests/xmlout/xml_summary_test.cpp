// The run summary: page1 with its summary elements, observation groups and
// epochs, and av93Stats with the tolerance statistics.
#include "xmlout/xml_summary.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "runtime/text.h"
#include "xml_test_support.h"

namespace zelo {
namespace {

using XmlSummaryTest = test::XmlFileTest;

// The 38 summary values as 64-character texts.
struct Page1Values {
    // Owns the characters of the values. Without numbering the texts keep their default content,
    // which the blank-value test expects to come out as empty attributes.
    std::array<Text<64>, kPage1ValueCount> texts;
    // The form in which XMLPG1 takes the values. A string_view owns nothing, so the object must
    // live until the call has returned, and a copy of it would carry views made from the
    // original's texts.
    std::array<std::string_view, kPage1ValueCount> views;
    explicit Page1Values(bool numbered) {
        for (std::size_t i = 0; i < kPage1ValueCount; ++i) {
            // Numbering starts at 1, so texts[6] is "  v7" and must appear as dat="v7". A value
            // sent to the wrong attribute therefore shows by its number, and the two leading
            // blanks check the trimming.
            if (numbered) texts[i] = "  v" + std::to_string(i + 1);
            views[i] = texts[i];
        }
    }
};

// The file does not follow the order of the array: v7 to v12 and v14 come near the end in the
// files element, v13 comes last as the user name, and v15 follows directly on v6. Keep this in
// mind when adding or moving a value, since the position in the array decides the attribute.
TEST_F(XmlSummaryTest, Page1WithSummaryObservationGroupsAndEpochs) {
    open();
    XMLPG1O();
    const Page1Values values(true);
    XMLPG1(values.views);
    XMLOGRO();
    // The texts after the type are obsCount, meApriori, meFinal, quotient, redundandy and group.
    // The parameters passed last are written first, right behind the type: the first one as
    // scaleNr, scaleCorr and scaleME, the second as addNr, addCorr and addME.
    XMLOGRP("distance", "   12", "    3.0", "    2.9", "   0.97", "  10.500", "  1",
            GroupParameter{"  1", "     12.50", "     1.20"}, GroupParameter{"  2", "      0.30", "given"});
    // Without parameters no scale, add or azi attributes appear at all, and "indet" is passed on
    // like a number.
    XMLOGRP("direction", "   20", "    3.0", "indet", "indet", "   0.000", "  1");
    // The parameters are told apart by position only. Two nullopt hold the places of scale and
    // addition, so that the third is written as aziNr, aziCorr and aziME.
    XMLOGRP("azimuth", "    4", "    5.0", "    4.0", "   0.80", "   2.000", "  A", std::nullopt, std::nullopt,
            GroupParameter{"  3", "     -1.25", "indet"});
    // With the group argument left off, the group attribute is absent rather than empty. The mean
    // errors are absent too, but because of the type.
    XMLOGRP("coordDiff", "    6", "", "", "   1.10", "   3.000");
    XMLOGRC();
    XMLEPDO();
    // The padding of the 4-character name and of the 80-character description is dropped, while
    // the blank inside "FIRST CAMPAIGN" stays.
    XMLEPOCH(Text<4>("EP1"), Text<80>("FIRST CAMPAIGN"));
    XMLEPOCH("EP2 ", "unobserved epoch");
    XMLEPOCH("EP9 ", "epoch eliminated from obs.file");
    XMLEPDC();
    XMLPG1C();
    EXPECT_EQ(
        closeAndRead(),
        fileOf({
            "  <page1>",
            R"(    <meanErrorQuotientWithoutRounding plan="v1" alti="v2"/>)",
            R"(    <meanErrorQuotientFinalControl plan="v3" alti="v4"/>)",
            R"(    <propThatQ plan="v5" alti="v6"/>)",
            R"(    <observations plan="v15" alti="v16"/>)",
            R"(    <unknowns plan="v17" alti="v18"/>)",
            R"(    <redundancy plan="v19" alti="v20"/>)",
            R"(    <decimalPlaces plan="v21" alti="v22"/>)",
            R"(    <maxMeanCoordError plan="v23" alti="v24"/>)",
            R"(    <iterations plan="v25" planMax="v26" alti="v27" altiMax="v28"/>)",
            R"(    <maxCorrLastIteration plan="v29" alti="v30"/>)",
            R"(    <interruptionLimit plan="v31" alti="v32"/>)",
            R"(    <limitRobustComp plan="v33" alti="v34"/>)",
            R"(    <calculationTime value="v35"/>)",
            R"(    <yxhAfterRounding value="v36"/>)",
            R"(    <stations value="v37"/>)",
            R"(    <observationLines value="v38"/>)",
            R"(    <files dat="v7" koo="v8" mes="v9" prn="v10" res="v11" ipl="v12" aMat="v14"/>)",
            R"(    <user name="v13"/>)",
            "    <observationGroups>",
            R"(      <observationGroup type="distance" scaleNr="1" scaleCorr="12.50" scaleME="1.20" addNr="2" addCorr="0.30" addME="given" group="1" obsCount="12" meApriori="3.0" meFinal="2.9" quotient="0.97" redundandy="10.500"/>)",
            R"(      <observationGroup type="direction" group="1" obsCount="20" meApriori="3.0" meFinal="indet" quotient="indet" redundandy="0.000"/>)",
            R"(      <observationGroup type="azimuth" aziNr="3" aziCorr="-1.25" aziME="indet" group="A" obsCount="4" meApriori="5.0" meFinal="4.0" quotient="0.80" redundandy="2.000"/>)",
            R"(      <observationGroup type="coordDiff" obsCount="6" quotient="1.10" redundandy="3.000"/>)",
            "    </observationGroups>",
            "    <epochDescription>",
            R"(      <epoch name="EP1" description="FIRST CAMPAIGN"/>)",
            R"(      <epoch name="EP2" description="unobserved epoch"/>)",
            R"(      <epoch name="EP9" description="epoch eliminated from obs.file"/>)",
            "    </epochDescription>",
            "  </page1>",
        }));
}

// Blank values (a blank user name among them) are written as empty
// attributes; a job without epochs or groups gives empty containers.
TEST_F(XmlSummaryTest, BlankValuesAndEmptyContainers) {
    open();
    XMLPG1O();
    const Page1Values values(false);
    // All the values are blank here, yet each element and attribute of the summary is still
    // expected, so a reader of the file finds the same structure in every run.
    XMLPG1(values.views);
    XMLOGRO();
    XMLOGRC();
    XMLEPDO();
    XMLEPDC();
    XMLPG1C();
    EXPECT_EQ(closeAndRead(), fileOf({
                                  "  <page1>",
                                  R"(    <meanErrorQuotientWithoutRounding plan="" alti=""/>)",
                                  R"(    <meanErrorQuotientFinalControl plan="" alti=""/>)",
                                  R"(    <propThatQ plan="" alti=""/>)",
                                  R"(    <observations plan="" alti=""/>)",
                                  R"(    <unknowns plan="" alti=""/>)",
                                  R"(    <redundancy plan="" alti=""/>)",
                                  R"(    <decimalPlaces plan="" alti=""/>)",
                                  R"(    <maxMeanCoordError plan="" alti=""/>)",
                                  R"(    <iterations plan="" planMax="" alti="" altiMax=""/>)",
                                  R"(    <maxCorrLastIteration plan="" alti=""/>)",
                                  R"(    <interruptionLimit plan="" alti=""/>)",
                                  R"(    <limitRobustComp plan="" alti=""/>)",
                                  R"(    <calculationTime value=""/>)",
                                  R"(    <yxhAfterRounding value=""/>)",
                                  R"(    <stations value=""/>)",
                                  R"(    <observationLines value=""/>)",
                                  R"(    <files dat="" koo="" mes="" prn="" res="" ipl="" aMat=""/>)",
                                  R"(    <user name=""/>)",
                                  "    <observationGroups/>",
                                  "    <epochDescription/>",
                                  "  </page1>",
                              }));
}

// meApriori and meFinal are left out for coordinate differences only, the
// type compared without its trailing blanks.
struct GroupTypeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest demands.
    std::string name;
    std::string type;
    // The whole expected line, indented by two blanks because the group is written directly under
    // the root.
    std::string line;
};

// XmlFileTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class XmlObservationGroupTypeTest : public test::XmlFileTest, public ::testing::WithParamInterface<GroupTypeCase> {};

// The figures are the same for each type, so a difference between the lines can come only from the
// type. The group is written without page1 or observationGroups around it, which the writer
// accepts: it checks nesting, not which parent an element has.
TEST_P(XmlObservationGroupTypeTest, MeanErrorsByType) {
    open();
    XMLOGRP(GetParam().type, "    6", "    1.0", "    1.1", "   1.10", "   3.000", "  2");
    EXPECT_EQ(closeAndRead(), fileOf({GetParam().line}));
}

// coordObs shares its first five letters with coordDiff and still keeps both mean errors, so a
// comparison by prefix would fail here. The padded coordDiff must lose them and also be written
// without its trailing blanks.
INSTANTIATE_TEST_SUITE_P(
    Types, XmlObservationGroupTypeTest,
    ::testing::Values(
        GroupTypeCase{"CoordDiff", "coordDiff",
                      R"(  <observationGroup type="coordDiff" group="2" obsCount="6" quotient="1.10" redundandy="3.000"/>)"},
        GroupTypeCase{"CoordDiffWithTrailingBlanks", "coordDiff       ",
                      R"(  <observationGroup type="coordDiff" group="2" obsCount="6" quotient="1.10" redundandy="3.000"/>)"},
        GroupTypeCase{"CoordObs", "coordObs",
                      R"(  <observationGroup type="coordObs" group="2" obsCount="6" meApriori="1.0" meFinal="1.1" quotient="1.10" redundandy="3.000"/>)"},
        GroupTypeCase{"HeightGps", "heightGps",
                      R"(  <observationGroup type="heightGps" group="2" obsCount="6" meApriori="1.0" meFinal="1.1" quotient="1.10" redundandy="3.000"/>)"}),
    [](const auto& info) { return info.param.name; });

TEST_F(XmlSummaryTest, ToleranceStatistics) {
    open();
    XMLAVSTO();
    XMLAVSTAT("planimetric", "     2", "     1", "     0");
    XMLAVSTAT("altimetric", "     0", "     0", "     3");
    // The point text holds a name and a type in fixed columns. The run of blanks between them must
    // survive, as only the ends of a value are trimmed.
    XMLBIGTOL("planimetry", "rel", Text<14>("A1        2020"), "1", "2", "   12.34", "   10.00");
    // A value of asterisks is passed on as text; nothing here requires the field to be a number.
    XMLBIGTOL("altimetry", "acc", Text<14>("B2"), "3", "1", "  ******", "    5.00");
    XMLAVSTC();
    // A second pair of calls with nothing between them gives an empty container beside the filled
    // one.
    XMLAVSTO();
    XMLAVSTC();
    EXPECT_EQ(
        closeAndRead(),
        fileOf({"  <av93Stats>",
                R"(    <statistic dimension="planimetric" nOutTol="2" nInfinite="1" meOutTol="0"/>)",
                R"(    <statistic dimension="altimetric" nOutTol="0" nInfinite="0" meOutTol="3"/>)",
                R"(    <biggestOutTol dimension="planimetry" type="rel" point="A1        2020" tolLevel="1" pointCategory="2" value="12.34" tolerance="10.00"/>)",
                R"(    <biggestOutTol dimension="altimetry" type="acc" point="B2" tolLevel="3" pointCategory="1" value="******" tolerance="5.00"/>)",
                "  </av93Stats>", "  <av93Stats/>"}));
}

TEST_F(XmlSummaryTest, Page1EndedWhileObservationGroupsAreOpenStopsTheRun) {
    open();
    XMLPG1O();
    XMLOGRO();
    // The group element is complete after this one call, so observationGroups, not
    // observationGroup, is the innermost open element when page1 is ended.
    XMLOGRP("distance", "1", "2", "3", "4", "5");
    const test::XmlStop stop = test::stopOf([] { XMLPG1C(); });
    EXPECT_EQ(stop.status, kExitFatal);
    EXPECT_EQ(stop.screen, "XML file: " + path() +
                               "\nXML writer error: end of element 'page1' while 'observationGroups' is the "
                               "innermost open element.\n");
    // The distance group is not in the file although its call returned: its line was still held
    // back when the run stopped. The observationGroups line is there because the group's start
    // finished it.
    expectStoppedFile({test::kXmlDeclaration, test::kRootStart, "  <page1>", "    <observationGroups>"});
}

}  // namespace
}  // namespace zelo

// The observation listings: planimetricAbriss and altimetricAbriss with
// their mean errors, stations, targets, obs elements, parameters and
// statistics; the zi and wi rules, optional attributes passed blank or left
// out, the implicit ends of an open station or target, and mis-nested ends.
#include "xmlout/xml_observations.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "runtime/text.h"
#include "xml_test_support.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using XmlObservationsTest = test::XmlFileTest;

// A coordinate row of the planimetric listing: no optional attribute.
void coordinateRow(std::string_view obsNr, std::string_view component) {
    // The component goes into the target attribute, Y or X instead of a point name. The call stops
    // after gi_rgi, so corr, coordAzi, coordDist and lateralErr do not appear.
    XMLOBSP(obsNr, component, "", "", "  600000.1234", "", "", "   1.2", "  10.0", " 12.", " 3.3", "", "      0.1200",
            "   1.1");
}
// Everything behind the target attribute is the same for each such row. The zi passed as " 12."
// shows up as 12.0 because the writer appends a zero.
const std::string kCoordinateRowTail =
    R"(type="" newPoint="" value="600000.1234" mutualObs="" group="" improv="1.2" meanErrApriori="10.0" zi="12.0" nabla_rzi="3.3" robustTag="" wi="0.1200" gi_rgi="1.1"/>)";

TEST_F(XmlObservationsTest, PlanimetricListing) {
    open();
    XMLPABRO();
    // No separate open is needed in the planimetric listing: the first mean error starts the
    // meanErrors container and sets its flag, and the following ones join it.
    XMLMEDIS(Text<8>("EDM 1"), " 1", "   0.50", "   1.00", "    2.00", "    0.00", "    3.04");
    EXPECT_TRUE(xmlResultFile().meanErrors);
    // The type attribute is fixed by the function called, while the first argument supplies the
    // name. Directions and azimuths have one error part, a, where distances have a, b and c.
    XMLMEDIR("direction", " 1", "   0.50", "   3.00", "    3.05");
    XMLMEAZI("azimuth", " A", "   0.50", "   5.00", "    5.03");
    // A coordinate mean error has neither group nor centering error, and its single figure is
    // written as a, without me1km.
    XMLMEKOO("KOORD. BEOB.", "  10.00");
    // The container must end before the first station, otherwise the station would be nested
    // inside meanErrors.
    XMLMERPC();
    EXPECT_FALSE(xmlResultFile().meanErrors);

    XMLSTATO("direction", Text<10>("S1"), Text<4>("2020"), " ", "    123.45678", Text<8>("FB1"), Text<18>(""),
             Text<12>("SONNIG"), "   2.5", "    1.2");
    EXPECT_TRUE(xmlResultFile().station);
    // The optional texts behind gi_rgi are coordAzi, coordDist, corr and lateralErr. Corr is
    // passed third but written much earlier, right after group, so "   0.3" appears ahead of
    // improv.
    XMLOBSP("    1", Text<10>("T1"), Text<4>(""), "*", "     12.3456", "M", " 1", "  -1.2", "   3.0", " 45.", "  2.1",
            "", "      1.2345", "     0.5", "   12.34560", "    1234.5678", "   0.3", "      0.0012");
    // A blank wi is replaced by indet, and a blank zi becomes 0, since the zero is appended to an
    // empty text.
    XMLOBSP("    2", "T2", "", "", "      0.0000", "", " 1", "", "", "     ", "", "R", "            ", "indet");
    // Here coordAzi and coordDist are absent and leave no trace, while the blank corr is present
    // and gives corr="".
    XMLOBSP("    3", "T3", "", "", "      1.0000", "", " 1", "", "", "  1.", "", "", "      0.5000", "",
            std::nullopt, std::nullopt, "       ");
    // Starting a station ends the open one. S2 gets no observations before its own end, so it is
    // written self-closed.
    XMLSTATO("distance", "S2", "", "", "", "", "", "");  // ends S1

    // With two arguments the station has only obsType and name; the other attributes are left out
    // and not written empty.
    XMLSTATO("coordinate", "YY");  // ends S2
    // Coordinate observations are grouped by point: the target is the point, and its Y and X rows
    // become obs elements one level deeper.
    XMLTGTO("P1", "2020", "");
    EXPECT_TRUE(xmlResultFile().target);
    coordinateRow("    5", "Y");
    coordinateRow("    6", "X");
    XMLTGTO("P2", "", "*");  // ends P1
    coordinateRow("    7", "Y");
    XMLTGTC();
    EXPECT_FALSE(xmlResultFile().target);
    // The target flag is already clear, so this repeated close does nothing. In particular it does
    // not end the station, which still has to take the two parameter blocks.
    XMLTGTC();
    // After the group come pairs of value and error for dy, dx, roty, rotx, scaley and scalex. The
    // last four texts share one deformation element.
    XMLAFFP("  7", "  12.3", "  0.4", " -4.5", "  0.4", "   0.00123", "   0.1", "  -0.00045", "   0.1",
            "   1.0000012", "   0.2", "   0.9999990", "   0.2", " 12.34567", "   1.000001", "   0.999999",
            "  0.00012");
    // The first twelve texts are triples of value, error and number for dy, dx, rot and scale. The
    // centre of gravity is passed as local Y, global Y, local X, global X, but written with both
    // local values first. The session name comes last and still ends up in the start tag.
    XMLTRPP(" -12.3", "0.4", "  1", "4.5", "0.4", "  2", "na", "", "", "1.234", "0.100", "  3", "  600000.0000",
            "  2600000.0000", "  200000.0000", " 1200000.0000", "    1.05", "SESS1");
    XMLSTATC();
    EXPECT_FALSE(xmlResultFile().station);
    // A second close of the station is harmless for the same reason as with the target: the flag
    // is clear and the listing itself stays open.
    XMLSTATC();

    XMLSTTPO();
    EXPECT_TRUE(xmlResultFile().statistics);
    // The six texts include the pair for the biggest determinable value. Texts such as indet are
    // passed through like numbers.
    XMLBIGWI("   2", "   3.5", " indet", "   17", "   4.1", "    9");
    // XMLWI writes only while this list is open, so its open and close decide which wi lines reach
    // the file.
    XMLLWIO();
    XMLWI("1", "    9", "RI", "     4.1");
    XMLWI("2", "   12", "DS", "     3.6");
    XMLLWIC();
    XMLWI("3", "   14", "DS", "     3.5");  // listWi is closed: nothing
    // Three texts select characteristicsRobust. The middle one, "80", is error2ndKind and is
    // written last, behind factorUncertainty.
    XMLROBCH("  4.13", "80", "   1.63");
    XMLSTTC();
    EXPECT_FALSE(xmlResultFile().statistics);
    // The statistics had to be closed by hand before this call, so that planimetricAbriss is the
    // innermost element when it ends.
    XMLPABRC();

    EXPECT_EQ(
        closeAndRead(),
        fileOf({
            "  <planimetricAbriss>",
            "    <meanErrors>",
            R"(      <meanError type="distance" name="EDM 1" group="1" centeringErr="0.50" a="1.00" b="2.00" c="0.00" me1km="3.04"/>)",
            R"(      <meanError type="direction" name="direction" group="1" centeringErr="0.50" a="3.00" me1km="3.05"/>)",
            R"(      <meanError type="azimuth" name="azimuth" group="A" centeringErr="0.50" a="5.00" me1km="5.03"/>)",
            R"(      <meanError type="coordinate" name="KOORD. BEOB." a="10.00"/>)",
            "    </meanErrors>",
            R"(    <station obsType="direction" name="S1" type="2020" newPoint="" value="123.45678" fbuch="FB1" verdat="" weather="SONNIG" correction="2.5" meanError="1.2">)",
            R"(      <obs obsNr="1" target="T1" type="" newPoint="*" value="12.3456" mutualObs="M" group="1" corr="0.3" improv="-1.2" meanErrApriori="3.0" zi="45.0" nabla_rzi="2.1" robustTag="" wi="1.2345" gi_rgi="0.5" coordAzi="12.34560" coordDist="1234.5678" lateralErr="0.0012"/>)",
            R"(      <obs obsNr="2" target="T2" type="" newPoint="" value="0.0000" mutualObs="" group="1" improv="" meanErrApriori="" zi="0" nabla_rzi="" robustTag="R" wi="indet" gi_rgi="indet"/>)",
            R"(      <obs obsNr="3" target="T3" type="" newPoint="" value="1.0000" mutualObs="" group="1" corr="" improv="" meanErrApriori="" zi="1.0" nabla_rzi="" robustTag="" wi="0.5000" gi_rgi=""/>)",
            "    </station>",
            R"(    <station obsType="distance" name="S2" type="" newPoint="" value="" fbuch="" verdat="" weather=""/>)",
            R"(    <station obsType="coordinate" name="YY">)",
            R"(      <target name="P1" type="2020" newPoint="">)",
            R"(        <obs obsNr="5" target="Y" )" + kCoordinateRowTail,
            R"(        <obs obsNr="6" target="X" )" + kCoordinateRowTail,
            "      </target>",
            R"(      <target name="P2" type="" newPoint="*">)",
            R"(        <obs obsNr="7" target="Y" )" + kCoordinateRowTail,
            "      </target>",
            R"(      <affineParam group="7">)",
            R"(        <dy value="12.3" err="0.4"/>)",
            R"(        <dx value="-4.5" err="0.4"/>)",
            R"(        <roty value="0.00123" err="0.1"/>)",
            R"(        <rotx value="-0.00045" err="0.1"/>)",
            R"(        <scaley value="1.0000012" err="0.2"/>)",
            R"(        <scalex value="0.9999990" err="0.2"/>)",
            R"(        <deformation aDir="12.34567" aValue="1.000001" bValue="0.999999" maxDefDir="0.00012"/>)",
            "      </affineParam>",
            R"(      <transParam sessID="SESS1">)",
            R"(        <dy value="-12.3" err="0.4" number="1"/>)",
            R"(        <dx value="4.5" err="0.4" number="2"/>)",
            R"(        <rot value="na" err="" number=""/>)",
            R"(        <scale value="1.234" err="0.100" number="3"/>)",
            R"(        <centerOfGravity localY="600000.0000" localX="200000.0000" globalY="2600000.0000" globalX="1200000.0000" quotient="1.05"/>)",
            "      </transParam>",
            "    </station>",
            R"(    <statistics type="planimetric">)",
            R"(      <biggestWi count="2" biggerThan="3.5" biggestValue="indet" biggestValueAT="17" biggestValueDet="4.1" biggestValueDetAT="9"/>)",
            "      <listWi>",
            R"(        <wi rank="1" obsNr="9" type="RI" absWi="4.1"/>)",
            R"(        <wi rank="2" obsNr="12" type="DS" absWi="3.6"/>)",
            "      </listWi>",
            R"(      <characteristicsRobust displacementFactor="4.13" factorUncertainty="1.63" error2ndKind="80"/>)",
            "    </statistics>",
            "  </planimetricAbriss>",
        }));
}

TEST_F(XmlObservationsTest, AltimetricListing) {
    open();
    XMLAABRO();
    // The altimetric container is opened explicitly, and the open tests its flag, so a repeated
    // call cannot nest a second one. The statistics opens behave differently.
    XMLMERAO();
    XMLMERAO();  // already open: no second container
    XMLMEALT("signalizedPoints", "      1.0", "    3.0", "     1.0", "    0.010");
    XMLMEALT("inaccessPoints", "      2.0", "    6.0", "     2.0", "    0.020");
    // These values are plain text elements inside meanErrors. They go to whichever element is
    // innermost, so they have to be written before XMLMERAC.
    XMLTXT("refractionCoeff", "  0.13");
    XMLTXT("factorOneSidedSightings", "  1.50          ");
    XMLTXT("heightObs", "   10.0");
    XMLTXT("heightGPS", "   20.0");
    XMLMERAC();
    XMLMERAC();

    XMLSTATO("heightDiff", Text<10>("H1"), Text<4>(""), " ", "  123.4567");
    // The sixth text goes nowhere in the output. The date is passed right after coordDist but
    // written as the final attribute, and the last text, "  0.5", becomes control, directly behind
    // value.
    XMLOBSA("    1", Text<10>("H2"), Text<4>(""), "*", "    1.2345", "not written", "  -0.3", "   1.0", " 12.", "  1.1",
            "", "     ", " 0.50", "   123.4567", Text<8>("12.03.24"), "  98.7654", "    12", "  1.560", "  1.600",
            "  0.5");
    // A second line for the same sighting may have no number and no value: the attributes remain,
    // empty, and zi still becomes 0. Control is not passed and is therefore missing.
    XMLOBSA("", Text<8>("FB 2"), "", "", "", "", "", "", "", "", "", "", "", "", "", "  101.2346", "    -3",
            "  1.500", "  1.450");
    // The name is empty but not absent, so name="" is written. The previous station had no open
    // target, which allows this call to end it.
    XMLSTATO("height", "");  // ends the heightDiff station
    XMLTGTO(Text<10>("P1"), Text<4>(""), "", Text<8>("FB7"));
    // Height observations use the planimetric obs writer inside the altimetric listing. That is
    // why this row has mutualObs and group, and why its blank wi reads indet, while the blank wi
    // of the height differences stays empty.
    XMLOBSP("     3", "HH", "", "", "  412.345", "", "", "  -0.2", "  10.0", "  3.", "  0.9", "", "     ", "   0.41");
    // The target has to be closed here, because the gpsSession station that follows ends the
    // height station at once.
    XMLTGTC();
    XMLSTATO("gpsSession", "SESSION A");  // ends the height station
    // The triples of value, error and number are for dh, rx, ry and scale, followed by the
    // session. There is no centre of gravity in this form.
    XMLTRPA("     12.3", "   0.4", "  1", "na", "", "", "      0.123", "   0.010", "  2", "    1.234", "  0.100",
            "  3", "SA");
    XMLSTATC();

    XMLSTTAO();
    // With four texts the attributes for the determinable value are left out. The two blank ones
    // that are passed remain as empty attributes.
    XMLBIGWI("   0", "   3.5", "", "");
    // Two texts give a characteristics element with limitDetectableErrors and error2ndKind; the
    // three-text call writes the robust element instead.
    XMLROBCH("    4.1", "   5.0");
    XMLSTTC();
    XMLAABRC();

    EXPECT_EQ(
        closeAndRead(),
        fileOf({
            "  <altimetricAbriss>",
            "    <meanErrors>",
            R"(      <meanError type="signalizedPoints" meanErrorDist="1.0" meanErrorVertical="3.0" meanErrorIHSH="1.0" meanErrorRefraction="0.010"/>)",
            R"(      <meanError type="inaccessPoints" meanErrorDist="2.0" meanErrorVertical="6.0" meanErrorIHSH="2.0" meanErrorRefraction="0.020"/>)",
            "      <refractionCoeff>0.13</refractionCoeff>",
            "      <factorOneSidedSightings>1.50</factorOneSidedSightings>",
            "      <heightObs>10.0</heightObs>",
            "      <heightGPS>20.0</heightGPS>",
            "    </meanErrors>",
            R"(    <station obsType="heightDiff" name="H1" type="" newPoint="" value="123.4567">)",
            R"(      <obs obsNr="1" target="H2" type="" newPoint="*" value="1.2345" control="0.5" improv="-0.3" meanErrApriori="1.0" zi="12.0" nabla_rzi="1.1" robustTag="" wi="" gi_rgi="0.50" coordDist="123.4567" heightAngle="98.7654" reduction="12" instrumentHeight="1.560" signalHeight="1.600" date="12.03.24"/>)",
            R"(      <obs obsNr="" target="FB 2" type="" newPoint="" value="" improv="" meanErrApriori="" zi="0" nabla_rzi="" robustTag="" wi="" gi_rgi="" coordDist="" heightAngle="101.2346" reduction="-3" instrumentHeight="1.500" signalHeight="1.450" date=""/>)",
            "    </station>",
            R"(    <station obsType="height" name="">)",
            R"(      <target name="P1" type="" newPoint="" fbuch="FB7">)",
            R"(        <obs obsNr="3" target="HH" type="" newPoint="" value="412.345" mutualObs="" group="" improv="-0.2" meanErrApriori="10.0" zi="3.0" nabla_rzi="0.9" robustTag="" wi="indet" gi_rgi="0.41"/>)",
            "      </target>",
            "    </station>",
            R"(    <station obsType="gpsSession" name="SESSION A">)",
            R"(      <transParam sessID="SA">)",
            R"(        <dh value="12.3" err="0.4" number="1"/>)",
            R"(        <rx value="na" err="" number=""/>)",
            R"(        <ry value="0.123" err="0.010" number="2"/>)",
            R"(        <scale value="1.234" err="0.100" number="3"/>)",
            "      </transParam>",
            "    </station>",
            R"(    <statistics type="altimetric">)",
            R"(      <biggestWi count="0" biggerThan="3.5" biggestValue="" biggestValueAT=""/>)",
            R"(      <characteristics limitDetectableErrors="4.1" error2ndKind="5.0"/>)",
            "    </statistics>",
            "  </altimetricAbriss>",
        }));
}

// The zi and wi rules of the two obs writers.
struct RuleCase {
    std::string name;
    std::string zi;
    std::string wi;
    std::string writtenZi;
    // The two writers share the zi rule, so one expected text serves both, but they treat a blank
    // wi differently and need an expected text each.
    std::string writtenWiPlanimetric;
    std::string writtenWiAltimetric;
};

class XmlObsRuleTest : public test::XmlFileTest, public ::testing::WithParamInterface<RuleCase> {};

// The zero is appended to the trimmed zi without looking at it: " 45." gives 45.0, "  4.5 " gives
// 4.50 and "*****" gives *****0. Only a blank wi is replaced, and only by XMLOBSP.
TEST_P(XmlObsRuleTest, ZiGetsZeroAppendedAndBlankWiIsIndetInThePlanimetricObsOnly) {
    const RuleCase& c = GetParam();
    open();
    // The obs writers do not require an open station or target; without one the elements become
    // direct children of the root.
    XMLOBSP("1", "T", "", "", "", "", "", "", "", c.zi, "", "", c.wi, "");
    XMLOBSA("1", "T", "", "", "", "", "", "", c.zi, "", "", c.wi, "", "", "");
    EXPECT_EQ(closeAndRead(),
              fileOf({R"(  <obs obsNr="1" target="T" type="" newPoint="" value="" mutualObs="" group="" improv="" meanErrApriori="" zi=")" +
                          c.writtenZi + R"(" nabla_rzi="" robustTag="" wi=")" + c.writtenWiPlanimetric +
                          R"(" gi_rgi=""/>)",
                      R"(  <obs obsNr="1" target="T" type="" newPoint="" value="" improv="" meanErrApriori="" zi=")" +
                          c.writtenZi + R"(" nabla_rzi="" robustTag="" wi=")" + c.writtenWiAltimetric +
                          R"(" gi_rgi="" coordDist="" date=""/>)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, XmlObsRuleTest,
    ::testing::Values(RuleCase{"NumberWithPointOnly", " 45.", "  1.2345", "45.0", "1.2345", "1.2345"},
                      RuleCase{"BlankTexts", "     ", "            ", "0", "indet", ""},
                      RuleCase{"EmptyTexts", "", "", "0", "indet", ""},
                      RuleCase{"DecimalsKept", "  4.5 ", " -0.5", "4.50", "-0.5", "-0.5"},
                      RuleCase{"NotDeterminable", "*****", "indet", "*****0", "indet", "indet"}),
    [](const auto& info) { return info.param.name; });

TEST_F(XmlObservationsTest, OptionalAttributesPassedBlankAreWrittenMissingOnesLeftOut) {
    open();
    XMLSTATO("azimuth", "S", "", " ", "");
    XMLSTATC();
    // Type, newPoint, value, fbuch, verdat and weather are absent, yet the two texts behind them
    // are still written. The blank meanError becomes an empty attribute.
    XMLSTATO("direction", "S", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
             "  2.5", "    ");
    XMLSTATC();
    // The absent text before the blank one is fbuch and leaves nothing behind; the blank one
    // itself gives verdat="".
    XMLTGTO("T", "", "", std::nullopt, "  ", std::nullopt);
    XMLTGTC();
    XMLBIGWI("1", "3.5", "4.0", "7", "   ", "");
    // CoordDist and date are always part of this obs and appear empty. Of the optional texts only
    // reduction and signalHeight are present, so heightAngle, instrumentHeight and control are
    // missing.
    XMLOBSA("1", "T", "", "", "", "", "", "", "", "", "", "", "", "", "", std::nullopt, "  ", std::nullopt, "",
            std::nullopt);
    // It is the presence of the third text that selects the robust element, not its content: an
    // empty one still gives characteristicsRobust.
    XMLROBCH("4.1", "5.0", "");
    EXPECT_EQ(
        closeAndRead(),
        fileOf({R"(  <station obsType="azimuth" name="S" type="" newPoint="" value=""/>)",
                R"(  <station obsType="direction" name="S" correction="2.5" meanError=""/>)",
                R"(  <target name="T" type="" newPoint="" verdat=""/>)",
                R"(  <biggestWi count="1" biggerThan="3.5" biggestValue="4.0" biggestValueAT="7" biggestValueDet="" biggestValueDetAT=""/>)",
                R"(  <obs obsNr="1" target="T" type="" newPoint="" value="" improv="" meanErrApriori="" zi="0" nabla_rzi="" robustTag="" wi="" gi_rgi="" coordDist="" reduction="" signalHeight="" date=""/>)",
                R"(  <characteristicsRobust displacementFactor="4.1" factorUncertainty="" error2ndKind="5.0"/>)"}));
}

// A listing without mean-error lines, stations and statistics: every close
// whose flag is clear writes nothing, and a wi without listWi is dropped.
TEST_F(XmlObservationsTest, ClosesWithClearFlagsWriteNothing) {
    open();
    XMLPABRO();
    // Each of these calls would end the wrong element if it ignored its flag, because
    // planimetricAbriss is innermost all the time.
    XMLMERPC();
    XMLTGTC();
    XMLSTATC();
    XMLLWIC();
    // The dropped wi must not even finish the pending start tag, otherwise the listing could not
    // be self-closed below.
    XMLWI("1", "2", "DS", "4.0");
    XMLSTTC();
    XMLPABRC();
    XMLAABRO();
    XMLMERAC();
    XMLAABRC();
    EXPECT_EQ(closeAndRead(), fileOf({"  <planimetricAbriss/>", "  <altimetricAbriss/>"}));
}

// The statistics and listWi opens set their flags without testing them: a
// second call starts a second element inside the first.
TEST_F(XmlObservationsTest, SecondStatisticsOpenNestsInsideTheFirst) {
    open();
    XMLSTTPO();
    // Both statistics opens use the same flag, so it cannot tell that two elements are now open.
    XMLSTTAO();
    // This ends the altimetric element, the innermost one, and clears the shared flag.
    XMLSTTC();
    XMLSTTC();  // the flag is clear now: the outer statistics stays open
    // The outer statistics has its end tag all the same: closing the file ends the elements that
    // are still open.
    EXPECT_EQ(closeAndRead(), fileOf({R"(  <statistics type="planimetric">)", R"(    <statistics type="altimetric"/>)",
                                      "  </statistics>"}));
}

// Starting or ending a station while its target is open ends the station
// while the target is innermost: the run stops.
struct MisnestedCase {
    std::string name;
    // The call under test takes no arguments, so the station open and the station close can run
    // through the same test body.
    void (*lastCall)();
};

class XmlObservationsMisnestedTest : public test::XmlFileTest,
                                     public ::testing::WithParamInterface<MisnestedCase> {};

TEST_P(XmlObservationsMisnestedTest, OpenTargetStopsTheRun) {
    open();
    XMLPABRO();
    XMLSTATO("coordinate", "YY");
    XMLTGTO("P1", "", "");
    // Writing this obs finishes the start tag of the target, so the target line survives in the
    // file; the obs becomes the pending element in its place.
    XMLOBSP("1", "Y", "", "", "", "", "", "", "", "", "", "", "", "");
    const test::XmlStop stop = test::stopOf(GetParam().lastCall);
    // The wrong nesting is treated as fatal instead of being repaired by ending the target too.
    EXPECT_EQ(stop.status, kExitFatal);
    // The screen text is compared in full, including the path, and names both the element to be
    // ended and the one that is still open.
    EXPECT_EQ(stop.screen, "XML file: " + path() +
                               "\nXML writer error: end of element 'station' while 'target' is the innermost open "
                               "element.\n");
    // The obs line was still pending: it is lost with the stop.
    expectStoppedFile({test::kXmlDeclaration, test::kRootStart, "  <planimetricAbriss>",
                       R"(    <station obsType="coordinate" name="YY">)", R"(      <target name="P1" type="" newPoint="">)"});
}

// A station of another type and an explicit close reach the same end of the open station, so one
// expected message and file fit both.
INSTANTIATE_TEST_SUITE_P(Calls, XmlObservationsMisnestedTest,
                         ::testing::Values(MisnestedCase{"NextStation", [] { XMLSTATO("distance", "S2"); }},
                                           MisnestedCase{"EndOfTheStation", [] { XMLSTATC(); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zelo

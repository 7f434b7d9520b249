// The distanceReduction element: stations, targets and sightings, the
// implicit ends of an open station or target, and the mis-nested ends.
#include "xmlout/xml_distance_reduction.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "runtime/text.h"
#include "xml_test_support.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using XmlDistanceReductionTest = test::XmlFileTest;

// A station as the distance reduction passes it: name 10, type 4, distgrp
// I4, ih F8.4, fbuch 8, verdat 18 and weather 12 characters.
void station(std::string_view name, std::string_view fbuch) {
    // Type, distgrp, ih and verdat are the same for all stations built here, so expected lines
    // differ only in name and fbuch. The weather text is blank and must still appear as
    // weather="".
    XMLDRSTA(Text<10>(name), Text<4>("2020"), "   3", "  1.5600", Text<8>(fbuch), Text<18>("12.03.2024 HUBER"),
             Text<12>(""));
}

// A reduced distance: F13.5 figures, ed1mm F8.1, kontr F8.1 or blank.
void target(std::string_view name, std::string_view kontr) {
    // The last two arguments change places on output: ed1mm is passed before kontr, but the target
    // shows kontr first. A blank kontr is written as an empty attribute.
    XMLDRTGO(Text<10>(name), Text<4>(""), "   1234.56789", "  3", "      1.56000", "      1.60000",
             "   1234.12345", "     -2.34567", "     0.8", kontr);
}

TEST_F(XmlDistanceReductionTest, StationsTargetsAndSightingsToTheEllipsoid) {
    open();
    // The argument decides the mode attribute: true writes mode="ELLIPSOID", false writes no mode
    // at all.
    XMLDREDO(true);
    // The open state lives in the shared result file object, one flag each for the reduction, its
    // station and its target. The writers consult the station and target flags to decide whether
    // something has to be ended first.
    EXPECT_TRUE(xmlResultFile().distanceReduction);
    station("S1", "FB 12");
    EXPECT_TRUE(xmlResultFile().distanceReductionStation);
    target("T1", "     1.2");
    EXPECT_TRUE(xmlResultFile().distanceReductionTarget);
    // The first sighting completes the start tag of T1, so T1 later needs an end tag of its own.
    // T2 and T3 get no sightings and are self-closed.
    XMLDROUT("     12.34567", "      1.56000", "      1.60000");
    XMLDRINC("    387.65433", "      1.60000", "      1.56000");
    // A target has to be closed before the next station starts or the reduction ends, because
    // those calls do not end it themselves.
    XMLDRTGC();
    EXPECT_FALSE(xmlResultFile().distanceReductionTarget);
    target("T2", "        ");
    XMLDRTGC();
    station("S2", "");  // ends S1
    target("T3", "        ");
    XMLDRTGC();
    XMLDREDC();  // ends S2, then distanceReduction
    EXPECT_FALSE(xmlResultFile().distanceReductionStation);
    EXPECT_FALSE(xmlResultFile().distanceReduction);
    const std::string s1 =
        R"(    <station name="S1" type="2020" distgrp="3" ih="1.5600" fbuch="FB 12" verdat="12.03.2024 HUBER" weather="">)";
    const std::string s2 =
        R"(    <station name="S2" type="2020" distgrp="3" ih="1.5600" fbuch="" verdat="12.03.2024 HUBER" weather="">)";
    // This part is common to the three targets. It shows the trimmed figures, with the sign kept:
    // "     -2.34567" becomes hdiff="-2.34567".
    const std::string figures =
        R"( type="" distobs="1234.56789" distgrp="3" ih="1.56000" ph="1.60000" distred="1234.12345" hdiff="-2.34567")";
    EXPECT_EQ(closeAndRead(),
              fileOf({R"(  <distanceReduction mode="ELLIPSOID">)", s1,
                      R"(      <target name="T1")" + figures + R"( kontr="1.2" ed1mm="0.8">)",
                      R"(        <outgoing hw="12.34567" ih="1.56000" sh="1.60000"/>)",
                      R"(        <incoming hw="387.65433" ih="1.60000" sh="1.56000"/>)", "      </target>",
                      R"(      <target name="T2")" + figures + R"( kontr="" ed1mm="0.8"/>)", "    </station>", s2,
                      R"(      <target name="T3")" + figures + R"( kontr="" ed1mm="0.8"/>)", "    </station>",
                      "  </distanceReduction>"}));
}

TEST_F(XmlDistanceReductionTest, NotToTheEllipsoidAndWithoutReducedDistance) {
    open();
    XMLDREDO(false);
    XMLDREDC();
    XMLDREDO(false);
    // Even with every text empty the station keeps its seven attributes; only the mode of the
    // reduction depends on the call.
    XMLDRSTA("S1", "", "", "", "", "", "");
    XMLDREDC();
    EXPECT_EQ(closeAndRead(), fileOf({"  <distanceReduction/>", "  <distanceReduction>",
                                      R"(    <station name="S1" type="" distgrp="" ih="" fbuch="" verdat="" weather=""/>)",
                                      "  </distanceReduction>"}));
}

TEST_F(XmlDistanceReductionTest, TargetCloseWithoutOpenTargetWritesNothing) {
    open();
    XMLDREDO(true);
    // With the target flag clear the close returns without output. It also leaves a pending start
    // tag alone, which is why station S1 below can still be self-closed after two such calls.
    XMLDRTGC();
    station("S1", "");
    XMLDRTGC();
    XMLDRTGC();
    XMLDREDC();
    EXPECT_EQ(closeAndRead(),
              fileOf({R"(  <distanceReduction mode="ELLIPSOID">)",
                      R"(    <station name="S1" type="2020" distgrp="3" ih="1.5600" fbuch="" verdat="12.03.2024 HUBER" weather=""/>)",
                      "  </distanceReduction>"}));
}

TEST_F(XmlDistanceReductionTest, NewTargetEndsTheTargetStillOpen) {
    open();
    XMLDREDO(false);
    station("S1", "");
    target("T1", "");
    XMLDROUT("1", "2", "3");
    // Unlike a new station, a new target ends the one before it, so T1 gets its end tag here
    // although XMLDRTGC was not called for it.
    target("T2", "");  // ends T1
    XMLDRTGC();
    XMLDREDC();
    const std::string text = closeAndRead();
    // The search text spans the line ends, so it proves that the end tag of T1 stands directly
    // between its sighting and the start of T2, at the right depth.
    EXPECT_NE(text.find("\r\n        <outgoing hw=\"1\" ih=\"2\" sh=\"3\"/>\r\n      </target>\r\n"
                        "      <target name=\"T2\""),
              std::string::npos)
        << text;
    // T2 was closed explicitly, so XMLDREDC finds the station innermost and can end it before the
    // reduction; the root end tag follows when the file is closed.
    EXPECT_NE(text.find("kontr=\"\" ed1mm=\"0.8\"/>\r\n    </station>\r\n  </distanceReduction>\r\n</zelo>\r\n"),
              std::string::npos)
        << text;
}

// The station writer and XMLDREDC end an open station but not its open
// target: the end of the station is then mis-nested and stops the run.
struct MisnestedCase {
    // This becomes the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    std::string name;
    // A plain function pointer suffices because the lambdas in the list below capture nothing.
    void (*lastCall)();
};

class XmlDistanceReductionMisnestedTest : public test::XmlFileTest,
                                          public ::testing::WithParamInterface<MisnestedCase> {};

TEST_P(XmlDistanceReductionMisnestedTest, OpenTargetStopsTheRun) {
    open();
    XMLDREDO(false);
    XMLDRSTA("S1", "", "", "", "", "", "");
    // The target gets no sighting and no close, so it is the innermost element and its start tag
    // is still pending when the last call runs.
    XMLDRTGO("T1", "", "", "", "", "", "", "", "", "");
    // The last call is expected to end the run. Its exit status and screen text are caught here so
    // that the test can go on and look at the file left behind.
    const test::XmlStop stop = test::stopOf(GetParam().lastCall);
    EXPECT_EQ(stop.status, kExitFatal);
    EXPECT_EQ(stop.screen, "XML file: " + path() +
                               "\nXML writer error: end of element 'station' while 'target' is the innermost open "
                               "element.\n");
    // The target's start tag was still open: its line is lost with the stop.
    expectStoppedFile({test::kXmlDeclaration, test::kRootStart, "  <distanceReduction>",
                       R"(    <station name="S1" type="" distgrp="" ih="" fbuch="" verdat="" weather="">)"});
}

// Both calls first try to end the open station, so they must fail with the same message and leave
// the same file.
INSTANTIATE_TEST_SUITE_P(
    Calls, XmlDistanceReductionMisnestedTest,
    ::testing::Values(MisnestedCase{"NextStation", [] { XMLDRSTA("S2", "", "", "", "", "", ""); }},
                      MisnestedCase{"EndOfTheReduction", [] { XMLDREDC(); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zelo

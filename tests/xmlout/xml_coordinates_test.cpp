// The elements that carry points: approxCoords and finalCoords with their
// point forms and av93, coordinates, externalReliabilityApriori and
// variablePoints.
#include "xmlout/xml_coordinates.h"

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "runtime/text.h"
#include "xml_test_support.h"

namespace zelo {
namespace {

using XmlCoordinatesTest = test::XmlFileTest;

// Both lists accept the same two point forms, planar only or with longitude and latitude added,
// and each list has an open flag of its own. XMLAPXQ and XMLFINQ report these flags, so each is
// asked before the open, after it and after the close.
TEST_F(XmlCoordinatesTest, ApproximateAndFinalListsInBothForms) {
    open();
    EXPECT_FALSE(XMLAPXQ());
    XMLAPXO();
    EXPECT_TRUE(XMLAPXQ());
    EXPECT_FALSE(XMLFINQ());
    // The numbers come right-aligned in fixed columns and lose their padding on output: "
    // 600000.0000" becomes easting="600000.0000". A blank type is still written, as type="".
    XMLPNTAP(Text<10>("P1"), Text<4>(""), "   600000.0000", "   200000.0000", "    500.000", "  0.00", "  0.0",
             "  0.0");
    // Only the outer blanks go, so "G 2" keeps its inner one. Degrees, minutes and seconds are
    // separate texts trimmed one by one: {" 7", "26", "22.5000"} gives lonDeg="7" lonMin="26"
    // lonSec="22.5000".
    XMLPNTAG(Text<10>("G 2"), Text<4>("2021"), "  7.4", " 46.9", "  540.1", {" 7", "26", "22.5000"},
             {"46", "57", " 8.6612"}, "  49.5", " -1.2", "  3.0");
    XMLAPXC();
    EXPECT_FALSE(XMLAPXQ());
    XMLFINO();
    EXPECT_TRUE(XMLFINQ());
    XMLPNTFP("P1", "", "600000.1234", "200000.5678", "500.001", "", "", "");
    // The figures are copied as text and not parsed as numbers, so a field filled with asterisks
    // reaches relAlti unchanged. The av93 element may stand between two points of the list.
    XMLAV93("P1", "", "2", "4", "  12.0", "********", "3.4", "");
    XMLPNTFG("G 2", "2021", "1", "2", "3", {"7", "26", "22.5"}, {"46", "57", "8.7"}, "", "", "");
    XMLFINC();
    EXPECT_FALSE(XMLFINQ());
    EXPECT_EQ(
        closeAndRead(),
        fileOf({"  <approxCoords>",
                R"(    <point name="P1" type="" easting="600000.0000" northing="200000.0000" height="500.000" geoidUnd="0.00" eta_cc="0.0" xi_cc="0.0"/>)",
                R"(    <point name="G 2" type="2021" easting="7.4" northing="46.9" height="540.1" lonDeg="7" lonMin="26" lonSec="22.5000" latDeg="46" latMin="57" latSec="8.6612" geoidUnd="49.5" eta_cc="-1.2" xi_cc="3.0"/>)",
                "  </approxCoords>", "  <finalCoords>",
                R"(    <point name="P1" type="" easting="600000.1234" northing="200000.5678" height="500.001" geoidUnd="" eta_cc="" xi_cc=""/>)",
                R"(    <av93 name="P1" type="" cat="2" tol="4" relPlan="12.0" relAlti="********" accPlan="3.4" accAlti=""/>)",
                R"(    <point name="G 2" type="2021" easting="1" northing="2" height="3" lonDeg="7" lonMin="26" lonSec="22.5" latDeg="46" latMin="57" latSec="8.7" geoidUnd="" eta_cc="" xi_cc=""/>)",
                "  </finalCoords>"}));
    test::expectWellFormed(path());
}

TEST_F(XmlCoordinatesTest, EmptyListIsOneEmptyElement) {
    open();
    XMLAPXO();
    // No point was written in between, so the start tag is still unfinished and this close can
    // turn it into a self-closed element instead of a start and end pair.
    XMLAPXC();
    EXPECT_EQ(closeAndRead(), fileOf({"  <approxCoords/>"}));
}

// The optional groups: dy with dx, meanErrorA with meanErrorB and azimuthA;
// the two element counts always last; a blank passed value is written empty.
TEST_F(XmlCoordinatesTest, FinalPointsWithAndWithoutTheirOptionalGroups) {
    open();
    XMLCRDO();
    // The two counts are passed before the optional groups but written behind them. ShiftTexts
    // holds dy first, so {" 0.5", "-0.2"} gives dy="0.5" dx="-0.2".
    XMLCRDPT("N1", "", "1.0", "2.0", "3.0", "  12", "   4", ShiftTexts{" 0.5", "-0.2"}, OptionalText(" 1.1"),
             EllipseTexts{"2.5", "1.5", "123.4567"}, OptionalText("0.9"));
    XMLCRDPT("N2", "EP2", "1.0", "2.0", "3.0", "0", "0");
    // An absent option differs from an empty one: std::nullopt drops dy and dx altogether, while
    // OptionalText("") still writes dh="". The height may be a remark instead of a number.
    XMLCRDPT("N3", "", "1.0", "2.0", "**not calc.", "5", "", std::nullopt, OptionalText(""));
    XMLCRDC();
    EXPECT_EQ(
        closeAndRead(),
        fileOf({"  <coordinates>",
                R"(    <point name="N1" type="" easting="1.0" northing="2.0" height="3.0" dy="0.5" dx="-0.2" dh="1.1" meanErrorA="2.5" meanErrorB="1.5" azimuthA="123.4567" meanErrorH="0.9" planimetricElements="12" altimetricElements="4"/>)",
                R"(    <point name="N2" type="EP2" easting="1.0" northing="2.0" height="3.0" planimetricElements="0" altimetricElements="0"/>)",
                R"(    <point name="N3" type="" easting="1.0" northing="2.0" height="**not calc." dh="" planimetricElements="5" altimetricElements=""/>)",
                "  </coordinates>"}));
    test::expectWellFormed(path());
}

TEST_F(XmlCoordinatesTest, ExternalReliabilityAndVariablePoints) {
    open();
    XMLEXRO();
    ExternalReliabilityTexts all;
    all.na = "10.1";
    all.nb = "5.2";
    all.azimuthN = "44.0";
    all.nh = "7.7";
    all.nrA = "3";
    all.nrB = "9";
    all.nrH = "11";
    all.shift = ShiftTexts{"0.1", "0.2"};
    all.dh = "0.3";
    all.ellipse = EllipseTexts{"1.0", "0.5", "90.0"};
    all.meanErrorH = "0.4";
    XMLEXRPT("R1", "", all);
    // Fields that are not assigned stay out of the element, so this point carries just nh and nrH
    // behind its name and type.
    ExternalReliabilityTexts heightOnly;
    heightOnly.nh = "  2.0";
    heightOnly.nrH = "  17";
    XMLEXRPT("R2", "2020", heightOnly);
    XMLEXRC();
    // The count belongs to the start tag, which comes before the first variablePoint, so the
    // caller has to know it in advance and pass it as text.
    XMLVPTO("planimetric", "     2");
    XMLVPT("R1", "");
    XMLVPT("R2", "2020");
    XMLVPTC();
    XMLVPTO("altimetric", "0");
    XMLVPTC();
    EXPECT_EQ(
        closeAndRead(),
        fileOf({"  <externalReliabilityApriori>",
                R"(    <point name="R1" type="" na="10.1" nb="5.2" azimuthN="44.0" nh="7.7" nrA="3" nrB="9" nrH="11" dy="0.1" dx="0.2" dh="0.3" meanErrorA="1.0" meanErrorB="0.5" azimuthA="90.0" meanErrorH="0.4"/>)",
                R"(    <point name="R2" type="2020" nh="2.0" nrH="17"/>)", "  </externalReliabilityApriori>",
                R"(  <variablePoints type="planimetric" count="2">)", R"(    <variablePoint name="R1" type=""/>)",
                R"(    <variablePoint name="R2" type="2020"/>)", "  </variablePoints>",
                R"(  <variablePoints type="altimetric" count="0"/>)"}));
    test::expectWellFormed(path());
}

TEST_F(XmlCoordinatesTest, ClosingApproxCoordsInsideAnotherElementStopsTheRun) {
    open();
    XMLAPXO();
    // This leaves coordinates as the innermost open element, inside approxCoords, so the XMLAPXC
    // below names an element that may not be ended yet.
    XMLCRDO();
    try {
        XMLAPXC();
        FAIL() << "the mis-nested end did not stop the run";
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.status, 2);
    }
}

}  // namespace
}  // namespace zelo

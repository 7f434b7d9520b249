// The relative precision of point pairs: relativeEllipses with its ellipse
// elements, relativeRectangles with its rectangle elements.
#include "xmlout/xml_relative.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "runtime/text.h"
#include "xml_test_support.h"

namespace zelo {
namespace {

using XmlRelativeTest = test::XmlFileTest;

// The planimetric adjustment: mode I2 in 16 characters, the ellipse figures
// F9.2 / F9.1 in 16 characters, the rectangle fields of its listing line.
TEST_F(XmlRelativeTest, PlanimetricEllipsesAndRectangles) {
    open();
    // The mode comes with a leading blank and is padded to 16 characters, yet it must read back as
    // "4": blanks around a value are dropped before it is written.
    XMLRELLO(Text<16>(" 4"), "planimetric");
    // Only outer blanks go. The point name "B 7" keeps its inner blank, and the blank second type
    // still gives an attribute, type2="".
    XMLELLI(Text<10>("A1"), Text<4>("2020"), Text<10>("B 7"), Text<4>(""), Text<16>("     1.25"),
            Text<16>("     0.80"), Text<16>("    123.4"));
    // A figure field may hold words instead of a number; "**not calc." has to reach the file
    // unchanged apart from its padding.
    XMLELLI(Text<10>("A2"), Text<4>(""), Text<10>("B8"), Text<4>("EP1"), Text<16>("**not calc."),
            Text<16>("**not calc."), Text<16>("      0.0"));
    XMLRELLC();
    XMLRRECO("planimetric");
    XMLRECT(Text<10>("A1"), Text<4>("2020"), Text<10>("B 7"), Text<4>(""), "   12.3", "    4.5", "  301.2", "   17",
            "  203");
    XMLRRECC();
    EXPECT_EQ(
        closeAndRead(),
        fileOf({R"(  <relativeEllipses mode="4" type="planimetric">)",
                R"(    <ellipse point1="A1" type1="2020" point2="B 7" type2="" meanErrorA="1.25" meanErrorB="0.80" azimuthA="123.4"/>)",
                R"(    <ellipse point1="A2" type1="" point2="B8" type2="EP1" meanErrorA="**not calc." meanErrorB="**not calc." azimuthA="0.0"/>)",
                "  </relativeEllipses>", R"(  <relativeRectangles type="planimetric">)",
                R"(    <rectangle point1="A1" type1="2020" point2="B 7" type2="" na="12.3" nb="4.5" azimuthA="301.2" nrA="17" nrB="203"/>)",
                "  </relativeRectangles>"}));
}

// The altimetric adjustment passes empty texts for the figures it has not.
TEST_F(XmlRelativeTest, AltimetricPairsWithEmptyFiguresAndEmptyContainers) {
    open();
    XMLRELLO(Text<16>(" 1"), "altimetric");
    XMLELLI("H1", "", "H2", "", Text<16>("     3.1"), "", "");
    XMLRELLC();
    XMLRRECO("altimetric");
    // Ended without a rectangle in between, the container collapses to a single "/>" line.
    XMLRRECC();
    // A container of the same name may be opened again once the first is ended, and blank
    // arguments leave both attributes in place with empty values.
    XMLRELLO("", "");
    XMLRELLC();
    EXPECT_EQ(
        closeAndRead(),
        fileOf({R"(  <relativeEllipses mode="1" type="altimetric">)",
                R"(    <ellipse point1="H1" type1="" point2="H2" type2="" meanErrorA="3.1" meanErrorB="" azimuthA=""/>)",
                "  </relativeEllipses>", R"(  <relativeRectangles type="altimetric"/>)",
                R"(  <relativeEllipses mode="" type=""/>)"}));
}

// Elements must be ended innermost first. Here the rectangles are opened inside the ellipses that
// are still open, so ending the ellipses names the wrong element and must stop the run instead of
// closing both.
TEST_F(XmlRelativeTest, EllipsesEndedInsideRectanglesStopTheRun) {
    open();
    XMLRELLO(" 2", "planimetric");
    XMLRRECO("planimetric");
    const test::XmlStop stop = test::stopOf([] { XMLRELLC(); });
    EXPECT_EQ(stop.status, kExitFatal);
    EXPECT_EQ(stop.screen, "XML file: " + path() +
                               "\nXML writer error: end of element 'relativeEllipses' while 'relativeRectangles' is "
                               "the innermost open element.\n");
    // The relativeRectangles start tag is missing here because its line was still unfinished at
    // the stop; the relativeEllipses line was finished when the inner element began.
    expectStoppedFile(
        {test::kXmlDeclaration, test::kRootStart, R"(  <relativeEllipses mode="2" type="planimetric">)"});
}

}  // namespace
}  // namespace zelo

// The header, error and error-total elements.
#include "xmlout/xml_header.h"

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "runtime/text.h"
#include "xml_test_support.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using XmlHeaderTest = test::XmlFileTest;

// The texts as the job loop builds them: titles of 120 characters, the date
// from its 17 columns of the page header, the variant name from its 23, and
// the numbers edited I2, F7.2 and I6.
TEST_F(XmlHeaderTest, HeaderWithElevenChildrenInWrittenOrder) {
    // The arguments are not in the order of the elements: the final one, " 2", becomes
    // reciprocalHeightObs, which is written between lotab and the two kRobust lines.
    open();
    const Text<120> title("NETZ 12 HAUPTPUNKTE");
    // A default Text is blank. An empty child with text content is written as a start and end tag
    // pair, not self-closed.
    const Text<120> title2;
    const Text<17> date(" 5.03.2026 14:07");
    const Text<23> variant("X");
    // After the variant come lotab, the planimetric and altimetric kRobust, then the planimetric
    // and altimetric variable point counts. Equal kRobust texts here cannot reveal a swap of those
    // two, but the counts 12 and 0 would.
    XMLHEAD(title, title2, date, "2026.1.0 - WINDOWS/LINUX", " 4", variant, " 0", "   2.50", "   2.50", "    12",
            "     0", " 2");
    EXPECT_EQ(closeAndRead(), fileOf({"  <header>",
                                      "    <title>NETZ 12 HAUPTPUNKTE</title>",
                                      "    <title2></title2>",
                                      "    <date>5.03.2026 14:07</date>",
                                      "    <version>2026.1.0 - WINDOWS/LINUX</version>",
                                      R"(    <progvers name="X">4</progvers>)",
                                      "    <lotab>0</lotab>",
                                      "    <reciprocalHeightObs>2</reciprocalHeightObs>",
                                      R"(    <kRobust type="planimetric">2.50</kRobust>)",
                                      R"(    <kRobust type="altimetric">2.50</kRobust>)",
                                      R"(    <variablePoints type="planimetric">12</variablePoints>)",
                                      R"(    <variablePoints type="altimetric">0</variablePoints>)",
                                      "  </header>"}));
}

TEST_F(XmlHeaderTest, BlankVariantNameAndEscapedTitle) {
    open();
    // The title is trimmed first at its ends only, and the characters reserved in XML are replaced
    // by entities. The variant of 23 blanks becomes name="", so the attribute stays even without a
    // name.
    XMLHEAD("  A&B <1> 'x'  ", "", "", "", "", "                       ", "", "", "", "", "", "");
    EXPECT_EQ(closeAndRead(), fileOf({"  <header>",
                                      "    <title>A&amp;B &lt;1&gt; &apos;x&apos;</title>",
                                      "    <title2></title2>",
                                      "    <date></date>",
                                      "    <version></version>",
                                      R"(    <progvers name=""></progvers>)",
                                      "    <lotab></lotab>",
                                      "    <reciprocalHeightObs></reciprocalHeightObs>",
                                      R"(    <kRobust type="planimetric"></kRobust>)",
                                      R"(    <kRobust type="altimetric"></kRobust>)",
                                      R"(    <variablePoints type="planimetric"></variablePoints>)",
                                      R"(    <variablePoints type="altimetric"></variablePoints>)",
                                      "  </header>"}));
}

TEST_F(XmlHeaderTest, TwoJobsGiveTwoHeaders) {
    open();
    XMLHEAD("JOB 1", "", "", "", "", "", "", "", "", "", "", "");
    // The header element is already complete when XMLHEAD returns, so this error becomes a sibling
    // between the two headers and not a child of the first.
    XMLERROR(" 1100   ", "   0");
    XMLHEAD("JOB 2", "", "", "", "", "", "", "", "", "", "", "");
    const std::string text = closeAndRead();
    EXPECT_NE(text.find("    <title>JOB 1</title>\r\n"), std::string::npos);
    EXPECT_NE(text.find("  </header>\r\n  <ZELOError code=\"1100\" message=\"0\"/>\r\n  <header>\r\n    <title>JOB 2"),
              std::string::npos);
}

TEST_F(XmlHeaderTest, TextElementWithAttributesSkipsBlankNames) {
    open();
    const std::array<std::string_view, 4> names{"name", "    ", "type", "late"};
    const std::array<std::string_view, 4> values{"A", "skipped", " b ", "beyond count"};
    // The blank second name drops its value "skipped" as well, and the count of 3 keeps the fourth
    // pair out. Values are not trimmed here, so " b " keeps both blanks.
    XMLTXTA("progvers", "3", names, values, 3);
    // With a count of 0 the empty arrays are enough. The element text keeps its leading blank,
    // unlike the texts that XMLHEAD writes.
    XMLTXTA("lotab", " 0", {}, {}, 0);  // no attribute names passed; text as passed
    EXPECT_EQ(closeAndRead(), fileOf({R"(  <progvers name="A" type=" b ">3</progvers>)", "  <lotab> 0</lotab>"}));
}

struct ErrorCase {
    // Code and message are the padded texts as passed; line is the complete output line, with the
    // indentation of a child of the root.
    std::string code;
    std::string message;
    std::string line;
};

class XmlErrorTest : public test::XmlFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(XmlErrorTest, EmptyElementWithCodeAndMessage) {
    open();
    XMLERROR(GetParam().code, GetParam().message);
    EXPECT_EQ(closeAndRead(), fileOf({GetParam().line}));
}

// The first message is padded to 128 characters and must shrink to "0". The last one keeps the
// inner blank of 12P&Q "7" while its outer blanks go and the ampersand and quotes are escaped.
INSTANTIATE_TEST_SUITE_P(
    Codes, XmlErrorTest,
    ::testing::Values(ErrorCase{" 1100   ", "   0" + std::string(124, ' '), R"(  <ZELOError code="1100" message="0"/>)"},
                      ErrorCase{"    0   ", "plain text", R"(  <ZELOError code="0" message="plain text"/>)"},
                      ErrorCase{"   -3   ", "", R"(  <ZELOError code="-3" message=""/>)"},
                      ErrorCase{" 1020   ", "  12P&Q \"7\"  ",
                                R"(  <ZELOError code="1020" message="12P&amp;Q &quot;7&quot;"/>)"}));

TEST_F(XmlHeaderTest, ErrorStandsInsideTheInnermostOpenElement) {
    open();
    xml::startElement("planimetricAbriss");
    xml::startElement("station");
    xml::addValue("name", "S1");
    xml::startElement("obs");
    xml::endElement("obs");
    // The error has no parent of its own to look for: it lands at the current position, so it
    // stays between the two obs elements at their depth.
    XMLERROR(" 1200   ", "S1");
    xml::startElement("obs");
    xml::endElement("obs");
    xml::endElement("station");
    xml::endElement("planimetricAbriss");
    EXPECT_EQ(closeAndRead(), fileOf({"  <planimetricAbriss>", R"(    <station name="S1">)", "      <obs/>",
                                      R"(      <ZELOError code="1200" message="S1"/>)", "      <obs/>",
                                      "    </station>", "  </planimetricAbriss>"}));
}

TEST_F(XmlHeaderTest, ErrorOpensAStartTagThatIsStillOpen) {
    open();
    xml::startElement("station");
    xml::addValue("name", "S1");
    // The station has only attributes so far. Writing a child must first finish its start tag,
    // after which no further attribute could be added to it.
    XMLERROR("    7   ", "x");
    xml::endElement("station");
    EXPECT_EQ(closeAndRead(),
              fileOf({R"(  <station name="S1">)", R"(    <ZELOError code="7" message="x"/>)", "  </station>"}));
}

TEST_F(XmlHeaderTest, ErrorTotal) {
    open();
    // The total is a text element, so the number is its content and not an attribute; the padding
    // is removed.
    XMLERRTOT("     3");
    EXPECT_EQ(closeAndRead(), fileOf({"  <ZELOErrorTotal>3</ZELOErrorTotal>"}));
}

}  // namespace
}  // namespace zelo

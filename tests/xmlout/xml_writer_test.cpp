// The bytes of the XML result file: declaration and root, line layout,
// escapes, the line-length cut, the closing, and every fatal check.
#include "xmlout/xml_writer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "test_support.h"
#include "xml_test_support.h"
#include "xmlout/xml_file.h"

namespace zelo {
namespace {

using test::attribute;
using test::crlfLines;
using test::end;
using test::kRootStart;
using test::kXmlDeclaration;
using test::slurp;
using test::start;
using test::text;
using test::XmlCall;

using XmlWriterTest = test::XmlFileTest;

// Expected once for each non-ASCII byte written, not once per value.
const std::string kNonAsciiWarning =
    "XML writer: warning\nemitting non-ASCII character. Platform-dependent result!\n";
// Expected once per value or text, however many breaks are put into it.
const std::string kCutWarning =
    "XML writer: warning\nline break inserted into a value or text; whitespace may have been significant.\n";

// ----- file and root ---------------------------------------------------------

TEST_F(XmlWriterTest, EmptyRunGivesDeclarationAndEmptyRoot) {
    EXPECT_FALSE(XMLISOPN());
    open();
    EXPECT_TRUE(XMLISOPN());
    EXPECT_TRUE(xmlResultFile().file);
    // Nothing was put into the root, so its start tag was still open at the close and could be
    // ended as "/>" without a separate end tag.
    EXPECT_EQ(closeAndRead(), crlfLines({kXmlDeclaration, R"(<zelo prnxVersion="2023.1.0"/>)"}));
    EXPECT_FALSE(XMLISOPN());
    EXPECT_FALSE(xmlResultFile().file);
}

TEST_F(XmlWriterTest, ExistingFileIsReplaced) {
    // The old content is far longer than the new file, so any of it left behind by a missing
    // truncation would show in the comparison.
    test::spit(path(), std::string(5000, 'z') + "\n");
    open();
    EXPECT_EQ(closeAndRead(), crlfLines({kXmlDeclaration, R"(<zelo prnxVersion="2023.1.0"/>)"}));
}

TEST_F(XmlWriterTest, FileNameIsTakenLiterallyNotAsUri) {
    // Read as a URI, %41 would be decoded to the letter A and the file would be created as
    // aAb.prnx.
    const std::string name = dir_.file("a%41b.prnx");
    XMLOPEN(name);
    XMLCLOSE();
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("aAb.prnx")));
    test::expectWellFormed(name);
}

// A line reaches the disk when the next one begins, not when the file is closed. This is what
// leaves a usable partial file after a fatal stop.
TEST_F(XmlWriterTest, FinishedLinesAreOnDiskAtOnce) {
    open();
    // The root's start tag is held back, since it may still be ended as "/>"; the first child
    // decides that and releases the line.
    EXPECT_EQ(slurp(path()), crlfLines({kXmlDeclaration}));
    xml::startElement("header");
    EXPECT_EQ(slurp(path()), crlfLines({kXmlDeclaration, kRootStart}));
    xml::textElement("title", "T");
    // The title is complete but its line is not yet finished, so the file ends with the header
    // line.
    EXPECT_EQ(slurp(path()), crlfLines({kXmlDeclaration, kRootStart, "  <header>"}));
}

TEST_F(XmlWriterTest, CloseEndsEveryOpenElementInnermostFirst) {
    open();
    // Leaves four elements open below the root, the innermost with text in it, so the close has to
    // write "</obs>" on the same line and the other end tags on lines of their own.
    test::play({start("planimetricAbriss"), start("station"), attribute("name", "S1"), start("target"),
                attribute("name", "T1"), start("obs"), text("12.5")});
    // Set by hand to show that XMLCLOSE leaves this flag alone; resetXmlResultFile in the fixture
    // discards it afterwards.
    xmlResultFile().station = true;
    XMLCLOSE();
    EXPECT_FALSE(XMLISOPN());
    const std::string expected = crlfLines({kXmlDeclaration, kRootStart, "  <planimetricAbriss>",
                                            R"(    <station name="S1">)", R"(      <target name="T1">)",
                                            "        <obs>12.5</obs>", "      </target>", "    </station>",
                                            "  </planimetricAbriss>", "</zelo>"});
    EXPECT_EQ(slurp(path()), expected);
    test::expectWellFormed(path());

    // A second close changes nothing; the flags stay as the writers left them.
    XMLCLOSE();
    EXPECT_EQ(slurp(path()), expected);
    EXPECT_TRUE(xmlResultFile().station);
}

// The point has attributes but neither text nor a child, so the close must end it with "/>", while
// finalCoords, which has a child, needs a full end tag.
TEST_F(XmlWriterTest, CloseEndsAnElementWhoseStartTagIsStillOpen) {
    open();
    test::play({start("finalCoords"), start("point"), attribute("name", "A1"), attribute("type", "")});
    EXPECT_EQ(closeAndRead(), fileOf({"  <finalCoords>", R"(    <point name="A1" type=""/>)",
                                                         "  </finalCoords>"}));
}

TEST_F(XmlWriterTest, CloseWithoutOpenFileDoesNothing) {
    XMLCLOSE();
    EXPECT_FALSE(XMLISOPN());
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(XmlWriterTest, ModuleRoutineDoesNothing) {
    XMLMOD();
    EXPECT_FALSE(XMLISOPN());
}

// ----- layout ----------------------------------------------------------------

struct LayoutCase {
    std::string name;
    // Played right after opening, so the root is the parent of the first element. The cases end
    // their own elements and leave only the root to XMLCLOSE.
    std::vector<XmlCall> calls;
    // Indentation is two blanks per level, counted from the root, so the outermost element of a
    // case starts in column three.
    std::vector<std::string> body;  // the lines between the root's start and end
};

class XmlLayoutTest : public test::XmlFileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(XmlLayoutTest, WritesTheLines) {
    open();
    test::play(GetParam().calls);
    EXPECT_EQ(closeAndRead(), fileOf(GetParam().body));
}

// An empty text is not the same as no text: it closes the start tag, giving "<title2></title2>"
// instead of "<title2/>". After text the end tag follows on the same line, even behind a child, as
// in "<b/>t</a>", because a break there would become part of the content. A line feed inside a
// value starts a new line without indentation for the same reason, and a CR LF pair counts as one
// break.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlLayoutTest,
    ::testing::Values(
        LayoutCase{"EmptyElement", {start("meanErrors"), end("meanErrors")}, {"  <meanErrors/>"}},
        LayoutCase{"EmptyElementWithAttributes",
                   {start("variablePoint"), attribute("name", "A1"), attribute("type", ""), end("variablePoint")},
                   {R"(  <variablePoint name="A1" type=""/>)"}},
        LayoutCase{"TextElement", {start("title"), text("NETZ 12"), end("title")}, {"  <title>NETZ 12</title>"}},
        LayoutCase{"EmptyText", {start("title2"), text(""), end("title2")}, {"  <title2></title2>"}},
        LayoutCase{"TextWithAttribute",
                   {start("progvers"), attribute("name", "X"), text("3"), end("progvers")},
                   {R"(  <progvers name="X">3</progvers>)"}},
        LayoutCase{"AttributesInCallOrder",
                   {start("obs"), attribute("zi", "1"), attribute("a", "2"), attribute("obsNr", "3"),
                    attribute("b", ""), end("obs")},
                   {R"(  <obs zi="1" a="2" obsNr="3" b=""/>)"}},
        LayoutCase{"ChildrenAndTheirIndentation",
                   {start("header"), start("title"), text("NETZ 12"), end("title"), start("title2"), text(""),
                    end("title2"), end("header"), start("variablePoints"), attribute("type", "planimetric"),
                    attribute("count", "1"), start("variablePoint"), attribute("name", "A1"),
                    attribute("type", ""), end("variablePoint"), end("variablePoints")},
                   {"  <header>", "    <title>NETZ 12</title>", "    <title2></title2>", "  </header>",
                    R"(  <variablePoints type="planimetric" count="1">)",
                    R"(    <variablePoint name="A1" type=""/>)", "  </variablePoints>"}},
        LayoutCase{"ThreeLevels",
                   {start("a"), start("b"), start("c"), end("c"), end("b"), start("d"), end("d"), end("a")},
                   {"  <a>", "    <b>", "      <c/>", "    </b>", "    <d/>", "  </a>"}},
        LayoutCase{"ContainerClosedEmpty", {start("approxCoords"), end("approxCoords")}, {"  <approxCoords/>"}},
        LayoutCase{"TextAfterAChild",
                   {start("a"), start("b"), end("b"), text("t"), end("a")},
                   {"  <a>", "    <b/>t</a>"}},
        LayoutCase{"LineFeedInTextContinuesAtColumnOne",
                   {start("t"), text("ab\ncd"), end("t")},
                   {"  <t>ab", "cd</t>"}},
        LayoutCase{"CrLfInAttributeGivesOneBreak",
                   {start("t"), attribute("v", "ab\r\ncd"), end("t")},
                   {R"(  <t v="ab)", R"(cd"/>)"}}),
    [](const auto& info) { return info.param.name; });

// ----- escapes ---------------------------------------------------------------

struct EscapeCase {
    std::string name;
    std::string value;
    std::string written;
    // Counted for one writing of the value; the test writes it twice.
    int warnings;  // non-ASCII warnings on the error output
};

class XmlEscapeTest : public test::XmlFileTest, public ::testing::WithParamInterface<EscapeCase> {};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Writes the value once as text and once as an attribute and expects the same escapes in both, so
// quotes are escaped in text as well, where XML would not require it.
TEST_P(XmlEscapeTest, TextAndAttributeValueAlike) {
    const EscapeCase& c = GetParam();
    open();
    testing::internal::CaptureStderr();
    xml::startElement("t");
    xml::addText(c.value);
    xml::endElement("t");
    xml::startElement("a");
    xml::addAttribute("v", c.value);
    xml::endElement("a");
    const std::string warnings = testing::internal::GetCapturedStderr();
    // For the three high bytes this means six warnings: three for the text and three for the
    // attribute value.
    EXPECT_EQ(warnings, repeated(kNonAsciiWarning, 2 * c.warnings));
    EXPECT_EQ(closeAndRead(), fileOf({"  <t>" + c.written + "</t>", "  <a v=\"" + c.written + "\"/>"}));
}

// Each byte from 128 up is written as a decimal reference to its own value, so the byte DC gives
// "&#220;"; the writer does not combine bytes as UTF-8. Byte 127 is written as a reference too,
// but it is ASCII and gives no warning. The tab passes as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscapeTest,
    ::testing::Values(EscapeCase{"Markup", "A&B <1>", "A&amp;B &lt;1&gt;", 0},
                      EscapeCase{"Quotes", "say \"it's\"", "say &quot;it&apos;s&quot;", 0},
                      EscapeCase{"Tab", "a\tb", "a\tb", 0},
                      EscapeCase{"PrintableAsciiPasses", " !#$%()*+,-./09:;=?@AZ[\\]^_`az{|}~",
                                 " !#$%()*+,-./09:;=?@AZ[\\]^_`az{|}~", 0},
                      EscapeCase{"Delete", "a\x7f", "a&#127;", 0},
                      EscapeCase{"UmlautInName", "M\xdcLLER", "M&#220;LLER", 1},
                      EscapeCase{"HighBytes", "\x80\xe4\xff", "&#128;&#228;&#255;", 3},
                      EscapeCase{"Empty", "", "", 0}),
    [](const auto& info) { return info.param.name; });

// Trimming belongs to addValue, addOptionalValue and textElement. The plain addAttribute and
// addText are used elsewhere with blanks that must stay.
TEST_F(XmlWriterTest, ValueRuleLeftAdjustsAndTrims) {
    EXPECT_EQ(xml::valueOf("  12.50  "), "12.50");
    EXPECT_EQ(xml::valueOf("     "), "");
    EXPECT_EQ(xml::valueOf(""), "");
    EXPECT_EQ(xml::valueOf("\tA B\t "), "\tA B\t");  // only blanks count
    open();
    xml::startElement("p");
    xml::addValue("a", "  12.50  ");
    xml::addValue("b", "    ");
    // No value means no attribute, whereas the blank value in the next call gives d="". Callers
    // rely on this difference to leave an attribute out.
    xml::addOptionalValue("c", std::nullopt);
    xml::addOptionalValue("d", OptionalText{"  "});
    xml::addOptionalValue("e", OptionalText{" x"});
    xml::endElement("p");
    xml::textElement("title", "   ");
    xml::textElement("n", "    12");
    EXPECT_EQ(closeAndRead(),
              fileOf({R"(  <p a="12.50" b="" d="" e="x"/>)", "  <title></title>", "  <n>12</n>"}));
}

// ----- the 1024-character cut ---------------------------------------------

TEST_F(XmlWriterTest, LongTextIsCutAfterItsLastBlank) {
    open();
    testing::internal::CaptureStderr();
    // With the start tag the line would reach 1106 columns, beyond the limit of 1024. The cut goes
    // behind the last blank within the limit, and that blank stays at the end of the first line.
    xml::textElement("t", std::string(1000, 'a') + " " + std::string(100, 'b'));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kCutWarning);
    // "  <t>" and 1000 letters and the blank fill 1006 columns.
    EXPECT_EQ(closeAndRead(), fileOf({"  <t>" + std::string(1000, 'a') + " ", std::string(100, 'b') + "</t>"}));
}

TEST_F(XmlWriterTest, LongAttributeValueIsCutTwiceWithOneWarning) {
    open();
    const std::string x(600, 'x');
    testing::internal::CaptureStderr();
    xml::startElement("t");
    // The tag and value come to 1810 columns. The first cut falls behind column 609, the remaining
    // 1201 are still too many, and the second cut falls behind the next blank, leaving 600 letters
    // for the last line.
    xml::addAttribute("v", x + " " + x + " " + x);
    xml::endElement("t");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kCutWarning);
    EXPECT_EQ(closeAndRead(), fileOf({"  <t v=\"" + x + " ", x + " ", x + "\"/>"}));
}

// The warning is tied to adding a value or text. Here the value itself still fits, so the break
// inside it is made silently once the quote brings the line to 1025 columns.
TEST_F(XmlWriterTest, CutWhileAppendingPunctuationGivesNoWarning) {
    open();
    // "  <t v=\"" (8) and the value (1016) fill exactly 1024 columns; the
    // closing quote makes the cut.
    const std::string value = std::string(500, 'y') + " " + std::string(515, 'y');
    testing::internal::CaptureStderr();
    xml::startElement("t");
    xml::addAttribute("v", value);
    xml::endElement("t");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(closeAndRead(), fileOf({"  <t v=\"" + std::string(500, 'y') + " ", std::string(515, 'y') + "\"/>"}));
}

TEST_F(XmlWriterTest, LineOfExactly1024CharactersIsNotCut) {
    open();
    // Gives 1015 letters, so that the line fills the limit exactly. One letter more would force a
    // cut, which makes this the test of the boundary itself.
    const std::string body(1024 - 5 - 4, 'k');  // "  <t>" + body + "</t>"
    testing::internal::CaptureStderr();
    xml::textElement("t", body);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(closeAndRead(), fileOf({"  <t>" + body + "</t>"}));
}

// The line grows to 326 columns, well below the limit, so no attribute may be moved to a new line.
TEST_F(XmlWriterTest, ManyAttributesStayOnTheTagLineUpToTheLimit) {
    open();
    xml::startElement("p");
    std::string line = "  <p";
    for (int i = 0; i < 40; ++i) {
        // The last letter changes after 26 names, so i = 0 gives "aAa" and i = 26 gives "aAb". The
        // names must differ, because adding an attribute twice to an element stops the run.
        const std::string n = "a" + std::string(1, static_cast<char>('A' + i % 26)) + std::string(1, char('a' + i / 26));
        xml::addAttribute(n, "v");
        line += " " + n + "=\"v\"";
    }
    xml::endElement("p");
    EXPECT_EQ(closeAndRead(), fileOf({line + "/>"}));
}

// ----- fatal checks ------------------------------------------------------------

struct FatalCase {
    std::string name;
    // False only where the missing file is itself the error; then no file may appear on disk.
    bool openFirst;
    std::vector<XmlCall> calls;
    // Leaves out the line in progress at the stop, so it is shorter than the calls suggest: a lone
    // start tag under the root leaves just the declaration and the root line.
    std::vector<std::string> finishedLines;  // what stays in the file
    std::string errorOutput;                 // the report on the error output
    // Empty where the report goes to the error output. Each case fills one of the two outputs and
    // thereby also checks that the other stays silent.
    std::string screen;                      // the report on the screen ("@" stands for the file name)
};

class XmlFatalTest : public test::XmlFileTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(XmlFatalTest, StopsWithStatusTwoKeepingTheFinishedLines) {
    const FatalCase& c = GetParam();
    if (c.openFirst) open();
    test::ScreenCapture screen;
    testing::internal::CaptureStderr();
    // Stays -1 if the calls return normally, so a check that fails to stop the run is reported as
    // a wrong status.
    int status = -1;
    try {
        test::play(c.calls);
    } catch (const ProgramStop& stop) {
        status = stop.status;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kExitFatal);
    EXPECT_EQ(errors, c.errorOutput);
    std::string expectedScreen = c.screen;
    // The scratch path is known only while the test runs, so the table holds a placeholder. Only
    // the first "@" is replaced; a screen text without one is compared as it is.
    if (const auto at = expectedScreen.find('@'); at != std::string::npos) expectedScreen.replace(at, 1, path());
    EXPECT_EQ(screen.text(), expectedScreen);
    if (!c.openFirst) {
        EXPECT_FALSE(std::filesystem::exists(path()));
        return;
    }
    // The finished lines are on disk before the file is closed ...
    EXPECT_EQ(slurp(path()), crlfLines(c.finishedLines));
    // ... and closing it as a fatal stop leaves it adds no end tag.
    xml::closeFileAsItStands();
    EXPECT_FALSE(XMLISOPN());
    EXPECT_EQ(slurp(path()), crlfLines(c.finishedLines));
    // After the file has been closed as it stands, the normal close must find nothing to do; end
    // tags added now would make a broken file look complete.
    XMLCLOSE();
    EXPECT_EQ(slurp(path()), crlfLines(c.finishedLines));
}

const std::string kError = "XML writer: error\n";

// Wrong nesting and repeated attributes are reported on the screen with the file name, the other
// errors on the error output. Invalid bytes have two messages: 0, 8, 11 and 12 name the attribute
// value or character content, 1 and 27 get the general wording. The NUL case gives the string its
// length of 3, as it would otherwise end at the zero byte, and the escape case splits its literal
// because "B" would be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Checks, XmlFatalTest,
    ::testing::Values(
        FatalCase{"EndOfAnElementThatIsNotInnermost",
                  true,
                  {start("station"), start("target"), end("station")},
                  {kXmlDeclaration, kRootStart, "  <station>"},
                  "",
                  "XML file: @\nXML writer error: end of element 'station' while 'target' is the innermost open "
                  "element.\n"},
        FatalCase{"EndWhileNoElementIsOpen",
                  true,
                  {end("zelo"), end("header")},
                  {kXmlDeclaration},
                  "",
                  "XML file: @\nXML writer error: end of element 'header' while no element is open.\n"},
        FatalCase{"AttributeTwice",
                  true,
                  {start("obs"), attribute("zi", "1"), attribute("zi", "2")},
                  {kXmlDeclaration, kRootStart},
                  "",
                  "XML file: @\nXML writer error: attribute 'zi' added twice to element 'obs'.\n"},
        FatalCase{"AttributeAfterTheStartTagIsClosed",
                  true,
                  {start("title"), text("x"), attribute("name", "v")},
                  {kXmlDeclaration, kRootStart},
                  kError + "attribute 'name' added while no start tag is open.\n",
                  ""},
        FatalCase{"TextOutsideTheRoot",
                  true,
                  {end("zelo"), text("late")},
                  {kXmlDeclaration},
                  kError + "text 'late' added outside the root element.\n",
                  ""},
        FatalCase{"OperationWithoutFile",
                  false,
                  {start("header")},
                  {},
                  kError + "the XML file is not open.\n",
                  ""},
        FatalCase{"NulInAttributeValue",
                  true,
                  {start("p"), attribute("name", std::string("A\0B", 3))},
                  {kXmlDeclaration, kRootStart},
                  kError + "attribute value holds an invalid character (byte 0).\n",
                  ""},
        FatalCase{"BackspaceInAttributeValue",
                  true,
                  {start("p"), attribute("name", "A\bB")},
                  {kXmlDeclaration, kRootStart},
                  kError + "attribute value holds an invalid character (byte 8).\n",
                  ""},
        FatalCase{"VerticalTabInAttributeValue",
                  true,
                  {start("p"), attribute("name", "A\vB")},
                  {kXmlDeclaration, kRootStart},
                  kError + "attribute value holds an invalid character (byte 11).\n",
                  ""},
        FatalCase{"FormFeedInText",
                  true,
                  {start("title"), text("A\fB")},
                  {kXmlDeclaration, kRootStart},
                  kError + "character content holds an invalid character (byte 12).\n",
                  ""},
        FatalCase{"EscapeInText",
                  true,
                  {start("header"), start("title"), text("A\x1b" "B")},
                  {kXmlDeclaration, kRootStart, "  <header>"},
                  kError + "a character invalid under XML 1.0 was to be written (byte 27).\n",
                  ""},
        FatalCase{"ControlByteOneInAttributeValue",
                  true,
                  {start("p"), attribute("name", "\x01")},
                  {kXmlDeclaration, kRootStart},
                  kError + "a character invalid under XML 1.0 was to be written (byte 1).\n",
                  ""},
        // The only blanks among the first 1024 characters are the two of the
        // indentation: the cut after them leaves a line of two blanks, and the
        // rest still holds no blank.
        FatalCase{"LineThatCannotBeBroken",
                  true,
                  {start("t"), text(std::string(1100, 'a'))},
                  {kXmlDeclaration, kRootStart, "  "},
                  kCutWarning + kError + "line cannot be broken: no blank or tab among its first 1024 characters.\n",
                  ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(XmlWriterTest, FileThatCannotBeCreatedStopsTheRun) {
    // The parent folders do not exist and XMLOPEN is expected not to create them; the system's own
    // error text ends the report.
    const std::string name = dir_.file("no/such/dir/job.prnx");
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        XMLOPEN(name);
    } catch (const ProgramStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              kError + "cannot create the XML file " + name + ": No such file or directory\n");
    EXPECT_EQ(status, kExitFatal);
    // A failed open must leave the module closed, so that a later XMLCLOSE has nothing to write.
    EXPECT_FALSE(XMLISOPN());
}

}  // namespace
}  // namespace zelo

// Numbered messages: the context text of each kind, and its lines in the log
// or on the screen, in the listing and in the XML result file.
#include "common/messages.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/run_state.h"
#include "runtime/units.h"
#include "test_support.h"
#include "xmlout/xml_test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using test::crlfLines;
using test::slurp;

// A message line in the log: two blanks, the text, cut or padded to 79.
std::string logLine(const std::string& text) {
    // The resize both pads and cuts: "abc" becomes two blanks, abc and 74 blanks, and a text of
    // more than 77 characters loses its end.
    std::string s = "  " + text;
    s.resize(79, ' ');
    return s;
}

// SETUNITS(false) makes unit 30 the log, so the file has to be opened under this number to receive
// the messages.
constexpr int kLogUnit = 30;
constexpr int kListingUnit = 16;

class MessagesTest : public ::testing::Test {
protected:
    // Opens only the log. The listing and the XML file are opened by the tests that want them, so
    // that messages can also be checked without them.
    void SetUp() override {
        runState().reset();
        unitNumbers().reset();
        resetXmlResultFile();
        SETUNITS(false);
        ASSERT_EQ(units::open(kLogUnit, {dir_.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    }
    void TearDown() override {
        resetXmlResultFile();
        units::closeAll();
        unitNumbers().reset();
        runState().reset();
    }
    void openListing() {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(units::open(kListingUnit, {dir_.file("run.prn"), units::OpenStatus::Unknown, units::Action::Write}),
                  0);
    }
    void openXml() { XMLOPEN(dir_.file("run.prnx")); }
    std::string log() {
        units::close(kLogUnit);
        return slurp(dir_.file("run.log"));
    }
    std::string listing() {
        units::close(kListingUnit);
        return slurp(dir_.file("run.prn"));
    }
    // XMLCLOSE completes the document, so the check for well-formedness makes sense only after it.
    // No element can be added to the file once this has run.
    std::string xmlFile() {
        XMLCLOSE();
        test::expectWellFormed(dir_.file("run.prnx"));
        return slurp(dir_.file("run.prnx"));
    }
    static std::string xmlOf(const std::vector<std::string>& body) { return test::xmlFileOf(body); }

    test::ScratchDir dir_;
};

// One message kind: context fills the run state fields that this kind reads, and the last three
// members hold what each output must show. In the log, kinds 5 and 15 put number and context on
// one line; the other kinds in the table use two.
struct KindCase {
    std::string name;
    int number;
    int kind;
    std::function<void(RunState&)> context;
    std::vector<std::string> log;  // message lines, before the 79-column layout
    std::string listing;           // the listing line
    std::string xml;               // the ZELOError line
};

class MessageKindTest : public MessagesTest, public ::testing::WithParamInterface<KindCase> {};

// The context has to be in the run state before ERRMSG is called, since the call itself carries
// only number and kind. In the listing, number and context share a line, joined by one blank; in
// the XML file the context loses its outer blanks.
TEST_P(MessageKindTest, LogListingAndXml) {
    const KindCase& c = GetParam();
    openListing();
    openXml();
    c.context(runState());
    ERRMSG(c.number, c.kind);
    EXPECT_EQ(runState().messageCount, 1);

    std::vector<std::string> logLines;
    for (const std::string& l : c.log) logLines.push_back(logLine(l));
    EXPECT_EQ(log(), crlfLines(logLines));
    EXPECT_EQ(listing(), crlfLines({c.listing}));
    EXPECT_EQ(xmlFile(), xmlOf({c.xml}));
}

const std::string kKey10 = "POINTNAME1EP01";  // a 10-character name without blanks and its epoch

// The first member of each case becomes part of the test name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageKindTest,
    ::testing::Values(
        KindCase{"Kind1ContextNumberZero", 1100, 1, [](RunState& s) { s.currentCard = 0; },
                 {" &**** 1100  *****", "   0"}, " &**** 1100  *****    0",
                 R"(  <ZELOError code="1100" message="0"/>)"},
        KindCase{"Kind2CardKeyAndLine", 1020, 2,
                 [](RunState& s) {
                     // The card number takes four columns and the key is cut to eight characters,
                     // so POINTNAME1 appears as POINTNAM, directly followed by the card line.
                     s.currentCard = 30;
                     s.context.cardPointKey = kKey10;
                     s.context.cardLine = "30 POINTNAME1 EP01   1.5";
                 },
                 {" &**** 1020  *****", "  30POINTNAM30 POINTNAME1 EP01   1.5"},
                 " &**** 1020  *****   30POINTNAM30 POINTNAME1 EP01   1.5",
                 R"(  <ZELOError code="1020" message="30POINTNAM30 POINTNAME1 EP01   1.5"/>)"},
        KindCase{"Kind3CardKeyOnly", 1030, 3,
                 [](RunState& s) {
                     // The epoch part of the key is left out along with the card line, leaving 5
                     // in four columns and P1.
                     s.currentCard = 5;
                     s.context.cardPointKey = "P1        EP01";
                     s.context.cardLine = "not shown";
                 },
                 {" &**** 1030  *****", "   5P1"}, " &**** 1030  *****    5P1",
                 R"(  <ZELOError code="1030" message="5P1"/>)"},
        // A full card line: the context runs past the log's 79 columns.
        KindCase{"Kind4LongLineIsCutInTheLog", 1040, 4,
                 [](RunState& s) {
                     // The context is 4 + 8 + 70 = 82 characters; with the two blanks of a log
                     // line that makes 84, so the log loses the last five. The Z at the end shows
                     // that the listing and the XML file keep the whole line.
                     s.currentCard = 35;
                     s.context.cardPointKey = "AB<C>     ";
                     s.context.cardLine = std::string(69, 'L') + "Z";
                 },
                 {" &**** 1040  *****", "  35AB<C>   " + std::string(69, 'L') + "Z"},
                 " &**** 1040  *****   35AB<C>   " + std::string(69, 'L') + "Z",
                 R"(  <ZELOError code="1040" message="35AB&lt;C&gt;   )" + std::string(69, 'L') + "Z\"/>"},
        KindCase{"Kind5PreparedTextWithNegativeNumber", -1026, 5,
                 [](RunState& s) { s.context.preparedText = "STATION S1 & \"T2\""; },
                 {" &****-1026  ***** STATION S1 & \"T2\""}, " &****-1026  ***** STATION S1 & \"T2\"",
                 R"(  <ZELOError code="-1026" message="STATION S1 &amp; &quot;T2&quot;"/>)"},
        KindCase{"Kind11WideNumberGivesAsterisks", 1101, 11, [](RunState& s) { s.currentCard = 12345; },
                 {" &**** 1101  *****", "****"}, " &**** 1101  ***** ****",
                 R"(  <ZELOError code="1101" message="****"/>)"},
        KindCase{"Kind12RecordKeyAndFileContext", 1205, 12,
                 [](RunState& s) {
                     // Unlike the card key, the record key is shown with all its 14 characters, so
                     // the file context begins right after 0001.
                     s.context.recordPointKey = "P2        0001";
                     s.context.fileContext = "DS P2  123.45";
                 },
                 {" &**** 1205  *****", "P2        0001DS P2  123.45"},
                 " &**** 1205  ***** P2        0001DS P2  123.45",
                 R"(  <ZELOError code="1205" message="P2        0001DS P2  123.45"/>)"},
        // Blank: an empty context line in the log, the number line alone in
        // the listing (with the one blank of the blank context).
        KindCase{"Kind13Blank", 1300, 13, [](RunState& s) { s.currentCard = 99; },
                 {" &**** 1300  *****", ""}, " &**** 1300  *****  ",
                 R"(  <ZELOError code="1300" message=""/>)"},
        KindCase{"Kind14RecordCodeKeyAndContext", 1410, 14,
                 [](RunState& s) {
                     s.context.recordCode = "RI";
                     s.context.recordPointKey = "P3        0001";
                     s.context.fileContext = "RI P3 100.0";
                 },
                 {" &**** 1410  *****", "RIP3        0001RI P3 100.0"},
                 " &**** 1410  ***** RIP3        0001RI P3 100.0",
                 R"(  <ZELOError code="1410" message="RIP3        0001RI P3 100.0"/>)"},
        KindCase{"Kind15FileContextAsMinusOne", 1500, 15,
                 [](RunState& s) { s.context.fileContext = "  7 P4  600000.00"; },
                 {" &****   -1  *****   7 P4  600000.00"}, " &****   -1  *****   7 P4  600000.00",
                 R"(  <ZELOError code="-1" message="7 P4  600000.00"/>)"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MessagesTest, ReaderEntryIsTheSameMachinery) {
    openListing();
    runState().currentCard = 14;
    ERRMSGRD(1051, 1);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(log(), crlfLines({logLine(" &**** 1051  *****"), logLine("  14")}));
    EXPECT_EQ(listing(), crlfLines({" &**** 1051  *****   14"}));
}

TEST_F(MessagesTest, KindsWithoutOutputAreCountedOnly) {
    openListing();
    openXml();
    // Eight kinds here and one through ERRMSGRD make nine counted messages, though nothing is
    // written for them. The root element therefore stays empty and closes itself.
    for (const int kind : {6, 7, 8, 9, 10, 0, 16, -1}) ERRMSG(1100, kind);
    ERRMSGRD(1100, 7);
    EXPECT_EQ(runState().messageCount, 9);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(xmlFile(), crlfLines({test::kXmlDeclaration, R"(<zelo prnxVersion="2023.1.0"/>)"}));
}

TEST_F(MessagesTest, NumberZeroIsAPlainTextMessage) {
    openListing();
    openXml();
    // ERROUT writes a finished text and leaves the counting to ERRMSG. With number 0 the number
    // field and the & are left out, and the trailing blanks of the text are dropped.
    ERROUT(0, "plain message   ");
    EXPECT_EQ(runState().messageCount, 0);  // ERROUT itself counts nothing
    EXPECT_EQ(log(), crlfLines({logLine(" *****  plain message")}));
    EXPECT_EQ(listing(), crlfLines({" *****  plain message"}));
    EXPECT_EQ(xmlFile(), xmlOf({R"(  <ZELOError code="0" message="plain message"/>)"}));
}

TEST_F(MessagesTest, WithoutListingAndXmlFileOnlyTheLogGetsTheMessage) {
    runState().currentCard = 3;
    ERRMSG(1006, 1);
    EXPECT_EQ(log(), crlfLines({logLine(" &**** 1006  *****"), logLine("   3")}));
    EXPECT_FALSE(XMLISOPN());
}

TEST_F(MessagesTest, MessageAfterTheXmlFileIsClosedGivesNoElement) {
    openXml();
    XMLCLOSE();
    const std::string closed = slurp(dir_.file("run.prnx"));
    // The closed file must be neither opened again nor added to; the message is still counted.
    ERRMSG(1100, 1);
    EXPECT_EQ(slurp(dir_.file("run.prnx")), closed);
    EXPECT_EQ(runState().messageCount, 1);
}

TEST_F(MessagesTest, MessageInsideAnOpenStation) {
    openXml();
    xml::startElement("planimetricAbriss");
    xml::startElement("station");
    xml::addValue("name", "S1");
    xml::startElement("obs");
    xml::endElement("obs");
    runState().context.preparedText = "S1";
    // The message comes while station is open and after an obs is complete, so the error becomes a
    // child of station at the same depth as obs, and the station goes on afterwards.
    ERRMSG(1200, 5);
    xml::startElement("obs");
    xml::endElement("obs");
    xml::endElement("station");
    xml::endElement("planimetricAbriss");
    EXPECT_EQ(xmlFile(), xmlOf({"  <planimetricAbriss>", R"(    <station name="S1">)", "      <obs/>",
                                R"(      <ZELOError code="1200" message="S1"/>)", "      <obs/>", "    </station>",
                                "  </planimetricAbriss>"}));
}

TEST(MessagesScreen, ScreenGetsPlainLines) {
    // There is no fixture here, so the test resets the shared state itself at both ends.
    runState().reset();
    unitNumbers().reset();
    resetXmlResultFile();
    SETUNITS(true);
    test::ScreenCapture screen;
    runState().currentCard = 0;
    ERRMSG(1100, 1);
    ERRMSG(1300, 13);
    runState().context.preparedText = "text";
    ERRMSG(-1026, 5);
    // A number line starts with the screen's one blank, the two blanks of a message line and the
    // blank its own text begins with. Nothing is padded to 79 columns, and the blank context of
    // kind 13 leaves a line with a single blank.
    EXPECT_EQ(screen.text(),
              "    &**** 1100  *****\n"
              "      0\n"
              "    &**** 1300  *****\n"
              " \n"
              "    &****-1026  ***** text\n");
    unitNumbers().reset();
    runState().reset();
}

}  // namespace
}  // namespace zelo

/*
 * Checks how message templates are expanded and how stored texts reach the log. ERRORG puts up to
 * three inserts into a result of fixed length, while MSGTXT, GETTXT and SHOWHEAD take their texts
 * from a shared table of numbered entries. The tests fill that table directly instead of loading a
 * language file, and the fixture clears it on both sides of a test. Log output is captured in a
 * scratch directory and compared byte for byte.
 */
#include "common/text_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/language_file.h"
#include "options/option_test_support.h"

namespace zelo {
namespace {

using test::crlf;

// One expansion: length is the size of the result buffer, which limits the text whatever the
// template and inserts would need.
struct ErrorgCase {
    const char* what;
    std::string templateText;
    std::size_t length;
    std::string insert1, insert2, insert3;
    std::string expected;  // without the blank fill
};

TEST(Errorg, ExpandsPlaceholders) {
    const std::string x60(60, 'x');
    const std::string a50(50, 'a'), b50(50, 'b'), c50(50, 'c');
    // An insert is first cut to 50 characters and then loses its blanks at both ends; if nothing
    // is left, one blank stands in. Two blanks and 60 x are cut to two blanks and 48 x, which
    // leaves 48 x. Three inserts of 50 in a result of 120 give 50 + 50 + 20. In the last case the
    // bad "%7" causes no stop, because the five places are already taken.
    const std::vector<ErrorgCase> cases = {
        {"two inserts", "Pass %1 of %2", 20, "3", "  7  ", " ", "Pass 3 of 7"},
        {"third insert", "[%3|%1]", 20, "one", " ", "three", "[three|one]"},
        {"blank insert gives one blank", "%2 here", 20, "x", "   ", " ", "  here"},
        {"empty insert gives one blank", "<%1>", 20, "", " ", " ", "< >"},
        {"leading blanks are lost", "[%1]", 20, "   abc", " ", " ", "[abc]"},
        {"inner blanks stay", "[%1]", 20, " a b ", " ", " ", "[a b]"},
        {"one character", "[%1]", 20, "x", " ", " ", "[x]"},
        {"insert cut to 50", "[%1]", 60, x60, " ", " ", "[" + std::string(50, 'x') + "]"},
        {"cut before the leading blanks go", "[%1]", 60, "  " + x60, " ", " ", "[" + std::string(48, 'x') + "]"},
        {"doubled percent", "100%% done", 20, " ", " ", " ", "100% done"},
        {"percent before a placeholder", "%%%1", 20, "5", " ", " ", "%5"},
        {"no placeholders", "plain text", 20, "a", "b", "c", "plain text"},
        {"long result cut", "%1%2%3", 120, a50, b50, c50, a50 + b50 + std::string(20, 'c')},
        {"template cut", "abcdefgh", 5, " ", " ", " ", "abcde"},
        {"insert fills the result", "ab%1", 5, "xyz", " ", " ", "abxyz"},
        {"insert cut by the result", "ab%1%2", 5, "wxyz", "q", " ", "abwxy"},
        {"placeholder after the full result", "abcde%7", 5, " ", " ", " ", "abcde"},
    };
    for (const ErrorgCase& c : cases) {
        // The "#" filling shows that places behind the text are overwritten with blanks.
        std::vector<char> result(c.length, '#');
        ERRORG(c.templateText, result, c.insert1, c.insert2, c.insert3);
        std::string expected = c.expected;
        expected.resize(c.length, ' ');
        EXPECT_EQ(std::string(result.begin(), result.end()), expected) << c.what;
    }
}

TEST(Errorg, MalformedPlaceholderStopsAfterShowingTheTemplate) {
    struct Case {
        std::string templateText;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"50% done", " 50% done"},
        {"ends with %", " ends with %"},
        {"unknown %4", " unknown %4"},
        {std::string(100, 't') + "%x", " " + std::string(79, 't')},  // the line holds 80 characters
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        test::LogCapture log(dir);
        Text<120> result;
        // The template is logged before the stop with status 2, so the faulty text can be found.
        EXPECT_EQ(test::stopStatus([&] { ERRORG(c.templateText, result, " ", " ", " "); }), 2) << c.templateText;
        // The blank in front counts towards the 80 characters, which leaves 79 of the 100 t.
        EXPECT_EQ(log.text(), c.shown + "\r\n");
    }
}

class TextMessageTest : public ::testing::Test {
protected:
    void SetUp() override { textTable().reset(); }
    void TearDown() override { textTable().reset(); }
    test::ScratchDir dir_;
    // Must stay declared after dir_: members are built in this order, and the capture needs the
    // directory to exist.
    test::LogCapture log_{dir_};
};

TEST_F(TextMessageTest, MsgtxtShowsTheEntryWithItsInserts) {
    textTable().entry(71) = "Effect list: pass %1, observation %2";
    textTable().entry(85) = "Reading the control cards";
    textTable().entry(200) = std::string(150, 'z');
    // The entry is the message number less 230: 301 takes 71, 315 takes 85 and 430 takes 200.
    MSGTXT(301, 0, "    1", "   17", " ");
    MSGTXT(315, 0);
    MSGTXT(430, 0);
    // A message line: two blanks, the text, 79 columns in the log.
    auto line = [](const std::string& text) { return Text<79>("  " + text).str() + "\r\n"; };
    EXPECT_EQ(log_.text(), line("Effect list: pass 1, observation 17") + line("Reading the control cards") +
                               line(std::string(120, 'z')));
}

TEST_F(TextMessageTest, GettxtHandsOutAnEntry) {
    textTable().entry(1) = "\f";
    textTable().entry(182) = "   Listing      :";
    Text<1> first("x");
    GETTXT(1, first);
    EXPECT_EQ(first.view(), "\f");
    Text<200> caption("x");
    GETTXT(182, caption);
    EXPECT_EQ(caption.view(), Text<200>("   Listing      :").view());
    Text<10> none("x");
    // Number 201 lies behind the last entry used here, 200, and gives blanks instead of leaving
    // the "x" in place.
    GETTXT(201, none);
    EXPECT_TRUE(none.blank());
}

TEST_F(TextMessageTest, HeaderBox) {
    textTable().entry(190) = " ZELO network adjustment";
    textTable().entry(191) = " Capacity:";
    const char* captions[] = {" new points", " unknowns in position", " unknowns in height", " station sets",
                              " points", " observation rows"};
    for (int i = 0; i < 6; ++i) textTable().entry(192 + i) = captions[i];
    // Five capacities serve six lines: 24000 is shown for position and for height. Numbers get
    // seven columns, so the eight digits of 10000000 turn into asterisks.
    SHOWHEAD(6, "2026.1.0 - WINDOWS/LINUX", 8000, 24000, 40960, 100000, 10000000);
    auto line = [](const std::string& text) { return Text<79>(text).str() + "\r\n"; };
    // The rule is as long as title plus version: 24 characters, leading blank included, and 24
    // more give 48.
    EXPECT_EQ(log_.text(), line(" ZELO network adjustment 2026.1.0 - WINDOWS/LINUX") + line(" " + std::string(48, '=')) +
                               line(" Capacity:   8000 new points") + line(" Capacity:  24000 unknowns in position") +
                               line(" Capacity:  24000 unknowns in height") + line(" Capacity:  40960 station sets") +
                               line(" Capacity: 100000 points") + line(" Capacity:******* observation rows") +
                               line(""));
}

TEST_F(TextMessageTest, HeaderBoxRuleRunsAtMost40) {
    textTable().entry(190) = std::string(50, 'T');
    SHOWHEAD(6, "v", 1, 2, 3, 4, 5);
    const std::string shown = log_.text();
    const std::string second = shown.substr(shown.find("\r\n") + 2, 79);
    // The title counts for at most 40 in the rule: 40 + 1 for "v" = 41, where the full title would
    // give 51.
    EXPECT_EQ(second, Text<79>(std::string(" ").append(41, '=')).str());
}

}  // namespace
}  // namespace zelo

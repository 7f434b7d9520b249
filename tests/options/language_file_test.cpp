/*
 * Tests the reading of language files: GETEXT fills the global text table from the $TEXT section,
 * and DSPTIT shows the $TIT block. One fixture writes small files and compares table entries and
 * log bytes; the other runs the language files of the home directory against the entries a batch
 * run needs. GETEXT finds its file through languageFilePath in the option state, which must be set
 * before the call, whereas DSPTIT takes the path as an argument. Both fixtures reset the state and
 * the table, since these outlive a test.
 */
#include "options/language_file.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text_messages.h"
#include "options/option_system.h"
#include "options/option_test_support.h"

namespace zelo {
namespace {

using test::crlf;

// Puts the number right-aligned into nine columns with the text directly behind it: 71 gets seven
// blanks in front, and the text starts in column 10. The number may have nine digits at most,
// otherwise the unsigned subtraction wraps and the string constructor throws.
std::string numbered(int k, const std::string& text) {
    std::string n = std::to_string(k);
    return std::string(9 - n.size(), ' ') + n + text;
}

class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        optionSystemState().reset();
        optionSystemState().languageFilePath = path();
        textTable().reset();
    }
    void TearDown() override {
        optionSystemState().reset();
        textTable().reset();
    }
    std::string path() const { return dir_.file("zelo11.ENG"); }
    void write(const std::string& bytes) const { test::spit(path(), bytes); }
    std::string entry(int k) const { return textTable().entry(k).trimmedStr(); }
    // GETEXT prints the path in a field of 256 characters, so expected messages need the padding.
    std::string pathField() const { return Text<256>(path()).str(); }

    test::ScratchDir dir_;
    test::LogCapture log_{dir_};
};

TEST_F(LanguageFileTest, LoadsTheTextSection) {
    write(crlf({
        "text before the section",
        numbered(5, "outside, not read"),
        "$TEXTE starts the section too",
        "* a comment",
        "C a comment as well, whatever follows: 12345",
        "",
        "    ",
        numbered(71, "first"),
        numbered(71, "second"),
        "  90     " "anywhere in the number field",
        numbered(2, std::string(200, 'x')),
        numbered(200, "last entry"),
        "$E$   ",
        numbered(3, "after the end"),
    }));
    // A text from an earlier load must not survive, so an entry the file does not mention has to
    // come back blank.
    textTable().entry(150) = "left from before";
    // 200 is the highest entry number accepted and 160 the length to which a text is cut, which
    // entry 2 shows with its 200 letters.
    GETEXT(200, textTable(), 160);
    // Entry 71 stands twice in the section, and the later line wins.
    EXPECT_EQ(entry(71), "second");
    EXPECT_EQ(entry(90), "anywhere in the number field");
    EXPECT_EQ(entry(2), std::string(160, 'x'));
    EXPECT_EQ(entry(200), "last entry");
    // Number 5 stands before the section and 3 after its end line, so neither is loaded. The end
    // line itself may have trailing blanks.
    EXPECT_EQ(entry(5), "");
    EXPECT_EQ(entry(3), "");
    EXPECT_EQ(entry(150), "");
    EXPECT_EQ(log_.text(), "");
}

TEST_F(LanguageFileTest, KeepsTheBytesOfTheTexts) {
    // Entry 4 ends in a bare line feed, the other lines in CR LF; both endings are accepted and
    // neither becomes part of a text. The form feed must not be trimmed away as white space.
    write(numbered(1, "\f") + "\r\n" + "$TEXT\r\n" + numbered(1, "\f") + "\r\n" + numbered(4, " H\x94he \x82t\x82") +
          "\n$E$\r\n");
    GETEXT(200, textTable(), 160);
    EXPECT_EQ(entry(1), "\f");
    EXPECT_EQ(entry(4), " H\x94he \x82t\x82");
}

TEST_F(LanguageFileTest, EntryLengthCutsTheTexts) {
    write(crlf({"$TEXT", numbered(7, "abcdefghijklmnop"), "$E$"}));
    GETEXT(10, textTable(), 5);
    // The sixth character shows that the entry is blank after the five that were kept.
    EXPECT_EQ(textTable().entry(7).view().substr(0, 6), "abcde ");
}

TEST_F(LanguageFileTest, AFileWithoutTextSectionLeavesTheTableBlank) {
    write(crlf({"$TIT", "title", "$E$"}));
    // A missing section is no error, yet the table is still cleared.
    textTable().entry(1) = "old";
    GETEXT(200, textTable(), 160);
    EXPECT_EQ(entry(1), "");
    EXPECT_EQ(log_.text(), "");
}

TEST_F(LanguageFileTest, ZeroEntryNumberIsPassedOver) {
    // A blank number field and a written 0 are both skipped, and reading goes on with the next
    // line.
    write(crlf({"$TEXT", "         no number", numbered(0, "zero"), numbered(8, "eight"), "$E$"}));
    GETEXT(200, textTable(), 160);
    EXPECT_EQ(entry(8), "eight");
}

struct FatalCase {
    const char* what;
    std::string file;
    std::string lines;  // %p stands for the 256-character path
};

TEST_F(LanguageFileTest, FatalErrorsOfTheTextSection) {
    const std::string line = numbered(301, "too far");
    // The status tells the cases apart: -1 at the end of the file, 0 when the line was read well
    // but its number is too high, 1 when no number can be decoded. "$E$ more" is no end line
    // because a word follows, so it is decoded like a text line and fails.
    const std::vector<FatalCase> cases = {
        {"no end", crlf({"$TEXT", numbered(1, "x")}),
         crlf({" **** Error in Routine GETEXT : End fo Text not found", "            File              : %p",
               "            I/O-Status        :    -1"})},
        {"number above n", crlf({"$TEXT", line, "$E$"}),
         crlf({" **** Error in Routine GETEXT : too many Text-Lines", "            max / is          :    200 /    301",
               "            File              : %p", "            I/O-Status        :     0"})},
        {"end line followed by a word", crlf({"$TEXT", "$E$ more", "$E$"}),
         crlf({" **** Error in Routine GETEXT : Decode Error in String ",
               "            " + Text<256>("$E$ more").str(), "            File              : %p",
               "            I/O-Status        :     1"})},
    };
    for (const FatalCase& c : cases) {
        // The log keeps growing over the cases, so only the part added by this one is compared.
        const std::string before = log_.text();
        write(c.file);
        EXPECT_EQ(test::stopStatus([] { GETEXT(200, textTable(), 160); }), 2) << c.what;
        std::string expected = c.lines;
        expected.replace(expected.find("%p"), 2, pathField());
        EXPECT_EQ(log_.text().substr(before.size()), expected) << c.what;
    }
}

TEST_F(LanguageFileTest, MissingLanguageFileIsFatal) {
    // Nothing was written before, so the path from SetUp names no file.
    EXPECT_EQ(test::stopStatus([] { GETEXT(200, textTable(), 160); }), 2);
    EXPECT_EQ(log_.text(), crlf({" **** Error in Routine GETEXT : Open Source File",
                                 "            Open File         : " + pathField(),
                                 "            I/O-Status        :     2"}));
}

// A title line is shown at exactly 80 characters, padded or cut.
std::string titleLine(const std::string& text) { return Text<80>(text).str(); }

TEST_F(LanguageFileTest, TitleBlockShowsAtMost15Lines) {
    std::vector<std::string> lines = {"$TEXT", "$E$", "$TITLE", "* comment"};
    std::string expected;
    // The block has 20 lines and no end line. The display stops after 15, so the missing end is
    // not reported. The comment line is not counted, while the empty second line is shown as 80
    // blanks and does count.
    for (int i = 1; i <= 20; ++i) {
        lines.push_back(i == 2 ? "" : "title line " + std::to_string(i));
        if (i <= 15) expected += titleLine(i == 2 ? "" : "title line " + std::to_string(i)) + "\r\n";
    }
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    write(bytes);
    DSPTIT(path(), 97);
    EXPECT_EQ(log_.text(), expected);
}

TEST_F(LanguageFileTest, TitleBlockCases) {
    // Neither an empty block nor a file without one shows anything, and neither is an error.
    write(crlf({"$TIT", "$E$"}));
    DSPTIT(path(), 97);
    write(crlf({"no title block here"}));
    DSPTIT(path(), 97);
    EXPECT_EQ(log_.text(), "");

    write(crlf({"$TIT", "one", std::string(90, 'w'), "$E$"}));
    DSPTIT(path(), 97);
    EXPECT_EQ(log_.text(), titleLine("one") + "\r\n" + std::string(80, 'w') + "\r\n");

    const std::string before = log_.text();
    // With fewer than 15 lines the end of the file is reached first, which is fatal. The message
    // shows the path as it was passed, without the padding that GETEXT prints.
    write(crlf({"$TIT", "unfinished"}));
    EXPECT_EQ(test::stopStatus([&] { DSPTIT(path(), 97); }), 2);
    EXPECT_EQ(log_.text().substr(before.size()),
              crlf({" **** Error in Routine DSPTIT : End of Title not found", "            File              : " + path(),
                    "            I/O-Status        :    -1"}));
}

// The language files of the program's home directory.

// Entries that a run from the command line shows, with the placeholders
// that each takes.
std::map<int, std::set<char>> batchEntries() {
    // Maps an entry number to the characters that must follow a % in its text. An empty set is a
    // requirement too: the entry must exist and take no placeholder.
    std::map<int, std::set<char>> e;
    for (int k : {60, 61, 62, 63}) e[k] = {'1'};
    e[71] = {'1', '2'};                           // effect list: pass, observation
    for (int k : {72, 73, 74, 76, 77, 78}) e[k] = {'1'};
    e[75] = {'1', '2', '3'};                      // robust search: count, k, count above k
    e[79] = {'1', '2', '3'};
    for (int k = 80; k <= 91; ++k) e[k] = {};
    for (int k : {130, 180, 181, 182, 183, 184, 186, 187}) e[k] = {};
    for (int k = 190; k <= 197; ++k) e[k] = {};
    return e;
}

std::set<char> placeholders(std::string_view text) {
    std::set<char> found;
    // Written as i + 1 < size because size - 1 would wrap for an empty text. A % in the last
    // position has no partner and is left out.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%') found.insert(text[++i]);
    return found;
}

class HomeLanguageFileTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        optionSystemState().reset();
        textTable().reset();
        optionSystemState().languageFilePath = test::homeDirectory() + "/DEF_OPT/zelo11." + GetParam();
    }
    void TearDown() override {
        optionSystemState().reset();
        textTable().reset();
    }
};

TEST_P(HomeLanguageFileTest, HoldsEveryEntryOfABatchRun) {
    GETEXT(200, textTable(), 160);
    for (const auto& [k, expected] : batchEntries()) {
        const Text<160>& e = textTable().entry(k);
        EXPECT_FALSE(e.blank()) << "entry " << k;
        // Sets are compared, so a translation may reorder or repeat placeholders but not drop or
        // add one.
        EXPECT_EQ(placeholders(e.view()), expected) << "entry " << k;
        Text<120> result;
        ERRORG(e.view().substr(0, 120), result, "a", "b", "c");  // no format error
    }
    // Compared over the full 160 characters, so nothing but blanks may follow the form feed.
    EXPECT_EQ(textTable().entry(1).view(), "\f" + std::string(159, ' '));
    // The open-error text and the closing title fit their places.
    EXPECT_LE(textTable().entry(130).trimmed().size(), 36u);
    EXPECT_LE(textTable().entry(180).trimmed().size(), 33u);
    EXPECT_LE(textTable().entry(190).trimmed().size(), 40u);
}

TEST_P(HomeLanguageFileTest, IsCodePage850) {
    const std::string bytes = test::slurp(optionSystemState().languageFilePath.trimmedStr());
    // No UTF-8 sequence of an accented letter (lead bytes 0xC3, 0xC5).
    EXPECT_EQ(bytes.find('\xC3'), std::string::npos);
    EXPECT_EQ(bytes.find('\xC5'), std::string::npos);
    test::ScratchDir dir;
    test::LogCapture log(dir);
    // The path is passed with its trailing blanks here, which DSPTIT has to cope with.
    DSPTIT(optionSystemState().languageFilePath.view(), 97);
    EXPECT_NE(log.text().find("ZELO"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeLanguageFileTest, ::testing::Values("ENG", "GER", "FRN", "ITL"));

// Looks for the accented letters themselves, since a file that had lost its accents would still
// pass the search for UTF-8 lead bytes.
TEST(HomeLanguageFiles, AccentedLettersAreSingleBytes) {
    const std::string german = test::slurp(test::homeDirectory() + "/DEF_OPT/zelo11.GER");
    const std::string french = test::slurp(test::homeDirectory() + "/DEF_OPT/zelo11.FRN");
    const std::string italian = test::slurp(test::homeDirectory() + "/DEF_OPT/zelo11.ITL");
    EXPECT_NE(german.find("H\x94hen"), std::string::npos);      // Hoehen
    EXPECT_NE(french.find("R\x82sultats"), std::string::npos);  // Resultats, e acute
    EXPECT_NE(italian.find("non \x8A stato"), std::string::npos);  // e grave
}

}  // namespace
}  // namespace zelo

/*
 * Checks the helpers for blank-padded text (trimmed lengths, word picking, case, justification)
 * and the integer search, then the stores they work with: a registry of numbered strings, the
 * command line and the items of the terminal description. The first group depends on its arguments
 * alone. The stores are shared by the whole process, so their tests reset or overwrite them before
 * reading. Positions and rows are counted from 1.
 */
#include "common/words.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "common/terminal.h"
#include "test_support.h"

namespace zelo {
namespace {

TEST(Words, TrimmedLengths) {
    // The explicit length keeps the two NUL bytes in the string. TRIMLEN drops them like blanks,
    // while TRIMLEN1 counts them and never returns less than 1 in these cases.
    const std::string nul("AB\0\0", 4);
    EXPECT_EQ(TRIMLEN(nul), 2);
    EXPECT_EQ(TRIMLEN1(nul), 4);
    EXPECT_EQ(TRIMLEN("    "), 0);
    EXPECT_EQ(TRIMLEN1("    "), 1);
    EXPECT_EQ(TRIMLEN(""), 0);
    EXPECT_EQ(TRIMLEN1(""), 1);
    EXPECT_EQ(TRIMLEN(" A B  "), 4);
}

// A positive n asks for one word, a negative n for the rest of the line from that word on, and 0
// for nothing. Status -2 means that there is no such word.
struct WordCase {
    std::string line;
    int n;
    std::string separators;
    std::string word;
    int status;
};

class GetNWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(GetNWordTest, FindsTheWord) {
    const WordCase& c = GetParam();
    const WordResult r = GETNWORD(c.line, c.n, c.separators);
    EXPECT_EQ(r.word, c.word);
    EXPECT_EQ(r.status, c.status);
}

// Runs of separators count as one, and each character of the separator text separates by itself.
// With "*" as the only separator, everything before the first asterisk is word 1, so word 2 is a
// whole path with its blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetNWordTest,
    ::testing::Values(WordCase{",,AB,,CD", 1, ",", "AB", 0}, WordCase{",,AB,,CD", 2, ",", "CD", 0},
                      WordCase{",,AB,,CD", 3, ",", "", -2}, WordCase{",,AB,,CD", -2, ",", "CD", 0},
                      WordCase{",,AB,,CD", -1, ",", "AB,,CD", 0}, WordCase{",,AB,,CD", 0, ",", "", 0},
                      WordCase{" -f run.dat -e *C:\\Program Files (x86)\\KAVUNI* -l x", 2, "*",
                               "C:\\Program Files (x86)\\KAVUNI", 0},
                      WordCase{" -f run.dat -e", 2, "*", "", -2},        // no asterisk
                      WordCase{" -f run.dat -e *", 2, "*", "", -2},      // nothing behind it
                      WordCase{" -f run.dat -e *rest of line", 2, "*", "rest of line", 0},
                      WordCase{"  one two  three", 3, " ", "three", 0},
                      WordCase{"a;b c", 2, "; ", "b", 0}));

TEST(Words, GetNWordReportsAnOverlongLine) {
    std::string line(3000, 'x');
    line[10] = ' ';
    const WordResult r = GETNWORD(line, 1, " ");
    EXPECT_EQ(r.word, std::string(10, 'x'));
    // Status -1 reports only the length of the line; the word at its start is still delivered.
    EXPECT_EQ(r.status, -1);
}

TEST(Words, CpyWordsTakesTheNthWordFromAPosition) {
    const std::string line = " -f run.dat -l my.log";
    Text<20> t("garbage garbage");
    // Column 13 holds the "-" of "-l", so the second word from there is "my.log".
    CPYWORDS(t, 1, 20, line, 13, 2);
    EXPECT_EQ(t.trimmed(), "my.log");
    CPYWORDS(t, 1, 20, line, 16, 2);  // only one word behind position 16
    EXPECT_TRUE(t.blank());
    Text<10> part("XXXXXXXXXX");
    CPYWORDS(part, 3, 6, line, 2, 2);  // cut at column 6
    EXPECT_EQ(part.view(), "XXrun.XXXX");
    Text<5> same("ABCDE");
    // Word number 0 leaves the target as it is, whereas a missing word blanks the range.
    CPYWORDS(same, 1, 5, line, 2, 0);
    EXPECT_EQ(same.view(), "ABCDE");
}

TEST(Words, CaseConversion) {
    std::string s = "abC xYz \x81";
    CNVCASE(1, s);
    // The byte outside ASCII passes through both conversions unchanged.
    EXPECT_EQ(s, "ABC XYZ \x81");
    CNVCASE(2, s);
    EXPECT_EQ(s, "abc xyz \x81");
    std::string t = "hello WORLD";
    CNVCASE(3, t);
    // Mode 3 raises the first letter of the text only, not of each word.
    EXPECT_EQ(t, "Hello world");
    std::string empty;
    CNVCASE(3, empty);
    EXPECT_EQ(empty, "");
}

TEST(Words, LeftJustify) {
    Text<6> t("  AB");
    LJUST(t);
    EXPECT_EQ(t.view(), "AB    ");
    Text<3> b;
    LJUST(b);
    EXPECT_EQ(b.view(), "   ");
}

TEST(Words, IntegerSearchInARange) {
    const int values[] = {0, 7, 3, 7, 9};  // rows 1..4
    EXPECT_EQ(FINDIVAL(values, 1, 4, 7), 1);
    EXPECT_EQ(FINDIVALR(values, 4, 1, 7), 3);
    EXPECT_EQ(FINDIVAL(values, 2, 4, 7), 3);
    EXPECT_EQ(FINDIVAL(values, 1, 4, 5), 0);
    // A range that is empty in the direction of the search gives 0, the same answer as a value not
    // found. Row 3 does hold a 7, but neither this call nor the next looks at it.
    EXPECT_EQ(FINDIVAL(values, 3, 2, 7), 0);
    EXPECT_EQ(FINDIVALR(values, 2, 3, 7), 0);
}

TEST(Words, StringRegistry) {
    resetStringRegistry();
    SETSTRN(5, "five");
    SETSTRN(5, "FIVE");
    EXPECT_EQ(GETSTRN(5).trimmed(), "FIVE");
    for (int k = 100; k < 139; ++k) SETSTRN(k, "x");  // 40 keys in all
    // The registry is full with key 5 and the 39 keys from 100 to 138, so this text is not stored.
    SETSTRN(999, "41st");
    {
        test::ScreenCapture screen;
        EXPECT_TRUE(GETSTRN(999).blank());
        EXPECT_NE(screen.text().find("String"), std::string::npos);
    }
    // Key -1 empties the registry, so key 5 is gone afterwards.
    SETSTRN(-1, "");
    test::ScreenCapture screen;
    EXPECT_TRUE(GETSTRN(5).blank());
}

TEST(Words, CommandLineDropsTheQuotedProgramPath) {
    setCommandLine("\"/usr/bin/zelo\" -f run.dat\r\n");
    EXPECT_EQ(GETCMDARG(), " -f run.dat  ");
    setCommandLine("zelo -f \"a b\" -l x");
    // The text is cut behind the closing quote wherever the quotes stand; here "-f" and its value
    // go as well. Without quotes nothing is cut, not even the program name.
    EXPECT_EQ(GETCMDARG(), " -l x");
    setCommandLine("zelo -f run.dat");
    EXPECT_EQ(GETCMDARG(), "zelo -f run.dat");
    char prog[] = "/opt/zelo/bin/zelo";
    char a1[] = "-f";
    char a2[] = "run.dat";
    char* argv[] = {prog, a1, a2};
    // The program path is put in quotes so that GETCMDL can find its end and drop it.
    setCommandLine(3, argv);
    EXPECT_EQ(GETCMDRAW(), "\"/opt/zelo/bin/zelo\" -f run.dat");
    EXPECT_EQ(GETCMDL().trimmed(), " -f run.dat");
}

TEST(Words, NameValueItemsOfTheTerminalDescription) {
    TERMINIT();
    EXPECT_EQ(GETNAMVAL("EDITOR"), "");
    terminalDescription().setNameValueList("@EDIT=vi @MASK=mask.exe PLAIN");
    EXPECT_EQ(GETNAMVAL("MASK"), "mask.exe");
    // The value starts behind the "=" of the item that contains the text; an item without "=" is
    // returned whole.
    EXPECT_EQ(GETNAMVAL("@ED"), "vi");  // a plain substring test
    EXPECT_EQ(GETNAMVAL("PLAIN"), "PLAIN");
    TERMINIT();
}

TEST(Words, FourCharacterItemsFallBackToTheirNumber) {
    TERMINIT();
    Text<4> items[3];
    SPLITW4(items, 3);
    // A blank item is replaced by its own number, counted from 1 and right-justified in four
    // columns.
    EXPECT_EQ(items[0].view(), "   1");
    EXPECT_EQ(items[2].view(), "   3");
}

}  // namespace
}  // namespace zelo

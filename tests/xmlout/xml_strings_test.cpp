// The module's two text utilities.
#include "xmlout/xml_strings.h"

#include <string>

#include <gtest/gtest.h>

namespace zelo {
namespace {

std::string padded(const std::string& s, std::size_t length) {
    std::string out = s;
    out.resize(length, ' ');
    return out;
}

struct ReplaceCase {
    std::string text, pattern, replacement, result;  // result before its padding
};

class StrReplTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StrReplTest, ResultIsHundredCharactersLonger) {
    const ReplaceCase& c = GetParam();
    const std::string r = STRREPL(c.text, c.pattern, c.replacement);
    EXPECT_EQ(r, padded(c.result, c.text.size() + 100));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrReplTest,
    ::testing::Values(ReplaceCase{"a-b-c", "-", "+", "a+b+c"},
                      ReplaceCase{"a-b-c", "-  ", "  ", "abc"},            // trailing blanks of both dropped
                      ReplaceCase{"KOO: x", "KOO:", "COORD:", "COORD: x"},  // the rest shifts right
                      ReplaceCase{"nothing", "zz", "y", "nothing"},
                      ReplaceCase{"abc", "   ", "x", "abc"},                // blank pattern replaces nothing
                      ReplaceCase{"abc", "", "x", "abc"},
                      // the search restarts at the start: replacements that form
                      // a new occurrence are replaced as well
                      ReplaceCase{"aabb", "ab", "", ""},
                      ReplaceCase{"aab", "ab", "b", "b"},
                      // a replacement that holds the pattern: the search goes on
                      // behind the inserted text, so the call ends
                      ReplaceCase{"xx", "x", "yxy", "yxyyxy"},
                      ReplaceCase{"aa", "a", "aa", "aaaa"}));

TEST(StrRepl, ResultIsCutToItsLength) {
    const std::string r = STRREPL("ab", "a", std::string(150, 'z'));
    EXPECT_EQ(r, std::string(102, 'z'));
}

TEST(StrRepl, ReplacementHoldingThePatternReplacesEachOriginalOccurrenceOnce) {
    // Searching again from the start would grow the text without end.
    EXPECT_EQ(STRREPL("a.a", "a", "aa"), padded("aa.aa", 103));
    EXPECT_EQ(STRREPL(std::string(60, 'a'), "a", "aa"), padded(std::string(120, 'a'), 160));
    EXPECT_EQ(STRREPL(std::string(120, 'a'), "a", "aa"), std::string(220, 'a'));  // cut to its length
}

TEST(StrBlnk, RunsOfBlanksBecomeOne) {
    EXPECT_EQ(STRBLNK("  a   b  c   "), padded(" a b c", 13));
    EXPECT_EQ(STRBLNK("abc"), "abc");
    EXPECT_EQ(STRBLNK("     "), "     ");
    EXPECT_EQ(STRBLNK(""), "");
    EXPECT_EQ(STRBLNK("a\t\tb  c"), padded("a\t\tb c", 7));  // only blanks count
}

}  // namespace
}  // namespace zelo

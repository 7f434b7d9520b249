/*
 * Checks the readers' small character helpers with literal inputs, where one character or a mode
 * number decides the answer. The digit and code character tests take a mode, and mode 1 adds the
 * blank to what passes. The code character test is also run over all 256 codes against a rule
 * written out here, so a change to the accepted set must be made in both places.
 */
#include "input/reader_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace zelo {
namespace {

TEST(ReaderCharacters, FirstCharacterOfAFourCharacterField) {
    EXPECT_EQ(GETFSTCHR("  12"), '1');
    EXPECT_EQ(GETFSTCHR("    "), ' ');
    EXPECT_EQ(GETFSTCHR("A   "), 'A');
    EXPECT_EQ(GETFSTCHR("   x"), 'x');
    // Only four characters count, whatever the field's length.
    EXPECT_EQ(GETFSTCHR("    9"), ' ');
    // A field shorter than four characters, even an empty one, gives the blank an all-blank field
    // gives.
    EXPECT_EQ(GETFSTCHR(""), ' ');
}

TEST(ReaderCharacters, DigitsAndTheBlankOfModeOne) {
    EXPECT_FALSE(CHKDIGIT(' ', 0));
    EXPECT_TRUE(CHKDIGIT(' ', 1));
    EXPECT_TRUE(CHKDIGIT('7', 0));
    EXPECT_TRUE(CHKDIGIT('7', 1));
    EXPECT_TRUE(CHKDIGIT('0', 0));
    EXPECT_TRUE(CHKDIGIT('9', 2));
    EXPECT_FALSE(CHKDIGIT('a', 1));
    EXPECT_FALSE(CHKDIGIT('.', 0));
}

// Every character code 0..255 against the code-character set written out.
TEST(ReaderCharacters, CodeCharacterSetOfBothModes) {
    const std::string symbols = "!#$%&*+-/:;<=>?@\\_|~";
    // The escaped backslash counts as one character, so a slip in the escaping shows up here as a
    // wrong size.
    ASSERT_EQ(symbols.size(), 20u);
    for (int code = 0; code < 256; ++code) {
        // Codes from 128 on turn negative where char is signed; signed or not, they lie outside
        // both letter ranges.
        const char c = static_cast<char>(code);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool symbol = code < 128 && c != '\0' && symbols.find(c) != std::string::npos;
        EXPECT_EQ(CHKPTCHAR(c, 0), letter || symbol) << "code " << code;
        EXPECT_EQ(CHKPTCHAR(c, 1), letter || symbol || c == ' ') << "code " << code;
    }
}

TEST(ReaderCharacters, CodeCharacterEdgeCases) {
    EXPECT_TRUE(CHKPTCHAR('a', 0));
    EXPECT_TRUE(CHKPTCHAR('A', 0));
    EXPECT_FALSE(CHKPTCHAR('5', 0));
    EXPECT_FALSE(CHKPTCHAR('.', 0));
    EXPECT_FALSE(CHKPTCHAR(' ', 0));
    EXPECT_TRUE(CHKPTCHAR('~', 0));
    EXPECT_TRUE(CHKPTCHAR('\\', 0));
    EXPECT_TRUE(CHKPTCHAR(' ', 1));
    for (char c : std::string(",'\"()[]{}^`"))
        EXPECT_FALSE(CHKPTCHAR(c, 0)) << c;
    // The caller's character is not changed.
    char c = 'q';
    EXPECT_TRUE(CHKPTCHAR(c, 0));
    EXPECT_EQ(c, 'q');
}

TEST(ReaderCharacters, UpCharAndRetTrue) {
    char c = 'g';
    EXPECT_TRUE(UPCHAR(c));
    EXPECT_EQ(c, 'G');
    c = 'G';
    EXPECT_FALSE(UPCHAR(c));
    EXPECT_EQ(c, 'G');
    // In ASCII '{' follows 'z' directly, so this catches a range test that reaches one too far.
    c = '{';
    EXPECT_FALSE(UPCHAR(c));
    EXPECT_EQ(c, '{');
    EXPECT_EQ(RETTRUE(), -1);
}

}  // namespace
}  // namespace zelo

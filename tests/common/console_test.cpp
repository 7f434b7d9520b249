/*
 * Checks the console routines, which write to a log file or to the screen depending on what
 * SETUNITS was last told. With false the log is unit 30, and lines end in CR LF without a leading
 * blank; with true the log unit is the screen, and lines with text get one leading blank and end
 * in a plain line feed. The unit numbers are shared state, so they are reset before and after each
 * test.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

class ConsoleLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        unitNumbers().reset();
        SETUNITS(false);
        ASSERT_EQ(units::open(30, {dir_.file("x.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    }
    void TearDown() override {
        units::closeAll();
        unitNumbers().reset();
    }
    // Closes the unit first so that everything written is in the file; call it only after the last
    // output of a test.
    std::string log() {
        units::close(30);
        return test::slurp(dir_.file("x.log"));
    }
    test::ScratchDir dir_;
};

TEST_F(ConsoleLogTest, LineGetsExactlyNCharactersAndCrLf) {
    PUTLINE("ABC   ", 3);
    EXPECT_EQ(log(), "ABC\r\n");
}

TEST_F(ConsoleLogTest, EmptyLinesAndBlankLines) {
    PUTLINE("ignored", 0);
    BLANKLNS(2);
    BLANKLNS(0);
    EXPECT_EQ(log(), "\r\n\r\n\r\n");
}

TEST_F(ConsoleLogTest, TextWithoutLineEndThenALine) {
    // Lengths of 0 and below write nothing at all, not even a line end.
    PUTTEXT("nothing", 0);
    PUTTEXT("name? ", 6);
    PUTTEXT("xyz", -1);
    PUTLINE("answer", 6);
    EXPECT_EQ(log(), "name? answer\r\n");
}

TEST_F(ConsoleLogTest, MessageLinesAre79Columns) {
    SHOWMSG(" **** Error: -f/-F argument is missing.                ", -1);
    SHOWMSG(std::string(100, 'x'), 0);
    // Two blanks and the trimmed text make 41 columns here, so 38 blanks fill the line to 79. The
    // long text is cut to 77 to leave room for the two blanks.
    const std::string expected = std::string("   **** Error: -f/-F argument is missing.") +
                                 std::string(79 - 41, ' ') + "\r\n" + "  " + std::string(77, 'x') + "\r\n";
    EXPECT_EQ(log(), expected);
}

TEST(Console, ScreenGetsPlainLines) {
    unitNumbers().reset();
    test::ScreenCapture screen;
    PUTLINE("before units", 12);  // before SETUNITS: the screen
    SETUNITS(true);
    EXPECT_FALSE(logMode());
    PUTLINE("ABC   ", 3);
    PUTLINE("", 0);
    PUTTEXT("prompt: ", 8);
    PUTTEXT("x", 0);
    SHOWMSG("message", -1);
    // The prompt ends in one blank, and the message adds the screen's leading blank and its own
    // two, hence four blanks between them.
    EXPECT_EQ(screen.text(), " before units\n ABC\n\nprompt:    message\n");
    unitNumbers().reset();
}

TEST(Console, KeyboardLines) {
    unitNumbers().reset();
    SETUNITS(true);
    test::ScreenCapture screen("   \nname.dat  \r\n");
    Text<12> t("old");
    int n = -1;
    ASSERT_TRUE(GETLINE(t, n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(t.blank());
    // Neither the trailing blanks nor the carriage return count towards n; the text is padded to
    // its 12 characters.
    ASSERT_TRUE(GETLINE(t, n));
    EXPECT_EQ(n, 8);
    EXPECT_EQ(t.view(), "name.dat    ");
    EXPECT_FALSE(GETLINE(t, n));  // end of input is reported, not fatal
    EXPECT_FALSE(WAITRET());
    unitNumbers().reset();
}

TEST(Console, UnitNumbersAndSmallRoutines) {
    unitNumbers().reset();
    EXPECT_FALSE(logMode());  // log unit 0 counts as no log file
    SETUNITS(true);
    const UnitNumbers& u = unitNumbers();
    EXPECT_EQ(u.screen, 6);
    EXPECT_EQ(u.keyboard, 5);
    EXPECT_EQ(u.runFile, 15);
    EXPECT_EQ(u.listing, 16);
    EXPECT_EQ(u.result, 17);
    EXPECT_EQ(u.spare, 18);
    EXPECT_EQ(u.graphics, 12);
    EXPECT_EQ(u.matrix, 13);
    EXPECT_EQ(u.headerText, 20);
    EXPECT_EQ(u.listingTexts, 14);
    EXPECT_EQ(u.coordinates, 19);
    EXPECT_EQ(u.measurements, 21);
    EXPECT_EQ(u.log, 6);
    SETUNITS(false);
    EXPECT_EQ(u.log, 30);
    EXPECT_TRUE(logMode());
    int flag = 7;
    CHKARGFLG(flag);
    EXPECT_EQ(flag, 0);
    Text<10> name("P1");
    CLRNAME(name);
    EXPECT_TRUE(name.blank());
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo

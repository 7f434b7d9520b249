/*
 * Checks the screen control calls against a terminal description whose numbered slots hold
 * capability templates. A call fills in its template and writes the bytes to the screen, so the
 * tests set the slots they need, capture the screen and compare the exact output. The description
 * is shared by the whole process, so the fixture reinitialises it before and after each test.
 */
#include "common/terminal.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "test_support.h"

namespace zelo {
namespace {

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        unitNumbers().reset();
        SETUNITS(true);
        TERMINIT();
    }
    void TearDown() override {
        TERMINIT();
        unitNumbers().reset();
    }
};

TEST_F(TerminalTest, BlankCapabilitiesWriteNothing) {
    test::ScreenCapture screen;
    CURPOS(5, 12);
    CURUP(3);
    CURDOWN(1);
    CURRIGHT(2);
    CURLEFT(2);
    CLRSCR();
    CLREOS();
    CLREOL();
    PUTCAP0();
    SETATTR("NBHU");
    SETSCRREG(3, 10);
    EXPECT_EQ(screen.text(), "");
    EXPECT_EQ(terminalDescription().columns, 80);
    EXPECT_EQ(terminalDescription().rows, 24);
}

TEST_F(TerminalTest, PathFollowsTheHomeVariable) {
    ::setenv("KAVUNI", "/opt/kavuni  ", 1);
    TERMINIT();
    // Trailing blanks of the variable are dropped, and the rest is joined with backslashes even
    // behind a path written with slashes.
    EXPECT_EQ(terminalDescription().path.trimmed(), "/opt/kavuni\\SYSFILES\\TERMCAP");
    ::unsetenv("KAVUNI");
}

TEST_F(TerminalTest, CursorAddressWithDecimalFields) {
    terminalDescription().setSlot(1, "\x1b[%d;%dH");
    test::ScreenCapture screen;
    CURPOS(5, 12);
    CURPOS(0, 200);  // clamped to row 1, column 80
    EXPECT_EQ(screen.text(), "\x1b[05;12H\x1b[01;80H");
}

TEST_F(TerminalTest, CursorAddressWithOffsetFields) {
    terminalDescription().setSlot(1, "\x1b=%+ %+ ");
    test::ScreenCapture screen;
    CURPOS(1, 1);
    // The field "%+ " adds the code of the blank to the number: 1 + 32 = 33, which is "!".
    EXPECT_EQ(screen.text(), "\x1b=!!");
}

TEST_F(TerminalTest, AttributeCombinations) {
    // Each slot prints its own number, so the output shows which slots were used and in what
    // order.
    for (int s = 11; s <= 26; ++s) terminalDescription().setSlot(s, "<" + std::to_string(s) + ">");
    struct Case {
        const char* letters;
        const char* out;
    };
    // Slot 11 comes first in all cases, then at most one slot for the whole combination: "HB"
    // gives 25, not one slot per letter. Case does not matter and unknown letters add nothing.
    for (const Case& c : {Case{"N7", "<11><20>"}, Case{"RBHU", "<11><18>"}, Case{"u", "<11><12>"},
                          Case{"", "<11>"}, Case{"HB", "<11><25>"}, Case{"xyz", "<11>"}}) {
        test::ScreenCapture screen;
        SETATTR(c.letters);
        EXPECT_EQ(screen.text(), c.out) << c.letters;
    }
}

TEST_F(TerminalTest, RepeatedMovesAndNonPositiveCounts) {
    terminalDescription().setSlot(2, "^");
    test::ScreenCapture screen;
    CURUP(3);
    CURUP(0);
    CURUP(-2);
    EXPECT_EQ(screen.text(), "^^^");
}

TEST_F(TerminalTest, ScrollRegionWithDecimalFields) {
    terminalDescription().setSlot(10, "R%d-%d;");
    terminalDescription().setSlot(9, "P%d-%d;");
    test::ScreenCapture screen;
    SETSCRREG(5, 10);
    // Slot 10 receives 1 and 24. Slot 9 then receives the rows on either side of 5 to 10: 1 to 5 -
    // 1 = 4, and 10 + 1 = 11 to 23.
    EXPECT_EQ(screen.text(), "R01-24;P01-04;P11-23;");
}

}  // namespace
}  // namespace zelo

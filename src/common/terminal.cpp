/*
 * Sends terminal control texts taken from a shared description of 128-character slots. TERMINIT
 * sets the size to 80 by 24 and blanks the slots, so setSlot and setNameValueList have to fill
 * them after it, not before. The cursor, clearing and attribute routines write a slot without its
 * trailing blanks, which leaves length 0 for a blank slot. CURPOS and SETSCRREG put their numbers
 * into a copy, so the stored slot keeps its placeholders.
 */
#include "common/terminal.h"

#include <algorithm>

#include "common/console.h"
#include "common/sysserv.h"
#include "common/words.h"

namespace zelo {

void TerminalDescription::setSlot(int i, std::string_view text) {
    char* p = slots.data() + i * 128;
    for (int k = 0; k < 128; ++k) p[k] = static_cast<std::size_t>(k) < text.size() ? text[static_cast<std::size_t>(k)] : ' ';
}

void TerminalDescription::setNameValueList(std::string_view text) {
    // The list starts at the place of slot 37, at 37 * 128 = 4736, and takes 2048 characters, the
    // room of 16 slots. Slots 37 to 52 therefore share their storage with it.
    char* p = slots.data() + 37 * 128;
    for (std::size_t k = 0; k < 2048; ++k) p[k] = k < text.size() ? text[k] : ' ';
}

TerminalDescription& terminalDescription() {
    static TerminalDescription block;
    return block;
}

namespace {

void writeCapability(std::string_view text) { PUTTEXT(text, TRIMLEN(text)); }

void writeSlot(int i) { writeCapability(terminalDescription().slot(i)); }

// std::clamp is undefined when the upper bound is below the lower one, so hi is raised to at least
// 1.
int clamp(int v, int hi) { return std::clamp(v, 1, std::max(hi, 1)); }

// Replaces the first "%d" of work by n in two digits with a leading zero.
bool fillDecimal(std::string& work, int n) {
    const std::size_t p = work.find("%d");
    if (p == std::string::npos) return false;
    if (n < 0 || n > 99) {  // does not fit two digits
        work[p] = '*';
        work[p + 1] = '*';
        return true;
    }
    // 7 becomes 07. The two digits take the two places of %d, so the length of work stays the
    // same.
    work[p] = static_cast<char>('0' + n / 10);
    work[p + 1] = static_cast<char>('0' + n % 10);
    return true;
}

// Replaces the first "%+c" of work by the character of code n + code(c).
bool fillOffset(std::string& work, int n) {
    const std::size_t p = work.find("%+");
    if (p == std::string::npos) return false;
    const char base = p + 2 < work.size() ? work[p + 2] : ' ';
    // With a blank as base, whose code is 32, row 10 gives code 42, an asterisk.
    const char c = static_cast<char>(static_cast<unsigned char>(base) + n);
    work.replace(p, p + 2 < work.size() ? 3 : 2, 1, c);
    work.resize(128, ' ');
    return true;
}

void repeatSlot(int slot, int n) {
    for (int i = 0; i < n; ++i) writeSlot(slot);
}

}  // namespace

void TERMINIT() {
    TerminalDescription& t = terminalDescription();
    const std::string home = GETENVRAW("KAVUNI");
    std::string path(trimRight(home));
    path += "\\SYSFILES\\TERMCAP";
    t.path = path;
    t.columns = 80;
    t.rows = 24;
    t.slots.fill(' ');
}

void TERMINIT2() { TERMINIT(); }

void CURPOS(int row, int column) {
    const TerminalDescription& t = terminalDescription();
    const int r = clamp(row, t.rows);
    const int c = clamp(column, t.columns);
    std::string work(t.slot(1));
    if (work.find("%d") != std::string::npos) {
        // Each call fills the first %d still left, so the row must come before the column: 5 and
        // 12 turn %d;%d into 05;12.
        fillDecimal(work, r);
        fillDecimal(work, c);
    }
    if (work.find("%+") != std::string::npos) {
        fillOffset(work, r);
        fillOffset(work, c);
    }
    writeCapability(work);
}

void CURUP(int n) { repeatSlot(2, n); }
void CURDOWN(int n) { repeatSlot(3, n); }
void CURRIGHT(int n) { repeatSlot(4, n); }
void CURLEFT(int n) { repeatSlot(5, n); }
void CLRSCR() { writeSlot(6); }
void CLREOS() { writeSlot(7); }
void CLREOL() { writeSlot(8); }
void PUTCAP0() { writeSlot(0); }

void SETATTR(std::string_view letters) {
    Text<32> work(letters);
    CNVCASE(1, work);
    const std::string_view w = work.view();
    const bool inverse = w.find('N') != std::string_view::npos || w.find('R') != std::string_view::npos;
    const bool blink = w.find('B') != std::string_view::npos;
    const bool highlight = w.find('H') != std::string_view::npos;
    const bool underline = w.find('U') != std::string_view::npos;
    // Slot 11 goes out on each call, so letters without a match send it alone.
    writeSlot(11);
    // Slot of each combination, indexed by inverse*8 + blink*4 + highlight*2 + underline.
    static constexpr int kSlot[16] = {0, 12, 24, 13, 26, 15, 25, 19, 20, 14, 21, 16, 22, 17, 23, 18};
    // HU gives 2 + 1 = 3 and so slot 13; N alone gives 8 and slot 20.
    const int index = (inverse ? 8 : 0) + (blink ? 4 : 0) + (highlight ? 2 : 0) + (underline ? 1 : 0);
    if (index != 0) writeSlot(kSlot[index]);
}

void SETSCRREG(int top, int bottom) {
    const TerminalDescription& t = terminalDescription();
    const int rows = t.rows;
    const int tp = clamp(top, rows);
    // A bottom outside 1 to rows - 1 stands for the last row. Bounds in falling order are
    // exchanged below: top 20 and bottom 5 give lo 5 and hi 20.
    const int b = bottom >= 1 && bottom < rows ? bottom : rows;
    const int lo = std::min(tp, b);
    const int hi = std::max(tp, b);
    std::string work(t.slot(10));
    const bool region = !trimRight(t.slot(9)).empty();
    if (work.find("%d") != std::string::npos) {
        fillDecimal(work, 1);
        fillDecimal(work, rows);
        writeCapability(work);
        // The rows outside lo to hi go into copies of slot 9: with 24 rows, lo 5 and hi 20, the
        // first copy gets 1 and 4, the second 21 and 23.
        if (region && lo > 1) {
            std::string part(t.slot(9));
            fillDecimal(part, 1);
            fillDecimal(part, lo - 1);
            writeCapability(part);
        }
        if (region && hi < 24) {
            std::string part(t.slot(9));
            fillDecimal(part, hi + 1);
            fillDecimal(part, rows - 1);
            writeCapability(part);
        }
    }
    if (work.find("%+") != std::string::npos) {
        fillOffset(work, 1);
        fillOffset(work, rows);
        writeCapability(work);
        if (lo > 1) {
            fillOffset(work, 1);
            fillOffset(work, lo - 1);
            writeCapability(work);
        }
        if (hi < 24) {
            fillOffset(work, hi + 1);
            fillOffset(work, rows - 1);
            writeCapability(work);
        }
    }
}

}  // namespace zelo

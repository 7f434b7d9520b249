// Unit numbers and the console: every line the program shows goes through
// PUTLINE and PUTTEXT, which send it to the screen or, when the command line
// names a log file, to that file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// The fixed unit numbers of the run's files; all 0 before SETUNITS.
struct UnitNumbers {
    int runFile = 0;   // 15
    int listing = 0;   // 16
    int keyboard = 0;  // 5
    int screen = 0;    // 6
    int result = 0;    // 17
    int spare = 0;     // 18
    int graphics = 0;  // 12
    int matrix = 0;    // 13 (A_MAT)
    int log = 0;       // 30 with a log file, else the screen unit

    // The main routine's own units.
    int headerText = 0;    // 20
    int listingTexts = 0;  // 14
    int coordinates = 0;   // 19
    int measurements = 0;  // 21

    void reset() { *this = UnitNumbers{}; }
};
UnitNumbers& unitNumbers();

// Fills the unit numbers; noLog true makes the log unit the screen unit.
void SETUNITS(bool noLog);

// True when output goes to a log file rather than the screen.
bool logMode();

// Writes the first n characters of text without ending the line.
void PUTTEXT(std::string_view text, int n);
// Writes text as one line; n characters count (0: an empty line).
void PUTLINE(std::string_view text, int n);
void BLANKLNS(int n);
void PUTLINE79(std::string_view text);
void PUTTEXTN(std::string_view text, int n);
// Writes text without its trailing blanks as a message line; position > 0
// first moves the cursor up that many lines.
void SHOWMSG(std::string_view text, int position);

// Reads one keyboard line into text (cut or padded to its length) and sets
// n to its trimmed length. Returns false at the end of input; the caller
// then ends the run.
bool GETLINE(std::span<char> text, int& n);
template <std::size_t N>
bool GETLINE(Text<N>& text, int& n) { return GETLINE(std::span<char>(text.data(), N), n); }
// Waits for one keyboard line; false at the end of input.
bool WAITRET();

// CHKARGFLG (check the argument flag): whether the program was started with
// arguments for a screen-mask program; this system has none, so flag is 0.
void CHKARGFLG(int& flag);
void CLRNAME(Text<10>& name);

}  // namespace zelo

// The terminal-control layer: cursor moves, clearing and display attributes
// written as capability strings of the terminal description. No capability
// is loaded in a batch run, so every output routine writes nothing there.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

struct TerminalDescription {
    int columns = 80;
    int rows = 24;
    // Slots 0-52 of 128 characters; 29-36 and 37-52 form the two item lists.
    std::array<char, 53 * 128> slots{};
    Text<255> path;  // terminal description file

    TerminalDescription() { slots.fill(' '); }
    std::string_view slot(int i) const { return {slots.data() + i * 128, 128}; }
    void setSlot(int i, std::string_view text);
    // The 1024-character list of 4-character items (slots 29-36).
    std::string_view itemList() const { return {slots.data() + 29 * 128, 1024}; }
    // The 2048-character list of NAME=value items (slots 37-52).
    std::string_view nameValueList() const { return {slots.data() + 37 * 128, 2048}; }
    void setNameValueList(std::string_view text);
};
TerminalDescription& terminalDescription();

void TERMINIT();
// TERMINIT2 (the second terminal start-up): the same as TERMINIT.
void TERMINIT2();
void CURPOS(int row, int column);
void CURUP(int n);
void CURDOWN(int n);
void CURRIGHT(int n);
void CURLEFT(int n);
void CLRSCR();
void CLREOS();
void CLREOL();
// PUTCAP0 (put capability 0): writes the terminal's capability slot 0.
void PUTCAP0();
void SETATTR(std::string_view letters);
void SETSCRREG(int top, int bottom);

}  // namespace zelo

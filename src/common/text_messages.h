// Text messages by number from the language file's text table, the
// placeholder expansion they use, and the header box a run shows on the
// screen at start-up.
#pragma once

#include <span>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// Shows text message n (231..430: text-table entry n-230) with up to three
// inserts replacing "%1", "%2", "%3". position > 0 moves the cursor first.
void MSGTXT(int n, int position, std::string_view insert1 = " ",
            std::string_view insert2 = " ", std::string_view insert3 = " ");

// Expands template into result (both of the caller's length): "%1", "%2"
// and "%3" become the inserts, each taken as its first 50 characters
// without leading and trailing blanks (a blank insert gives one blank),
// "%%" becomes "%". The result is cut at its length and blank-filled
// behind the text. A percent sign followed by anything else, or at the
// template's end, shows the template and stops the program (status 2).
void ERRORG(std::string_view templateText, std::span<char> result, std::string_view insert1,
            std::string_view insert2, std::string_view insert3);
template <std::size_t N>
void ERRORG(std::string_view templateText, Text<N>& result, std::string_view insert1, std::string_view insert2,
            std::string_view insert3) {
    ERRORG(templateText, std::span<char>(result.data(), N), insert1, insert2, insert3);
}

// text = text-table entry n (1..200), cut or padded to the length of text;
// blank for any other n.
void GETTXT(int n, std::span<char> text);
template <std::size_t N>
void GETTXT(int n, Text<N>& text) { GETTXT(n, std::span<char>(text.data(), N)); }

// The header box: title with the version, a rule and the capacities of the
// system with their captions (text-table entries 190 to 197). The screen
// unit is not used.
void SHOWHEAD(int screenUnit, std::string_view version, int newPoints, int unknowns, int stationSets, int points,
              int observations);

}  // namespace zelo

// The listing-text table: headings, captions and the page header of the
// printed listing, loaded from the listing-text file of a language number;
// the page header of the listing and the 15-column real field.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

struct ListingTextTable {
    static constexpr int kLines = 235;
    std::array<Text<133>, kLines + 1> lines;  // 1-based; lines[0] unused
    // The coordinate system's variant headings stand in the table.
    bool headingsExchanged = false;

    Text<133>& line(int i) { return lines[static_cast<std::size_t>(i)]; }
    const Text<133>& line(int i) const { return lines[static_cast<std::size_t>(i)]; }
    void reset() { *this = ListingTextTable{}; }
};
ListingTextTable& listingTexts();

// The variant headings of the French coordinate systems: copies lines 193 to
// 208, each whole, onto lines 111, 81, 124, 7, 15, 130, 131, 137, 138 and
// 167 to 173 (in this pairing) and marks the table. Repeating it changes
// nothing; it lasts until the texts are loaded again.
void exchangeHeadings(ListingTextTable& texts);

// Loads the listing texts of language number language (0 to 9) from
// home/TEXT/TEXT<language>.<characters 3 and 4 of version>, read on unit.
// home is in and out: when blank, it receives the home directory found
// (-e, else KORVANT, else KAVUNI, else the built-in home directory), so
// that later loads use the same directory. A failed load raises message
// 1006 with the language number as context and gives false.
bool RDTEXTF(std::span<char> home, int language, int unit, std::string_view version);
template <std::size_t N>
bool RDTEXTF(Text<N>& home, int language, int unit, std::string_view version) {
    return RDTEXTF(std::span<char>(home.data(), N), language, unit, version);
}

// Starts a listing page: counts it, puts the page number into columns
// 107-110 of line 2 and writes lines 1 to 3 to the listing.
void NEWPAGE();

// value in a 15-character field with decimals decimals; a value that does
// not fit shows eight asterisks. With 0 decimals the decimal point becomes
// a blank.
void FMTF15(Text<15>& text, float value, int decimals);
void FMTF15D0(Text<15>& text, float value);

}  // namespace zelo

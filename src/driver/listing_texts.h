// The listing-text table: headings, captions and the page header of the
// printed listing, loaded from the listing-text file of a language number.
#pragma once

#include <array>

#include "runtime/text.h"

namespace zelo {

struct ListingTextTable {
    static constexpr int kLines = 235;
    std::array<Text<133>, kLines + 1> lines;  // 1-based; lines[0] unused

    Text<133>& line(int i) { return lines[static_cast<std::size_t>(i)]; }
    const Text<133>& line(int i) const { return lines[static_cast<std::size_t>(i)]; }
    void reset() { *this = ListingTextTable{}; }
};
ListingTextTable& listingTexts();

}  // namespace zelo

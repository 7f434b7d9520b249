// The statistics block that closes an observation listing: the count of
// standardised residuals above the listing threshold with the largest of
// them, the list of the five largest, and the reliability characteristics
// (or their robust counterparts), to the listing and to the XML result
// file. The planimetric and the altimetric listing write it from their own
// listing-text lines.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace zelo {

// |wi| at or above this marks a standardised residual that is not
// determinable (an uncontrolled observation).
inline constexpr float kIndeterminateWi = 1e32f;

// The standardised residuals above the listing threshold: their count, the
// largest (kIndeterminateWi when an uncontrolled one is among them) and the
// largest determinable one (0 when there is none), with their observation
// numbers.
struct WiFigures {
    int count = 0;
    float threshold = 0.0f;
    float largest = 0.0f;
    int largestNumber = 0;
    float largestDeterminable = 0.0f;
    int largestDeterminableNumber = 0;
};

// One place of the list of the five largest; number 0 leaves it empty.
struct WiListEntry {
    float absWi = 0.0f;
    int number = 0;
    std::string_view code;
};

// What closes the block: delta0, the error of the second kind (percent)
// and, in robust mode, the robust constant k.
struct WiCharacteristics {
    bool robust = false;
    float delta0 = 0.0f;
    float robustConstant = 0.0f;
    float secondKindError = 0.0f;
};

// The listing-text lines of one listing's block and the columns in which
// the two listings differ.
struct WiStatisticsTexts {
    int countLine = 0;            // count 3-6, threshold 19-24, largest 50-55, its number 80-84
    int determinableLine = 0;     // the largest determinable |wi| 50-55 and its number 80-84
    int characteristicsLine = 0;  // delta0 27-33, error of the second kind 50-55
    std::size_t listTitleColumns = 133;  // columns of the list's title line written
    int uncertaintyColumn = 57;   // first column of the F6.2 of delta0 - k in the robust line
};

// Receives each line of the block as it is written.
using ListingLineWriter = std::function<void(std::string_view)>;

// Whether the block starts a new page: at or above linesPerPage - 6 - d
// used lines, d = 1 with a largest determinable |wi|, lowered by 2 in a
// pre-analysis.
bool wiStatisticsStartPage(int usedLines, int linesPerPage, bool determinable, bool preAnalysis);

// The count line, the line of the largest determinable |wi| when the
// largest is not determinable, and the biggestWi element.
void writeLargestWi(const WiFigures& figures, const WiStatisticsTexts& texts, const ListingLineWriter& write);

// A blank line, the title, heading and rule of the list, a line per entry
// with a number (rank, number, code, |wi|) and its wi element, all inside
// listWi.
void writeListOfFive(const std::array<WiListEntry, 5>& top, const WiStatisticsTexts& texts,
                     const ListingLineWriter& write);

// The characteristics line (or the robust one) and its XML element.
void writeWiCharacteristics(const WiCharacteristics& c, const WiStatisticsTexts& texts,
                            const ListingLineWriter& write);

}  // namespace zelo

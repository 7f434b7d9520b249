/*
 * Builds the closing lines of an observation listing by laying edited numbers over 133-column
 * template lines, and hands largely the same edited strings to the XML calls, so that both outputs
 * agree to the digit. The writers keep no state between calls: figures, template numbers and the
 * line receiver come in as arguments. wiStatisticsStartPage only decides about the page and writes
 * nothing.
 */
#include "listing/wi_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "listing/listing_lines.h"
#include "xmlout/xml_observations.h"

namespace zelo {

namespace {

constexpr std::size_t kLineLength = 133;

// Lines of the listing-text table shared by both listings.
constexpr int kMarkers = 45;
constexpr int kRobustCharacteristics = 163;
constexpr int kLargestWiTitle = 185;
constexpr int kLargestWiHeading = 186;
constexpr int kLargestWiRule = 187;

// Pads the template to the full width, so that a field can be put at a column behind the end of a
// short text.
std::string wholeLine(std::string_view text) {
    std::string line = lines::blank(kLineLength);
    lines::put(line, 1, text);
    return line;
}

// An integer from a float only within the range an integer field can show:
// beyond it the value is pinned, so that the field fills with asterisks.
int boundedInteger(double v) {
    // Only a NaN differs from itself. It becomes 0 here because clamp would let it through and its
    // conversion to int is undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

}  // namespace

// With 60 lines per page the limit is 53 used lines when there is a determinable value and 54
// without one; in a pre-analysis it is 55 and 56.
bool wiStatisticsStartPage(int usedLines, int linesPerPage, bool determinable, bool preAnalysis) {
    int d = determinable ? 1 : 0;
    if (preAnalysis) d -= 2;
    return usedLines >= linesPerPage - d - 6;
}

void writeLargestWi(const WiFigures& f, const WiStatisticsTexts& texts, const ListingLineWriter& write) {
    const bool indeterminate = f.largest >= kIndeterminateWi;
    const std::string count = lines::edited("(I4)", f.count);
    const std::string threshold = lines::edited("(F6.1)", f.threshold);
    std::string line = wholeLine(lines::text(texts.countLine));
    lines::put(line, 3, count);
    lines::put(line, 19, threshold);
    std::string value, at;
    if (f.count > 0) {
        // The indeterminate mark of 1e32 cannot be shown in F6.1, so six columns of the marker
        // line take its place; the XML element gets the word indet.
        value = indeterminate ? std::string(lines::text(kMarkers, 51, 56)) : lines::edited("(F6.1)", f.largest);
        at = lines::edited("(I5)", f.largestNumber);
        lines::put(line, 50, value);
        lines::put(line, 80, at);
    } else {
        // Index 33 is column 34. With nothing counted the rest of the template is blanked, while
        // the count and the threshold, which end at column 24, stay.
        std::fill(line.begin() + 33, line.end(), ' ');
    }
    write(line);
    // The texts the XML element's optional values point into live to its call.
    OptionalText detValue, detAt;
    std::string d, dAt;
    if (f.largestDeterminable > 0.0f) {
        d = lines::edited("(F6.1)", f.largestDeterminable);
        dAt = lines::edited("(I5)", f.largestDeterminableNumber);
        if (indeterminate) {
            std::string second = wholeLine(lines::text(texts.determinableLine));
            lines::put(second, 50, d);
            lines::put(second, 80, dAt);
            write(second);
        }
        // Set whether or not the second line was written: the XML element carries the largest
        // determinable value in both cases.
        detValue = d;
        detAt = dAt;
    }
    XMLBIGWI(count, threshold, indeterminate ? std::string("indet") : value, at, detValue, detAt);
}

void writeListOfFive(const std::array<WiListEntry, 5>& top, const WiStatisticsTexts& texts,
                     const ListingLineWriter& write) {
    // Opens the element that XMLLWIC closes after the loop, even when no place is filled.
    XMLLWIO();
    write(" ");
    const std::string_view title = lines::text(kLargestWiTitle);
    write(wholeLine(title.substr(0, std::min(title.size(), texts.listTitleColumns))));
    write(wholeLine(lines::text(kLargestWiHeading)));
    write(wholeLine(lines::text(kLargestWiRule)));
    for (std::size_t r = 0; r < top.size(); ++r) {
        const WiListEntry& e = top[r];
        // An empty place is skipped without renumbering: if only the second is empty, the ranks
        // shown are 1, 3, 4 and 5.
        if (e.number == 0) continue;
        const std::string rank = lines::edited("(I1)", static_cast<int>(r + 1));
        const fmt::Value values[] = {e.number, e.code, e.absWi};
        std::string line = lines::blank(kLineLength);
        lines::put(line, 6, rank);
        // Starting at column 9, the number takes columns 9-13, the code 18-19 and |wi| 24-31.
        lines::put(line, 9, fmt::writeRecord(fmt::formatCache("(I5,4X,A2,4X,F8.1)"), values));
        write(line);
        XMLWI(rank, lines::edited("(I5)", e.number), e.code, lines::edited("(F8.1)", e.absWi));
    }
    XMLLWIC();
}

void writeWiCharacteristics(const WiCharacteristics& c, const WiStatisticsTexts& texts,
                            const ListingLineWriter& write) {
    if (c.robust) {
        std::string line = wholeLine(lines::text(kRobustCharacteristics));
        const std::string factor = lines::edited("(F6.2)", c.delta0);
        const std::string uncertainty = lines::edited("(F6.2)", c.delta0 - c.robustConstant);
        // The fraction is cut off, not rounded: 19.9 percent shows as 19.
        const std::string percent = lines::edited("(I2)", boundedInteger(c.secondKindError));
        lines::put(line, 24, factor);
        lines::put(line, texts.uncertaintyColumn, uncertainty);
        lines::put(line, 107, percent);
        write(line);
        XMLROBCH(factor, percent, uncertainty);
    } else {
        std::string line = wholeLine(lines::text(texts.characteristicsLine));
        const std::string limit = lines::edited("(F7.1)", c.delta0);
        const std::string percent = lines::edited("(F6.1)", c.secondKindError);
        lines::put(line, 27, limit);
        lines::put(line, 50, percent);
        write(line);
        XMLROBCH(limit, percent);
    }
}

}  // namespace zelo

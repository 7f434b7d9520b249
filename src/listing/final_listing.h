// The final part of a job's listing: the final coordinate list, the total
// of the job's numbered messages and the control-card summary table.
#pragma once

#include <array>
#include <string>

#include "listing/final_results.h"

namespace zelo {

// The row record of the control-card summary table: seven slots A to G,
// each empty, an integer or a real. On most cards slot A shows the value of
// card column 11, B column 23, C 35, D 58, E 64, F 71 and G 76.
struct CardSummaryRow {
    enum Kind : int { Empty = 0, Integer = 1, Real = 2 };
    static constexpr int kSlots = 7;
    std::array<float, kSlots> reals{};
    std::array<int, kSlots> integers{};
    std::array<int, kSlots> kinds{};

    // slot is 'A' to 'G'.
    void setInteger(char slot, int value);
    void setReal(char slot, float value);
    void clear() { *this = CardSummaryRow{}; }
};

// The 133-character row line of card `card` from the row record, put over
// what the caller already placed into line (the keyword, free texts).
std::string formatCardRow(int card, std::string line, const CardSummaryRow& row);

// FMTROW (format a row): formats the row into line, writes it to the
// listing without trailing blanks, empties the record and blanks the line.
void FMTROW(int card, std::string& line, CardSummaryRow& row);

// WRFINAL (write the final listing): the last step of every job that
// produced results, after WRRESUL with the same inputs (the origin's y and
// x as they were before WRRESUL). Leaves the page counter at -1.
void WRFINAL(const FinalResultsInputs& inputs);

}  // namespace zelo

// The relative height precision of the point pairs of card 55 and the
// largest effects of undetected errors on the height differences of the
// pairs of card 65: listing pages of their own and the XML elements of
// type "altimetric". Run at the end of the height adjustment.
#pragma once

#include <span>

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

struct HeightPairResults {
    const ReaderTables& job;
    const AdjustmentTables& adjustment;
    std::span<const float> matrix;  // the final inverse, position 1 at element 0
    int n;                          // the height equation rows
};

// Card 55: mean error of the height difference of each pair.
void relativeHeightPrecision(const HeightPairResults& in);
// Card 65: largest effect of an undetected observation error on the height
// difference of each pair, with the observation number causing it.
void relativeHeightRectangles(const HeightPairResults& in);

}  // namespace zelo

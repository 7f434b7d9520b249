// The network-graphics file: the header lines of each part's records and
// the planimetric records (points, observations, shifts, ellipses,
// reliability) that a plotting program reads by column.
#pragma once

#include <string_view>

#include "adjust/adjustment_tables.h"
#include "common/listing_texts.h"
#include "input/reader_tables.h"
#include "runtime/text.h"

namespace zelo {

struct JobTitle;
struct ControlParameters;

enum class GraphicsPart { Planimetric, Altimetric };

// The header lines of a part's records in the graphics file.
void writeGraphicsHeader(int unit, GraphicsPart part, const JobTitle& title, const ListingTextTable& texts,
                         std::string_view date, const ControlParameters& cp, bool listBEmpty);

// WRIPL (write the planimetric graphics records) to the graphics file:
// the points, the midpoints of the relative-ellipse and relative-rectangle
// pairs, the observed lines (MESSUNGEN), the total corrections of the new
// points (VERSCHIEBUNGEN), the absolute and relative error ellipses
// (ELLIPSEN) and the relative rectangles (ZUVERLAESSIGKEIT). Every keyword
// line is written, also over an empty section. A rectangle whose largest
// effect comes from an uncontrolled row gets -999.0 in the rectangle table
// itself, as the final results then read it. A pair beyond the rows its
// relative table holds counts as not computed.
void WRIPL(const ReaderTables& job, const AdjustmentTables& adjustment);

// IPLNAME (point name for the graphics file): the name in a 14-character
// field (blank-padded or cut), then into nameOut whole for flag 0, its
// first 13 characters and a blank for flag 1; any other flag leaves
// nameOut as it is.
void IPLNAME(int flag, std::string_view nameIn, Text<14>& nameOut);

}  // namespace zelo

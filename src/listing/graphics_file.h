// The network-graphics file: the header lines of each part's records and
// the planimetric records (points, observations, shifts, ellipses,
// reliability) that a plotting program reads by column.
#pragma once

#include <string_view>

#include "adjust/adjustment_tables.h"
#include "common/listing_texts.h"
#include "input/reader_tables.h"

namespace zelo {

struct JobTitle;
struct ControlParameters;

enum class GraphicsPart { Planimetric, Altimetric };

// The header lines of a part's records in the graphics file.
void writeGraphicsHeader(int unit, GraphicsPart part, const JobTitle& title, const ListingTextTable& texts,
                         std::string_view date, const ControlParameters& cp, bool listBEmpty);

// WRIPL (write the planimetric graphics records): points, observations,
// shifts, ellipses and reliability, read from the job's tables.
void WRIPL(const ReaderTables& job, const AdjustmentTables& adjustment);

}  // namespace zelo

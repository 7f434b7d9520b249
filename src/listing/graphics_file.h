// The network-graphics file: the header lines of each part's records and
// the planimetric records (points, observations, shifts, ellipses,
// reliability) that a plotting program reads by column.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

#include "adjust/adjustment_tables.h"
#include "common/listing_texts.h"
#include "input/reader_tables.h"
#include "runtime/format.h"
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

// What the writers of the planimetric and of the height records share: the
// records of a format to the graphics unit through one buffer, the keyword
// lines of the sections, and the point rows and names of the job.
class GraphicsRecordWriter {
protected:
    explicit GraphicsRecordWriter(const PointTable& points);

    void write(const fmt::Format& form, std::initializer_list<fmt::Value> values);
    // A section's keyword at column 57.
    void keyword(std::string_view text);
    bool validRow(int row) const { return row >= 1 && row <= pointCount_; }
    // The graphics name of a point row: the whole key (flag 0) or the
    // target form of 13 characters (flag 1).
    Text<14> name(int row, int flag) const;

    const PointTable& points_;
    const int unit_;
    const int pointCount_;

private:
    std::string record_;
};

// The pair-midpoint record of two point rows: '3', the shown pair key
// (first row x 10000 + second row, in the 7 columns of its field), the mean
// of the two points' y and x in metres, and the two keys.
void writeGraphicsPairMidpoint(int unit, const PointTable& points, const PointPair& pair);

// The entries of two pair lists in the order of the graphics file: every
// entry of the first list, then every entry of the second list whose two
// rows do not stand as a pair in the first (found through a hash set of the
// first list's pairs). visit(list, entry) gets 1 or 2 and the entry number.
template <class Visit>
void forEachPairOfBothLists(const PointPairList& first, const PointPairList& second, Visit&& visit) {
    std::unordered_set<std::int64_t> inFirst;
    inFirst.reserve(static_cast<std::size_t>(first.count > 0 ? first.count : 0));
    for (int i = 1; i <= first.count; ++i) {
        inFirst.insert(pointPairKey(first[i]));
        visit(1, i);
    }
    for (int i = 1; i <= second.count; ++i)
        if (inFirst.count(pointPairKey(second[i])) == 0) visit(2, i);
}

// IPLNAME (point name for the graphics file): the name in a 14-character
// field (blank-padded or cut), then into nameOut whole for flag 0, its
// first 13 characters and a blank for flag 1; any other flag leaves
// nameOut as it is.
void IPLNAME(int flag, std::string_view nameIn, Text<14>& nameOut);

}  // namespace zelo

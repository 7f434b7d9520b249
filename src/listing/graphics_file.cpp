/*
 * Writes the fixed-column graphics records of a job through numbered output units. Separate entry
 * points write the header records and the midpoint record of a point pair. The plan part runs as a
 * fixed sequence of sections: points and pair midpoints first, then observed lines, corrections,
 * ellipses and reliability, each of these last four under a keyword record. Sections read the job
 * and adjustment tables by 1-based index and pass over rows that fail their checks. The last
 * section also changes the table it prints from, so code that reads the rectangles afterwards sees
 * the altered values.
 */
#include "listing/graphics_file.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/console.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "listing/list_positions.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

void writeGraphicsHeader(int unit, GraphicsPart part, const JobTitle& title, const ListingTextTable& texts,
                         std::string_view date, const ControlParameters& cp, bool listBEmpty) {
    // Words 6 to 10 of the title are left out; the nine taken fill one record of five and one of
    // four words.
    const fmt::Value titleWords[] = {title.words[1], title.words[2], title.words[3], title.words[4], title.words[5],
                                     title.words[11], title.words[12], title.words[13], title.words[14]};
    for (const std::string& r : fmt::writeRecords(fmt::formatCache("(5A8,/,4A8)"), titleWords))
        units::writeRecord(unit, r);
    Text<133> dateLine = texts.line(part == GraphicsPart::Planimetric ? 113 : 114);
    // The date starts in column 18 and its 63 characters reach exactly to column 80 (18 + 63 - 1),
    // where the record is cut.
    dateLine.put(18, Text<63>(date).view());
    units::writeRecord(unit, dateLine.sub(1, 80));
    // Without list B entries the altimetric header still has its full layout, but these three
    // figures are written as zero rather than taken from the control parameters.
    const bool zeroed = part == GraphicsPart::Altimetric && listBEmpty;
    const float param2 = zeroed ? 0.0f : cp.PlotParam2;
    const float param3 = zeroed ? 0.0f : cp.PlotParam3;
    const float reliabilityValue = zeroed ? 0.0f : cp.ReliabilityValue;
    // The configured mode applies to the planimetric part alone; the altimetric part is written
    // with mode 2 whatever the control parameters say.
    const int mode = part == GraphicsPart::Planimetric ? cp.ReliabilityMode : 2;
    // The order follows the columns of the form below, not the numbering of the parameters:
    // PlotParam1 comes after 2 and 3, and PlotParam4 closes the last record.
    const fmt::Value values[] = {cp.PlotScale, cp.PlotSizeFactor, cp.PlotAngle, param2,          param3,
                                 cp.PlotParam1, mode,             reliabilityValue, cp.PlotParam4};
    // The slashes split this into four records. The second holds constants alone, so it takes no
    // entry of the value list.
    const fmt::Format& form = fmt::formatCache(
        "(2F10.2,10X,F10.2,/,'        1.        1.        1.        1.',/,2F10.4,'        1.',F10.4,I10,F10.4,/,"
        "'        2.        5.        2.',F10.2)");
    for (const std::string& r : fmt::writeRecords(form, values)) units::writeRecord(unit, r);
}

// The count is capped at the table's capacity, so loops up to pointCount_ stay inside the stored
// rows even when the table reports more points.
GraphicsRecordWriter::GraphicsRecordWriter(const PointTable& points)
    : points_(points),
      unit_(unitNumbers().graphics),
      pointCount_(std::min(points.count(), points.capacity())) {}

// Formats into the member record_, which every call overwrites; its content is good until the next
// write.
void GraphicsRecordWriter::write(const fmt::Format& form, std::initializer_list<fmt::Value> values) {
    fmt::writeRecordInto(record_, form, std::span<const fmt::Value>(values.begin(), values.size()));
    units::writeRecord(unit_, record_);
}

// The 56 blanks put the keyword in column 57.
void GraphicsRecordWriter::keyword(std::string_view text) {
    units::writeRecord(unit_, std::string(56, ' ') + std::string(text));
}

// The row indexes the point table directly, so callers check it first. A flag other than 0 or 1
// returns the name as default-constructed, because IPLNAME then leaves it alone.
Text<14> GraphicsRecordWriter::name(int row, int flag) const {
    Text<14> out;
    IPLNAME(flag, points_.key(row).view(), out);
    return out;
}

// Both rows must be valid, as nothing is checked here. The factor 0.5e-4 takes the mean and
// converts 0.1 mm to metres in one step: 1000000 and 3000000 give 200.0000. The record opens with
// 3, where the point records of the plan part open with 0 or 1.
void writeGraphicsPairMidpoint(int unit, const PointTable& points, const PointPair& pair) {
    const double y = (points.y[pair.first] + points.y[pair.second]) * 0.5e-4;
    const double x = (points.x[pair.first] + points.x[pair.second]) * 0.5e-4;
    Text<14> first;
    Text<14> second;
    IPLNAME(0, points.key(pair.first).view(), first);
    IPLNAME(0, points.key(pair.second).view(), second);
    const fmt::Value values[] = {static_cast<long long>(pointPairShownNumber(pair)), y, x, first, second};
    units::writeRecord(unit, fmt::writeRecord(fmt::formatCache("('3',19X,I7,2F14.4,2A14)"), values));
}

// Flag 0 hands back all 14 characters, flag 1 the first 13, which suits the A13 columns of the
// observed lines. Any other flag leaves nameOut as the caller had it.
void IPLNAME(int flag, std::string_view nameIn, Text<14>& nameOut) {
    const Text<14> work(nameIn);
    if (flag == 0) {
        nameOut = work;
    } else if (flag == 1) {
        nameOut = work.sub(1, 13);
    }
}

namespace {

// The figure a graphics record shows for a value that is missing.
constexpr float kMissingFigure = -999.0f;
// The scale of the absolute ellipse axes in program-version mode 1.
constexpr float kModeOneScale = 2.45f;

// The three code sets do not overlap. A station outside the session branch whose code is in
// neither the direction nor the distance set yields no plan line.
bool isDirectionType(const Text<2>& t) { return t == "RI" || t == "AZ" || t == "AP"; }
bool isDistanceType(const Text<2>& t) { return t == "DS" || t == "DP" || t == "DB"; }
bool isHeightType(const Text<2>& t) { return t == "HW" || t == "DH" || t == "HH"; }

// Keeps references to the tables, so these must outlive the writer. The program-version mode is
// read once, at construction.
class PlanGraphicsWriter : GraphicsRecordWriter {
public:
    PlanGraphicsWriter(const ReaderTables& job, const AdjustmentTables& adjustment)
        : GraphicsRecordWriter(job.points), job_(job), adj_(adjustment), mode_(controlParameters().ProgVersion) {}

    // The order of these calls is the order of the sections in the output.
    void run() {
        points();
        pairMidpoints();
        observedLines();
        displacements();
        ellipses();
        reliability();
    }

private:
    // Table coordinates are in 0.1 mm: 12345678 becomes 1234.5678.
    double metres(double tableValue) const { return tableValue * 1e-4; }

    // 1. Points 2..n: the new-point flag from a row -> list-A position map.
    void points() {
        const PointTable& p = job_.points;
        // The map is indexed by point row; a position above zero means that the row occurs in list
        // A.
        const std::vector<int> inListA = firstPositions(job_.lists.listA, job_.lists.listALength, pointCount_);
        const fmt::Format& shortForm = fmt::formatCache("(I1,A14,5X,I7,2F14.4,10X,I3,A14)");
        const fmt::Format& textForm = fmt::formatCache("(I1,A14,5X,I7,2F14.4,10X,I3,12X,A)");
        for (int k = 2; k <= pointCount_; ++k) {
            const int flag = inListA[static_cast<std::size_t>(k)] > 0 ? 1 : 0;
            const Text<14> key = name(k, 0);
            const double y = metres(p.y[k]);
            const double x = metres(p.x[k]);
            const int count = p.positionObsCount[k];
            const Text<24>& text = p.text[k];
            if (text.blank()) {
                write(shortForm, {flag, key, k, y, x, count});
            } else {
                // The text is trimmed and printed with an A of no fixed width, so the record's
                // length follows the text.
                write(textForm, {flag, key, k, y, x, count, text.trimmed()});
            }
        }
    }

    // A pair of a list is written when its table holds a computed row.
    static bool ellipseComputed(const RelativeEllipseTable& t, int i) { return i <= t.capacity() && t.flag[i] != 'T'; }
    // The capacity test must come first: a pair list may run past the result table, and the flag
    // of such a pair must not be read.
    static bool rectangleComputed(const RelativeRectangleTable& t, int i) {
        return i <= t.capacity() && t.flag[i] != 'T';
    }

    // A pair with an invalid row is dropped silently, before its rows index the point table.
    void midpoint(const PointPair& pair) {
        if (!validRow(pair.first) || !validRow(pair.second)) return;
        writeGraphicsPairMidpoint(unit_, job_.points, pair);
    }

    // 2. Midpoints: the ellipse pairs, then the rectangle pairs that are not
    // ellipse pairs (by their two rows, in a hash set).
    void pairMidpoints() {
        const PointPairList& ellipsePairs = job_.pairs.plan1;
        const PointPairList& rectanglePairs = job_.pairs.plan2;
        const RelativePairResults& rel = adj_.relativePairs;
        forEachPairOfBothLists(ellipsePairs, rectanglePairs, [&](int list, int i) {
            // The index i counts within the list named by the first argument, and the result
            // tables run parallel to their own lists, so list and table must be chosen together.
            if (list == 1 ? ellipseComputed(rel.ellipses, i) : rectangleComputed(rel.rectangles, i))
                midpoint(list == 1 ? ellipsePairs[i] : rectanglePairs[i]);
        });
    }

    // 3. MESSUNGEN: session lines of the similarity-tied local-coordinate
    // groups, direction and distance lines of the rows with sigma > 0.
    void observedLines() {
        keyword("MESSUNGEN");
        const StationTable& st = job_.stations;
        const ObservationTable& obs = job_.observations;
        const fmt::Format& sessionForm = fmt::formatCache("(2X,2I8,15X,'1',14X,A14,A14,4X,A22)");
        const fmt::Format& directionForm = fmt::formatCache("(2X,2I8,28X,'1.',A14,A13)");
        const fmt::Format& distanceForm = fmt::formatCache("(2X,2I8,20X,' 1      1.',A14,A13)");
        const int stations = std::min(st.count(), st.capacity());
        const int lastRow = std::min(obs.count(), obs.capacity());
        for (int s = 1; s <= stations; ++s) {
            // rangeEnd holds cumulative last rows: with 4 for the station before and 9 for this
            // one, rows 5 to 9 belong here. Station 1 relies on entry 0. An empty range gives
            // first > last.
            const int first = st.rangeEnd[s - 1] + 1;
            const int last = std::min(st.rangeEnd[s], lastRow);
            const Text<2>& type = st.typeCode[s];
            // A GPS height session holds one height per row, no positions:
            // its lines are the height part's.
            if (type == "LH") continue;
            if ((st.sessionFlag[s] & 1) != 0) {
                // The empty range has to be caught here, because the next line reads row first
                // before any loop bound applies.
                if ((st.affineFlag[s] & 1) != 0 || first > last) continue;
                const int firstPoint = obs.target[first];
                if (!validRow(firstPoint)) continue;
                // Each point takes two consecutive rows, of which the first supplies the target:
                // rows 5 to 10 are read at 5, 7 and 9. The lines fan out from the session's first
                // point, and the first of them joins that point to itself.
                for (int i = first; i <= last; i += 2) {
                    const int point = obs.target[i];
                    if (!validRow(point)) continue;
                    write(sessionForm,
                          {firstPoint, point, name(firstPoint, 0), name(point, 1), st.sessionText[s]});
                }
                continue;
            }
            if (isHeightType(type)) continue;
            const bool direction = isDirectionType(type);
            if (!direction && !isDistanceType(type)) continue;
            const int station = st.stationPoint[s];
            if (!validRow(station)) continue;
            const Text<14> stationName = name(station, 0);
            for (int i = first; i <= last; ++i) {
                // Written as a negated comparison so that a NaN accuracy is passed over too, along
                // with zero and negative ones.
                if (!(obs.accuracy[i] > 0.0f)) continue;
                const int target = obs.target[i];
                if (!validRow(target)) continue;
                write(direction ? directionForm : distanceForm, {station, target, stationName, name(target, 1)});
            }
        }
    }

    // The rows of the new points: list A positions 1..the number of points
    // with coordinate unknowns, within the list and the result table.
    int newPointCount() const {
        const int n = parameterCounts().pointCount;
        // The smallest bound wins: 120 points with capacities of 100 and 150 give 100. A negative
        // count becomes 0, so the loops do not run.
        return std::max(0, std::min({n, job_.lists.listACapacity(), adj_.newPoints.capacity()}));
    }

    // 4. VERSCHIEBUNGEN: the total corrections of the new points.
    void displacements() {
        keyword("VERSCHIEBUNGEN");
        if (job_.lists.listALength <= 0) return;
        const NewPointResults& np = adj_.newPoints;
        const fmt::Format& form = fmt::formatCache("(2X,I8,2F10.1,18X,A14)");
        for (int k = 1, n = newPointCount(); k <= n; ++k) {
            // Two indexes are in play: k is the list position and addresses the results, row is
            // the point row and addresses names and the printed number. Swapping them would attach
            // corrections to the wrong points.
            const int row = job_.lists.listA[static_cast<std::size_t>(k)];
            if (!validRow(row)) continue;
            write(form, {row, np.totalDy[k], np.totalDx[k], name(row, 0)});
        }
    }

    // 5. ELLIPSEN: with a determined m0, the point ellipses scaled by m0
    // (and 2.45 in mode 1), then the relative ellipses as computed.
    void ellipses() {
        keyword("ELLIPSEN");
        const JobResultCells& r = adj_.results;
        const int n = newPointCount();
        // This return also skips the relative ellipses further down; the section then consists of
        // its keyword record alone.
        if (n <= 0 || !r.m0PlanValid) return;
        // In mode 1 an m0 of 0.8 gives 2.45 * 0.8 = 1.96, so an axis of 10 is written as 19.6; in
        // other modes it is written as 8.0.
        const float scale = (mode_ == 1 ? kModeOneScale : 1.0f) * r.m0Plan;
        const NewPointResults& np = adj_.newPoints;
        const fmt::Format& form = fmt::formatCache("(2X,I8,2F10.1,F10.4,8X,2A14,I2)");
        // Point ellipses share the form of the relative ones, which name two points; the blank
        // fills the second name column.
        const Text<14> blank;
        for (int k = 1; k <= n; ++k) {
            const int row = job_.lists.listA[static_cast<std::size_t>(k)];
            if (!validRow(row)) continue;
            const float a = np.ellipseA[k] * scale;
            const float b = np.ellipseB[k] * scale;
            write(form, {row, a, b, np.ellipseAzimuth[k], name(row, 0), blank, mode_});
        }
        const PointPairList& pairs = job_.pairs.plan1;
        const RelativeEllipseTable& t = adj_.relativePairs.ellipses;
        for (int i = 1; i <= pairs.count; ++i) {
            const PointPair& pair = pairs[i];
            if (!ellipseComputed(t, i) || !validRow(pair.first) || !validRow(pair.second)) continue;
            // The axes go out without the scale used above; applying it here would change figures
            // meant to appear as computed.
            write(form, {static_cast<long long>(pointPairShownNumber(pair)), t.meanErrorA[i], t.meanErrorB[i],
                         t.azimuthA[i], name(pair.first, 0), name(pair.second, 0), mode_});
        }
    }

    // 6. ZUVERLAESSIGKEIT: the relative rectangles; an effect from an
    // uncontrolled row becomes the missing figure in the table itself.
    void reliability() {
        keyword("ZUVERLAESSIGKEIT");
        const PointPairList& pairs = job_.pairs.plan2;
        // Deliberately not a const reference, since the loop writes into the table.
        RelativeRectangleTable& t = adj_.relativePairs.rectangles;
        const fmt::Format& form = fmt::formatCache("(2X,I8,2F10.1,F10.4,8X,2A14)");
        for (int i = 1; i <= pairs.count; ++i) {
            const PointPair& pair = pairs[i];
            if (!rectangleComputed(t, i) || !validRow(pair.first) || !validRow(pair.second)) continue;
            // The sign of nrA decides, not the size of the effect, and nrA itself stays negative,
            // so a repeated run gives the same figures. Pairs skipped above keep their table
            // values.
            if (t.nrA[i] < 0) t.na[i] = kMissingFigure;
            if (t.nrB[i] < 0) t.nb[i] = kMissingFigure;
            write(form, {static_cast<long long>(pointPairShownNumber(pair)), t.na[i], t.nb[i], t.azimuthA[i],
                         name(pair.first, 0), name(pair.second, 0)});
        }
    }

    const ReaderTables& job_;
    const AdjustmentTables& adj_;
    const int mode_;
};

}  // namespace

// Writes the sections without a header; writeGraphicsHeader is a separate call. The control
// parameters must be set beforehand, as the writer reads its mode on construction.
void WRIPL(const ReaderTables& job, const AdjustmentTables& adjustment) {
    PlanGraphicsWriter(job, adjustment).run();
}

}  // namespace zelo

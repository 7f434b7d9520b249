#include "listing/height_graphics.h"

#include <algorithm>
#include <vector>

#include "input/control_parameters.h"
#include "listing/graphics_file.h"
#include "listing/list_positions.h"
#include "runtime/format.h"

namespace zelo {

namespace {

constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The figure a graphics record shows for a value that is missing.
constexpr float kMissingFigure = -999.0f;
// The scale of the point mean errors in program-version mode 1.
constexpr float kModeOneScale = 1.96f;
// The scale value of the mean-error records: this many times the graphics
// scale value.
constexpr float kScaleValueFactor = 3.0f;

class HeightGraphicsWriter : GraphicsRecordWriter {
public:
    HeightGraphicsWriter(const ReaderTables& job, const AdjustmentTables& adjustment)
        : GraphicsRecordWriter(job.points),
          job_(job),
          adj_(adjustment),
          cols_(adjustment.altimetric.columns),
          cp_(controlParameters()) {}

    void run() {
        points();
        pairMidpoints();
        observations();
        corrections();
        meanErrors();
        reliability();
    }

private:
    bool validPair(const PointPair& p) const { return validRow(p.first) && validRow(p.second); }
    Text<14> name(int row) const { return GraphicsRecordWriter::name(row, 0); }
    long long shownNumber(const PointPair& p) const { return static_cast<long long>(pointPairShownNumber(p)); }

    // The height unknowns: list B places 1..nH within the list and the
    // unknown columns.
    int heightUnknowns() const {
        const UnknownTable& u = adj_.unknowns;
        const int columns = std::min({static_cast<int>(u.totalHeightCorrection.size()),
                                      static_cast<int>(u.heightMeanError.size())}) - 1;
        return std::max(0, std::min({cp_.HeightUnknownCount, job_.lists.listBCapacity(), columns}));
    }

    // A pair of a list counts when its result columns hold it and its flag
    // is not 'T' (left out by the adjustment).
    bool precisionPair(int i) const { return i <= cols_.card55Flag.capacity() && cols_.card55Flag[i] != 'T'; }
    bool reliabilityPair(int i) const {
        return i <= cols_.card65Flag.capacity() && i <= cols_.card65Effect.capacity() &&
               i <= cols_.card65Observation.capacity() && cols_.card65Flag[i] != 'T';
    }

    // 1. Points 2..n: flag 1 for the points of list B as the point cards
    // give it, from a row -> list-B position map built once.
    void points() {
        const PointTable& p = job_.points;
        const std::vector<int> inListB = firstPositions(job_.lists.listB, job_.lists.listBLength, pointCount_);
        const fmt::Format& shortForm = fmt::formatCache("(I1,A14,5X,I7,2F14.4,F10.4,I3)");
        const fmt::Format& textForm = fmt::formatCache("(I1,A14,5X,I7,2F14.4,F10.4,I3,12X,A)");
        for (int k = 2; k <= pointCount_; ++k) {
            const int flag = inListB[at(k)] > 0 ? 1 : 0;
            const double y = p.y[at(k)] * 1e-4;
            const double x = p.x[at(k)] * 1e-4;
            const double h = (p.H[at(k)] + p.OriginHeight) * 1e-4;
            const int count = p.heightObsCount[at(k)];
            const Text<24>& text = p.text[at(k)];
            if (text.blank()) {
                write(shortForm, {flag, name(k), k, y, x, h, count});
            } else {
                write(textForm, {flag, name(k), k, y, x, h, count, text.trimmed()});
            }
        }
    }

    // 2. Midpoints of the precision pairs, then of the reliability pairs
    // that are not precision pairs.
    void pairMidpoints() {
        const PointPairList& precision = job_.pairs.height1;
        const PointPairList& rel = job_.pairs.height2;
        forEachPairOfBothLists(precision, rel, [&](int list, int i) {
            const bool counts = list == 1 ? precisionPair(i) : reliabilityPair(i);
            const PointPair& pair = list == 1 ? precision[i] : rel[i];
            if (counts && validPair(pair)) writeGraphicsPairMidpoint(unit_, job_.points, pair);
        });
    }

    // 3. MESSUNGEN: the listed rows with sigma >= 0. A GPS height names the
    // point of the first written row of its run (the listed rows of one
    // station set in a row); other rows with two points give a zenith-angle
    // record.
    void observations() {
        keyword("MESSUNGEN");
        const ObservationTable& obs = job_.observations;
        const StationTable& st = job_.stations;
        const fmt::Format& differenceForm = fmt::formatCache("(2X,2I8,30X,A14,A13,3X,'1.')");
        const fmt::Format& zenithForm = fmt::formatCache("(2X,2I8,28X,'1.',A14,A13)");
        const fmt::Format& gpsForm = fmt::formatCache("(2X,2I8,15X,'1',14X,A14,A14,4X,A22)");
        const int rows = std::min(obs.count(), obs.capacity());
        const int stations = std::min(st.count(), st.capacity());
        const int length = std::min(cols_.processingLength, cols_.processingList.capacity());
        int previousSet = 0;
        int runPoint = 0;
        for (int j = 1; j <= length; ++j) {
            const int i = cols_.processingList[j];
            if (i < 1 || i > rows) {
                previousSet = 0;
                continue;
            }
            const int s = cols_.stationSet[i];
            const bool newRun = j == 1 || s != previousSet;
            previousSet = s;
            if (s < 1 || s > stations) continue;
            const Text<2>& type = st.typeCode[at(s)];
            if (type == "LH" && newRun) runPoint = 0;
            if (!(obs.accuracy[at(i)] >= 0.0f)) continue;
            const PointPair& pair = cols_.pair[i];
            if (type == "DH") {
                if (validPair(pair))
                    write(differenceForm, {pair.first, pair.second, name(pair.first), name(pair.second)});
            } else if (type == "LH") {
                if (!validRow(pair.second)) continue;
                if (runPoint == 0) runPoint = pair.second;
                write(gpsForm, {runPoint, pair.second, name(runPoint), name(pair.second), st.sessionText[at(s)]});
            } else if (validPair(pair)) {
                write(zenithForm, {pair.first, pair.second, name(pair.first), name(pair.second)});
            }
        }
    }

    // 4. VERSCHIEBUNGEN: the height correction of every height unknown.
    void corrections() {
        keyword("VERSCHIEBUNGEN");
        if (job_.lists.listBLength <= 0) return;
        const fmt::Format& form = fmt::formatCache("(2X,I8,8X,'0.',F10.1,18X,A14)");
        for (int k = 1, n = heightUnknowns(); k <= n; ++k) {
            const int row = job_.lists.listB[at(k)];
            if (!validRow(row)) continue;
            write(form, {row, adj_.unknowns.totalHeightCorrection[at(k)], name(row)});
        }
    }

    // 5. ELLIPSEN: with mean errors available, the point mean errors (root
    // cofactor x m0, x 1.96 more in program-version mode 1) and the mean
    // errors of the precision pairs, each with the scale value.
    void meanErrors() {
        keyword("ELLIPSEN");
        const int n = heightUnknowns();
        const JobResultCells& r = adj_.results;
        if (n <= 0 || !r.m0AltiValid) return;
        const int mode = cp_.ProgVersion;
        const float f = mode == 1 ? kModeOneScale : 1.0f;
        const float e = kScaleValueFactor * cp_.PlotScale;
        const fmt::Format& form = fmt::formatCache("(2X,I8,2F10.1,8X,'0.',8X,2A14,I2)");
        const Text<14> blank;
        for (int k = 1; k <= n; ++k) {
            const int row = job_.lists.listB[at(k)];
            if (!validRow(row)) continue;
            const float meanError = adj_.unknowns.heightMeanError[at(k)] * f * r.m0Alti;
            write(form, {row, meanError, e, name(row), blank, mode});
        }
        const PointPairList& pairs = job_.pairs.height1;
        for (int i = 1; i <= pairs.count; ++i) {
            const PointPair& pair = pairs[i];
            if (!precisionPair(i) || !validPair(pair) || i > cols_.card55Value.capacity()) continue;
            write(form, {shownNumber(pair), cols_.card55Value[i], e, name(pair.first), name(pair.second), mode});
        }
    }

    // 6. ZUVERLAESSIGKEIT: the reliability pairs; an effect from an
    // uncontrolled observation becomes the missing figure in the column.
    void reliability() {
        keyword("ZUVERLAESSIGKEIT");
        const PointPairList& pairs = job_.pairs.height2;
        const fmt::Format& form = fmt::formatCache("(2X,I8,F10.1,7X,'0.5',4X,'0.',12X,2A14)");
        for (int i = 1; i <= pairs.count; ++i) {
            const PointPair& pair = pairs[i];
            if (!reliabilityPair(i) || !validPair(pair)) continue;
            if (cols_.card65Observation[i] < 0) cols_.card65Effect[i] = kMissingFigure;
            write(form, {shownNumber(pair), cols_.card65Effect[i], name(pair.first), name(pair.second)});
        }
    }

    const ReaderTables& job_;
    const AdjustmentTables& adj_;
    AltimetricColumns& cols_;
    const ControlParameters& cp_;
};

}  // namespace

void writeHeightGraphicsRecords(const ReaderTables& job, const AdjustmentTables& adjustment) {
    HeightGraphicsWriter(job, adjustment).run();
}

}  // namespace zelo

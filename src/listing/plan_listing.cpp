/*
 * Writes the plan listing station by station, with matching XML elements, from the job tables and
 * the adjustment's results. The run clears the group sums, writes the page head and the a-priori
 * mean errors, walks the stations and ends with the wi statistics. The walk computes residual,
 * reliability figures and texts of a row together. It also changes shared state: angle values are
 * reduced in place, group sums grow, and large |wi| enter a ranking that outlives the run. The
 * statistics read that ranking, so they must follow the walk. Several XML texts are cut back out
 * of the finished line by column, so formats and column slices must change together.
 */
#include "listing/plan_listing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "adjust/orientation.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "geodesy/angles.h"
#include "geodesy/distributions.h"
#include "geodesy/line_geometry.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "input/point_pairs.h"
#include "input/reader_characters.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_observations.h"

namespace zelo {

// Keeps the largest values in descending order by insertion. With 9, 7, 5, 4, 3 in the list,
// adding 6 stops at the third place, moves 5 and 4 down and drops 3. The comparison is strict, so
// of two equal values the one added first stays ahead.
void WiRanking::add(float absWi, int number, const Text<2>& code) {
    ++count;
    if (absWi > largest) {
        largest = absWi;
        largestNumber = number;
    }
    // An indeterminate value has by now been counted and may be the overall largest, but it must
    // not reach the determinable maximum or the list of the largest.
    if (absWi >= kIndeterminateWi) return;
    if (absWi > largestDeterminable) {
        largestDeterminable = absWi;
        largestDeterminableNumber = number;
    }
    for (std::size_t r = 0; r < top.size(); ++r) {
        if (absWi > top[r].absWi) {
            // The shift runs from the back; running forward would copy one entry over all the
            // places below it.
            for (std::size_t m = top.size() - 1; m > r; --m) top[m] = top[m - 1];
            top[r] = Entry{absWi, number, code};
            return;
        }
    }
}

namespace {

// One ranking serves the whole program: the listing fills it and planListingRanking() hands it out
// after the listing object is gone. It therefore has to be cleared at the start of each station
// walk.
WiRanking& ranking() {
    static WiRanking r;
    return r;
}

// Lines of the listing-text table.
constexpr int kStationHeading1 = 40;
constexpr int kStationHeading2 = 41;
constexpr int kRobustStationHeading1 = 150;
constexpr int kRobustStationHeading2 = 151;
constexpr int kAzimuthStation = 42;
constexpr int kDistanceStation = 43;
constexpr int kObservationHeading = 44;
// This text line is a store of short marker texts, picked out by column ranges and put where a
// number cannot be shown.
constexpr int kMarkers = 45;
constexpr int kDistanceApriori = 37;
constexpr int kDirectionApriori = 38;
constexpr int kAzimuthApriori = 39;
constexpr int kCoordinateCaptions = 132;
constexpr int kReductionNote1 = 35;
constexpr int kReductionNote2 = 36;
constexpr int kCoordinateHead = 130;
constexpr int kCoordinateDifferenceHead = 131;
constexpr int kGeographicHead = 133;
constexpr int kGeographicDifferenceHead = 134;
constexpr int kStatisticsTitle = 46;
constexpr int kStatisticsRule = 47;
constexpr int kLargestDeterminableLine = 50;
constexpr int kCountLine = 51;
constexpr int kCharacteristics = 52;

constexpr std::size_t kLineLength = 133;
constexpr std::size_t kFigures = 24;  // columns 61-84

// Units of 1e-5 gon per cc of the lateral error (rad per cc / 10).
constexpr double kLateralFactor = 1.570796333e-7;

// Height sets share the station table with the plan sets; the station walk and the search for
// mutual pairs both skip them.
bool isHeightSet(const Text<2>& t) { return t == "HW" || t == "DH" || t == "HH" || t == "LH"; }
bool isAngleSet(const Text<2>& t) { return t == "RI" || t == "AZ" || t == "AP"; }
bool isDistanceSet(const Text<2>& t) { return t == "DS" || t == "DP" || t == "DB"; }

// Writes text into the line from column col (1-based), cut at the line's end.
void put(std::string& line, int col, std::string_view text) {
    // Column 0 wraps to a huge index and is dropped by the next test, so nothing is written. Six
    // characters put at column 130 of a 133-column line lose their last two.
    const auto at = static_cast<std::size_t>(col - 1);
    if (at >= line.size()) return;
    line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
}
void blankColumns(std::string& line, int first, int last) {
    // The upper end is limited to the line, but first must be at least 1, since the index c - 1 is
    // not checked from below.
    for (int c = first; c <= last && c <= static_cast<int>(line.size()); ++c) line[static_cast<std::size_t>(c - 1)] = ' ';
}
std::string wholeLine(std::string_view text) {
    std::string line(kLineLength, ' ');
    put(line, 1, text);
    return line;
}
// Both ends are 1-based and inclusive, so 67 to 71 gives five characters. The result is a view
// into the line, which must stay alive and unchanged while the view is used. A line that ends
// early gives a shorter view, and a start beyond its end throws.
std::string_view columns(std::string_view line, int first, int last) {
    return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// An integer from a float only within the range an integer field can show:
// beyond it the value is pinned, so that the field fills with asterisks.
int boundedInteger(double v) {
    // Only NaN differs from itself. It would pass through the clamp unchanged, and converting it
    // to int is undefined, so it becomes 0. The bounds of 2.0e9 lie just inside the range of a
    // 32-bit int.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

// The run-time formats of the listing, by program-version mode.
struct ListingFormats {
    // The Digit and Letter variants of a line differ only in the group field, which takes an
    // integer in one and text in the other. The value list built for the line must match the
    // variant chosen.
    const fmt::Format* angleDigit;
    const fmt::Format* angleLetter;
    const fmt::Format* distanceDigit;
    const fmt::Format* distanceLetter;
    const fmt::Format* withoutResidual;
    const fmt::Format* improvementAngle;
    const fmt::Format* improvementLength;
    const fmt::Format* lateralError;
    const fmt::Format* directionStation;
    const fmt::Format* targetLine;
    const fmt::Format* geographicRow;
    const fmt::Format* i3;
    const fmt::Format* i4;
    const fmt::Format* i5;
    const fmt::Format* i8;
    const fmt::Format* f5_0;
    const fmt::Format* f5_1;
    const fmt::Format* f7_1;
    const fmt::Format* f7_2;
    const fmt::Format* f8_1;
    const fmt::Format* f8_2;
    const fmt::Format* f11_5;
    const fmt::Format* f12_4;
    const fmt::Format* f13_4;
    const fmt::Format* f13_5;
    const fmt::Format* f24_1;
    // The angle line's group field is three columns wide (set C).
    int angleGroupWidth = 2;

    // Each mode changes decimals but keeps the columns. Where the angle value shrinks from F13.5
    // to F12.4, the group field grows from two to three columns, so the figures stay in columns
    // 61-84. The XML slices and the put() calls into finished lines depend on that.
    explicit ListingFormats(int mode) {
        const bool setA = mode == 1 || mode == 2 || mode == 5;
        const bool setB = mode == 3;
        const auto p = [](std::string_view text) { return &fmt::formatCache(text); };
        if (setA) {
            angleDigit = p("(2X,A5,1X,A14,A1,F13.5,A1,I2,A7,A14,A24,F11.5,F12.4,1X,A6)");
            angleLetter = p("(2X,A5,1X,A14,A1,F13.5,A1,A2,A7,A14,A24,F11.5,F12.4,1X,A6)");
            distanceDigit = p("(2X,A5,1X,A14,A1,F13.4,A1,I2,A7,A14,A24,F11.5,F12.4)");
            distanceLetter = p("(2X,A5,1X,A14,A1,F13.4,A1,A2,A7,A14,A24,F11.5,F12.4)");
            withoutResidual = p("(2X,A5,1X,A14,1X,F13.4,10X,A14,A24)");
            improvementAngle = p("(F7.1)");
            improvementLength = p("(F7.1)");
            lateralError = p("(F6.1)");
        } else if (setB) {
            angleDigit = p("(2X,A5,1X,A14,A1,F13.5,A1,I2,A7,A14,A24,F11.5,F12.3,1X,A6)");
            angleLetter = p("(2X,A5,1X,A14,A1,F13.5,A1,A2,A7,A14,A24,F11.5,F12.3,1X,A6)");
            distanceDigit = p("(2X,A5,1X,A14,A1,F13.3,A1,I2,A7,A14,A24,F11.5,F12.3)");
            distanceLetter = p("(2X,A5,1X,A14,A1,F13.3,A1,A2,A7,A14,A24,F11.5,F12.3)");
            withoutResidual = p("(2X,A5,1X,A14,1X,F13.3,10X,A14,A24)");
            improvementAngle = p("(F7.1)");
            improvementLength = p("(F7.0)");
            lateralError = p("(F6.0)");
        } else {
            angleDigit = p("(2X,A5,1X,A14,A1,F12.4,A1,I3,A7,A14,A24,F11.4,F12.3,1X,A6)");
            angleLetter = p("(2X,A5,1X,A14,A1,F12.4,A1,A3,A7,A14,A24,F11.4,F12.3,1X,A6)");
            distanceDigit = p("(2X,A5,1X,A14,A1,F13.3,A1,I2,A7,A14,A24,F11.4,F12.3)");
            distanceLetter = p("(2X,A5,1X,A14,A1,F13.3,A1,A2,A7,A14,A24,F11.4,F12.3)");
            withoutResidual = p("(2X,A5,1X,A14,1X,F13.3,10X,A14,A24)");
            improvementAngle = p("(F7.0)");
            improvementLength = p("(F7.0)");
            lateralError = p("(F6.0)");
            angleGroupWidth = 3;
        }
        targetLine = p("(8X,A14,A1)");
        geographicRow = p("(2X,A5,1X,A12,I4,I3,F9.5,10X,A14,A24)");
        directionStation = p("(8X,A14,A1,F13.5,2X,A8,7X,A7,11X,A8,2X,A18,2X,A12)");
        i3 = p("(I3)");
        i4 = p("(I4)");
        i5 = p("(I5)");
        i8 = p("(I8)");
        f5_0 = p("(F5.0)");
        f5_1 = p("(F5.1)");
        f7_1 = p("(F7.1)");
        f7_2 = p("(F7.2)");
        f8_1 = p("(F8.1)");
        f8_2 = p("(F8.2)");
        f11_5 = p("(F11.5)");
        f12_4 = p("(F12.4)");
        f13_4 = p("(F13.4)");
        f13_5 = p("(F13.5)");
        f24_1 = p("(F24.1)");
    }
};

// The reliability state of one observation line.
enum class Reliability { None, Controlled, Uncontrolled };

class PlanListing {
public:
    PlanListing(const ReaderTables& job, const AdjustmentTables& adjustment)
        : job_(job), adj_(adjustment), cp_(controlParameters()), texts_(listingTexts()), pts_(job.points),
          st_(job.stations), obs_(job.observations), oc_(adjustment.observationColumns),
          sc_(adjustment.stationColumns), positions_(adjustment.listAPositions), res_(adjustment.results),
          sums_(adjustment.groupSums), rank_(ranking()), formats_(cp_.ProgVersion) {
        unit_ = unitNumbers().listing;
        linesPerPage_ = runState().linesPerPage;
        // Only the lowest bit of the switch turns the robust listing on; other bits have no effect
        // here.
        robust_ = (cp_.RobustPlanOn & 1) != 0;
        pre_ = cp_.PreAnalysisSwitch == 1 || cp_.PreAnalysisSwitch == 3;
        listA_ = job.lists.listALength > 0;
        deflections_ = cp_.DeflectionMode == 1 || cp_.DeflectionMode == 3;
        projection_ = cp_.ProgVersion == 3 || cp_.ProgVersion == 5;
        stationCount_ = st_.count();
        markers_ = texts_.line(kMarkers).view();
        // The mark for new points is column 80 of the marker line, so that text line must have at
        // least 80 characters.
        newPointMark_ = markers_[79];
    }

    // The order matters: the station walk needs the cleared sums and the page counter, the
    // pre-analysis can replace S only once R is complete, and the statistics need the filled
    // ranking. XMLPABRO is called during set-up, ahead of all other XML calls, and XMLPABRC comes
    // last.
    void run() {
        setUp();
        frame();
        stations();
        XMLSTATC();
        if (pre_) sumsOfPreAnalysis();
        if (listA_) statistics();
        XMLPABRC();
    }

private:
    // ---- set-up, page frame, a-priori mean errors ----

    void setUp() {
        const int groups = capacityLimits().MaxGroups;
        // The sums are allocated again only when there are too few groups, but they are cleared on
        // every run, so nothing carries over from an earlier listing.
        if (sums_.groups() < groups) sums_.allocate(groups);
        sums_.clear();
        const ParameterCounts& c = parameterCounts();
        res_.observationTotal = c.distanceObsCount + c.directionObsCount + c.coordinateObsCount +
                                c.coordDiffObsCount + c.gpsCoordObsCount + c.azimuthObsCount;
        XMLPABRO();
    }

    // Picks the two title lines from the text table. A robust listing uses a second block of
    // titles 116 lines further on: with list A and projection only, 29 becomes 145, and the second
    // title is 149 whatever the reductions.
    void frame() {
        int first = 0, second = 0;
        if (listA_) {
            second = projection_ || deflections_ ? 34 : 33;
            if (projection_ && deflections_) first = 31;
            else if (projection_) first = 29;
            else if (deflections_) first = 30;
            else first = 32;
        } else {
            second = 28;
            if (projection_ && deflections_) first = 26;
            else if (projection_) first = 24;
            else if (deflections_) first = 25;
            else first = 27;
        }
        if (robust_) {
            first += 116;
            second = listA_ ? 149 : 144;
        }
        NEWPAGE();
        writeText(texts_.line(first).view());
        writeText(texts_.line(second).view());
        // The counter is set outright, which discards the count of the previous page and what
        // writeText() added since NEWPAGE. Every later page test builds on this value.
        count_ = 7;
        if (listA_ && (robust_ || deflections_ || projection_)) {
            writeText(texts_.line(kReductionNote1).view());
            writeText(texts_.line(kReductionNote2).view());
            count_ = 9;
        }
        if (listA_) aprioriBlock();
        XMLMERPC();
    }

    // Lists the a-priori mean error of each distance group that has observations, then the angle
    // groups and the coordinate sigmas. The texts for the XML are the strings put into the line,
    // so both outputs show the same rounding.
    void aprioriBlock() {
        const AccuracyGroupTable& g = job_.accuracyGroups;
        const float centring = cp_.CenteringDefault;
        const std::string centringText = format(*formats_.f7_2, centring);
        const int groups = std::min(g.capacity(), capacityLimits().MaxGroups);
        for (int k = 1; k <= groups; ++k) {
            const auto r = static_cast<std::size_t>(k);
            if (g.DistanceCount[r] <= 0) continue;
            const float a = g.DistA[r], b = g.DistB[r], c = g.DistC[r];
            // At 1 km the three parts of the distance error simply add, and centring joins as an
            // independent error. Centring 3 with parts 2, 1 and 1 gives sqrt(9 + 16) = 5.00.
            const float me1km = std::sqrt(centring * centring + (a + b + c) * (a + b + c));
            std::string line = wholeLine(texts_.line(kDistanceApriori).view());
            const std::string designation = groupDesignation(g.DistGroupNo[r], 2);
            const std::string at = format(*formats_.f7_2, a), bt = format(*formats_.f8_2, b),
                              ct = format(*formats_.f8_2, c), mt = format(*formats_.f8_2, me1km);
            put(line, 19, g.DistName[r].view());
            put(line, 30, designation);
            put(line, 32, centringText);
            put(line, 42, at);
            put(line, 52, bt);
            put(line, 66, ct);
            put(line, 81, mt);
            writeLine(line);
            XMLMEDIS(g.DistName[r].view(), designation, centringText, at, bt, ct, mt);
        }
        angleGroups(g.DirectionCount, g.DirGroupNo, g.SigmaDirection, kDirectionApriori, false);
        angleGroups(g.AzimuthCount, g.AziGroupNo, g.SigmaAzimuth, kAzimuthApriori, true);
        const ParameterCounts& c = parameterCounts();
        const std::string_view captions = texts_.line(kCoordinateCaptions).view();
        if (c.coordinateObsCount > 0) coordinateApriori(columns(captions, 100, 108), cp_.KoordSigmaPos);
        if (c.gpsCoordObsCount > 0) coordinateApriori(columns(captions, 118, 126), cp_.GpsSigmaPos);
    }

    // Serves directions and azimuths alike; the flag only selects the XML call. The vectors are
    // indexed from 1, so the highest group is their size less one.
    void angleGroups(const std::vector<int>& counts, const std::vector<int>& designations,
                     const std::vector<float>& sigmas, int textLine, bool azimuth) {
        const float centring = cp_.CenteringDefault;
        const std::string centringText = format(*formats_.f7_2, centring);
        const int groups = std::min(static_cast<int>(counts.size()) - 1, capacityLimits().MaxGroups);
        for (int k = 1; k <= groups; ++k) {
            const auto r = static_cast<std::size_t>(k);
            if (counts[r] <= 0) continue;
            const float sigma = sigmas[r];
            // The square of the centring error is scaled by 0.40529 before it joins the angle
            // error. Sigma 3 and centring 5 give sqrt(9 + 10.13), printed as 4.37.
            const float me1km = std::sqrt(sigma * sigma + 0.40529f * centring * centring);
            std::string line = wholeLine(texts_.line(textLine).view());
            const std::string designation = groupDesignation(designations[r], 2);
            const std::string at = format(*formats_.f7_2, sigma), mt = format(*formats_.f8_2, me1km);
            put(line, 30, designation);
            put(line, 32, centringText);
            put(line, 42, at);
            put(line, 81, mt);
            writeLine(line);
            if (azimuth) XMLMEAZI("azimuth", designation, centringText, at, mt);
            else XMLMEDIR("direction", designation, centringText, at, mt);
        }
    }

    void coordinateApriori(std::string_view caption, float sigma) {
        std::string line(kLineLength, ' ');
        put(line, 19, columns(texts_.line(kCoordinateCaptions).view(), 3, 7));
        put(line, 25, caption);
        const std::string at = format(*formats_.f7_2, sigma);
        put(line, 42, at);
        put(line, 50, "MM");
        writeLine(line);
        // The XML caption is cut from the finished line: columns 19-23 hold the first caption and
        // 25-33 the second. Moving either put() means moving this slice too.
        XMLMEKOO(columns(line, 19, 33), at);
    }

    // ---- the station loop ----

    void stations() {
        // The pairs must be collected before the first row is written, because the opposite row of
        // a mutual pair may belong to a later station.
        pairKeys();
        stationHeadings();
        rank_.clear();
        // With list A, CALCORIENT is made to use the weighted mean. This writes to the shared
        // control parameters, and the setting stays in place after the listing.
        if (listA_) cp_.RobustPlanMode = kOrientationWeightedMean;
        // stationHeadings() does not count its two lines, so they are added here; after a page
        // break the caller sets the counter to a full value instead.
        count_ += 2;
        if (stationCount_ <= 0) return;
        clippedRows();
        for (int k = 1; k <= stationCount_; ++k) {
            const Text<2>& type = st_.typeCode[k];
            if (isHeightSet(type)) continue;
            // Rows are stored set after set, and rangeEnd holds the last row of each. With ends 7
            // and 10 the set has n = 3 and covers rows 8 to 10. Entry 0 is read for the first
            // station.
            const int first = st_.rangeEnd[k - 1];
            const int n = st_.rangeEnd[k] - first;
            const int station = st_.stationPoint[k];
            double orientation = 0.0;
            if (isAngleSet(type)) {
                // The buffers are indexed from 1 to n within the set, hence the extra element.
                // They only grow, so after a large set they hold old values beyond the current n.
                if (bearings_.size() < static_cast<std::size_t>(n) + 1) {
                    bearings_.resize(static_cast<std::size_t>(n) + 1);
                    distances_.resize(static_cast<std::size_t>(n) + 1);
                }
                const OrientationInputs in{obs_.target, pts_.y, pts_.x, pts_.H, pts_.undulation, obs_.accuracy,
                                           obs_.value, positions_, cp_.EllipsoidA, cp_.EllipsoidE2,
                                           cp_.Ellipsoidal, cp_.PreAnalysisSwitch, cp_.RobustPlanMode};
                // The orientation has to be computed before the rows of the set are listed,
                // because observation() reduces the stored values in place. The call also receives
                // the bearing and distance buffers that the rows read afterwards.
                orientation = CALCORIENT(n, first, station, type, in, bearings_, distances_);
            }
            stationMark_ = isNewPoint(station) ? newPointMark_ : ' ';
            if (isAngleSet(type)) {
                angleSet(k, type, first, n, station, orientation);
            } else if (isDistanceSet(type)) {
                distanceSet(k, type, first, n, station);
            } else if (type == "YY" || type == "DY" || type == "EE" || type == "DE") {
                coordinateGroup(k, type, first, n, station);
            }
            // GPS sessions (LY) are not listed yet; other types list
            // nothing.
        }
    }

    // The reversed pairs: a row is mutual when a row of its kind (angles:
    // directions and azimuths; distances) runs from its target to its
    // station.
    void pairKeys() {
        angleKeys_.clear();
        distanceKeys_.clear();
        for (int k = 1; k <= stationCount_; ++k) {
            const Text<2>& type = st_.typeCode[k];
            if (isHeightSet(type)) continue;
            std::unordered_set<std::int64_t>* keys =
                isAngleSet(type) ? &angleKeys_ : isDistanceSet(type) ? &distanceKeys_ : nullptr;
            if (keys == nullptr) continue;
            const int station = st_.stationPoint[k];
            // The key runs from station to target. A row from 5 to 9 stores (5, 9); when the row
            // from 9 to 5 is listed, it looks up target before station, finds (5, 9) and gets its
            // asterisk. Angles and distances have separate sets, so a distance never makes a
            // direction mutual.
            for (int i = st_.rangeEnd[k - 1] + 1; i <= st_.rangeEnd[k]; ++i)
                keys->insert(pointPairKey(PointPair{station, obs_.target[i]}));
        }
    }

    void clippedRows() {
        // The flags are sized before the early return, so every row can be looked up even when
        // nothing was clipped.
        clipped_.assign(static_cast<std::size_t>(obs_.count()) + 1, 0);
        if (oc_.candCount <= 0 || !(cp_.RobustConstPlan > 0.0f)) return;
        const int n = std::min(oc_.candCount, oc_.candObsRow.capacity());
        for (int c = 1; c <= n; ++c) {
            const int row = oc_.candObsRow[c];
            if (row >= 1 && row <= obs_.count()) clipped_[static_cast<std::size_t>(row)] = 1;
        }
    }

    // A point is new when it has a position in list A; positions start at 1, and 0 means it is not
    // there.
    bool isNewPoint(int row) const { return row >= 1 && positions_(row) > 0; }

    // The two heading lines over the stations; the caller sets the counter.
    void stationHeadings() {
        writeRecord(texts_.line(robust_ ? kRobustStationHeading1 : kStationHeading1).view());
        writeRecord(texts_.line(robust_ ? kRobustStationHeading2 : kStationHeading2).view());
    }

    // A new page when the set's header and rows do not fit the rest of it.
    void setPageBudget(int n, int countAfterBreak) {
        const int p = linesPerPage_;
        // Both conditions are needed, so that a long set does not force a break high on the page.
        // With 62 lines per page, 57 used lines and three rows give 63 and break, while two rows
        // give 62 and stay. A set that is still too long is split later by observation().
        if (count_ > p - 6 && count_ + n + 3 > p) {
            NEWPAGE();
            stationHeadings();
            count_ = countAfterBreak;
        }
    }

    // A row outside the point table gives 14 blanks instead of an access error. The blank is
    // static so that the returned view stays valid, and its length lets callers split off 10 and 4
    // characters.
    std::string_view key(int row) const {
        static const Text<14> blank;
        return row >= 1 && row <= pts_.count() ? pts_.key(row).view() : blank.view();
    }

    void angleSet(int k, const Text<2>& type, int first, int n, int station, double orientation) {
        setPageBudget(n, 5);
        const bool showS = (deflections_ && type != "AP") || ((cp_.Ellipsoidal & 1) == 0 && type == "AZ") ||
                           projection_;
        // The correction is held in units of 1e-5 gon, so a tenth of it is in cc. When it does not
        // apply, eight blanks keep the columns after it in place.
        const std::string s = showS ? format(*formats_.f8_1, sc_.azimuthCorr[k] * 0.1) : std::string(8, ' ');
        writeRecord(" ");
        const std::string_view stationKey = key(station);
        const std::string mark(1, stationMark_);
        if (type == "RI") {
            std::string meanError;
            // A negative accuracy marks a set that gets a text instead of a mean error. It also
            // takes no orientation slot, so the slot numbers of the following sets do not move.
            if (st_.stationAccuracy[k] < 0.0f) {
                meanError = columns(markers_, 91, 97);
            } else {
                // Slots are counted over the direction sets with a non-negative accuracy, in
                // station order, starting at 1. The slot advances even when no mean error can be
                // shown; otherwise later sets would read the orientation of another set.
                const int p = ++orientationSlot_;
                const bool slot = p < static_cast<int>(adj_.unknowns.dirOrientationMeanError.size()) &&
                                  p < static_cast<int>(adj_.unknowns.dirOrientation.size());
                if (!res_.m0PlanValid || !slot) {
                    // Without a valid m0, or without a slot, a marker text replaces the mean
                    // error. The limit in the next test is where F7.1 would round up to 100000.0,
                    // which needs eight columns.
                    meanError = columns(markers_, 51, 57);
                } else if (adj_.unknowns.dirOrientationMeanError[static_cast<std::size_t>(p)] >= 99999.953f) {
                    meanError = columns(markers_, 73, 79);
                } else {
                    meanError = format(*formats_.f7_1, adj_.unknowns.dirOrientationMeanError[static_cast<std::size_t>(p)]);
                }
                // In a robust listing with list A the stored orientation replaces the one just
                // computed, and all residuals of the set are then taken against it. Without list A
                // the computed orientation is stored instead.
                if (robust_ && slot) {
                    double& stored = adj_.unknowns.dirOrientation[static_cast<std::size_t>(p)];
                    if (listA_) orientation = stored;
                    else stored = orientation;
                }
            }
            const fmt::Value values[] = {stationKey, mark, orientation * 1e-5, s, meanError,
                                         st_.fbuch[k].view(), st_.verdat[k].view(), st_.weather[k].view()};
            stationLine_ = padded(fmt::writeRecord(*formats_.directionStation, values));
            XMLSTATO("direction", stationKey.substr(0, 10), stationKey.substr(10, 4), mark,
                     format(*formats_.f13_5, orientation * 1e-5), st_.fbuch[k].view(), st_.verdat[k].view(),
                     st_.weather[k].view(), s, meanError);
            writeRecord(stationLine_);
        } else {
            stationLine_ = stationTemplate(kAzimuthStation, k, stationKey);
            put(stationLine_, 39, s);
            writeRecord(stationLine_);
            XMLSTATO("azimuth", stationKey.substr(0, 10), stationKey.substr(10, 4), mark, "", st_.fbuch[k].view(),
                     st_.verdat[k].view(), st_.weather[k].view());
        }
        writeRecord(texts_.line(kObservationHeading).view());
        // The blank line, station line and column heading were written with writeRecord(), which
        // does not count, so the three are added here.
        count_ += 3;
        for (int i = 1; i <= n; ++i) observation(k, type, first + i, i, station, orientation);
    }

    void distanceSet(int k, const Text<2>& type, int first, int n, int station) {
        setPageBudget(n, 8);
        const std::string_view stationKey = key(station);
        stationLine_ = stationTemplate(kDistanceStation, k, stationKey);
        writeRecord(" ");
        writeRecord(stationLine_);
        writeRecord(texts_.line(kObservationHeading).view());
        count_ += 3;
        const std::string mark(1, stationMark_);
        XMLSTATO("distance", stationKey.substr(0, 10), stationKey.substr(10, 4), mark, "", st_.fbuch[k].view(),
                 st_.verdat[k].view(), st_.weather[k].view());
        for (int i = 1; i <= n; ++i) observation(k, type, first + i, i, station, 0.0);
    }

    // Fills a station line of the text table. The new-point mark sits at index 22, which is column
    // 23, the same column it has in the direction station line.
    std::string stationTemplate(int textLine, int k, std::string_view stationKey) const {
        std::string line = wholeLine(texts_.line(textLine).view());
        put(line, 9, stationKey);
        line[22] = stationMark_;
        put(line, 72, st_.fbuch[k].view());
        put(line, 82, st_.verdat[k].view());
        put(line, 101, st_.weather[k].view());
        blankColumns(line, 113, 118);
        return line;
    }

    // ---- the observation line ----

    void observation(int k, const Text<2>& type, int t, int i, int station, double orientation) {
        const bool clipped = clipped_[static_cast<std::size_t>(t)] != 0;
        const float sigma = obs_.accuracy[t];
        // In a pre-analysis, rows without a positive sigma are left out entirely. The return comes
        // before the value is touched, so such a row also keeps its unreduced value.
        if (sigma <= 0.0f && pre_) return;
        const int target = obs_.target[t];
        const bool angle = isAngleSet(type);
        const std::string newMark(1, isNewPoint(target) ? newPointMark_ : ' ');
        const std::int64_t reverse = pointPairKey(PointPair{target, station});
        const std::unordered_set<std::int64_t>& keys = angle ? angleKeys_ : distanceKeys_;
        const std::string mutual(1, keys.count(reverse) != 0 ? '*' : ' ');
        // The sign of the group number is ignored here; its magnitude selects the accuracy group,
        // the sums and the designation.
        const int g = std::abs(obs_.group[t]);

        // Value, reduction and improvement.
        double& value = obs_.value[t];
        double v = 0.0;
        double printed = 0.0;
        double bearing = 0.0;
        double distance = 0.0;
        double lateral = 0.0;
        // The line prints the first seven characters, while the XML gets the whole text. Blanks
        // stand for a reduction that does not apply.
        std::string reduction(angle ? 7 : 8, ' ');
        if (angle) {
            const float r = oc_.obsReduction[t];
            if (deflections_ || projection_) reduction = format(*formats_.f7_1, r * 0.1f);
            double d = 0.0;
            if (type == "RI") {
                d = orientation + value - bearings_[static_cast<std::size_t>(i)];
            } else {
                double computed = 0.0, length = 0.0;
                line(station, target, computed, length);
                // The orientation parameter is added to a copy, so it affects the residual but not
                // the value that is listed and kept.
                double raised = value;
                const int number =
                    g <= job_.accuracyGroups.capacity() ? job_.accuracyGroups.AziLink[static_cast<std::size_t>(g)] : 0;
                if (number >= 1 && number <= job_.parameters.capacity())
                    raised += job_.parameters.azOrientValue[static_cast<std::size_t>(number)];
                d = raised - computed;
            }
            // Wraps the difference into half a circle either way and turns it into cc with the
            // opposite sign. In units of 1e-5 gon, d = 30 gives m = 20000030 and v = -3. A d of
            // 39999990, just short of a full circle, gives m = 19999990 and v = +1. fmod keeps the
            // sign of a negative argument, so such an m is raised by one circle.
            double m = std::fmod(d + 6e7, 4e7);
            if (m < 0.0) m += 4e7;
            v = 2e6 - 0.1 * m;
            // The reduction is written back to the observation table and must come after the
            // residual, which uses the unreduced value. Listing the same table a second time would
            // subtract it again.
            value -= static_cast<double>(r) + sc_.azimuthCorr[k];
            printed = value * 1e-5;
            bearing = bearings_[static_cast<std::size_t>(i)];
            distance = distances_[static_cast<std::size_t>(i)];
            if (pre_) v = sigma;
            // Converts cc into a lateral error in mm, with the distance in units of 0.1 mm. A
            // residual of 10 cc at 1000 m, a distance of 1e7, gives 15.7 mm. In a pre-analysis v
            // is already sigma, so this is the a-priori lateral error.
            lateral = v * kLateralFactor * distance;
        } else {
            line(station, target, bearing, distance);
            const std::size_t gi = static_cast<std::size_t>(g);
            const SystematicParameters& par = job_.parameters;
            const int scale = gi < par.scaleDesignatorInUse.size() ? par.scaleDesignatorInUse[gi] : 0;
            const int add = gi < job_.accuracyGroups.DistAddId.size() ? job_.accuracyGroups.DistAddId[gi] : 0;
            const bool scaled = scale >= 1 && scale <= par.capacity();
            const bool added = add >= 1 && add <= par.capacity();
            // The correction c is in mm while value is in 0.1 mm. A scale value of 2 on 1 km, a
            // value of 1e7, gives 2 mm, and an additive constant is added as it stands. Numbers
            // outside the parameter table mean that the group has no such parameter.
            double c = 0.0;
            if (scaled || added) {
                if (scaled) c += par.scaleValue[static_cast<std::size_t>(scale)] * value * 1e-7;
                if (added) c += par.addConstValue[static_cast<std::size_t>(add)];
                reduction = format(*formats_.f7_1, c) + " ";
                // The factor 10 brings c from mm to the 0.1 mm units of the table. Only a
                // pre-analysis writes the corrected distance back; otherwise the correction enters
                // just the residual.
                if (pre_) value -= 10.0 * c;
            }
            // A computed distance 50 units longer than the observed one, with c = 2, gives 5 - 2 =
            // 3 mm.
            v = (distance - value) * 0.1 - c;
            printed = value * 1e-4;
            if (pre_) v = sigma;
        }

        // Reliability figures and group sums.
        const int j = oc_.equationRowOf[t];
        const RowFigures f = reliability(t, j, sigma, v, clipped, type);
        GroupSums* sums = sums_.group(angle ? (type == "RI" ? GroupSumKind::Direction : GroupSumKind::Azimuth)
                                            : GroupSumKind::Distance,
                                      g);
        // Angle rows enter the sums even without figures; their zi is then 0, so only the sum of
        // squares grows. Distances need figures. A group without sums gives a null pointer and is
        // passed over.
        if (sums != nullptr && sigma > 0.0f && (angle || f.state != Reliability::None))
            addToSums(*sums, f, sigma, v, clipped);
        const std::string& figures = f.text;
        const Reliability state = f.state;
        const double wi = f.wi;
        const double gi = f.gi;
        const bool wiShown = f.wiShown;
        const bool robustTag = f.robustTag;

        // Texts of the line.
        const std::string improvement =
            pre_ ? std::string(7, ' ')
                 : format(angle ? *formats_.improvementAngle : *formats_.improvementLength, v);
        std::string apriori;
        if (sigma < 0.0f) apriori = columns(markers_, 91, 97);
        else if (sigma < 99999.95f) apriori = format(*formats_.f7_1, sigma);
        else apriori = columns(markers_, 73, 79);
        // The number field is always five characters wide. Up to 9999 the number takes four
        // columns and a blank, beyond that all five. A row whose lowest mark bit is set shows a
        // marker text instead.
        std::string number(5, ' ');
        if (listA_ && sigma >= 0.0f && j >= 1)
            number = j < 10000 ? format(*formats_.i4, j) + " " : format(*formats_.i5, j);
        if ((obs_.fMark[t] & 1) != 0) number = columns(markers_, 111, 115);

        // Page break with the station line continued.
        if (count_ > linesPerPage_) continuedPage();

        // The line.
        const int width = angle ? formats_.angleGroupWidth : 2;
        const std::string designation = groupDesignation(g, width);
        // A group number above 9 may also be a character code, as 65 is for A. If CHKPTCHAR
        // accepts it, the designation is printed as text; otherwise the number goes into the
        // integer field.
        const bool letter = g > 9 && g <= 255 && CHKPTCHAR(static_cast<char>(g), 0);
        // The XML keeps a number that overflows the listing's columns.
        const std::string xmlGroup = letter ? designation : std::to_string(g);
        const std::string lateralText = angle ? format(*formats_.lateralError, lateral) : std::string();
        const std::string_view targetKey = key(target);
        // Improvement and a-priori error are seven characters each and fill the single A14 field
        // together. A text of another width would shift the a-priori error.
        const std::string pair = improvement + apriori;
        const fmt::Format& lineFormat = angle ? (letter ? *formats_.angleLetter : *formats_.angleDigit)
                                              : (letter ? *formats_.distanceLetter : *formats_.distanceDigit);
        // The values must stand in the order of the format's fields. The group is the only one
        // whose type changes, and the letter flag that selected the format also decides it here.
        std::vector<fmt::Value> values = {number, targetKey, newMark, printed, mutual};
        if (letter) values.emplace_back(std::string_view(designation));
        else values.emplace_back(g);
        values.insert(values.end(), {std::string_view(reduction).substr(0, 7), pair, figures, bearing * 1e-5,
                                     distance * 1e-4});
        if (angle) values.emplace_back(lateralText);
        lineText_ = padded(fmt::writeRecord(lineFormat, values));
        writeLine(lineText_);

        // The obs element.
        const bool uncontrolledDistance = !angle && state == Reliability::Uncontrolled;
        // The width of the slice depends on what was printed: five columns for a number, six for
        // the marker text, and four where column 71 holds the R of a clipped row, which the XML
        // gets separately. The view points into lineText_, so that string must not change before
        // the XML call.
        std::string_view nabla = columns(lineText_, 67, 71);
        if ((state == Reliability::Uncontrolled && !robust_) || uncontrolledDistance) nabla = columns(lineText_, 67, 72);
        else if (robustTag) nabla = columns(lineText_, 67, 70);
        // Columns 77-84 hold gi, and 74-84 the longer marker text of an uncontrolled row. Eight
        // asterisks mean that gi did not fit the listing, so the XML gets it again in a wide
        // format.
        std::string grossText(columns(lineText_, 77, 84));
        if (uncontrolledDistance) grossText = "indet";
        else if (state == Reliability::Uncontrolled) grossText = columns(lineText_, 74, 84);
        else if (grossText == "********") grossText = format(*formats_.f24_1, gi);
        const std::string wiText = wiShown ? format(*formats_.f12_4, wi) : std::string();
        XMLOBSP(columns(lineText_, 3, 7), targetKey.substr(0, 10), targetKey.substr(10, 4), newMark,
                format(*formats_.f13_4, printed), mutual, xmlGroup, improvement, apriori,
                columns(figures, 1, 5), nabla, robustTag && !uncontrolledDistance ? "R" : "",
                uncontrolledDistance ? "indet" : std::string_view(wiText), grossText,
                format(*formats_.f11_5, bearing * 1e-5), format(*formats_.f12_4, distance * 1e-4), reduction,
                angle ? OptionalText(format(*formats_.f12_4, lateral)) : std::nullopt);
    }

    // The figures of a row with its equation row j: zi, nabla or r, wi and
    // gi in columns 61-84 of the line; |wi| above the limit goes into the
    // ranking under the code.
    struct RowFigures {
        std::string text = std::string(kFigures, ' ');
        Reliability state = Reliability::None;
        float zi = 0.0f;
        double wi = 0.0;
        double gi = 0.0;
        bool wiShown = false;
        bool robustTag = false;
    };
    // Fills the figures only with list A, a non-negative sigma and an equation row; any other row
    // gets 24 blanks and the state None. Besides returning the figures it may add the row to the
    // ranking, so it should be called once per row.
    RowFigures reliability(int t, int j, float sigma, double v, bool clipped, const Text<2>& code) {
        RowFigures f;
        std::string& figures = f.text;
        float absWi = 0.0f;
        const float s2 = sigma * sigma + 1e-12f;
        if (!(listA_ && sigma >= 0.0f && j >= 1)) return f;
        // Negative cofactors are cut to 0, since their square root is taken below. The small
        // constant added to the squared sigma keeps the divisions defined for a sigma of 0.
        const float q = std::max(0.0f, oc_.rowCofactor[j]);
        const float qr = std::max(0.0f, oc_.qvvCopy[j]);
        const float sw = oc_.sigmaWork[t];
        // With sigma 2 and q = 1, zi is 0.25 and is printed as 25 percent. The robust share r is
        // formed the same way, but from its own cofactor and the working sigma.
        f.zi = q / s2;
        const float r = qr / (sw * sw + 1e-12f);
        // Below 5e-5, which is 0.005 percent, the divisions that follow would blow up, so the row
        // counts as uncontrolled. A robust listing requires both shares to reach the limit.
        const bool controlled = f.zi >= 5e-5f && (!robust_ || r >= 5e-5f);
        f.state = controlled ? Reliability::Controlled : Reliability::Uncontrolled;
        put(figures, 1, format(*formats_.f5_0, f.zi * 100.0f));
        if (robust_) {
            put(figures, 7, format(*formats_.i3, boundedInteger(static_cast<double>(r) * 100.0)));
            if (clipped) {
                // Index 10 is column 71 of the line, directly after the slice that the XML takes
                // for a row with this tag.
                figures[10] = 'R';
                f.robustTag = true;
            }
        }
        if (controlled) {
            if (!robust_) {
                // With a delta0 of 4, sigma 2 and q = 1 this gives 4 * 4 / 1 = 16. Values above
                // 1000 sigma get a marker text, and the rest are rounded by adding 0.5 before the
                // conversion cuts the decimals.
                const float nabla = cp_.Delta0Plan * sigma * sigma / std::sqrt(q);
                if (nabla > 1000.0f * sigma || nabla > 1e9f)
                    put(figures, 7, columns(markers_, 73, 77));
                else
                    put(figures, 7, format(*formats_.i5, boundedInteger(nabla + 0.5f)));
            }
            if (!pre_) {
                // Here q is above 0, because a controlled row has a zi of at least 5e-5. For v =
                // 3, q = 1 and zi = 0.25, wi is 3 and gi is -12. A robust listing divides by r
                // instead of zi.
                f.wi = v / std::sqrt(q);
                f.gi = robust_ ? -v / r : -v / f.zi;
                // Limits the size of gi and keeps its sign, so that the wide XML format can still
                // hold it.
                if (std::fabs(f.gi) > 1e10) f.gi = std::copysign(1e10, f.gi);
                f.wiShown = true;
                absWi = static_cast<float>(std::fabs(f.wi));
                put(figures, 12, format(*formats_.f5_1, f.wi));
                // gi is printed for the clipped rows of a robust listing, and otherwise only for
                // rows whose |wi| exceeds the limit. It is computed either way.
                const bool gross = robust_ ? clipped : absWi > cp_.WLimitPlan;
                if (gross)
                    put(figures, 17, std::fabs(f.gi) > 9.9999e8 ? std::string(8, '*')
                                                                : format(*formats_.i8, boundedInteger(f.gi)));
            }
        } else {
            // This value is the sentinel that WiRanking::add() keeps out of the determinable
            // values. The marker text put at column 14 of the figures fills columns 74-84 of the
            // line, where the XML slice looks for it.
            absWi = kIndeterminateWi;
            if (!robust_) put(figures, 7, columns(markers_, 82, 87));
            figures[12] = ' ';
            put(figures, 14, columns(markers_, 31, 41));
        }
        // A pre-analysis has no residuals and so never ranks a row. The limit is applied here,
        // which means the ranking counts only rows above it.
        if (!pre_ && absWi > cp_.WLimitPlan) rank_.add(absWi, j, code);
        return f;
    }

    // R, S and, in a robust listing, A and E of a row with a positive sigma.
    void addToSums(GroupSums& sums, const RowFigures& f, float sigma, double v, bool clipped) const {
        const float s2 = sigma * sigma + 1e-12f;
        sums.R += f.zi;
        const float weighted = static_cast<float>(v * v) / s2;
        if (!robust_) {
            sums.S += weighted;
            return;
        }
        // The clipping limit shrinks with the root of zi. The term added to E is the expected
        // square of a standard normal value cut off at x: it is 0 for x = 0 and tends to 1 for
        // large x. For zi = 1 and a constant of 2 it is about 0.92.
        const float x = std::sqrt(f.zi) * cp_.RobustConstPlan;
        float phi = 0.0f;
        int status = 0;
        NORMCDF(x, phi, status);
        const float density = std::exp(-x * x / 2.0f) * 0.3989422804014327f;
        sums.E += x * x + (2.0f * phi - 1.0f) * (1.0f - x * x) - 2.0f * x * density;
        // A clipped row gives its redundancy to A and leaves its square out of S, while R has
        // already received the redundancy of both kinds of row.
        if (clipped) sums.A += f.zi;
        else sums.S += weighted;
    }

    // Bearing and distance are set to 0 before the check, so a row without a valid station or
    // target gets defined values.
    void line(int from, int to, double& bearing, double& distance) const {
        bearing = 0.0;
        distance = 0.0;
        if (from < 1 || to < 1) return;
        CALCDISAZ(pts_.y[from], pts_.x[from], pts_.y[to], pts_.x[to], pts_.H[to], bearing, distance, cp_.EllipsoidA,
                  cp_.EllipsoidE2, cp_.Ellipsoidal);
    }

    // ---- coordinate and coordinate-difference groups ----

    void coordinateGroup(int k, const Text<2>& type, int first, int n, int station) {
        const int p = linesPerPage_;
        // The same rule as for the other sets with more room kept, because target lines come
        // between the rows. With 62 lines per page a break needs more than 53 used lines.
        if (count_ > p - 9 && count_ + n + 6 > p) {
            NEWPAGE();
            stationHeadings();
            count_ = 5;
        }
        const bool differences = type == "DY" || type == "DE";
        const bool geographic = type == "EE" || type == "DE";
        std::string head;
        if (differences) {
            head = wholeLine(texts_.line(geographic ? kGeographicDifferenceHead : kCoordinateDifferenceHead).view());
            put(head, 9, key(station));
            head[22] = stationMark_;
        } else {
            head = wholeLine(texts_.line(geographic ? kGeographicHead : kCoordinateHead).view());
            // For a station number of 0 or more, the captions in the heading are replaced from the
            // caption line; a negative number leaves the heading of the text table as it is.
            if (station >= 0) {
                const std::string_view captions = texts_.line(kCoordinateCaptions).view();
                blankColumns(head, 1, 6);
                put(head, 7, columns(captions, 1, 13));
                head[19] = ' ';
                put(head, 21, columns(captions, 100, 108));
            }
        }
        put(head, 57, st_.fbuch[k].view());
        put(head, 67, st_.verdat[k].view());
        put(head, 87, st_.weather[k].view());
        // Kept so that continuedPage() can repeat the head if the group runs over the page.
        stationLine_ = head;
        writeRecord(" ");
        writeRecord(head);
        writeRecord(texts_.line(kObservationHeading).view());
        count_ += 3;
        if (differences) {
            const std::string_view stationKey = key(station);
            XMLSTATO("coordinateDiff", stationKey.substr(0, 10), stationKey.substr(10, 4),
                     std::string(1, stationMark_), columns(head, 24, 38), st_.fbuch[k].view(), st_.verdat[k].view(),
                     st_.weather[k].view());
        } else {
            XMLSTATO("coordinate", columns(head, 1, 37));
        }
        int previousTarget = 0;
        for (int t = first + 1; t <= first + n; ++t) {
            const bool firstComponent = obs_.auxiliary2[t] > 0.0f;
            const int target = obs_.target[t];
            // A target line is written for each first component and also when the target changes,
            // so a second component standing alone still gets one. The limits leave room for the
            // rows to follow: with 62 lines and 59 used, the target line and two components just
            // fill the page.
            if (firstComponent || target != previousTarget) targetLine(target, firstComponent ? p - 3 : p - 2);
            previousTarget = target;
            coordinateRow(type, t, station, firstComponent);
        }
        XMLTGTC();
    }

    // A new page that continues the set: the headings, a blank line, the
    // station or group head with the continuation text, line 44.
    void continuedPage() {
            NEWPAGE();
            stationHeadings();
            writeRecord(" ");
            // Works on a copy, so that a set running over several pages starts each time from the
            // unmarked line. The continuation text takes columns 39-52, and everything from 53 on
            // is blanked.
            std::string continued = stationLine_;
            put(continued, 39, columns(markers_, 119, 132));
            blankColumns(continued, 53, static_cast<int>(kLineLength));
            writeRecord(continued);
            writeRecord(texts_.line(kObservationHeading).view());
            count_ = 8;
    }

    // The target line of a coordinate group, on a new page with the group's
    // head continued when the lines used exceed the limit.
    void targetLine(int target, int limit) {
        if (count_ > limit) continuedPage();
        const std::string_view targetKey = key(target);
        const std::string mark(1, isNewPoint(target) ? newPointMark_ : ' ');
        const fmt::Value values[] = {targetKey, std::string_view(mark)};
        writeLine(padded(fmt::writeRecord(*formats_.targetLine, values)));
        XMLTGTO(targetKey.substr(0, 10), targetKey.substr(10, 4), mark);
    }

    // A row of a coordinate (YY, EE) or coordinate-difference (DY, DE)
    // group: the correction computed minus observed in mm, the figures, the
    // line without residual (EE, DE: the value in degrees, minutes and
    // seconds) and, for YY and DY, the obs element.
    void coordinateRow(const Text<2>& type, int t, int station, bool firstComponent) {
        const bool differences = type == "DY" || type == "DE";
        const bool geographic = type == "EE" || type == "DE";
        const float sigma = obs_.accuracy[t];
        const int target = obs_.target[t];
        const double l = obs_.value[t];
        // In a pre-analysis, a negative sigma means that the row gets no residual, figures, sums
        // or equation number; only its value and marker text are listed.
        const bool computed = !(pre_ && sigma < 0.0f);
        double v = 0.0;
        if (computed && target >= 1) {
            const Column<double>& c = firstComponent ? pts_.y : pts_.x;
            // Despite its name, this variable holds the coordinate from the point table, or the
            // difference target minus station. The observation itself is l, so v is computed minus
            // observed.
            double observed = c[target];
            if (differences && station >= 1) observed -= c[station];
            v = (observed - l) * 0.1;
            if ((cp_.Ellipsoidal & 1) != 0) {
                // Radians to mm by the factors the adjustment's equations
                // use: the east component at the target's latitude (the
                // pair's mean latitude for a difference).
                const double d = observed - l;
                // A step in longitude shortens with latitude, so the east component takes the
                // cosine: at latitude 60 degrees the same d gives half the length it has for the
                // north component.
                if (firstComponent) {
                    double phi = pts_.x[target];
                    if (differences && station >= 1) phi = (pts_.x[station] + pts_.x[target]) / 2.0;
                    v = d * pts_.MeanRadius * std::cos(phi) * 0.1;
                } else {
                    v = d * pts_.MeanRadius * 0.1;
                }
            }
        }
        if (pre_) v = sigma;
        // The first index adds 2 for geographic and 1 for difference types, and the second is the
        // component. The second component of a DE row therefore reads entry 3, 1 and gets DN.
        static const Text<2> codes[4][2] = {{" Y", " X"}, {"DY", "DX"}, {" E", " N"}, {"DE", "DN"}};
        const Text<2>& code = codes[(geographic ? 2 : 0) + (differences ? 1 : 0)][firstComponent ? 0 : 1];
        const int j = oc_.equationRowOf[t];
        const bool clipped = clipped_[static_cast<std::size_t>(t)] != 0;
        const RowFigures f = computed ? reliability(t, j, sigma, v, clipped, code) : RowFigures{};
        if (sigma > 0.0f && f.state != Reliability::None)
            addToSums(sums_.slot(differences ? SlotSumKind::CoordinateDifferences : SlotSumKind::Coordinates), f,
                      sigma, v, clipped);
        const std::string improvement =
            pre_ || !computed ? std::string(7, ' ') : format(*formats_.improvementLength, v);
        std::string apriori;
        if (sigma < 0.0f) apriori = columns(markers_, 91, 97);
        else if (sigma < 99999.95f) apriori = format(*formats_.f7_1, sigma);
        else apriori = columns(markers_, 73, 79);
        std::string number(5, ' ');
        if (computed && listA_ && sigma >= 0.0f && j >= 1)
            number = j < 10000 ? format(*formats_.i4, j) + " " : format(*formats_.i5, j);
        if ((obs_.fMark[t] & 1) != 0) number = columns(markers_, 111, 115);
        const std::string pair = improvement + apriori;
        if (geographic) {
            // The sign rides on the degrees field: "-0" for an angle
            // between -1 degree and 0.
            std::string codeField(12, ' ');
            put(codeField, 1, code.view());
            const SexagesimalAngle a = toSexagesimal(l);
            // The 0 only fills the degrees field in columns 21-24. An integer cannot show a minus
            // on zero degrees, so the signed text is put over it after formatting.
            const fmt::Value values[] = {std::string_view(number), std::string_view(codeField), 0, a.minutes,
                                         a.seconds, std::string_view(pair), std::string_view(f.text)};
            lineText_ = padded(fmt::writeRecord(*formats_.geographicRow, values));
            put(lineText_, 21, signedDegreesField(a, 4));
            writeLine(lineText_);
            return;
        }
        std::string codeField(14, ' ');
        put(codeField, 1, code.view());
        const fmt::Value values[] = {std::string_view(number), std::string_view(codeField), l * 1e-4,
                                     std::string_view(pair), std::string_view(f.text)};
        lineText_ = padded(fmt::writeRecord(*formats_.withoutResidual, values));
        writeLine(lineText_);
        std::string_view nabla = columns(lineText_, 67, 71);
        if (f.state == Reliability::Uncontrolled && !robust_) nabla = columns(lineText_, 67, 72);
        else if (f.robustTag) nabla = columns(lineText_, 67, 70);
        std::string grossText(columns(lineText_, 77, 84));
        if (f.state == Reliability::Uncontrolled) grossText = columns(lineText_, 74, 84);
        else if (grossText == "********") grossText = format(*formats_.f24_1, f.gi);
        const std::string wiText = f.wiShown ? format(*formats_.f12_4, f.wi) : std::string();
        XMLOBSP(number, code.view(), "", "", format(*formats_.f13_4, l * 1e-4), "", "", improvement, apriori,
                columns(f.text, 1, 5), nabla, f.robustTag ? "R" : "", wiText, grossText);
    }

    // ---- statistics ----

    // A pre-analysis has no improvements: its sums of squares take the
    // redundancy numbers, the values they are expected to have.
    void sumsOfPreAnalysis() {
        // Replaces the squares gathered during the walk, where v was set to sigma. With S equal to
        // R, the ratio of the two is 1 for every group with redundancy.
        for (std::vector<GroupSums>& kind : sums_.byGroup)
            for (GroupSums& g : kind) g.S = g.R;
        for (GroupSums& g : sums_.slots) g.S = g.R;
    }

    void statistics() {
        // The largest determinable value stays 0 when nothing was ranked or every ranked row was
        // indeterminate. It decides on the list of the five largest and also enters the page test.
        const bool determinable = rank_.largestDeterminable > 0.0f;
        if (wiStatisticsStartPage(count_, linesPerPage_, determinable, pre_)) {
            NEWPAGE();
            count_ = 3;
        } else {
            writeLine(" ");
        }
        writeText(texts_.line(kStatisticsTitle).view());
        writeText(texts_.line(kStatisticsRule).view());
        XMLSTTPO();
        // The helper routines write through this function, so their lines are counted on the page
        // like all others.
        const ListingLineWriter write = [this](std::string_view line) { writeLine(line); };
        const WiStatisticsTexts texts{kCountLine, kLargestDeterminableLine, kCharacteristics, 49, 57};
        if (!pre_) {
            const WiFigures figures{rank_.count,   cp_.WLimitPlan,
                                    rank_.largest, rank_.largestNumber,
                                    rank_.largestDeterminable, rank_.largestDeterminableNumber};
            writeLargestWi(figures, texts, write);
            if (determinable) {
                // The entries hold views of codes stored in the ranking, which must not be cleared
                // until the list is written.
                std::array<WiListEntry, 5> top{};
                for (std::size_t r = 0; r < top.size(); ++r)
                    top[r] = WiListEntry{rank_.top[r].absWi, rank_.top[r].number, rank_.top[r].code.view()};
                writeListOfFive(top, texts, write);
            }
        }
        writeLine(" ");
        writeWiCharacteristics(
            WiCharacteristics{robust_, cp_.Delta0Plan, cp_.RobustConstPlan, cp_.SignificancePlan}, texts, write);
        XMLSTTC();
    }

    // ---- output ----

    template <typename T>
    std::string format(const fmt::Format& f, T value) const {
        const fmt::Value values[] = {value};
        return fmt::writeRecord(f, values);
    }
    static std::string padded(std::string text) {
        // Brings a record to exactly 133 columns, filling with blanks or cutting, so that later
        // column slices stay inside the line.
        text.resize(kLineLength, ' ');
        return text;
    }
    // Writes the line whole (133 columns) and counts it.
    void writeLine(std::string_view line) {
        // Counts the line for the page tests. Code that calls writeRecord() directly has to adjust
        // the counter itself.
        writeRecord(line);
        ++count_;
    }
    void writeText(std::string_view text) { writeLine(wholeLine(text.substr(0, std::min(text.size(), kLineLength)))); }
    void writeRecord(std::string_view record) const { units::writeRecord(unit_, record); }

    const ReaderTables& job_;
    // The reference is const, but the result tables reached through it are written: group sums,
    // result cells and stored orientations.
    const AdjustmentTables& adj_;
    ControlParameters& cp_;
    const ListingTextTable& texts_;
    PointTable& pts_;
    StationTable& st_;
    // Not const, because angle values, and in a pre-analysis corrected distances, are written back
    // while their rows are listed.
    ObservationTable& obs_;
    ObservationAdjustmentColumns& oc_;
    StationAdjustmentColumns& sc_;
    const ListAPositions& positions_;
    JobResultCells& res_;
    PlanGroupSums& sums_;
    WiRanking& rank_;
    // Must stay declared after cp_: members are initialised in the order of declaration, and the
    // formats depend on the program version read from there.
    const ListingFormats formats_;

    int unit_ = 16;
    int linesPerPage_ = 62;
    int stationCount_ = 0;
    bool robust_ = false;
    bool pre_ = false;
    bool listA_ = false;
    bool deflections_ = false;  // the PROGVERS switch gives the deflection reduction
    bool projection_ = false;   // program-version mode 3 or 5: the projection reduction
    std::string_view markers_;
    char newPointMark_ = ' ';
    char stationMark_ = ' ';
    int count_ = 0;             // lines used on the page
    int orientationSlot_ = 0;   // direction sets that took an orientation slot
    // The current set's head line, which continuedPage() repeats; each set must store its own
    // before its rows are listed.
    std::string stationLine_ = std::string(kLineLength, ' ');
    std::string lineText_;
    std::vector<double> bearings_ = std::vector<double>(501, 0.0);
    std::vector<double> distances_ = std::vector<double>(501, 0.0);
    std::unordered_set<std::int64_t> angleKeys_;
    std::unordered_set<std::int64_t> distanceKeys_;
    std::vector<char> clipped_;
};

}  // namespace

// The content belongs to the last listing and stays until the next one clears it.
const WiRanking& planListingRanking() { return ranking(); }

// The listing object lives only for this call. What remains are the changes to the tables, the
// control parameters and the shared ranking.
void WRABRPL(const ReaderTables& job, const AdjustmentTables& adjustment) {
    PlanListing(job, adjustment).run();
}

}  // namespace zelo

// Working tables of the height part of a job: the columns that the height
// preparation leaves for the height adjustment and the altimetric listing,
// the session reference points and work columns, the results of the point
// pairs of cards 55 and 65, and the work area of the altimetric listing
// (its run-time formats, heading lines, page line counter, counts and
// sums). The main routine owns them; the height part rewrites them for
// every job.
#pragma once

#include <array>

#include "common/run_state.h"
#include "input/point_pairs.h"
#include "runtime/column.h"
#include "runtime/text.h"

namespace zelo {

// Per observation row and per station set. The height rows' maps between
// equation rows and observation rows, and their line effects, are the
// observation columns' (ObservationAdjustmentColumns).
struct AltimetricColumns {
    // By observation row.
    // "HW" and "DH" rows: (station, target); "HH" and "LH" rows: (0,
    // target); (0, 0) elsewhere and for "HW"/"DH" rows of group 3.
    Column<PointPair> pair;
    Column<int> stationSet;      // the row's station set, 0 for rows without a pair
    Column<int> partner;         // row of the reciprocal sighting, 0 for none
    Column<double> coordDistance;  // 0.1 mm, station to target from the coordinates
    Column<int> dRed;            // reduced height difference, 0.1 mm
    Column<float> misclosure;    // first row of a reciprocal pair: half the sum, mm

    // The processing list: observation rows in equation order.
    Column<int> processingList;
    int processingLength = 0;

    // By station set: the session reference point (0.1 mm) and the polar
    // angles and radii of the last observation of the session.
    Column<double> y0, x0, h0;
    Column<double> phiX, phiY, rhoX, rhoY;

    // Card 55: 'F' evaluated, 'T' rejected, and the relative value (mm).
    Column<char> card55Flag;
    Column<float> card55Value;
    // Card 65: the flag, the largest effect (mm) and the observation number
    // causing it (negative: not controlled).
    Column<char> card65Flag;
    Column<float> card65Effect;
    Column<int> card65Observation;

    AltimetricColumns() = default;
    explicit AltimetricColumns(const CapacityLimits& limits) { allocate(limits); }

    void allocate(const CapacityLimits& limits);
    // The card-55 columns sized for count55 pairs and the card-65 columns
    // for count65 pairs (each at least its current size) and cleared; a
    // negative count leaves that list's columns alone.
    void sizePairColumns(int count55, int count65);
};

// An entry of the altimetric listing's list of the five largest
// standardised residuals; observation number 0 for an empty entry.
struct HeightTopEntry {
    float absWi = 0.0f;
    int number = 0;
    Text<2> type;
};

// What the height preparation sets up for the altimetric listing; reset
// for every job.
struct AltimetricWorkArea {
    std::array<Text<80>, 8> formats;        // slots 1..7
    std::array<Text<133>, 4> headingLines;  // lines 1..3
    int lineCounter = 0;                    // lines of the current listing page

    // Observation counts of the groups "heightDiff", "heightObs" and
    // "heightGps"; n, their sum; u and the packed length.
    int heightDiffCount = 0;
    int heightObsCount = 0;
    int heightGpsCount = 0;
    int n = 0;
    int u = 0;
    long long packedLength = 0;

    // The weighted sum of squared residuals S_h and, per height group 1..3,
    // the sums S, R, A and E of the altimetric listing.
    double sumSquares = 0.0;
    std::array<double, 4> groupS{}, groupR{}, groupA{}, groupE{};

    // Extreme values of the altimetric listing: a point name and its cells.
    Text<10> extremeName;
    std::array<float, 4> extremeValues{};

    // The clip threshold vR of the robust treatment of the last pass (0
    // with the altimetric robust flag off).
    float clipThreshold = 0.0f;

    // The largest unscaled height precision figure over the new height points.
    float maxHeightPrecision = 0.0f;

    // The five largest standardised residuals of the altimetric listing
    // (entries 1..5, largest first).
    std::array<HeightTopEntry, 6> topFive{};
    // The a-priori mean error of a height difference over 1 km (mm): the
    // job's value, or the one the altimetric listing computes from the
    // a-priori mean errors when the job gives none.
    float oneKmFigure = 0.0f;

    void reset() { *this = AltimetricWorkArea{}; }
};

// The height part's tables as one set.
struct AltimetricTables {
    AltimetricColumns columns;
    AltimetricWorkArea work;

    AltimetricTables() = default;
    explicit AltimetricTables(const CapacityLimits& limits) { allocate(limits); }
    void allocate(const CapacityLimits& limits) {
        columns.allocate(limits);
        work.reset();
    }
};

}  // namespace zelo

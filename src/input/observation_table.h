// The observation rows of a job as the readers fill them, and the table of
// the GPS-session components of the set being read.
//
// ObservationTable: rows 1 to the table's count, row 0 unused.
// Units: angles in 1e-5 gon, lengths, coordinates and height differences
// in 0.1 mm, geographic coordinates ("EE", "NN", "DE", "DN") in radians.
// The adjustments add their own columns (adjust/adjustment_tables.h).
#pragma once

#include "common/run_state.h"
#include "runtime/column.h"
#include "runtime/text.h"

namespace zelo {

struct ObservationTable : RowCount {
    Column<int> target;      // PointTable row of the target point
    Column<double> value;    // observed value in internal units
    // A-priori accuracy as read (cc for angles, mm for lengths); 0: the
    // adjustment takes the accuracy of the row's station or group; -1: the
    // row takes no part in the adjustment.
    Column<float> accuracy;
    // Observation group 1-999 (instrument and accuracy group), 0 where the
    // type sets none; the adjustments may give it a sign.
    Column<int> group;
    // -1 when the accuracy field began with "F" and the accuracy is valid:
    // the effect computations leave the row out; else 0.
    Column<int> fMark;
    // Instrument height in m ("DS", "HW", height angles); 0 elsewhere.
    Column<float> auxiliary1;
    // Signal height in m ("DS", "HW", "DH", height angles); the component
    // sign +1 (y, east) or -1 (x, north) of coordinate, coordinate-difference
    // and GPS rows; 0 elsewhere.
    Column<float> auxiliary2;
    Column<float> centringError;  // target centring, mm (directions, azimuths, distances)
    Column<float> rawDistance;    // "DS" and "DB": the distance as read, 0.1 mm

    auto columns() {
        return columnList(target, value, accuracy, group, fMark, auxiliary1, auxiliary2, centringError, rawDistance);
    }
    // Records read from the job's measurement file (the run summary shows
    // them as the observation lines); set by the measurement-file reader.
    int linesRead = 0;

    ObservationTable() = default;
    explicit ObservationTable(const CapacityLimits& limits) { allocate(limits.MaxObservations); }
    // Rows 1..capacity, all zero, none in use.
    void allocate(int capacity);
    int capacity() const { return capacity_; }

    // Every column of row i zero.
    void clearRow(int i);
    // Exchanges value, accuracy and fMark of rows i and j.
    void swapMeasurement(int i, int j);

private:
    int capacity_ = 0;
};

// The GPS-session components ("LY", "LX", "LH") of the set being read, in
// record order; entries 1..count. The measurement-file reader empties it
// when it opens a set and rewrites the set's rows from it when it closes
// the set.
struct LTypeTable {
    Column<Text<2>> type;
    Column<int> row;        // the ObservationTable row of the record
    Column<int> target;     // that row's target
    Column<double> value;   // 0.1 mm
    Column<float> accuracy; // as stored in the row
    Column<float> sign;     // +1 "LY", -1 "LX", 0 "LH"
    Column<int> mark;       // the row's fMark
    int count = 0;

    auto columns() { return columnList(type, row, target, value, accuracy, sign, mark); }

    LTypeTable() = default;
    explicit LTypeTable(const CapacityLimits& limits) { allocate(limits.MaxLTypeRows); }
    void allocate(int capacity);
    int capacity() const { return capacity_; }

private:
    int capacity_ = 0;
};

}  // namespace zelo

// The station table of a job: one row per station set, the observations of
// one kind taken at one station (or one GPS session, one group of given
// coordinates). The point-card reader fills the first rows of a job, the
// measurement-file reader the rest; the adjustments and listings read it.
//
// Rows 1 to the table's count; row 0 unused. The observations of
// set k are the ObservationTable rows rangeEnd[k-1]+1 .. rangeEnd[k], with
// rangeEnd[0] = 0.
#pragma once

#include "common/run_state.h"
#include "runtime/column.h"
#include "runtime/text.h"

namespace zelo {

// Kinds of systematic parameter of a set, 1-based (parameter_counts.h
// names them): shift y, shift x, rotation, scale, then the height kinds
// DeltaH, RotXH, RotYH, EchH.
inline constexpr int kSetParameterKinds = 8;
// Kinds of affine parameter of an "AFFIN" set: DY, DX, RotX, EchX, RotY, EchY.
inline constexpr int kSetAffineKinds = 6;

struct StationTable : RowCount {
    // "AZ", "AP", "RI", "DS", "DP", "DB", "HW", "DH", "HH", "YY", "EE", "DY",
    // "DE", "LY", "LH"; "ST" for a station whose point was not found and
    // that received no observation.
    Column<Text<2>> typeCode;
    // PointTable row of the station; 1 (the first row, the origin) for GPS
    // sessions and coordinate sets; -1 for the sets of given coordinates; 0
    // when the point of a station record is not in the point table.
    Column<int> stationPoint;
    // R(0..MaxStations): the last observation row of each set.
    Column<int> rangeEnd;
    Column<Text<12>> weather;
    // A-priori accuracy of the set's directions or azimuths (cc; 0 not
    // given; -1 for a direction set none of whose directions takes part).
    Column<float> stationAccuracy;
    // The set's group: a group number 1-999, the character code of a group
    // letter, or (point cards) the distance group or height kind digit.
    Column<int> stationGroup;
    Column<float> instrumentHeight;  // m
    Column<Text<8>> fbuch;
    Column<Text<18>> verdat;
    Column<float> stationCentring;   // mm; 1e-5 or less: not given
    // -1 for a GPS-session set (a local-coordinate group whose centroids
    // the adjustment forms), else 0.
    Column<int> sessionFlag;
    // A GPS-session set: the session record's 14-character point key and
    // its 8-character group code; blank otherwise.
    Column<Text<22>> sessionText;
    // The systematic-parameter numbers of the set by kind 1..8 (element 0
    // unused), each a column over the rows; 0 = no parameter of the kind.
    ColumnArray<int, kSetParameterKinds> parameterNumber;
    // -1 for a set whose group code is "AFFIN" (tied by an affine
    // transformation), else 0.
    Column<int> affineFlag;
    // The affine-parameter numbers by kind 1..6.
    ColumnArray<int, kSetAffineKinds> affineNumber;

    auto columns() {
        return columnList(typeCode, stationPoint, rangeEnd, weather, stationAccuracy, stationGroup, instrumentHeight,
                          fbuch, verdat, stationCentring, sessionFlag, sessionText, parameterNumber, affineFlag,
                          affineNumber);
    }

    // The rows whose parameter numbers, affine numbers and flags a job may
    // have set (every row after allocate): the measurement reader clears
    // these at its start, not the whole table.
    int parameterRowsUsed = 0;

    StationTable() = default;
    explicit StationTable(const CapacityLimits& limits) { allocate(limits.MaxStations); }
    // Rows 1..capacity, all blank and zero, none in use; rangeEnd 0..capacity.
    void allocate(int capacity);
    int capacity() const { return capacity_; }

    // Every column of row k blank or zero (rangeEnd[k] is left alone).
    void clearRow(int k);
    // Every column of row `from` into row `to` (rangeEnd included).
    void copyRow(int from, int to);
    // The session key and group code of a GPS-session set.
    Text<14> sessionKey(int k) const { return Text<14>(sessionText[idx(k)].sub(1, 14)); }
    Text<8> sessionCode(int k) const { return Text<8>(sessionText[idx(k)].sub(15, 22)); }

private:
    static std::size_t idx(int k) { return static_cast<std::size_t>(k); }
    int capacity_ = 0;
};

}  // namespace zelo

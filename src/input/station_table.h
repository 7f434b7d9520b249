// The station table of a job: one row per station set, the observations of
// one kind taken at one station (or one GPS session, one group of given
// coordinates). The point-card reader fills the first rows of a job, the
// measurement-file reader the rest; the adjustments and listings read it.
//
// Rows 1 to RunState's station count; row 0 unused. The observations of
// set k are the ObservationTable rows rangeEnd[k-1]+1 .. rangeEnd[k], with
// rangeEnd[0] = 0.
#pragma once

#include <array>
#include <vector>

#include "common/run_state.h"
#include "runtime/text.h"

namespace zelo {

// Kinds of systematic parameter of a set, 1-based (parameter_counts.h
// names them): shift y, shift x, rotation, scale, then the height kinds
// DeltaH, RotXH, RotYH, EchH.
inline constexpr int kSetParameterKinds = 8;
// Kinds of affine parameter of an "AFFIN" set: DY, DX, RotX, EchX, RotY, EchY.
inline constexpr int kSetAffineKinds = 6;

struct StationTable {
    // "AZ", "AP", "RI", "DS", "DP", "DB", "HW", "DH", "HH", "YY", "EE", "DY",
    // "DE", "LY", "LH"; "ST" for a station whose point was not found and
    // that received no observation.
    std::vector<Text<2>> typeCode;
    // PointTable row of the station; 1 (the first row, the origin) for GPS
    // sessions and coordinate sets; -1 for the sets of given coordinates; 0
    // when the point of a station record is not in the point table.
    std::vector<int> stationPoint;
    // R(0..MaxStations): the last observation row of each set.
    std::vector<int> rangeEnd;
    std::vector<Text<12>> weather;
    // A-priori accuracy of the set's directions or azimuths (cc; 0 not
    // given; -1 for a direction set none of whose directions takes part).
    std::vector<float> stationAccuracy;
    // The set's group: a group number 1-999, the character code of a group
    // letter, or (point cards) the distance group or height kind digit.
    std::vector<int> stationGroup;
    std::vector<float> instrumentHeight;  // m
    std::vector<Text<8>> fbuch;
    std::vector<Text<18>> verdat;
    std::vector<float> stationCentring;   // mm; 1e-5 or less: not given
    // -1 for a GPS-session set (a local-coordinate group whose centroids
    // the adjustment forms), else 0.
    std::vector<int> sessionFlag;
    // A GPS-session set: the session record's 14-character point key and
    // its 8-character group code; blank otherwise.
    std::vector<Text<22>> sessionText;
    // The systematic-parameter numbers of the set by kind 1..8 (element 0
    // unused), each a column over the rows; 0 = no parameter of the kind.
    std::array<std::vector<int>, kSetParameterKinds + 1> parameterNumber;
    // -1 for a set whose group code is "AFFIN" (tied by an affine
    // transformation), else 0.
    std::vector<int> affineFlag;
    // The affine-parameter numbers by kind 1..6.
    std::array<std::vector<int>, kSetAffineKinds + 1> affineNumber;

    // The rows whose parameter numbers, affine numbers and flags a job may
    // have set (every row after allocate): the measurement reader clears
    // these at its start, not the whole table.
    int parameterRowsUsed = 0;

    StationTable() = default;
    explicit StationTable(const CapacityLimits& limits) { allocate(limits.MaxStations); }
    // Rows 1..capacity, all blank and zero; rangeEnd 0..capacity.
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

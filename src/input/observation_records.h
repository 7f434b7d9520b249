// One observation record of the measurement file: RDMESOBS decides whether
// the record belongs to the set being read, reads the fields of its type,
// converts the value to internal units, applies the accuracy and group
// rules, fills the observation row that the measurement-file reader has
// appended for it, keeps the observation counts and the table of
// GPS-session components, and tells the reader what to do next.
//
// Record types, in the order they are tested:
//   AZ AP RI RA         azimuth, second-kind azimuth, direction (gon), direction (dd.mmss)
//   DS DP DB            distances (m)
//   DW                  not accepted
//   HW HA ZD            height angle (gon), height angle (dd.mmss), zenith distance (gon)
//   DH                  height difference (m)
//   YY XX EE NN HH      coordinates (m; EE NN degrees, minutes, seconds) and height
//   DY DX DE DN         coordinate differences
//   LY LX LH            components of a point in a GPS session (m)
#pragma once

#include <algorithm>
#include <string_view>

#include "input/control_parameters.h"
#include "input/observation_table.h"
#include "input/parameter_counts.h"
#include "input/station_table.h"
#include "runtime/text.h"

namespace zelo {

// A record of the measurement file: columns 1-2 the type, 3-16 the point
// key, 17-96 the rest, kept in 104 columns (the last 24 blank).
struct MeasurementRecord {
    Text<120> line;

    MeasurementRecord() = default;
    explicit MeasurementRecord(std::string_view record) { assign(record); }
    // The record as read; columns past 96 are dropped.
    void assign(std::string_view record) { line = record.substr(0, std::min<std::size_t>(record.size(), 96)); }

    Text<2> type() const { return Text<2>(line.sub(1, 2)); }
    Text<14> key() const { return Text<14>(line.sub(3, 16)); }
    Text<104> rest() const { return Text<104>(line.sub(17, 120)); }
    // Columns first..last of the record.
    std::string_view columns(int first, int last) const {
        return line.sub(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
    bool blankColumns(int first, int last) const { return trimmedLength(columns(first, last)) == 0; }
    // The message context of the record: code, point key and rest.
    void toContext() const;
};

// The state of the set being read, which the measurement-file reader keeps
// and passes in.
struct ObservationSet {
    // The set's observation type; "ST" or "SL" right after its station
    // record; blank when no set is open.
    Text<2> type;
    // Observation records taken into the set (the types with the limit
    // take at most 500).
    int recordCount = 0;
    // True while every direction of the set is excluded: set when the set
    // is opened, cleared by the first "RI" or "RA" record with a valid
    // accuracy.
    bool allDirectionsExcluded = true;
    float instrumentHeight = 0.0f;  // the station's (m)
    float centring = 0.0f;          // scratch: the centring error of the last record
};

// What RDMESOBS tells its caller.
enum ObservationRecordResult : int {
    kRecordTaken = 0,          // taken (also after messages 1025 and 456): next record
    kRecordSetFull = 3050,     // the set held 500 records: 451 raised, row taken back
    kRecordOtherSet = 8900,    // belongs to no open set: close it, open one, call again
    kRecordUnreadable = 9190,  // a field cannot be read: the caller takes the row back, 999
    kRecordRefused = 9300,     // type "DW": the caller takes the row back, 402
};

inline constexpr int kSetRecordLimit = 500;

// Reads the record into the last row in use of the observations for the
// last set in use of the stations. Messages 1025, 451 and 456 (kind 14, the record's context).
int RDMESOBS(const MeasurementRecord& record, StationTable& stations, ObservationTable& observations,
             LTypeTable& lTypes, ObservationSet& set, AccuracyGroupTable& groups, ParameterCounts& counts);

}  // namespace zelo

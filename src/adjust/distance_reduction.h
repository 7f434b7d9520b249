// The reduction of the job's measured distances before the planimetric
// adjustment: slope to horizontal (by the elevation angles of the same line
// or by the coordinate heights), to mean sea level or the ellipsoid, chord
// to arc and into the map projection.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "input/control_parameters.h"
#include "input/observation_table.h"
#include "input/point_table.h"
#include "input/station_table.h"

namespace zelo {

// The tables REDDIST reads, and the observation table whose distance
// values it overwrites. The row counts are RunState's.
struct DistanceReductionTables {
    const PointTable& points;
    const StationTable& stations;
    ObservationTable& observations;
    const ControlParameters& controls;
};

// REDDIST (reduce the distances): replaces the value of every row of a "DS"
// or "DB" station set by its reduced distance (0.1 mm) and writes the
// distance-reduction section of the listing and the distanceReduction
// element of the XML result file. Heights enter as the point table holds
// them (less a card-20 origin height). Messages 1008 (a station or target
// height of exactly 0) and 1106 (an elevation angle that cannot be carried
// over to the distance's heights, or a coordinate height difference not
// smaller than the distance), kind 1 with the row as context.
void REDDIST(const DistanceReductionTables& job);

// The elevation-angle rows usable for the distance reduction, indexed by
// the two point rows of their line: rows of "HW" sets with an accuracy of
// 0 or more and a group other than 2.
class ElevationAngleIndex {
public:
    ElevationAngleIndex(const StationTable& stations, const ObservationTable& observations, int stationCount);

    // The elevation angle of the distance in row `row` from station s to
    // target t with instrument height ih and signal height sh: the rows
    // after `row` are searched upwards, then those before it downwards; the
    // first with equal heights is taken, else the last one met. 0 when the
    // line has none.
    int forward(int s, int t, float ih, float sh, int row) const;
    // The first row of the line from s to t; 0 when none.
    int first(int s, int t) const;

private:
    // A usable row, sorted by line, then heights, then row.
    struct Entry {
        std::uint64_t pair;
        std::uint32_t ih, sh;
        int row;
    };
    // The entries of one line, and its lowest and highest row.
    struct Line {
        std::size_t begin, end;
        int lowest, highest;
    };
    static std::uint64_t pairKey(int s, int t);
    static std::uint32_t heightBits(float h);

    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, Line> lines_;
};

}  // namespace zelo

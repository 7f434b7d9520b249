// The levelling grid of the height benchmarks: points, list B, station
// sets of levelled differences, the listing and log units open on scratch
// files.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "adjust/height_adjustment.h"
#include "common/console.h"
#include "common/run_state.h"
#include "driver/job_tables.h"
#include "input/control_parameters.h"
#include "runtime/units.h"

namespace zelo::bench {

namespace fs = std::filesystem;

// Builds a synthetic levelling network directly in the job tables, without reading input files.
// The constructor resets the run-wide state, opens the log and listing units, then adds the
// points, list B and the station sets in that order, as each later step uses the row numbers of
// the earlier ones. Heights follow a smooth wave, and the differences are taken from them with
// small deviations. A caller then runs prepare before work that needs the adjustment tables.
inline std::string scratch(const std::string& name) {
    return (fs::temp_directory_path() / ("zelo_hbench_" + name)).string();
}

// A grid of side x side points 100 m apart; the two opposite corners are
// fixed, every other point is a new height; a levelled difference along
// every grid line segment, and with diagonals also along the diagonal of
// every grid square.
struct LevellingGrid {
    JobTables& t;
    int side;
    std::vector<float> matrix;

    // One set of tables serves every grid in the process. Building a second grid refills the
    // tables the first one refers to, so two grids must not be in use together.
    static JobTables& tables() {
        static JobTables job;
        return job;
    }

    explicit LevellingGrid(int s, bool diagonals = false) : t(tables()), side(s) {
        capacityLimits().set();
        SETUNITS(false);
        controlParameters().reset();
        runState().reset();
        units::OpenSpec spec;
        spec.status = units::OpenStatus::Replace;
        spec.action = units::Action::Write;
        spec.path = scratch("run.log");
        units::open(30, spec);
        spec.path = scratch("listing.prn");
        units::open(unitNumbers().listing, spec);
        t.allocate(capacityLimits());
        t.points.setJobDefaults(capacityLimits().MaxPoints);
        // A count of 1 makes the grid begin at row 2, which the fixed value of first and the
        // formula in rowOf rely on.
        t.points.setCount(1);
        t.points.MeanRadius = 63788159036.47574;
        ControlParameters& cp = controlParameters();
        cp.CoordSystem = "LOC";
        cp.RobustHeightOn = 0;
        cp.IterLimitHeight = 1;
        auto at = [](int i) { return static_cast<std::size_t>(i); };
        for (int iy = 0; iy < side; ++iy)
            for (int ix = 0; ix < side; ++ix) {
                const int r = t.points.addRow();
                t.points.setKey(r, Text<14>("G" + std::to_string(iy) + "_" + std::to_string(ix)));
                t.points.y[at(r)] = 1e6 * ix;
                t.points.x[at(r)] = 1e6 * iy;
                t.points.H[at(r)] = 4e6 + 1e3 * std::sin(0.1 * ix) * std::cos(0.07 * iy);
            }
        const int first = 2;
        const int last = 1 + side * side;
        int k = 0;
        // List B is filled from index 1 and leaves out both fixed corners. A side of 3 has rows 2
        // to 10, and rows 3 to 9 give a length of 7.
        for (int r = first; r <= last; ++r)
            if (r != first && r != last) t.lists.listB[at(++k)] = r;
        t.lists.listBLength = k;
        t.lists.recordedListBLength = k;
        cp.HeightUnknownCount = k;
        auto rowOf = [&](int iy, int ix) { return first + iy * side + ix; };
        int obs = 0;
        for (int iy = 0; iy < side; ++iy)
            for (int ix = 0; ix < side; ++ix) {
                const int s = rowOf(iy, ix);
                const int j = t.stations.addRow();
                t.stations.typeCode[at(j)] = "DH";
                t.stations.stationPoint[at(j)] = s;
                // Looking only towards higher ix and iy takes each line once. Zero marks a
                // neighbour outside the grid and cannot be mistaken for a point, as the grid's
                // rows start at 2.
                const int targets[] = {ix + 1 < side ? rowOf(iy, ix + 1) : 0, iy + 1 < side ? rowOf(iy + 1, ix) : 0,
                                       diagonals && ix + 1 < side && iy + 1 < side ? rowOf(iy + 1, ix + 1) : 0};
                for (const int target : targets) {
                    if (target == 0) continue;
                    const int i = t.observations.addRow();
                    t.observations.target[at(i)] = target;
                    // The deviation is at most 3 units before rounding and varies with the running
                    // number, so every build gives the same values.
                    t.observations.value[at(i)] =
                        std::round(t.points.H[at(target)] - t.points.H[at(s)] + 3.0 * std::sin(0.37 * ++obs));
                    t.observations.accuracy[at(i)] = 1.0f;
                    t.observations.group[at(i)] = 1;
                }
                // The end is the last observation row so far. The station in the last corner adds
                // none and repeats the end before it, which makes its range empty.
                t.stations.rangeEnd[at(j)] = t.observations.count();
            }
    }
    ~LevellingGrid() {
        units::close(unitNumbers().listing, units::CloseStatus::Delete);
        units::close(30, units::CloseStatus::Delete);
    }
    int prepare() {
        int skip = 0;
        PREPALTI(t.readerTables(), t.adjustmentTables(), skip);
        return skip;
    }
};

}  // namespace zelo::bench

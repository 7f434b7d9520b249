// The height part on a levelling grid: the preparation of 16000 heights
// with about 32000 levelled differences, the reliability numbers and the
// effect list of those rows on a packed inverse, and the whole height
// adjustment (equations, accumulation, sweep, reliability) on smaller grids.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "adjust/effect_lists.h"
#include "adjust/height_adjustment.h"
#include "adjust/normal_matrix.h"
#include "common/console.h"
#include "common/run_state.h"
#include "driver/job_tables.h"
#include "input/control_parameters.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using namespace zelo;

std::string scratch(const std::string& name) { return (fs::temp_directory_path() / ("zelo_hbench_" + name)).string(); }

// A grid of side x side points 100 m apart; the two opposite corners are
// fixed, every other point is a new height; a levelled difference along
// every grid line segment.
struct LevellingGrid {
    JobTables& t;
    int side;
    std::vector<float> matrix;

    static JobTables& tables() {
        static JobTables job;
        return job;
    }

    explicit LevellingGrid(int s) : t(tables()), side(s) {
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
                for (const int target : {ix + 1 < side ? rowOf(iy, ix + 1) : 0, iy + 1 < side ? rowOf(iy + 1, ix) : 0}) {
                    if (target == 0) continue;
                    const int i = t.observations.addRow();
                    t.observations.target[at(i)] = target;
                    t.observations.value[at(i)] =
                        std::round(t.points.H[at(target)] - t.points.H[at(s)] + 3.0 * std::sin(0.37 * ++obs));
                    t.observations.accuracy[at(i)] = 1.0f;
                    t.observations.group[at(i)] = 1;
                }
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

void BM_HeightPreparation(benchmark::State& state) {
    LevellingGrid grid(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(grid.prepare());
    state.counters["rows"] = grid.t.observations.count();
}
BENCHMARK(BM_HeightPreparation)->Arg(127)->Unit(benchmark::kMillisecond);

// One pass of the height adjustment: equations, accumulation, the sweep
// and the reliability numbers.
void BM_HeightAdjustmentPass(benchmark::State& state) {
    LevellingGrid grid(static_cast<int>(state.range(0)));
    grid.prepare();
    const int u = grid.t.altimetric.work.u;
    grid.matrix.assign(static_cast<std::size_t>(normalMatrixLength(u)), 0.0f);
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 2; r <= grid.t.points.count(); ++r) grid.t.points.H[static_cast<std::size_t>(r)] = 4e6;
        grid.t.results = JobResultCells{};
        state.ResumeTiming();
        ADJALTI(grid.t.readerTables(), grid.t.adjustmentTables(), grid.matrix);
    }
    state.counters["unknowns"] = u;
}
BENCHMARK(BM_HeightAdjustmentPass)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

// A banded stand-in for the inverse of the 16000 heights: the reliability
// routine and the effect list read the elements the rows name.
struct GridWithInverse : LevellingGrid {
    explicit GridWithInverse(int s) : LevellingGrid(s) {
        prepare();
        const int u = t.altimetric.work.u;
        NormalMatrixStore& store = normalMatrixStore();
        store.elements.assign(static_cast<std::size_t>(normalMatrixLength(u)) + 1, 0.0f);
        for (int c = 1; c <= u; ++c)
            for (int r = std::max(1, c - 200); r <= c; ++r)
                store.elements[static_cast<std::size_t>(unknownPosition(r, c))] =
                    (r == c ? 2.0f : 0.5f) / static_cast<float>(1 + c - r);
        // The equation rows as a pass builds them: -1 and +1 at the two
        // points' list-B positions.
        ObservationEquations& eq = t.equations;
        std::vector<int> position(static_cast<std::size_t>(t.points.count()) + 1, 0);
        for (int k = 1; k <= t.lists.listBLength; ++k) position[static_cast<std::size_t>(t.lists.listB[static_cast<std::size_t>(k)])] = k;
        int j = 0;
        for (int s = 1; s <= t.stations.count(); ++s)
            for (int i = t.stations.rangeEnd[static_cast<std::size_t>(s - 1)] + 1; i <= t.stations.rangeEnd[static_cast<std::size_t>(s)]; ++i) {
                ++j;
                const auto e = static_cast<std::size_t>(5 * (j - 1) + 1);
                eq.eqIndex[e] = position[static_cast<std::size_t>(t.stations.stationPoint[static_cast<std::size_t>(s)])];
                eq.eqCoef[e] = -1.0f;
                eq.eqIndex[e + 1] = position[static_cast<std::size_t>(t.observations.target[static_cast<std::size_t>(i)])];
                eq.eqCoef[e + 1] = 1.0f;
                eq.eqCoefCopy[e] = -1.0f;
                eq.eqCoefCopy[e + 1] = 1.0f;
                t.observationColumns.rowCofactor[static_cast<std::size_t>(j)] = 1.0f;
            }
        n = j;
    }
    int n = 0;
};

void BM_HeightReliability(benchmark::State& state) {
    GridWithInverse grid(static_cast<int>(state.range(0)));
    NormalMatrixStore& store = normalMatrixStore();
    const std::span<const float> q(store.elements.data() + 1, store.elements.size() - 1);
    ObservationAdjustmentColumns& oc = grid.t.observationColumns;
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(oc.rowCofactor.begin(), oc.rowCofactor.begin() + grid.n + 1, 1.0f);
        state.ResumeTiming();
        CALCRELVAR(grid.t.equations.eqIndex, grid.t.equations.eqCoef, grid.n, oc.rowCofactor, q, oc.detectFactor,
                   oc.lineEffect, 4.14f);
    }
    state.counters["rows"] = grid.n;
}
BENCHMARK(BM_HeightReliability)->Arg(127)->Unit(benchmark::kMillisecond);

void BM_HeightEffectList(benchmark::State& state) {
    GridWithInverse grid(static_cast<int>(state.range(0)));
    ObservationAdjustmentColumns& oc = grid.t.observationColumns;
    for (int j = 1; j <= grid.n; ++j) oc.detectFactor[static_cast<std::size_t>(j)] = 4.0f;
    for (auto _ : state) WREFFALTI(grid.t.readerTables(), grid.t.adjustmentTables(), normalMatrixStore(), 1);
    state.counters["rows"] = grid.n;
    state.counters["unknowns"] = grid.t.altimetric.work.u;
}
BENCHMARK(BM_HeightEffectList)->Arg(127)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

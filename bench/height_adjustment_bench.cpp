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
#include "levelling_grid.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using namespace zelo;
using zelo::bench::LevellingGrid;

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

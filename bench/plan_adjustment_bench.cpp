// Speed of the planimetric adjustment on a 60 x 60 grid: every point a
// station with directions to its eight neighbours and distances to four of
// them (each line once), two corners fixed: about 10800 unknowns and 42000
// equation rows. Measured: the set-up with the equations and normal
// equations of one pass (no sweep), the reliability numbers of a pass, and
// the whole adjustment of one pass with its final pass (sweep included).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "adjust/plan_adjustment.h"
#include "adjust/plan_network.h"
#include "plan_grid.h"
#include "adjust/reliability.h"
#include "common/console.h"

namespace {

using zelo::testing::PlanNetwork;
using zelo::bench::gridNetwork;

void BM_PlanSetUpAndFirstPassEquations(benchmark::State& state) {
    zelo::unitNumbers().screen = 0;
    auto n = gridNetwork();
    n->prepare();
    for (auto _ : state) {
        zelo::plan::firstPassEquations(n->tables(), n->values());
        benchmark::DoNotOptimize(n->matrix.data());
    }
    state.counters["unknowns"] = n->unknownCount();
    state.counters["rows"] = n->obsColumns.equationRows;
}
BENCHMARK(BM_PlanSetUpAndFirstPassEquations)->Unit(benchmark::kMillisecond);

void BM_PlanReliabilityOfAPass(benchmark::State& state) {
    auto n = gridNetwork();
    n->prepare();
    zelo::plan::firstPassEquations(n->tables(), n->values());
    const int rows = n->obsColumns.equationRows;
    for (auto _ : state) {
        for (int j = 1; j <= rows; ++j) n->obsColumns.rowCofactor[j] = 9.0f;
        zelo::CALCRELOBS(n->equations.eqIndex, n->equations.eqCoef, n->equations.eqCoefCopy, rows,
                         n->obsColumns.rowCofactor, n->matrix, n->obsColumns.detectFactor, n->obsColumns.lineEffect,
                         4.0f);
        benchmark::DoNotOptimize(n->obsColumns.rowCofactor.data());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PlanReliabilityOfAPass)->Unit(benchmark::kMillisecond);

// ADJPLAN with one pass: set-up, equations, SWEEPNORM of the 10800
// unknowns, reliability numbers, the final pass and the rounding. The sweep
// is most of it; one run is enough.
void BM_PlanWholeAdjustmentOnePass(benchmark::State& state) {
    zelo::unitNumbers().screen = 0;
    auto n = gridNetwork();
    zelo::controlParameters().IterLimitPlan = 1;
    n->prepare();
    for (auto _ : state) {
        n->adjust();
        benchmark::DoNotOptimize(n->matrix.data());
    }
    state.counters["unknowns"] = n->unknownCount();
    state.counters["rows"] = n->obsColumns.equationRows;
}
BENCHMARK(BM_PlanWholeAdjustmentOnePass)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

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
#include "adjust/reliability.h"
#include "common/console.h"

namespace {

using zelo::testing::PlanNetwork;

constexpr int kSide = 60;
constexpr double kSpacing = 500.0;  // m

std::unique_ptr<PlanNetwork> gridNetwork() {
    auto n = std::make_unique<PlanNetwork>(kSide * kSide + 10, 2 * kSide * kSide + 10, 45000);
    auto row = [](int i, int j) { return 2 + i * kSide + j; };
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            const int r = n->point("G" + std::to_string(i * kSide + j), 600000.0 + kSpacing * j + 0.01 * ((i * 7 + j) % 5),
                                   200000.0 + kSpacing * i - 0.01 * ((i + j * 3) % 7));
            if (!((i == 0 && j == 0) || (i == kSide - 1 && j == kSide - 1))) n->newPoint(r);
        }
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            const int s = row(i, j);
            n->set("RI", s);
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    const int ti = i + di, tj = j + dj;
                    if ((di == 0 && dj == 0) || ti < 0 || tj < 0 || ti >= kSide || tj >= kSide) continue;
                    const int t = row(ti, tj);
                    n->obs(t, zelo::testing::trueBearing(n->y(s), n->x(s), n->y(t), n->x(t)) + 3.0, 3.0f);
                }
            n->set("DS", s);
            const int forward[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
            for (const auto& f : forward) {
                const int ti = i + f[0], tj = j + f[1];
                if (ti < 0 || tj < 0 || ti >= kSide || tj >= kSide) continue;
                const int t = row(ti, tj);
                n->obs(t, zelo::testing::trueDistance(n->y(s), n->x(s), n->y(t), n->x(t)) + 2.0, 0.0f);
            }
        }
    return n;
}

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

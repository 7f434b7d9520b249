// Speed of the robust block, the planimetric effect list and the relative
// rectangles on the 60 x 60 grid, swept once (about two minutes on first
// use, shared by the benchmarks): three directions carry planted errors of
// 20, 40 and 80 sigma.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "adjust/effect_lists.h"
#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/relative_precision.h"
#include "adjust/reliability.h"
#include "adjust/relative_inputs.h"
#include "adjust/robust_clipping.h"
#include "common/console.h"
#include "plan_grid.h"

namespace {

using zelo::testing::PlanNetwork;

// Solves the planimetric grid once and times three later steps on the result: the robust block,
// the effects and the relative rectangles. The solution is kept in a static object that all three
// benchmarks share, together with a copy of the solution vector. The robust benchmark works on the
// shared columns, so it puts its starting values back before each round. The other two read the
// swept matrix as the set-up left it.
struct SolvedGrid {
    std::unique_ptr<PlanNetwork> n;
    std::vector<float> x0;
    int rows = 0, u = 0;
};

// The first call does the whole solution and later calls return the same object. Whatever a
// benchmark changes in it remains changed for the next one.
SolvedGrid& solvedGrid() {
    static SolvedGrid g = [] {
        SolvedGrid s;
        zelo::unitNumbers().screen = 0;
        s.n = zelo::bench::gridNetwork();
        PlanNetwork& n = *s.n;
        // The errors go in before the equations are formed, so the reduced observations carry
        // them. A row without positive accuracy is left alone. With an accuracy of 3.0, 20 sigma
        // is entered as 10 * 20 * 3 = 600, so the values count in tenths of the accuracy unit.
        for (const auto& [row, sigmas] : std::array<std::pair<int, double>, 3>{{{1000, 20.0}, {20000, 40.0}, {35000, 80.0}}})
            if (n.observations.accuracy[static_cast<std::size_t>(row)] > 0.0f)
                n.observations.value[static_cast<std::size_t>(row)] += 10.0 * sigmas * 3.0;
        n.prepare();
        zelo::plan::firstPassEquations(n.tables(), n.values());
        s.rows = n.obsColumns.equationRows;
        s.u = n.unknownCount();
        zelo::SWEEPNORM(n.matrix, s.u, zelo::normalMatrixLength(s.u), n.unknowns.pivotDone, n.unknowns.pivotLimit, -1);
        // The extra element lets the vector be indexed from 1 like the unknowns.
        s.x0.assign(static_cast<std::size_t>(s.u) + 1, 0.0f);
        // After the sweep the border of the packed matrix holds the solution, so it can be read
        // only now.
        for (int k = 1; k <= s.u; ++k) s.x0[static_cast<std::size_t>(k)] = zelo::packedValue(n.matrix, zelo::borderPosition(k));
        // The reliability numbers are computed from the swept matrix and therefore come after
        // SWEEPNORM.
        zelo::CALCRELOBS(n.equations.eqIndex, n.equations.eqCoef, n.equations.eqCoefCopy, s.rows, n.obsColumns.rowCofactor,
                         n.matrix, n.obsColumns.detectFactor, n.obsColumns.lineEffect, 4.14f);
        return s;
    }();
    return g;
}

void BM_RobustBlockOfAPass(benchmark::State& state) {
    SolvedGrid& g = solvedGrid();
    PlanNetwork& n = *g.n;
    int candidates = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Both copies of the solution return to the values from before any clipping. Otherwise a
        // round would start from the outcome of the one before and measure less work or different
        // work.
        for (int k = 1; k <= g.u; ++k) {
            n.unknowns.passSolution[static_cast<std::size_t>(k)] = g.x0[static_cast<std::size_t>(k)];
            n.unknowns.passSolutionCopy[static_cast<std::size_t>(k)] = g.x0[static_cast<std::size_t>(k)];
        }
        for (int i = 1; i <= g.rows; ++i) {
            n.obsColumns.robustTerm[i] = 0.0f;
            n.obsColumns.lastW[i] = 0.0f;
            // The equation terms go back to the plain reduced observations, in step with the
            // robust terms set to zero above.
            n.obsColumns.equationTerm[i] = n.obsColumns.reducedObs[i];
        }
        state.ResumeTiming();
        const zelo::RobustSystem system{n.matrix, g.u, 2 * n.counts.pointCount, g.rows, n.equations.eqIndex,
                                        n.equations.eqCoefCopy, n.observations.accuracy, 2.5f, false};
        const zelo::RobustOutcome o = zelo::robustClipping(system, {}, n.obsColumns, n.unknowns, n.results);
        // Each round starts from the same values, so the counts of the last one can stand for all.
        candidates = n.obsColumns.candCount;
        rounds = o.rounds;
        benchmark::DoNotOptimize(o.m0Squared);
    }
    state.counters["rows"] = g.rows;
    state.counters["candidates"] = candidates;
    state.counters["rounds"] = rounds;
}
BENCHMARK(BM_RobustBlockOfAPass)->Unit(benchmark::kMillisecond);

void BM_PlanEffectsBothPasses(benchmark::State& state) {
    SolvedGrid& g = solvedGrid();
    PlanNetwork& n = *g.n;
    const zelo::PlanEffectInputs in{n.matrix, n.equations.eqIndex, n.equations.eqCoefCopy, n.obsColumns.detectFactor,
                                    n.obsColumns.rowFlag, g.rows, n.counts.pointCount};
    for (auto _ : state) {
        zelo::planEffects(in, 2, n.newPoints);
        benchmark::DoNotOptimize(n.newPoints.na.data());
    }
    state.counters["rows"] = g.rows;
    state.counters["points"] = n.counts.pointCount;
}
BENCHMARK(BM_PlanEffectsBothPasses)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RelativeRectangles(benchmark::State& state) {
    SolvedGrid& g = solvedGrid();
    PlanNetwork& n = *g.n;
    const int pairCount = static_cast<int>(state.range(0));
    std::vector<std::array<int, 2>> pairs;
    const int np = n.counts.pointCount;
    // The remainder keeps both ends within 1 to np. The first pairs are 1 with 62 and 8 with 69,
    // and the two ends differ as long as np does not divide 61.
    for (int q = 0; q < pairCount; ++q) pairs.push_back({1 + (q * 7) % np, 1 + (q * 7 + 61) % np});
    const zelo::RelativePrecisionInputs in = zelo::testing::relativeInputs(n, np);
    for (auto _ : state) {
        const std::vector<zelo::RelativeRectangle> r = zelo::relativeRectangles(in, pairs);
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["pairs"] = pairCount;
}
BENCHMARK(BM_RelativeRectangles)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Speed of SWEEPNORM on dense normal equations and on the normal equations
// of a network shaped like a real one: a grid of points, each a station with
// directions and distances to its eight neighbours, two corners fixed.
//
// Each case runs on one thread and on all threads (second argument 1 or 0;
// 0 = all hardware threads, or what ZELO_THREADS allows). Beside the dense
// sweeps, LAPACK's spotrf + spotri (OpenBLAS, full storage) invert the same
// unknown block when the build found OpenBLAS; both compute the whole
// inverse with about u^3/2 multiply-adds.
//
// Counters: madds is the number of multiply-adds that the sweep performs
// per run (reductions of elements whose two pivot-column factors are not
// zero; for the 60 x 60 grid the dense count u^3/2, since counting on a
// plain sweep would take minutes); "madd/s" the rate.
//
// BM_Peak gives the machine's single-precision peak in the same units, on
// one thread and on all: fused multiply-adds, as LAPACK runs them, and a
// multiply with a separate subtract, as the sweep must run them to round
// each product on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"

#if defined(ZELO_BENCH_LAPACK)
extern "C" {
void spotrf_(const char* uplo, const int* n, float* a, const int* lda, int* info);
void spotri_(const char* uplo, const int* n, float* a, const int* lda, int* info);
void openblas_set_num_threads(int threads);
}
#endif

namespace {

class SilentReport final : public zelo::SweepReport {
public:
    void stepStarted(int) override {}
    void unknownRejected(int) override { ++rejected; }
    int rejected = 0;
};

using std::int64_t;

struct System {
    int u = 0;
    std::vector<float> matrix;  // bordered packed, entry q-1 = position q
    double madds = 0.0;         // multiply-adds of one sweep

    float& at(int64_t r, int64_t c) {
        if (r > c) std::swap(r, c);
        return matrix[static_cast<std::size_t>(c * (c - 1) / 2 + r - 1)];
    }
};

// Random symmetric, diagonally dominant normal equations.
System denseSystem(int u) {
    System s;
    s.u = u;
    s.matrix.assign(static_cast<std::size_t>(zelo::normalMatrixLength(u)), 0.0f);
    std::mt19937 gen(static_cast<unsigned>(u));
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<double> rowSum(static_cast<std::size_t>(u) + 2, 0.0);
    for (int64_t c = 2; c <= u + 1; ++c) {
        s.at(1, c) = 10.0f * value(gen);
        for (int64_t r = 2; r < c; ++r) {
            const float x = value(gen);
            s.at(r, c) = x;
            rowSum[static_cast<std::size_t>(r)] += std::fabs(x);
            rowSum[static_cast<std::size_t>(c)] += std::fabs(x);
        }
    }
    for (int64_t c = 2; c <= u + 1; ++c)
        s.at(c, c) = static_cast<float>(rowSum[static_cast<std::size_t>(c)] + 1.0 + 4.0 * (value(gen) + 1.0f));
    s.at(1, 1) = 1000.0f * static_cast<float>(u);
    // Every element of the order-(u+1) matrix but the pivot's is reduced in
    // each step: u(u+1)/2 multiply-adds per step.
    s.madds = static_cast<double>(u) * u * (u + 1) / 2.0;
    return s;
}

// Normal equations of a grid of side x side points 500 m apart: every point
// is a station with directions (3 cc) and distances (2 mm) to its eight
// neighbours. Points in row order, y at 2k-1 and x at 2k; one orientation
// per station after the coordinates. The first and the last point are fixed.
System networkSystem(int side) {
    const int points = side * side;
    const double spacing = 500000.0;  // mm
    std::vector<int> position(static_cast<std::size_t>(points), 0);
    int newPoints = 0;
    for (int p = 0; p < points; ++p)
        if (p != 0 && p != points - 1) position[static_cast<std::size_t>(p)] = ++newPoints;
    System s;
    s.u = 2 * newPoints + points;
    s.matrix.assign(static_cast<std::size_t>(zelo::normalMatrixLength(s.u)), 0.0f);
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> jitter(-20000.0, 20000.0);
    std::vector<double> y(static_cast<std::size_t>(points)), x(static_cast<std::size_t>(points));
    for (int p = 0; p < points; ++p) {
        y[static_cast<std::size_t>(p)] = (p % side) * spacing + jitter(gen);
        x[static_cast<std::size_t>(p)] = (p / side) * spacing + jitter(gen);
    }
    std::map<int64_t, double> n;  // accumulated in double, stored once in single precision
    auto add = [&](const int (&index)[5], const double (&coef)[5], double weight, double l) {
        for (int a = 0; a < 5; ++a) {
            if (index[a] == 0) continue;
            n[zelo::borderPosition(index[a])] += weight * coef[a] * l;
            for (int b = 0; b < 5; ++b)
                if (index[b] >= index[a]) n[zelo::unknownPosition(index[a], index[b])] += weight * coef[a] * coef[b];
        }
        n[1] += weight * l * l;
    };
    const double rho = 636619.772;  // cc per radian
    for (int p = 0; p < points; ++p) {
        const int row = p / side, col = p % side;
        const int kp = position[static_cast<std::size_t>(p)];
        const int orientation = 2 * newPoints + p + 1;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dr == 0 && dc == 0) || row + dr < 0 || row + dr >= side || col + dc < 0 || col + dc >= side)
                    continue;
                const int q = (row + dr) * side + col + dc;
                const int kq = position[static_cast<std::size_t>(q)];
                const double dy = y[static_cast<std::size_t>(q)] - y[static_cast<std::size_t>(p)];
                const double dx = x[static_cast<std::size_t>(q)] - x[static_cast<std::size_t>(p)];
                const double s2 = dy * dy + dx * dx, dist = std::sqrt(s2);
                const int index[5] = {kp ? 2 * kp - 1 : 0, kp ? 2 * kp : 0, kq ? 2 * kq - 1 : 0, kq ? 2 * kq : 0,
                                      orientation};
                const double direction[5] = {-rho * dx / s2, rho * dy / s2, rho * dx / s2, -rho * dy / s2, -1.0};
                add(index, direction, 1.0 / 9.0, 3.0 * noise(gen));
                const int distIndex[5] = {index[0], index[1], index[2], index[3], 0};
                const double distance[5] = {-dy / dist, -dx / dist, dy / dist, dx / dist, 0.0};
                add(distIndex, distance, 1.0 / 4.0, 2.0 * noise(gen));
            }
    }
    for (const auto& [q, v] : n) s.matrix[static_cast<std::size_t>(q - 1)] = static_cast<float>(v);
    return s;
}

// Multiply-adds of a sweep: per step k(k+1)/2 for the k non-zero elements
// of the pivot's column. Counted on a plain sweep of a copy, which takes the
// same pivots and meets the same zeros.
double countMadds(System s) {
    const int64_t order = s.u + 1;
    std::vector<char> done(static_cast<std::size_t>(order) + 1, 0);
    std::vector<float> limit(static_cast<std::size_t>(order) + 1);
    std::vector<int64_t> nonzero;
    std::vector<float> column(static_cast<std::size_t>(order) + 1);
    for (int64_t k = 2; k <= order; ++k) limit[static_cast<std::size_t>(k)] = 1e-6f * s.at(k, k);
    double madds = 0.0;
    for (int step = 0; step < s.u; ++step) {
        int64_t p = 0;
        float best = -1e38f;
        for (int64_t k = 2; k <= order; ++k)
            if (!done[static_cast<std::size_t>(k)] && s.at(k, k) > best) {
                best = s.at(k, k);
                p = k;
            }
        done[static_cast<std::size_t>(p)] = 1;
        const float d = s.at(p, p);
        nonzero.clear();
        for (int64_t r = 1; r <= order; ++r) {
            if (r == p) continue;
            column[static_cast<std::size_t>(r)] = s.at(r, p);
            if (column[static_cast<std::size_t>(r)] != 0.0f) nonzero.push_back(r);
        }
        if (!(d > limit[static_cast<std::size_t>(p)] && d > 1e-17f)) {
            for (int64_t r = 1; r <= order; ++r) s.at(r, p) = 0.0f;
            s.at(p, p) = -1e15f;
            continue;
        }
        const double k = static_cast<double>(nonzero.size());
        madds += k * (k + 1) / 2.0;
        for (std::size_t b = 0; b < nonzero.size(); ++b) {
            const int64_t c = nonzero[b];
            const float f = column[static_cast<std::size_t>(c)] / d;
            for (std::size_t a = 0; a <= b; ++a) {
                const int64_t r = nonzero[a];
                s.at(r, c) -= column[static_cast<std::size_t>(r)] * f;
            }
        }
        for (int64_t r : nonzero) s.at(r, p) = column[static_cast<std::size_t>(r)] / d;
        s.at(p, p) = -1.0f / d;
    }
    return madds;
}

void runSweeps(benchmark::State& state, const System& system,
               zelo::SweepVectors vectors = zelo::SweepVectors::Widest) {
    std::vector<float> work(system.matrix.size());
    std::vector<int> pivotDone(static_cast<std::size_t>(system.u) + 1);
    std::vector<float> pivotLimit(static_cast<std::size_t>(system.u) + 1);
    zelo::SweepSettings settings;
    settings.threads = static_cast<int>(state.range(1));
    settings.vectors = vectors;
    SilentReport report;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(system.matrix.begin(), system.matrix.end(), work.begin());
        state.ResumeTiming();
        zelo::sweepNormalEquations(work, system.u, pivotDone, pivotLimit, report, settings);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.counters["unknowns"] = system.u;
    state.counters["threads"] = zelo::sweepThreadCount(settings, system.u);
    state.counters["madds"] = system.madds;
    state.counters["madd/s"] = benchmark::Counter(system.madds, benchmark::Counter::kIsIterationInvariantRate);
}

const System& denseCase(int u) {
    static std::map<int, System> systems;
    if (!systems.count(u)) systems.emplace(u, denseSystem(u));
    return systems.at(u);
}

void BM_SweepDense(benchmark::State& state) { runSweeps(state, denseCase(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_SweepDense)
    ->ArgsProduct({{500, 1000, 2000, 4000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SweepDense)->Args({8000, 1})->Args({8000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The capacity of the adjustments: 24000 unknowns, on all threads.
BENCHMARK(BM_SweepDense)->Args({24000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sweep on the baseline instruction set, for comparison with the widest.
void BM_SweepDenseBaseline(benchmark::State& state) {
    runSweeps(state, denseCase(static_cast<int>(state.range(0))), zelo::SweepVectors::Baseline);
}
BENCHMARK(BM_SweepDenseBaseline)->Args({2000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ZELO_BENCH_LAPACK)
// spotrf + spotri on the unknown block of the same system, full storage.
void BM_LapackInverse(benchmark::State& state) {
    const System& system = denseCase(static_cast<int>(state.range(0)));
    const int n = system.u;
    std::vector<float> block(static_cast<std::size_t>(n) * n);
    for (int64_t c = 0; c < n; ++c)
        for (int64_t r = 0; r < n; ++r)
            block[static_cast<std::size_t>(c * n + r)] =
                system.matrix[static_cast<std::size_t>(std::max(r, c) + 2) * (std::max(r, c) + 1) / 2 +
                              std::min(r, c) + 1];
    std::vector<float> work(block.size());
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1))
                                           : zelo::sweepThreadCount(zelo::SweepSettings{}, 1 << 20);
    openblas_set_num_threads(threads);
    int info = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(block.begin(), block.end(), work.begin());
        state.ResumeTiming();
        const char uplo = 'U';
        spotrf_(&uplo, &n, work.data(), &n, &info);
        spotri_(&uplo, &n, work.data(), &n, &info);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("spotrf/spotri failed");
    state.counters["threads"] = threads;
    state.counters["madd/s"] = benchmark::Counter(system.madds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapackInverse)->ArgsProduct({{2000, 4000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LapackInverse)->Args({8000, 1})->Args({8000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_SweepNetwork(benchmark::State& state) {
    static std::map<int, System> systems;
    const int side = static_cast<int>(state.range(0));
    if (!systems.count(side)) {
        System s = networkSystem(side);
        s.madds = side <= 32 ? countMadds(s) : static_cast<double>(s.u) * s.u * (s.u + 1) / 2.0;
        systems.emplace(side, std::move(s));
    }
    const System& s = systems.at(side);
    runSweeps(state, s);
    const double dense = static_cast<double>(s.u) * s.u * (s.u + 1) / 2.0;
    state.counters["dense share"] = s.madds / dense;
}
BENCHMARK(BM_SweepNetwork)->ArgsProduct({{32}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepNetwork)->Args({60, 1})->Args({60, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(__x86_64__)
// Twelve independent chains of eight lanes, 96 multiply-adds a round, in
// the processor's instructions so that no compiler option changes them:
// x - a*b fused, or the product rounded and then subtracted. The values
// run down from 0 by 1 a round and never reach a denormal or an infinity.
// The rounds of one kind around the body of a round (ymm0..ymm11 the
// chains, ymm12 and ymm13 the factors 1, ymm14 and ymm15 the products).
#define ZELO_PEAK_ROUNDS(body)                                                                                    \
    asm volatile("vbroadcastss (%1), %%ymm12\n vmovaps %%ymm12, %%ymm13\n vxorps %%ymm0, %%ymm0, %%ymm0\n"        \
                 "vmovaps %%ymm0, %%ymm1\n vmovaps %%ymm0, %%ymm2\n vmovaps %%ymm0, %%ymm3\n"                     \
                 "vmovaps %%ymm0, %%ymm4\n vmovaps %%ymm0, %%ymm5\n vmovaps %%ymm0, %%ymm6\n"                     \
                 "vmovaps %%ymm0, %%ymm7\n vmovaps %%ymm0, %%ymm8\n vmovaps %%ymm0, %%ymm9\n"                     \
                 "vmovaps %%ymm0, %%ymm10\n vmovaps %%ymm0, %%ymm11\n"                                            \
                 "1:\n" body "dec %0\n jnz 1b\n vzeroupper\n"                                                      \
                 : "+r"(rounds)                                                                                  \
                 : "r"(&one)                                                                                     \
                 : "memory", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",      \
                   "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15")
#define ZELO_PEAK_FUSED(x) "vfnmadd231ps %%ymm12, %%ymm13, %%ymm" #x "\n"
#define ZELO_PEAK_APART(x, t) "vmulps %%ymm12, %%ymm13, %%ymm" #t "\n vsubps %%ymm" #t ", %%ymm" #x ", %%ymm" #x "\n"

__attribute__((target("avx2,fma"))) void peakRounds(long rounds, bool fused) {
    const float one = 1.0f;
    if (fused)
        ZELO_PEAK_ROUNDS(ZELO_PEAK_FUSED(0) ZELO_PEAK_FUSED(1) ZELO_PEAK_FUSED(2) ZELO_PEAK_FUSED(3) ZELO_PEAK_FUSED(4)
                             ZELO_PEAK_FUSED(5) ZELO_PEAK_FUSED(6) ZELO_PEAK_FUSED(7) ZELO_PEAK_FUSED(8)
                                 ZELO_PEAK_FUSED(9) ZELO_PEAK_FUSED(10) ZELO_PEAK_FUSED(11));
    else
        ZELO_PEAK_ROUNDS(ZELO_PEAK_APART(0, 14) ZELO_PEAK_APART(1, 15) ZELO_PEAK_APART(2, 14) ZELO_PEAK_APART(3, 15)
                             ZELO_PEAK_APART(4, 14) ZELO_PEAK_APART(5, 15) ZELO_PEAK_APART(6, 14)
                                 ZELO_PEAK_APART(7, 15) ZELO_PEAK_APART(8, 14) ZELO_PEAK_APART(9, 15)
                                     ZELO_PEAK_APART(10, 14) ZELO_PEAK_APART(11, 15));
}
#undef ZELO_PEAK_APART
#undef ZELO_PEAK_FUSED
#undef ZELO_PEAK_ROUNDS

// First argument the threads as for the sweeps (1, or 0 = all), second 1
// for fused multiply-adds, 0 for a multiply and a subtract.
void BM_Peak(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        state.SkipWithError("no AVX2 and FMA");
        return;
    }
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : zelo::sweepThreadCount(zelo::SweepSettings{}, 1 << 20);
    const bool fused = state.range(1) != 0;
    constexpr long Rounds = 20'000'000;
    for (auto _ : state) {
        std::vector<std::thread> others;
        for (int t = 1; t < threads; ++t) others.emplace_back(peakRounds, Rounds, fused);
        peakRounds(Rounds, fused);
        for (std::thread& t : others) t.join();
    }
    state.counters["threads"] = threads;
    state.counters["madd/s"] =
        benchmark::Counter(96.0 * Rounds * threads, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Peak)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

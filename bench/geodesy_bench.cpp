// The geodetic and statistical kernels run once per observation in the
// distance reduction, the adjustments and the listings.
#include <benchmark/benchmark.h>

#include "geodesy/distributions.h"
#include "geodesy/line_geometry.h"
#include "geodesy/projections.h"

namespace {

using namespace zelo;

// Calls each kernel in a tight loop and hands its results to DoNotOptimize, so that the calls are
// not removed. The projection and line kernels get fixed coordinates, one benchmark per system or
// call form, while the normal distribution kernels step through a range of arguments. Output
// variables are declared inside the loops, so no pass sees values left by the one before.
void gridToGeographic(benchmark::State& state, const char* system, double x, double y) {
    Text<10> code(system);
    for (auto _ : state) {
        double lat = 0, lon = 0, conv = 0, a = 0, e2 = 0;
        const GridConversion status = CNVGRDGEO(code, x, y, lat, lon, conv, a, e2);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
    }
}
// The arguments are x, then y: in LV95 1200000 is the north coordinate and 2600000 the east.
BENCHMARK_CAPTURE(gridToGeographic, swiss, "LV95", 1200000.0, 2600000.0);
BENCHMARK_CAPTURE(gridToGeographic, gauss_krueger, "D3", 5540000.0, 3560000.0);
BENCHMARK_CAPTURE(gridToGeographic, utm_north, "UTM32", 8800000.0, 400000.0);
BENCHMARK_CAPTURE(gridToGeographic, lambert93, "RGF93", 6600000.0, 700000.0);

void lineReduction(benchmark::State& state) {
    Text<10> code("D3");
    for (auto _ : state) {
        // The end point and the mode are passed as variables, so they are set again in each pass
        // to keep the input the same.
        double x2 = 55520000000.0, y2 = 36150000000.0, reduction = 0;
        float scale = 0;
        int mode = -1;
        REDLINPRJ(55400000000.0, 36000000000.0, x2, y2, 0.0, mode, reduction, code, scale);
        benchmark::DoNotOptimize(reduction);
    }
}
BENCHMARK(lineReduction);

void gridLineReduction(benchmark::State& state) {
    const Text<10> code("D3");
    for (auto _ : state) {
        // Uses the same line and system as lineReduction, so the two call forms can be compared
        // directly.
        const LineReduction r = reduceGridLine(55400000000.0, 36000000000.0, 55520000000.0, 36150000000.0, 0.0, code);
        benchmark::DoNotOptimize(r.reduction);
        benchmark::DoNotOptimize(r.scale);
    }
}
BENCHMARK(gridLineReduction);

void normalDistribution(benchmark::State& state) {
    float x = -6.5f;
    for (auto _ : state) {
        float p = 0;
        int status = 0;
        NORMCDF(x, p, status);
        benchmark::DoNotOptimize(p);
        // Walks from -6.5 to 6.5 in about 1000 steps of 0.013 and then starts again, so the time
        // averages over both tails and the centre.
        x = x > 6.5f ? -6.5f : x + 0.013f;
    }
}
BENCHMARK(normalDistribution);

void inverseNormal(benchmark::State& state) {
    float p = 0.001f;
    for (auto _ : state) {
        float z = 0;
        int status = 0;
        INVNORM(p, z, status);
        benchmark::DoNotOptimize(z);
        p = p > 0.998f ? 0.001f : p + 0.0037f;
    }
}
BENCHMARK(inverseNormal);

void chiSquare(benchmark::State& state) {
    for (auto _ : state) {
        float f = 0;
        int status = 0;
        CHISQDIST(180.0f, 174, f, status);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(chiSquare);

}  // namespace

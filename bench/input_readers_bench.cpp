// Timing of the input readers on networks of the largest size: the point
// lookup by key over 100000 points and the reading of a coordinate file of
// 99999 points.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "common/console.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/coordinate_file.h"
#include "input/point_table.h"
#include "runtime/format.h"

namespace {

// Times key lookups, the setting back of a point table to its defaults and the reading of a
// coordinate file. Each benchmark sets the capacity limits first, since table sizes and loop
// bounds are taken from them. The keys come from pointName, in the table rows as well as in the
// records of the file, which is written before the timed loop and removed after it.
zelo::Text<14> pointName(int i) { return zelo::Text<14>("PT" + std::to_string(i)); }

void BM_FindptHundredThousandPoints(benchmark::State& state) {
    zelo::capacityLimits().set();
    zelo::PointTable points;
    points.setJobDefaults(zelo::capacityLimits().MaxPoints);
    const int n = zelo::capacityLimits().MaxPoints;
    for (int r = 2; r <= n; ++r) points.setKey(r, pointName(r));
    points.setCount(n);
    // The fixed seed makes repeated runs of one build ask for the same sequence of keys. Drawing
    // the number and building the key text are part of the measured time.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(2, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelo::FINDPT(points, pointName(pick(rng))));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindptHundredThousandPoints);

// The start of a small job in a table of 100000 rows: the defaults after a
// job of range(0) points.
void BM_PointTableDefaultsAfterSmallJob(benchmark::State& state) {
    zelo::capacityLimits().set();
    zelo::PointTable points;
    const int capacity = zelo::capacityLimits().MaxPoints;
    points.setJobDefaults(capacity);
    const int used = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Rows 2 to used + 1 are filled inside the timing, so 5 points take rows 2 to 6 and the
        // count becomes 6.
        for (int r = 2; r <= used + 1; ++r) points.setKey(r, pointName(r));
        points.setCount(used + 1);
        points.setJobDefaults(capacity);
        // A lookup straight after the reset keeps in the timing any work that the reset may leave
        // to the next search.
        benchmark::DoNotOptimize(zelo::FINDPT(points, pointName(2)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointTableDefaultsAfterSmallJob)->Arg(5)->Arg(1000)->Arg(99999);

void BM_ReadCoordinateFile(benchmark::State& state) {
    zelo::capacityLimits().set();
    zelo::SETUNITS(true);
    zelo::controlParameters().reset();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zelo_bench_" + std::to_string(::getpid()) + ".koo")).string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "$$PK\n";
        for (int i = 1; i < zelo::capacityLimits().MaxPoints; ++i) {
            out << zelo::fmt::writeRecord("(A14,8X,2I1,8X,2F12.3,4X,F10.3,6X,F8.4,6X,2F6.2,38X,A24)",
                                          {pointName(i), 1, 2, 2600000.0 + i, 1200000.0 + i, 400.0 + i * 0.001,
                                           0.5, 1.5, -1.5, "TEXT"})
                << "\r\n";
        }
    }
    zelo::runFileNames().coordinateFile = path;
    zelo::PointTable points;
    for (auto _ : state) {
        state.PauseTiming();
        points.setJobDefaults(zelo::capacityLimits().MaxPoints);
        state.ResumeTiming();
        // The file holds MaxPoints - 1 records, yet the expected result is MaxPoints, because the
        // count includes one row that does not come from the file.
        if (zelo::readCoordinateFile(points, 0) != zelo::capacityLimits().MaxPoints) {
            state.SkipWithError("the file did not read whole");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (zelo::capacityLimits().MaxPoints - 1));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadCoordinateFile)->Unit(benchmark::kMillisecond);

}  // namespace

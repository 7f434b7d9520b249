// Timing of the planimetric records of the graphics file on a job of
// 100000 points, 8000 new points, 8000 pairs in each pair list (half of
// them in both) and 100000 observation rows in direction and distance sets.
#include <benchmark/benchmark.h>

#include <string>

#include "adjust/adjustment_tables.h"
#include "graphics_job.h"
#include "common/console.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "input/reader_tables.h"
#include "listing/graphics_file.h"

namespace {

constexpr int kPoints = zelo::bench::kGraphicsPoints;
constexpr int kNewPoints = 8000;
constexpr int kPairs = 8000;
constexpr int kRowsPerSet = 10;
constexpr int kObservations = 100000;

// The tables of one job, as the main routine owns them.
struct Job : zelo::bench::GraphicsJob {
    Job() : GraphicsJob("graphics.ipl") {
        using namespace zelo;
        for (int r = 2; r <= kPoints; ++r) {
            points.positionObsCount[r] = r % 40;
            if (r % 2 == 0) points.text[r] = Text<24>("BOLT " + std::to_string(r));
        }
        // New points spread over the table, from the end.
        for (int k = 1; k <= kNewPoints; ++k) {
            lists.listA[k] = kPoints - 12 * (k - 1);
            newPoints.totalDy[k] = 0.5f * static_cast<float>(k % 97);
            newPoints.totalDx[k] = -0.25f * static_cast<float>(k % 89);
            newPoints.ellipseA[k] = 2.0f;
            newPoints.ellipseB[k] = 1.0f;
            newPoints.ellipseAzimuth[k] = static_cast<float>(k % 400);
        }
        lists.listALength = kNewPoints;
        parameterCounts().pointCount = kNewPoints;
        results.m0Plan = 1.2f;
        results.m0PlanValid = true;
        // Pairs of new points; the second half of the rectangle list repeats
        // the first half of the ellipse list.
        relativePairs.ellipses.reserve(kPairs);
        relativePairs.rectangles.reserve(kPairs);
        for (int i = 1; i <= kPairs; ++i) {
            const int a = lists.listA[i];
            const int b = lists.listA[i % kNewPoints + 1];
            pairs.plan1.append(PointPair{a, b});
            pairs.plan2.append(i <= kPairs / 2 ? PointPair{b, a} : pairs.plan1[i - kPairs / 2]);
            relativePairs.ellipses.meanErrorA[i] = 3.0f;
            relativePairs.ellipses.meanErrorB[i] = 1.5f;
            relativePairs.ellipses.flag[i] = 'F';
            relativePairs.rectangles.na[i] = 10.0f;
            relativePairs.rectangles.nb[i] = 5.0f;
            relativePairs.rectangles.nrA[i] = i % 50 == 0 ? -i : i;
            relativePairs.rectangles.nrB[i] = i;
            relativePairs.rectangles.flag[i] = 'F';
        }
        // Direction and distance sets of ten rows each.
        for (int s = 1; s * kRowsPerSet <= kObservations; ++s) {
            stations.addRow();
            stations.typeCode[s] = Text<2>(s % 2 == 0 ? "RI" : "DS");
            stations.stationPoint[s] = 2 + (s * 7) % (kPoints - 1);
            for (int j = 1; j <= kRowsPerSet; ++j) {
                const int i = observations.addRow();
                observations.target[i] = 2 + (i * 13) % (kPoints - 1);
                observations.accuracy[i] = i % 25 == 0 ? -1.0f : 3.0f;
            }
            stations.rangeEnd[s] = observations.count();
        }
    }
};

void BM_PlanimetricGraphicsRecords(benchmark::State& state) {
    Job job;
    zelo::bench::timeGraphicsRecords(state, job, zelo::WRIPL, kPoints + kObservations);
}
BENCHMARK(BM_PlanimetricGraphicsRecords)->Unit(benchmark::kMillisecond);

}  // namespace

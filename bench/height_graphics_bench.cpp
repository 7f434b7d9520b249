// Timing of the height records of the graphics file on a job of 100000
// points, 16000 heights in list B, 16000 pairs in each height pair list
// (half of them in both) and 48000 listed rows: levelled differences in
// sets of ten and GPS heights in sessions of twenty.
#include <benchmark/benchmark.h>

#include <string>

#include "adjust/adjustment_tables.h"
#include "graphics_job.h"
#include "common/console.h"
#include "input/control_parameters.h"
#include "input/reader_tables.h"
#include "listing/height_graphics.h"

namespace {

constexpr int kPoints = zelo::bench::kGraphicsPoints;
constexpr int kHeights = 16000;
constexpr int kPairs = 16000;
constexpr int kRows = 48000;

struct Job : zelo::bench::GraphicsJob {
    Job() : GraphicsJob("heights.ipl") {
        using namespace zelo;
        for (int r = 2; r <= kPoints; ++r) {
            points.H[r] = 4000000.0 + 3.0 * r;
            points.heightObsCount[r] = r % 12;
            if (r % 3 == 0) points.text[r] = Text<24>("BENCHMARK " + std::to_string(r));
        }
        // Heights spread over the table, from the end.
        ControlParameters& cp = controlParameters();
        for (int k = 1; k <= kHeights; ++k) {
            lists.listB[k] = kPoints - 6 * (k - 1);
            unknowns.totalHeightCorrection[k] = 0.1f * static_cast<float>(k % 97);
            unknowns.heightMeanError[k] = 0.5f;
        }
        lists.listBLength = kHeights;
        cp.HeightUnknownCount = kHeights;
        cp.PlotScale = 1000.0f;
        results.m0Alti = 1.1f;
        results.m0AltiValid = true;
        AltimetricColumns& c = altimetric.columns;
        c.sizePairColumns(kPairs, kPairs);
        for (int i = 1; i <= kPairs; ++i) {
            const int a = lists.listB[i];
            const int b = lists.listB[i % kHeights + 1];
            pairs.height1.append(PointPair{a, b});
            pairs.height2.append(i <= kPairs / 2 ? PointPair{b, a} : pairs.height1[i - kPairs / 2]);
            c.card55Flag[i] = 'F';
            c.card55Value[i] = 1.5f;
            c.card65Flag[i] = 'F';
            c.card65Effect[i] = 4.0f;
            c.card65Observation[i] = i % 50 == 0 ? -i : i;
        }
        // Levelled differences in sets of ten, then GPS heights in
        // sessions of twenty.
        for (int i = 1; i <= kRows; ++i) {
            const bool gps = i > kRows / 2;
            const int per = gps ? 20 : 10;
            if ((i - 1) % per == 0) {
                const int s = stations.addRow();
                stations.typeCode[s] = Text<2>(gps ? "LH" : "DH");
                stations.sessionText[s] = Text<22>("SESSION " + std::to_string(s));
            }
            const int s = stations.count();
            observations.addRow();
            observations.accuracy[i] = i % 25 == 0 ? -1.0f : 2.0f;
            const int target = lists.listB[1 + (i * 7) % kHeights];
            c.pair[i] = gps ? PointPair{0, target} : PointPair{2 + (i * 13) % (kPoints - 1), target};
            c.stationSet[i] = s;
            c.processingList[i] = i;
            stations.rangeEnd[s] = i;
        }
        c.processingLength = kRows;
    }
};

void BM_HeightGraphicsRecords(benchmark::State& state) {
    Job job;
    zelo::bench::timeGraphicsRecords(state, job, zelo::writeHeightGraphicsRecords, kPoints + kRows);
}
BENCHMARK(BM_HeightGraphicsRecords)->Unit(benchmark::kMillisecond);

}  // namespace

// The altimetric observation listing of a levelling network of 16000
// heights and about 48000 levelled differences: the row loop with its
// statistics, the listing lines and the XML elements.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "adjust/height_part.h"
#include "adjust/normal_matrix.h"
#include "common/listing_texts.h"
#include "levelling_grid.h"
#include "listing/height_listing.h"
#include "listing/wi_statistics.h"
#include "runtime/units.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_observations.h"
#include "xmlout/xml_writer.h"

namespace {

using namespace zelo;

// The grid with diagonals, prepared; its rows get equation rows and
// residual cofactors as the height adjustment leaves them, without
// running it.
struct ListingNetwork : bench::LevellingGrid {
    NormalMatrixStore store;

    explicit ListingNetwork(int side, int pointCount = 0) : LevellingGrid(side, true) {
        // Points that no observation names, after the grid's.
        while (t.points.count() < pointCount) {
            const int r = t.points.addRow();
            t.points.setKey(r, Text<14>("F" + std::to_string(r)));
        }
        Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
        RDTEXTF(home, 0, 14, "bench");
        controlParameters().PreAnalysisSwitch = 0;
        prepare();
        ObservationAdjustmentColumns& oc = t.observationColumns;
        AltimetricColumns& cols = t.altimetric.columns;
        for (int e = 1; e <= cols.processingLength; ++e) {
            const int i = cols.processingList[e];
            oc.equationRowOf[i] = e;
            const double s = std::sin(0.11 * e);
            oc.rowCofactor[static_cast<std::size_t>(e)] = static_cast<float>(0.4 + 0.3 * s * s);
        }
    }

    void list() {
        resetXmlResultFile();
        XMLOPEN(bench::scratch("listing.prnx"));
        t.altimetric.work.lineCounter = 10;
        WRABRAL(AltimetricListingInputs{store, 1, t.readerTables(), t.adjustmentTables(), 0});
        XMLCLOSE();
    }
};

void BM_HeightListing(benchmark::State& state) {
    ListingNetwork network(static_cast<int>(state.range(0)));
    for (auto _ : state) network.list();
    state.counters["rows"] = network.t.observations.count();
    state.counters["heights"] = network.t.lists.listBLength;
}
BENCHMARK(BM_HeightListing)->Arg(127)->Unit(benchmark::kMillisecond);

// The same listing with the grid's 16000 heights among 100000 points, and a
// threshold that sends about a fifth of the rows above it, so that the
// statistics summary after the rows has its count, its largest value and a
// full list of five.
void BM_HeightListingWithSummary(benchmark::State& state) {
    ListingNetwork network(static_cast<int>(state.range(0)), 100000);
    controlParameters().WLimitHeight = 0.3f;
    for (auto _ : state) {
        network.t.altimetric.work.topFive = {};
        network.list();
    }
    state.counters["rows"] = network.t.observations.count();
    state.counters["heights"] = network.t.lists.listBLength;
    state.counters["points"] = network.t.points.count();
    state.counters["top"] = network.t.altimetric.work.topFive[5].number;
}
BENCHMARK(BM_HeightListingWithSummary)->Arg(127)->Unit(benchmark::kMillisecond);

// The statistics block alone, as the listing writes it after the rows of
// that network: the count line and the line of the largest controlled
// value, the list of five, the characteristics, and their XML elements.
void BM_HeightSummaryBlock(benchmark::State& state) {
    ListingNetwork network(16, 0);
    resetXmlResultFile();
    XMLOPEN(bench::scratch("summary.prnx"));
    XMLSTTAO();
    const WiFigures figures{9000, 0.3f, 1e32f, 17, 5.4f, 4711};
    std::array<WiListEntry, 5> top{};
    for (int p = 0; p < 5; ++p) top[static_cast<std::size_t>(p)] = WiListEntry{5.4f - 0.1f * p, 4711 + p, "DH"};
    const WiStatisticsTexts texts{77, 76, 78, 133, 58};
    const int unit = unitNumbers().listing;
    const ListingLineWriter write = [unit](std::string_view line) { units::writeRecord(unit, line); };
    for (auto _ : state) {
        writeLargestWi(figures, texts, write);
        writeListOfFive(top, texts, write);
        writeWiCharacteristics(WiCharacteristics{false, 4.14f, 2.5f, 5.0f}, texts, write);
    }
    XMLSTTC();
    XMLCLOSE();
}
BENCHMARK(BM_HeightSummaryBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

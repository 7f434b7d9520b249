// The altimetric observation listing of a levelling network of 16000
// heights and about 48000 levelled differences: the row loop with its
// statistics, the listing lines and the XML elements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "adjust/height_part.h"
#include "adjust/normal_matrix.h"
#include "common/listing_texts.h"
#include "levelling_grid.h"
#include "listing/height_listing.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace {

using namespace zelo;

// The grid with diagonals, prepared; its rows get equation rows and
// residual cofactors as the height adjustment leaves them, without
// running it.
struct ListingNetwork : bench::LevellingGrid {
    NormalMatrixStore store;

    explicit ListingNetwork(int side) : LevellingGrid(side, true) {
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

}  // namespace

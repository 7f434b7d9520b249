// The altimetric observation listing of a levelling network of 16000
// heights and about 48000 levelled differences: the row loop with its
// statistics, the listing lines and the XML elements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "adjust/height_adjustment.h"
#include "adjust/height_part.h"
#include "adjust/normal_matrix.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "driver/job_tables.h"
#include "input/control_parameters.h"
#include "listing/height_listing.h"
#include "runtime/units.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace zelo;

std::string scratch(const std::string& name) { return (fs::temp_directory_path() / ("zelo_lbench_" + name)).string(); }

// side x side points 100 m apart, the two opposite corners fixed; from
// every point a levelled difference to its right, upper and diagonal
// neighbours. The rows get equation rows and residual cofactors as the
// height adjustment leaves them, without running it.
struct ListingNetwork {
    JobTables& t;
    NormalMatrixStore store;

    static JobTables& tables() {
        static JobTables job;
        return job;
    }

    explicit ListingNetwork(int side) : t(tables()) {
        capacityLimits().set();
        SETUNITS(false);
        controlParameters().reset();
        runState().reset();
        units::OpenSpec spec;
        spec.status = units::OpenStatus::Replace;
        spec.action = units::Action::Write;
        spec.path = scratch("run.log");
        units::open(30, spec);
        Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
        RDTEXTF(home, 0, 14, "bench");
        t.allocate(capacityLimits());
        t.points.setJobDefaults(capacityLimits().MaxPoints);
        t.points.setCount(1);
        t.points.MeanRadius = 63788159036.47574;
        ControlParameters& cp = controlParameters();
        cp.CoordSystem = "LOC";
        cp.RobustHeightOn = 0;
        cp.PreAnalysisSwitch = 0;
        auto at = [](int i) { return static_cast<std::size_t>(i); };
        for (int iy = 0; iy < side; ++iy)
            for (int ix = 0; ix < side; ++ix) {
                const int r = t.points.addRow();
                t.points.setKey(r, Text<14>("G" + std::to_string(iy) + "_" + std::to_string(ix)));
                t.points.y[at(r)] = 1e6 * ix;
                t.points.x[at(r)] = 1e6 * iy;
                t.points.H[at(r)] = 4e6 + 1e3 * std::sin(0.1 * ix) * std::cos(0.07 * iy);
            }
        const int first = 2;
        const int last = 1 + side * side;
        int k = 0;
        for (int r = first; r <= last; ++r)
            if (r != first && r != last) t.lists.listB[at(++k)] = r;
        t.lists.listBLength = k;
        t.lists.recordedListBLength = k;
        cp.HeightUnknownCount = k;
        auto rowOf = [&](int iy, int ix) { return first + iy * side + ix; };
        int obs = 0;
        for (int iy = 0; iy < side; ++iy)
            for (int ix = 0; ix < side; ++ix) {
                const int s = rowOf(iy, ix);
                const int j = t.stations.addRow();
                t.stations.typeCode[at(j)] = "DH";
                t.stations.stationPoint[at(j)] = s;
                const int targets[] = {ix + 1 < side ? rowOf(iy, ix + 1) : 0, iy + 1 < side ? rowOf(iy + 1, ix) : 0,
                                       ix + 1 < side && iy + 1 < side ? rowOf(iy + 1, ix + 1) : 0};
                for (const int target : targets) {
                    if (target == 0) continue;
                    const int i = t.observations.addRow();
                    t.observations.target[at(i)] = target;
                    t.observations.value[at(i)] =
                        std::round(t.points.H[at(target)] - t.points.H[at(s)] + 3.0 * std::sin(0.37 * ++obs));
                    t.observations.accuracy[at(i)] = 1.0f;
                    t.observations.group[at(i)] = 1;
                }
                t.stations.rangeEnd[at(j)] = t.observations.count();
            }
        int skip = 0;
        PREPALTI(t.readerTables(), t.adjustmentTables(), skip);
        ObservationAdjustmentColumns& oc = t.observationColumns;
        AltimetricColumns& cols = t.altimetric.columns;
        for (int e = 1; e <= cols.processingLength; ++e) {
            const int i = cols.processingList[e];
            oc.equationRowOf[i] = e;
            oc.rowCofactor[at(e)] = 0.4f + 0.3f * static_cast<float>(std::sin(0.11 * e) * std::sin(0.11 * e));
        }
        rows = t.observations.count();
    }
    ~ListingNetwork() { units::close(30, units::CloseStatus::Delete); }

    void list() {
        units::OpenSpec spec;
        spec.status = units::OpenStatus::Replace;
        spec.action = units::Action::Write;
        spec.path = scratch("listing.prn");
        units::open(unitNumbers().listing, spec);
        resetXmlResultFile();
        XMLOPEN(scratch("listing.prnx"));
        t.altimetric.work.lineCounter = 10;
        WRABRAL(AltimetricListingInputs{store, 1, t.readerTables(), t.adjustmentTables(), 0});
        XMLCLOSE();
        units::close(unitNumbers().listing, units::CloseStatus::Delete);
    }
    int rows = 0;
};

void BM_HeightListing(benchmark::State& state) {
    ListingNetwork network(static_cast<int>(state.range(0)));
    for (auto _ : state) network.list();
    state.counters["rows"] = network.rows;
    state.counters["heights"] = network.t.lists.listBLength;
}
BENCHMARK(BM_HeightListing)->Arg(127)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed of the planimetric observation listing on synthetic tables: a chain
// of stations, each with a direction set and a distance set of five rows to
// the next stations, the adjustment's result columns filled as a pass
// leaves them. Rows: 10000 and 100000; the time should grow linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "adjust/plan_network.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "input/control_cards.h"
#include "input/epoch_table.h"
#include "listing/plan_listing.h"
#include "runtime/units.h"
#include "xmlout/xml_file.h"

namespace {

using zelo::testing::PlanNetwork;

// Builds a chain of stations, fills the result columns with made-up values instead of running an
// adjustment, and times the planimetric listing on them. The network is prepared before the result
// columns are written, and the listing then reads both through two bundles of tables. Each round
// opens the listing and XML files anew, so their opening and closing can stay outside the timing.
constexpr int kRowsPerSet = 5;

std::unique_ptr<PlanNetwork> chainNetwork(int rows) {
    // Each station takes five direction rows and five distance rows, so 10000 rows need 1000
    // stations.
    const int stations = rows / (2 * kRowsPerSet);
    auto n = std::make_unique<PlanNetwork>(stations + 20, 2 * stations + 10, rows + 10);
    // The points go on past the last station because it too observes the five points after it.
    for (int k = 0; k < stations + kRowsPerSet + 1; ++k) {
        const int r = n->point("C" + std::to_string(k), 600000.0 + 300.0 * k, 200000.0 + 50.0 * (k % 7));
        // Every second point is new and the others stay fixed. The limit of 8000 is not reached
        // with 100000 rows, where 5003 points are new.
        if (k % 2 == 1 && n->listALength < 8000) n->newPoint(r);
    }
    for (int k = 0; k < stations; ++k) {
        const int s = 2 + k;
        n->set("RI", s);
        for (int t = 1; t <= kRowsPerSet; ++t)
            n->obs(s + t, zelo::testing::trueBearing(n->y(s), n->x(s), n->y(s + t), n->x(s + t)) + 3.0, 3.0f);
        n->set("DS", s);
        for (int t = 1; t <= kRowsPerSet; ++t)
            n->obs(s + t, zelo::testing::trueDistance(n->y(s), n->x(s), n->y(s + t), n->x(s + t)) + 2.0, 2.0f);
    }
    n->prepare();
    // The positions are built from list A, so the list must be complete by now.
    n->positions.build(n->lists.listA, n->listALength, n->pointCount);
    for (int i = 1; i <= n->obsCount; ++i) {
        const float sigma = n->observations.accuracy[i];
        // Observation i and equation row i are the same here, and both directions of the mapping
        // have to agree.
        n->obsColumns.equationRowOf[i] = i;
        n->obsColumns.observationRowOf[i] = i;
        // The cofactor is half the squared accuracy: 4.5 for a direction with 3.0 and 2.0 for a
        // distance with 2.0.
        n->obsColumns.rowCofactor[i] = 0.5f * sigma * sigma;
        n->obsColumns.sigmaWork[i] = sigma;
    }
    n->results.m0PlanValid = true;
    return n;
}

void BM_PlanListing(benchmark::State& state) {
    zelo::unitNumbers().screen = 0;
    auto n = chainNetwork(static_cast<int>(state.range(0)));
    zelo::PlanGroupSums sums(999);
    zelo::RelativePairResults relativePairs;
    zelo::AltimetricTables altimetric;
    zelo::JobTitle title;
    zelo::ParameterGroupTable parameterGroups(10);
    zelo::EpochTable epochs;
    zelo::LTypeTable lTypes;
    const zelo::ReaderTables job{title, n->points, parameterGroups, n->groups, n->lists, n->pairs, epochs,
                                 n->stations, n->observations, lTypes, n->parameters};
    const zelo::AdjustmentTables adjustment{n->equations, n->unknowns, n->newPoints, n->obsColumns,
                                            n->stationColumns, n->sessionMeanErrors, n->positions, n->results,
                                            relativePairs,    altimetric,          sums};
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string listing = (dir / "zelo_bench_listing.prn").string();
    const std::string xml = (dir / "zelo_bench_listing.prnx").string();
    const int unit = zelo::unitNumbers().listing;
    for (auto _ : state) {
        state.PauseTiming();
        zelo::units::open(unit, {listing, zelo::units::OpenStatus::Unknown, zelo::units::Action::Write});
        zelo::XMLOPEN(xml);
        // The robust switch is set to off ahead of each listing, so no earlier setting decides
        // what is timed.
        zelo::controlParameters().RobustPlanOn = zelo::kFlagOff;
        state.ResumeTiming();
        zelo::WRABRPL(job, adjustment);
        state.PauseTiming();
        zelo::XMLCLOSE();
        zelo::units::close(unit);
        state.ResumeTiming();
    }
    // Counting rows as items gives a rate per row, which should stay about level between the two
    // sizes if the time grows linearly.
    state.SetItemsProcessed(state.iterations() * n->obsCount);
    std::filesystem::remove(listing);
    std::filesystem::remove(xml);
}
BENCHMARK(BM_PlanListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

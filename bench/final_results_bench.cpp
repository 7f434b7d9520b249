// Timing of the final results (with the run summary, the variable points
// and the tolerance statistics), of the final listing (final coordinate
// list and control-card table) and of the final coordinate list on networks
// of 10^4 and 10^5 points, with 8000 new points and 24000 height unknowns,
// every point read from a coordinate file that the result file pairs its
// records with.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "adjust/adjustment_tables.h"
#include "common/console.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/coordinate_file.h"
#include "input/parameter_counts.h"
#include "input/reader_tables.h"
#include "listing/coordinate_lists.h"
#include "listing/final_listing.h"
#include "listing/final_results.h"
#include "listing/tolerance_tables.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_coordinates.h"
#include "xmlout/xml_file.h"

namespace {

namespace fs = std::filesystem;

// Prepares a complete job outside the timed loops and then times the result, listing and
// coordinate-list writers on it. The Job constructor sets the shared limits and parameters, writes
// a coordinate file, reads it back, fills the two lists and opens the outputs; its destructor
// closes and deletes them. The benchmarks pass the tables on in bundles and change shared settings
// only after the Job exists, because its constructor resets them. Scratch names contain the
// process id, so parallel processes keep separate files and the destructor can form the same names
// again.
std::string scratch(const std::string& name) {
    return (fs::temp_directory_path() / ("zelo_bench_" + std::to_string(::getpid()) + "_" + name)).string();
}

zelo::Text<14> pointName(int i) { return zelo::Text<14>("PT" + std::to_string(i)); }

// One job of n points: the coordinate file read, lists A and B filled, the
// adjustment results set; the listing, result and XML files open.
struct Job {
    zelo::JobTitle title;
    zelo::PointTable points;
    zelo::ParameterGroupTable groups;
    zelo::AccuracyGroupTable accuracy;
    zelo::PointLists lists;
    zelo::PointPairLists pairs;
    zelo::EpochTable epochs;
    zelo::StationTable stations;
    zelo::ObservationTable observations;
    zelo::LTypeTable lTypes;
    zelo::SystematicParameters parameters;
    zelo::ObservationEquations equations;
    zelo::UnknownTable unknowns;
    zelo::NewPointResults newPoints;
    zelo::ObservationAdjustmentColumns observationColumns;
    zelo::StationAdjustmentColumns stationColumns;
    zelo::SessionMeanErrors sessionMeanErrors;
    zelo::ListAPositions listAPositions;
    zelo::JobResultCells results;
    zelo::RelativePairResults relativePairs;
    zelo::AltimetricTables altimetric;
    zelo::PlanGroupSums groupSums{999};
    zelo::ToleranceFlags flags;

    explicit Job(int n) {
        using namespace zelo;
        // The limits come first because the allocations below take their sizes from them.
        capacityLimits().set();
        SETUNITS(true);
        controlParameters().reset();
        runState().reset();
        SETTOLTAB();
        const CapacityLimits& caps = capacityLimits();
        lists.allocate(caps);
        unknowns.allocate(caps);
        newPoints.allocate(caps);
        epochs.allocate(caps.MaxEpochs);
        // Needs the capacities of lists A and B, so it follows the allocation of the lists.
        flags.allocate(lists.listACapacity(), lists.listBCapacity());
        const std::string koo = scratch("results.koo");
        {
            // The inner block ends the stream's life, which flushes and closes the file before it
            // is read. Binary mode writes the line ends exactly as given here.
            std::ofstream out(koo, std::ios::binary);
            out << "$$PK\n";
            // Writes n - 1 records of 156 characters: name in columns 1 to 14, the two one-digit
            // codes in 23 and 24, y in 33 to 44, x in 45 to 56, height in 61 to 70 and text in 133
            // to 156.
            for (int i = 1; i < n; ++i)
                out << fmt::writeRecord("(A14,8X,2I1,8X,2F12.3,4X,F10.3,62X,A24)",
                                        {pointName(i), 2, 2, 2600000.0 + i, 1200000.0 + i, 400.0 + i * 0.001,
                                         "TEXT"})
                    << "\r\n";
        }
        // The path is not an argument of the read call, so it is put into the shared file names
        // first; the benchmarks also take it from there.
        runFileNames().coordinateFile = koo;
        points.setJobDefaults(caps.MaxPoints);
        readCoordinateFile(points, 1);
        const int count = points.count();
        // List A runs backwards from the last table row. With a count of 100000 it names rows
        // 100000 down to 92001. The bound k < count stops at row 2 in a small job, so row 1 is
        // never listed. The length is set on each step and so stays right when the loop ends
        // early.
        for (int k = 1; k <= 8000 && k < count; ++k) {
            lists.listA[static_cast<std::size_t>(k)] = count - k + 1;
            newPoints.ellipseA[static_cast<std::size_t>(k)] = 2.0f;
            newPoints.ellipseB[static_cast<std::size_t>(k)] = 1.0f;
            newPoints.na[static_cast<std::size_t>(k)] = 50.0f + static_cast<float>(k % 300);
            newPoints.nrA[static_cast<std::size_t>(k)] = k;
            newPoints.nrB[static_cast<std::size_t>(k)] = k;
            lists.listALength = k;
        }
        // List B runs forwards from row 2. With a count of 10000 it stops at 9999 entries, not
        // 24000, and contains every row of list A; with 100000 it ends at row 24001 and the two
        // lists have no row in common.
        for (int m = 1; m <= 24000 && m < count; ++m) {
            lists.listB[static_cast<std::size_t>(m)] = m + 1;
            unknowns.heightMeanError[static_cast<std::size_t>(m)] = 1.0f;
            unknowns.nh[static_cast<std::size_t>(m)] = 20.0f;
            unknowns.nrH[static_cast<std::size_t>(m)] = m;
            lists.listBLength = m;
        }
        // The list lengths are also held in the parameter counts, the control parameters and the
        // recorded lengths. All of them are set from the filled lists, after both loops, so that
        // they agree.
        parameterCounts().pointCount = lists.listALength;
        controlParameters().HeightUnknownCount = lists.listBLength;
        lists.recordedListALength = lists.listALength;
        lists.recordedListBLength = lists.listBLength;
        controlParameters().ResultFileSwitch = 2;
        results.m0Plan = 1.0f;
        results.m0PlanValid = true;
        results.m0Alti = 1.0f;
        results.m0AltiValid = true;
        open(unitNumbers().listing, scratch("results.prn"));
        open(unitNumbers().result, scratch("results.res"));
        XMLOPEN(scratch("results.prnx"));
    }
    // The listing and result files are deleted as their units close. The XML file is closed first
    // and then removed by name, as is the coordinate file.
    ~Job() {
        zelo::units::close(zelo::unitNumbers().listing, zelo::units::CloseStatus::Delete);
        zelo::units::close(zelo::unitNumbers().result, zelo::units::CloseStatus::Delete);
        zelo::XMLCLOSE();
        fs::remove(scratch("results.prnx"));
        fs::remove(scratch("results.koo"));
    }
    // Replace lets a file left under the same name be overwritten instead of stopping the run.
    static void open(int unit, const std::string& path) {
        zelo::units::OpenSpec spec;
        spec.path = path;
        spec.status = zelo::units::OpenStatus::Replace;
        spec.action = zelo::units::Action::Write;
        zelo::units::open(unit, spec);
    }
    // The braces fill the bundle by position, so the order here has to follow the declaration of
    // ReaderTables. The same holds for adjustmentTables below.
    zelo::ReaderTables readerTables() {
        return {title, points, groups, accuracy, lists, pairs, epochs, stations, observations, lTypes, parameters};
    }
    zelo::AdjustmentTables adjustmentTables() {
        return {equations,      unknowns, newPoints,     observationColumns, stationColumns, sessionMeanErrors,
                listAPositions, results,  relativePairs, altimetric,         groupSums};
    }
};

void BM_FinalResults(benchmark::State& state) {
    Job job(static_cast<int>(state.range(0)));
    const zelo::ReaderTables reader = job.readerTables();
    const zelo::AdjustmentTables adjustment = job.adjustmentTables();
    for (auto _ : state) {
        // The inputs are built anew in each pass, inside the timed part; the table bundles are
        // made once, before the loop.
        zelo::FinalResultsInputs in{reader, adjustment, job.points.y[1], job.points.x[1], 0.0f, 0,
                                    zelo::Text<4>(), zelo::Text<8>(), zelo::Text<8>("CODE"),
                                    zelo::runFileNames().coordinateFile, zelo::runFileNames().measurementFile,
                                    &job.flags, nullptr};
        zelo::WRRESUL(in);
    }
    state.SetItemsProcessed(state.iterations() * job.points.count());
}
BENCHMARK(BM_FinalResults)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// WRRESUL and WRFINAL of one job, as the job loop calls them: the final
// coordinate list and the control-card table included.
void BM_FinalResultsAndListing(benchmark::State& state) {
    Job job(static_cast<int>(state.range(0)));
    const zelo::ReaderTables reader = job.readerTables();
    const zelo::AdjustmentTables adjustment = job.adjustmentTables();
    // Set after the Job is built, since its constructor resets the control parameters.
    zelo::controlParameters().KooListNumber1 = 1;
    for (auto _ : state) {
        // Set in every pass, so that each one starts with the same mode whatever the calls before
        // it left there.
        zelo::controlParameters().KooListMode = 2;
        zelo::FinalResultsInputs in{reader, adjustment, job.points.y[1], job.points.x[1], 0.0f, 0,
                                    zelo::Text<4>(), zelo::Text<8>(), zelo::Text<8>("CODE"),
                                    zelo::runFileNames().coordinateFile, zelo::runFileNames().measurementFile,
                                    &job.flags, nullptr};
        zelo::WRRESUL(in);
        zelo::WRFINAL(in);
    }
    state.SetItemsProcessed(state.iterations() * job.points.count());
}
BENCHMARK(BM_FinalResultsAndListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FinalCoordinateList(benchmark::State& state) {
    Job job(static_cast<int>(state.range(0)));
    // Follows the construction of the Job, which resets the run state.
    zelo::runState().finalListFlag = 1;
    // Opened once before the loop and closed once after it, so neither call is timed and the
    // output of all passes lies between them. XMLFINC must run before the Job goes out of scope,
    // because its destructor closes the XML file.
    zelo::XMLFINO();
    for (auto _ : state) {
        zelo::CoordinateListInputs in{job.points, job.lists, 4, 0.0, zelo::runState().linesPerPage};
        // The lengths come from the filled lists, so the smaller job passes its shortened list B
        // correctly.
        in.newPointCount = job.lists.listALength;
        in.heightUnknownCount = job.lists.listBLength;
        in.flags = &job.flags;
        zelo::WRKOOR(in);
    }
    zelo::XMLFINC();
    state.SetItemsProcessed(state.iterations() * job.points.count());
}
BENCHMARK(BM_FinalCoordinateList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// The distance reduction of a job at the row capacity: 100000 observation
// rows, a third slope distances, a third elevation angles from their
// stations and a third from their targets, with the listing and the XML
// element written; in the Swiss system and in a UTM zone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>

#include "adjust/distance_reduction.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "geodesy/coordinate_systems.h"
#include "geodesy/projections.h"
#include "input/control_parameters.h"
#include "input/coordinate_file.h"
#include "runtime/units.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace {

using namespace zelo;

// Builds one synthetic job in memory and times REDDIST on it, once per registered system. setUp
// first puts the shared run state, control parameters and ellipsoid into a known condition;
// buildJob then fills the tables, and computeMeanRadius runs on the finished points. The job is
// built once per benchmark run, and the measured column is copied back before each pass. Files are
// opened with the clock stopped but closed with it running, so closing the listing and the XML
// file counts towards the time.
constexpr int kListingUnit = 16;
constexpr int kTargetsPerStation = 10;
constexpr int kStations = 3334;  // 3 x 10 rows each: 100020 rows
constexpr double kGonPerRad = 200.0 / std::numbers::pi;

struct Job {
    PointTable points;
    StationTable stations;
    ObservationTable observations;
    std::vector<double> measured;
};

// Gives the same height for a row on every call, so distances, angles and the point table agree
// with each other. The sine makes neighbouring rows differ, and the slope adds about 43.6 m by row
// 3355.
double heightOf(int r) { return 400.0 + 37.0 * std::sin(0.37 * r) + 0.013 * r; }

// Points on a grid of 60 columns 300 m apart from (y0, x0); station s
// measures the slope distance and the elevation angle to s+1..s+10 and the
// elevation angle back to s-1..s-10.
void buildJob(Job& job, double y0, double x0) {
    // Leaves ten target rows free on both sides of the stations: 3334 + 20 + 1 = 3355 rows.
    // Stations occupy rows 12 to 3345, so s - 10 reaches down to row 2 and s + 10 up to row 3355,
    // both inside the filled range.
    const int pointCount = kStations + 2 * kTargetsPerStation + 1;
    job.points.setJobDefaults(pointCount + 10);
    job.stations.allocate(3 * kStations + 10);
    job.observations.allocate(3 * kStations * kTargetsPerStation + 10);
    job.points.setCount(pointCount);
    const auto yOf = [&](int r) { return y0 + 300.0 * (r % 60); };
    // The integer division starts a new grid line every 60 rows: row 59 lies at y0 + 17700, row 60
    // at y0 and x0 + 300. Sights that cross such a break are long; row 55 to row 65 is about 15003
    // m in plan.
    const auto xOf = [&](int r) { return x0 + 300.0 * (r / 60); };
    for (int r = 2; r <= pointCount; ++r) {
        const auto i = static_cast<std::size_t>(r);
        job.points.setKey(r, Text<14>("P" + std::to_string(r)));
        job.points.y[i] = yOf(r) * 1e4;
        job.points.x[i] = xOf(r) * 1e4;
        job.points.H[i] = heightOf(r) * 1e4;
    }
    int sets = 0, rows = 0;
    // Starts an empty set whose end is the last row written so far. The rows of set j therefore
    // run from rangeEnd[j - 1] + 1 to rangeEnd[j], which needs the sets to be opened in row order.
    auto openSet = [&](const char* type, int station) {
        const auto j = static_cast<std::size_t>(++sets);
        job.stations.typeCode[j] = type;
        job.stations.stationPoint[j] = station;
        job.stations.stationGroup[j] = 1;
        job.stations.instrumentHeight[j] = 1.55f;
        job.stations.fbuch[j] = "FB 1";
        job.stations.verdat[j] = "15.03.2026";
        job.stations.weather[j] = "SUNNY";
        job.stations.rangeEnd[j] = rows;
    };
    // Appends to the set opened last and moves its end along, so openSet has to be called first.
    // Slot 0 stays unused because the counter is raised before it is used as an index.
    auto addRow = [&](int target, double value) {
        const auto i = static_cast<std::size_t>(++rows);
        job.observations.target[i] = target;
        job.observations.value[i] = value;
        job.observations.group[i] = 3;
        job.observations.auxiliary1[i] = 1.55f;
        job.observations.auxiliary2[i] = 1.30f;
        job.stations.rangeEnd[static_cast<std::size_t>(sets)] = rows;
    };
    auto plan = [&](int s, int t) { return std::hypot(yOf(t) - yOf(s), xOf(t) - xOf(s)); };
    auto angle = [&](int s, int t) { return std::atan2(heightOf(t) - heightOf(s), plan(s, t)) * kGonPerRad * 1e5; };
    for (int n = 1; n <= kStations; ++n) {
        const int s = kTargetsPerStation + 1 + n;
        openSet("DS", s);
        for (int k = 1; k <= kTargetsPerStation; ++k)
            addRow(s + k, std::hypot(plan(s, s + k), heightOf(s + k) - heightOf(s)) * 1e4);
        openSet("HW", s);
        for (int k = 1; k <= kTargetsPerStation; ++k) addRow(s + k, angle(s, s + k));
        openSet("HW", s);
        for (int k = 1; k <= kTargetsPerStation; ++k) addRow(s - k, angle(s, s - k));
    }
    job.stations.setCount(sets);
    job.observations.setCount(rows);
    // Keeps the whole column, slot 0 included, so that the copy back in the timing loop has the
    // same length.
    job.measured.assign(job.observations.value.begin(), job.observations.value.end());
}

void setUp(const char* system) {
    capacityLimits().set();
    runState().reset();
    unitNumbers().reset();
    resetXmlResultFile();
    controlParameters().reset();
    projectionParams().reset();
    SETUNITS(true);
    Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
    // A failed read of the listing texts ends the setup here, before any table is built or any
    // time is taken.
    if (!RDTEXTF(home, 0, 14, "2026.1.0 - WINDOWS/LINUX")) throw std::runtime_error("no listing texts");
    Text<10> code(system);
    ControlParameters& cp = controlParameters();
    cp.CoordSystem = code;
    GETELLPAR(code, cp.EllipsoidA, cp.EllipsoidE2);
    double n = 0, w = 0, so = 0, e = 0;
    int type = 0;
    SETKOOSYS(code, n, w, so, e, type);
}

void reduceDistances(benchmark::State& state, const char* system, double y0, double x0) {
    setUp(system);
    Job job;
    buildJob(job, y0, x0);
    computeMeanRadius(job.points);
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string listing = (dir / "zelo_bench_reddist.prn").string();
    const std::string xml = (dir / "zelo_bench_reddist.prnx").string();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from the original values, so changes the reduction makes to the column
        // do not feed into the next pass.
        std::copy(job.measured.begin(), job.measured.end(), job.observations.value.begin());
        units::open(kListingUnit, {listing, units::OpenStatus::Unknown, units::Action::Write});
        runState().messageCount = 0;
        XMLOPEN(xml);
        state.ResumeTiming();
        REDDIST(DistanceReductionTables{job.points, job.stations, job.observations, controlParameters()});
        XMLCLOSE();
        units::close(kListingUnit);
    }
    // The count is zeroed before each pass, so the test after the loop sees the messages of the
    // last one.
    if (runState().messageCount != 0) state.SkipWithError("the reduction raised messages");
    state.SetItemsProcessed(state.iterations() * job.observations.count());
    // The units are closed before the scratch files are removed.
    units::closeAll();
    std::filesystem::remove(listing);
    std::filesystem::remove(xml);
}
BENCHMARK_CAPTURE(reduceDistances, swiss, "CH", 600000.0, 200000.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reduceDistances, utm, "UTM32", 640000.0, 5200000.0)->Unit(benchmark::kMillisecond);

}  // namespace

// Timing of the point cards and the measurement file on the largest
// networks: a single-epoch network at the capacity limits (100000 points,
// 100000 observation rows, 40960 station sets), and a network of 10 epochs
// of 5000 points each, where every point of every epoch is an epoch copy.
#include <benchmark/benchmark.h>

#include "driver/job_tables.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/console.h"
#include "common/run_state.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/epoch_table.h"
#include "input/measurement_file.h"
#include "input/observation_table.h"
#include "input/parameter_counts.h"
#include "input/point_cards.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using namespace zelo;

// Writes complete input files for synthetic networks and times how the cards and the measurement
// file are read into the tables of a job. setUp comes first, because the tables and the generated
// network both take their size from the capacity limits. Each round opens the run file again,
// reads the cards and then the measurements, which go into the tables the cards have filled. Two
// of the benchmarks leave the cards outside the timing. Counts after reading show whether the
// network came in whole.
std::string scratch(const std::string& name) {
    return (fs::temp_directory_path() / ("zelo_bench_" + std::to_string(::getpid()) + "_" + name)).string();
}

std::string name(int i) { return "PT" + std::to_string(i); }

// The tables of one job, as the main routine owns them.
struct Job : JobTables {
    int jobStatus = 3;

    Job() { allocate(capacityLimits()); }

    // The unit is closed before it is opened again, so each round reads the run file from its
    // first card.
    void openRunFile(const std::string& path) {
        units::close(unitNumbers().runFile);
        units::OpenSpec spec;
        spec.path = path;
        spec.status = units::OpenStatus::Old;
        spec.action = units::Action::Read;
        units::open(unitNumbers().runFile, spec);
    }
    // The resets keep messages, parameters and counts of the round before out of this one. The
    // control cards are read ahead of the point cards, which take over the job status and the
    // accuracy groups.
    void cards() {
        runState().reset();
        controlParameters().reset();
        parameterCounts().reset();
        RDCTLCARD(title, parameterGroups, accuracyGroups, points, jobStatus);
        RDPTCARD(points, lists, pairs, epochs, stations, observations, accuracyGroups, jobStatus);
    }
    MeasurementFileCounts measurements() {
        return RDMESFILE(points, lists, pairs, epochs, stations, observations, lTypes, parameterGroups,
                         accuracyGroups, parameters);
    }
};

// This has to run before a Job is built, since the constructor of Job allocates by the capacity
// limits.
void setUp() {
    capacityLimits().set();
    SETUNITS(true);
    runFileForm().reset();
    currentCard().reset();
}

// Coordinates grow with i, so the points are distinct: i = 4 gives 2600002.0, 1200001.0 and
// 400.004. The field widths add up to 70 columns, and the key fills the first 14.
std::string coordinateRecord(int i) {
    return fmt::writeRecord("(A14,18X,2F12.3,4X,F10.3)",
                            {Text<14>(name(i)), 2600000.0 + i * 0.5, 1200000.0 + i * 0.25, 400.0 + i * 0.001});
}

// A station record and an observation record of the measurement file.
std::string stationRecord(int station) {
    return fmt::writeRecord("(A2,A14,20X,F6.1,I4,F6.3)", {"ST", Text<14>(name(station)), 2.5f, 1, 1.55f});
}
std::string observationRecord(const char* type, int target, double value) {
    return fmt::writeRecord("(A2,A14,8X,F12.5,F6.2,I4,2F6.3)",
                            {type, Text<14>(name(target)), value, 1.5f, 2, 1.6f, 1.2f});
}

// The files are removed when the object leaves its scope, so it must live as long as any round
// still opens them.
struct Files {
    std::string run, koo, mes;
    ~Files() {
        std::remove(run.c_str());
        std::remove(koo.c_str());
        std::remove(mes.c_str());
    }
};

// 99999 points behind the origin; 40960 stations with 100000 observations
// of six types, 18080 stations with three and the others with two.
void writeCapacityNetwork(Files& f) {
    const CapacityLimits& caps = capacityLimits();
    f.koo = scratch("capacity.koo");
    f.mes = scratch("capacity.mes");
    f.run = scratch("capacity.dat");
    {
        std::ofstream out(f.koo, std::ios::binary);
        out << "$$PK\r\n";
        for (int i = 1; i < caps.MaxPoints; ++i) out << coordinateRecord(i) << "\r\n";
    }
    {
        std::ofstream out(f.mes, std::ios::binary);
        out << "$$ME\r\n";
        // The type is chosen by station number, so all observations of one station share it:
        // station 1 gets DS and station 6 gets RI.
        static const char* kTypes[] = {"RI", "DS", "HW", "AZ", "DH", "DP"};
        int target = 1;
        for (int s = 1; s <= caps.MaxStations; ++s) {
            out << stationRecord(s) << "\r\n";
            // 18080 stations with 3 observations and 22880 with 2 give 54240 + 45760 = 100000. The
            // split depends on the limit of 40960 stations and must be worked out again if a limit
            // changes.
            const int n = s <= 18080 ? 3 : 2;
            for (int k = 0; k < n; ++k) {
                // Targets run through 1 to MaxPoints - 1, beginning with 2. After 99999 the next
                // one is 1, so the last station observes points 1 and 2. No station meets itself
                // as a target.
                target = target % (caps.MaxPoints - 1) + 1;
                out << observationRecord(kTypes[s % 6], target, 100.0 + k) << "\r\n";
            }
        }
    }
    {
        std::ofstream out(f.run, std::ios::binary);
        // The first card names the coordinate file and the measurement file, which is how their
        // scratch paths reach the readers.
        out << "IF " << f.koo << " " << f.mes << "\r\n00CAPACITY\r\n00NETWORK\r\n94\r\n";
    }
}

void BM_ReadNetworkAtCapacity(benchmark::State& state) {
    setUp();
    Files f;
    writeCapacityNetwork(f);
    Job job;
    for (auto _ : state) {
        job.openRunFile(f.run);
        job.cards();
        job.measurements();
        // The point count must equal MaxPoints although the file has one record fewer, since the
        // origin takes a row too.
        if (job.observations.count() != capacityLimits().MaxObservations ||
            job.stations.count() != capacityLimits().MaxStations ||
            job.points.count() != capacityLimits().MaxPoints) {
            state.SkipWithError("the network did not read whole");
            break;
        }
    }
    units::close(unitNumbers().runFile);
}
BENCHMARK(BM_ReadNetworkAtCapacity)->Unit(benchmark::kMillisecond);

// The measurement file of the same network alone: the control cards, the
// coordinate file and the point cards are read outside the timing.
void BM_ReadMeasurementFileAtCapacity(benchmark::State& state) {
    setUp();
    Files f;
    writeCapacityNetwork(f);
    Job job;
    for (auto _ : state) {
        state.PauseTiming();
        job.openRunFile(f.run);
        job.cards();
        state.ResumeTiming();
        job.measurements();
    }
    // The check stands after the loop and so sees the tables of the last round only.
    if (job.observations.count() != capacityLimits().MaxObservations) state.SkipWithError("not read whole");
    // An item is one record of the measurement file, either a station or an observation.
    state.SetItemsProcessed(state.iterations() * (capacityLimits().MaxObservations + capacityLimits().MaxStations));
    units::close(unitNumbers().runFile);
}
BENCHMARK(BM_ReadMeasurementFileAtCapacity)->Unit(benchmark::kMillisecond);

// 5000 points with a blank epoch, 10 epochs on cards 25; per epoch 1000
// stations of 5 directions: every station and target of every epoch is a
// copy of its blank-epoch row, 50000 copies in all.
void BM_ReadTenEpochs(benchmark::State& state) {
    setUp();
    constexpr int kPoints = 5000, kEpochs = 10, kPerStation = 5;
    Files f;
    f.koo = scratch("epochs.koo");
    f.mes = scratch("epochs.mes");
    f.run = scratch("epochs.dat");
    {
        std::ofstream out(f.koo, std::ios::binary);
        out << "$$PK\r\n";
        for (int i = 1; i <= kPoints; ++i) out << coordinateRecord(i) << "\r\n";
    }
    {
        std::ofstream out(f.mes, std::ios::binary);
        out << "$$ME\r\n";
        for (int e = 1; e <= kEpochs; ++e) {
            // Each block opens with its epoch name, E1 to E10, matching the names on the cards 25
            // of the run file.
            out << "EP" << "E" << e << "\r\n";
            // Stations are points 1, 6, 11 and so on to 4996. Together with the four points after
            // each they cover all 5000 points in every epoch.
            for (int s = 1; s <= kPoints; s += kPerStation) {
                out << stationRecord(s) << "\r\n";
                for (int t = s + 1; t < s + kPerStation; ++t) out << observationRecord("RI", t, 10.0 * t) << "\r\n";
                // The fifth target is the next station, which links the groups into a chain. After
                // station 4996 it would be 5001, so point 1 is taken and the chain closes.
                out << observationRecord("RI", s + kPerStation <= kPoints ? s + kPerStation : 1, 1.0) << "\r\n";
            }
        }
    }
    {
        std::ofstream out(f.run, std::ios::binary);
        out << "IF " << f.koo << " " << f.mes << "\r\n00TEN\r\n00EPOCHS\r\n";
        for (int e = 1; e <= kEpochs; ++e) out << "25E" << e << "\r\n";
        out << "94\r\n";
    }
    Job job;
    for (auto _ : state) {
        state.PauseTiming();
        job.openRunFile(f.run);
        job.cards();
        state.ResumeTiming();
        job.measurements();
        // The expected count is the origin row, 5000 blank-epoch points and ten copies of each: 1
        // + 5000 * 11 = 55001.
        if (job.points.count() != 1 + kPoints * (kEpochs + 1)) {
            state.SkipWithError(("not every epoch copy was made: " + std::to_string(job.points.count()) + " " +
                                 std::to_string(runState().messageCount) + " " +
                                 std::to_string(job.observations.count()))
                                    .c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints * kEpochs);
    units::close(unitNumbers().runFile);
}
BENCHMARK(BM_ReadTenEpochs)->Unit(benchmark::kMillisecond);

}  // namespace

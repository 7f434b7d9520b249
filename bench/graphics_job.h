// The job of the graphics-file benchmarks: the tables of a job of 100000
// points with keys and coordinates, the graphics unit open on a scratch
// file (deleted at the end).
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/console.h"
#include "common/run_state.h"
#include "driver/job_tables.h"
#include "input/reader_tables.h"
#include "input/control_parameters.h"
#include "runtime/units.h"

namespace zelo::bench {

inline constexpr int kGraphicsPoints = 100000;

struct GraphicsJob : JobTables {
    explicit GraphicsJob(const std::string& fileName) {
        capacityLimits().set();
        SETUNITS(true);
        controlParameters().reset();
        runState().reset();
        const CapacityLimits& caps = capacityLimits();
        allocate(caps);
        points.setJobDefaults(caps.MaxPoints);
        points.setCount(kGraphicsPoints);
        for (int r = 2; r <= kGraphicsPoints; ++r) {
            points.setKey(r, Text<14>("PT" + std::to_string(r)));
            points.y[r] = 26000000000.0 + 12345.0 * r;
            points.x[r] = 12000000000.0 + 6789.0 * r;
        }
        units::OpenSpec spec;
        spec.path = (std::filesystem::temp_directory_path() /
                     ("zelo_bench_" + std::to_string(::getpid()) + "_" + fileName))
                        .string();
        spec.status = units::OpenStatus::Replace;
        spec.action = units::Action::Write;
        units::open(unitNumbers().graphics, spec);
    }
    ~GraphicsJob() { units::close(unitNumbers().graphics, units::CloseStatus::Delete); }
    GraphicsJob(const GraphicsJob&) = delete;
    GraphicsJob& operator=(const GraphicsJob&) = delete;
};

// Times writer(reader tables, adjustment tables) on the job, the graphics
// file rewound before every run; items per run as given.
template <class Writer>
void timeGraphicsRecords(benchmark::State& state, GraphicsJob& job, Writer writer, long long itemsPerRun) {
    const ReaderTables reader = job.readerTables();
    const AdjustmentTables adjustment = job.adjustmentTables();
    const int unit = unitNumbers().graphics;
    for (auto _ : state) {
        units::rewind(unit);
        writer(reader, adjustment);
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}

}  // namespace zelo::bench

// The XML result file's hot path: one obs element of eighteen attributes per
// observation row, each line written and flushed as it is finished.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "xmlout/xml_file.h"
#include "xmlout/xml_observations.h"
#include "xmlout/xml_writer.h"

namespace {

void writeObservations(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "zelo_bench.prnx").string();
    const char* names[] = {"obsNr", "target", "type", "newPoint", "value", "mutualObs", "group", "improv",
                           "meanErrApriori", "zi", "nabla_rzi", "robustTag", "wi", "gi_rgi", "coordAzi",
                           "coordDist", "corr", "lateralErr"};
    for (auto _ : state) {
        zelo::XMLOPEN(path);
        zelo::xml::startElement("planimetricAbriss");
        for (int row = 0; row < state.range(0); ++row) {
            zelo::xml::startElement("obs");
            for (const char* n : names) zelo::xml::addValue(n, "   123.4567  ");
            zelo::xml::endElement("obs");
        }
        zelo::XMLCLOSE();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(writeObservations)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same through the planimetric obs writer and its element form, with the
// zi and wi rules and the four optional attributes passed.
void writeObservationsThroughTheObsWriter(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "zelo_bench_obs.prnx").string();
    const std::string_view v = "   123.4567  ";
    for (auto _ : state) {
        zelo::XMLOPEN(path);
        zelo::XMLPABRO();
        for (int row = 0; row < state.range(0); ++row)
            zelo::XMLOBSP(v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v);
        zelo::XMLCLOSE();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(writeObservationsThroughTheObsWriter)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

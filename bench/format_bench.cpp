// Timing of the record-format engine on the shapes of the program's hot
// paths: one listing line written per observation, one input card read.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/format.h"

namespace {

using zelo::fmt::Target;
using zelo::fmt::Value;

// Times writing and reading of records through the format engine, each benchmark isolating one way
// of calling it. Most fetch the parsed format once before the loop, so that only the conversion is
// measured; the by-text form leaves the lookup inside, and the list forms take no format. Results
// go to DoNotOptimize so that the compiler cannot drop the work.
void BM_WriteListingLine(benchmark::State& state) {
    const zelo::fmt::Format& f = zelo::fmt::formatCache("(1X,A10,1X,A4,3F12.4,2F8.1)");
    double x = 1234567.8912;
    std::vector<Value> values{"POINT12", "E001", x, 234567.1234, -12.3456, 12.34, -0.05};
    for (auto _ : state) {
        // Only the third value changes. The step of 0.0001 is one unit in the last decimal of
        // F12.4, and 1234567.8912 fills all twelve characters of that field.
        values[2] = Value(x);
        std::string line = zelo::fmt::writeRecord(f, values);
        benchmark::DoNotOptimize(line.data());
        x += 0.0001;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteListingLine);

void BM_WriteListingLineInto(benchmark::State& state) {
    const zelo::fmt::Format& f = zelo::fmt::formatCache("(1X,A10,1X,A4,3F12.4,2F8.1)");
    double x = 1234567.8912;
    std::vector<Value> values{"POINT12", "E001", x, 234567.1234, -12.3456, 12.34, -0.05};
    // Declared outside the loop so that its storage can be reused from pass to pass, unlike the
    // returned string in BM_WriteListingLine.
    std::string line;
    for (auto _ : state) {
        values[2] = Value(x);
        zelo::fmt::writeRecordInto(line, f, values);
        benchmark::DoNotOptimize(line.data());
        x += 0.0001;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteListingLineInto);

void BM_WriteByText(benchmark::State& state) {
    // the convenience form: the text is looked up in the cache each call
    double x = 1.5;
    for (auto _ : state) {
        std::string line = zelo::fmt::writeRecord("(2X,A14,F12.4,I3)", {"P1", x, 7});
        benchmark::DoNotOptimize(line.data());
        x += 0.25;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteByText);

void BM_WriteMatrixRow(benchmark::State& state) {
    const zelo::fmt::Format& f = zelo::fmt::formatCache("(2X,I4,(T7,1P,10E10.2))");
    // The leading 25 goes to I4 as the count. The 25 values after it, ten to a record, need three
    // records of 10, 10 and 5, hence writeRecords and not writeRecord.
    std::vector<Value> values{25};
    for (int k = 1; k <= 25; ++k) values.emplace_back(1.0 / k);
    for (auto _ : state) {
        auto recs = zelo::fmt::writeRecords(f, values);
        benchmark::DoNotOptimize(recs.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteMatrixRow);

void BM_WriteList(benchmark::State& state) {
    for (auto _ : state) {
        std::string line = zelo::fmt::writeList({"count", 42, 1.5f, 2.5});
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteList);

void BM_ReadCard(benchmark::State& state) {
    const zelo::fmt::Format& f = zelo::fmt::formatCache("(I2,A8,2F12.0,I11,I6,A6,13X,2I5)");
    const std::string card = "05POINT123  1234567.891   234567.123         12     3ABCDEF                 1    2";
    int code = 0, n1 = 0, n2 = 0, i1 = 0, i2 = 0;
    zelo::Text<8> name;
    zelo::Text<6> tag;
    double y = 0, x = 0;
    // The nine targets match the nine data fields of the format in order and type; 13X skips
    // columns and takes no target. They are tied to the locals once, before the loop.
    std::vector<Target> targets{code, name, y, x, n1, n2, tag, i1, i2};
    for (auto _ : state) {
        auto st = zelo::fmt::readRecord(f, card, targets);
        benchmark::DoNotOptimize(st.code);
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCard);

void BM_ReadList(benchmark::State& state) {
    const std::string line = "  12 1234.5678  -0.25 T";
    int n = 0;
    double a = 0, b = 0;
    bool l = false;
    // The types of the targets decide how each item is read: an integer, two reals and a logical,
    // separated by blanks in the line.
    std::vector<Target> targets{n, a, b, l};
    for (auto _ : state) {
        auto st = zelo::fmt::readList(line, targets);
        benchmark::DoNotOptimize(st.code);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadList);

}  // namespace

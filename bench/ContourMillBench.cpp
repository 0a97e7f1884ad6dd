// Clearing inside contours (864) on a 60 x 40 pocket with a round island of
// radius 8 and a 6 mm cutter, on work files in a scratch directory: the
// paths of the zig-zag lines, the radius-rule offsets, the circle spiral,
// the morph swirl and the automat (all five candidates measured and the
// report written); the path measure on 200,000 records; and
// DropRevisitedPoints beside the clearing bench's DropRepeatedPoints (the
// same rule with every move-to held back) on 200,000 records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/ClearingBench.h"
#include "clearing/ContourMill.h"
#include "cycles/ContourDirection.h"
#include "drawing/ContourEdits.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/VectorRecords.h"

namespace {

using namespace quor;

std::vector<TVectorRecord> MillBenchPocket() {
    std::vector<TVectorRecord> r{MakeRecord(11, 10, 10), MakeRecord(10, 70, 10), MakeRecord(10, 70, 50),
                                 MakeRecord(10, 10, 50), MakeRecord(10, 10, 10)};
    for (int i = 0; i <= 144; ++i)
        r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(40 + 8 * std::cos(kTwoPi * i / 144)),
                               f32(30 + 8 * std::sin(kTwoPi * i / 144))));
    return r;
}

TToolRecord MillBenchTool() {
    TToolRecord t{};
    t.FrS = 3.0f;
    t.SnR = 3.0f;
    t.FEt = 2.0f;
    t.VXY = 1.0f;
    return t;
}

void MillBenchStrategy(benchmark::State& state) {
    InitModules();
    WireProgram();
    bench::ScratchDir scratch;
    const auto pocket = MillBenchPocket();
    bench::WriteRecordFile("POCKET.TMP", pocket.data(), 13, pocket.size());
    TClearingLayerSettings s = ReadClearingEntry(0);
    s.strategy = i16(state.range(0));
    s.orientation = 2;
    i64 records = 0;
    for (auto _ : state) {
        CamError = 0;
        bench::WriteRecordFile("OUT.TMP", nullptr, 13, 0);
        bench::WriteRecordFile(kMillOrientedInput, nullptr, 13, 0);
        AppendContoursOriented("POCKET.TMP", kMillOrientedInput, 0, 0, 0);
        TContourMillContext ctx = ContourMillContextFor(s, MillBenchTool());
        TExtent2D extent{};
        ContourMillPaths(ctx, extent, -1, "OUT.TMP");
        std::vector<TVectorRecord> out;
        LoadRecordList("OUT.TMP", out);
        records = i64(out.size());
    }
    state.counters["error"] = CamError;
    state.counters["records"] = double(records);
    FinalModules();
}
BENCHMARK(MillBenchStrategy)->Arg(1)->Arg(3)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

std::vector<TVectorRecord> MillBenchPath(int n) {
    std::vector<TVectorRecord> r;
    r.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const f32 a = f32(k) * 0.01f;
        if (k % 997 == 0)
            r.push_back(MakeRecord(156, 0.5f + f32(k % 3) * 0.25f, 2, 5));
        else
            r.push_back(MakeRecord(k % 50 == 0 ? 11 : 10, 30 + 20 * std::cos(a), 30 + 20 * std::sin(a), 0));
    }
    return r;
}

void MillBenchMeasure(benchmark::State& state) {
    const auto path = MillBenchPath(200000);
    TClearingResult r;
    for (auto _ : state) {
        MeasureRecords(path, kClearingNameLines, MillBenchTool(), 5.0f, r);
        benchmark::DoNotOptimize(r.totalTime);
    }
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations() * path.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(MillBenchMeasure)->Unit(benchmark::kMillisecond);

void MillBenchRevisited(benchmark::State& state) {
    const auto path = MillBenchPath(200000);
    std::vector<TVectorRecord> out;
    for (auto _ : state) {
        if (state.range(0) == 0)
            DropRevisitedPoints(path, out);
        else
            DropRepeatedPoints(path, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations() * path.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(MillBenchRevisited)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

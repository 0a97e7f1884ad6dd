// The straight scale generator on its largest case: 9,999 mm with class 3
// every 0.01 mm (about a million ticks), generated alone and generated and
// appended to the layer file as the write into the drawing does (ticks per
// second).
#include <benchmark/benchmark.h>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "ScratchDir.h"
#include "text/Scales.h"
#include "toolpath/PathOutput.h"

using namespace quor;
using quor::bench::ScratchDir;

namespace {

struct ScaleBenchRun {
    ScratchDir scratch;
    TScale scale;
    ScaleBenchRun() {
        InitModules();
        WireProgram();
        scale.p = DefaultScaleParams();
        scale.p.length = 9999;
        scale.p.classes[2].interval = 0.01f;
        InitScaleTextBuffer(scale);
    }
    ~ScaleBenchRun() { FinalModules(); }
};

void BM_GenerateLinearScale(benchmark::State& state) {
    ScaleBenchRun run;
    TScaleOutput out;
    out.keepTicks = false;
    for (auto _ : state) {
        GenerateLinearScale(run.scale, out);
        benchmark::DoNotOptimize(out.records.data());
    }
    const double ticks = double(out.records.size()) / 2;
    state.counters["ticks"] = ticks;
    state.counters["ticks_per_s"] = benchmark::Counter(ticks * double(state.iterations()), benchmark::Counter::kIsRate);
}

void ScaleBenchAppend(void*, const TVectorRecord* records, std::size_t count) {
    AppendRecordsToFile(LayerTmpName(0), records, i32(count));
}

// As the write into the drawing: chunks appended to the layer file.
void BM_WriteLinearScale(benchmark::State& state) {
    ScaleBenchRun run;
    TScaleOutput out;
    out.keepTicks = false;
    out.flush = ScaleBenchAppend;
    double ticks = 0;
    for (auto _ : state) {
        CreateEmptyFile(LayerTmpName(0));
        GenerateLinearScale(run.scale, out);
        ScaleBenchAppend(nullptr, out.records.data(), out.records.size());
        state.PauseTiming();
        ticks = double(FileRecordCount(LayerTmpName(0))) / 2;
        state.ResumeTiming();
    }
    state.counters["ticks"] = ticks;
    state.counters["ticks_per_s"] = benchmark::Counter(ticks * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_GenerateLinearScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLinearScale)->Unit(benchmark::kMillisecond);

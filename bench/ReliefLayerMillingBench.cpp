// Relief layer roughing: the run of command 1760 (envelope of a 3 mm ball,
// 100 layers) over a 600 x 600 relief at full resolution (0.1 mm grid, a
// wavy surface 6 mm deep), by lines and contour-parallel, in seconds per
// layer; beside it a numpy and scipy peer on the same relief file
// (bench/relief_layer_peer.py: per layer the free cells at the layer's
// depth, the material grown by the tool radius with a distance transform,
// and the pass runs of the lines along the rows).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "NumpyPeer.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "toolpath/ToolTable.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kLayerRoughBenchSide = 600, kLayerRoughBenchLayers = 100;
constexpr f32 kLayerRoughBenchGrid = 0.1f, kLayerRoughBenchDz = 0.001f;

struct LayerRoughBenchRun {
    ScratchDir scratch;
    LayerRoughBenchRun() {
        InitModules();
        WireProgram();
        NewParamBlock();
        ResetParamsToDefaults();
        TReliefHeader h{};
        InitReliefHeader(h, kLayerRoughBenchSide, kLayerRoughBenchSide, 0, 6000, kLayerRoughBenchGrid, kLayerRoughBenchGrid, kLayerRoughBenchDz,
                         0, 0, 0, "BENCH");
        std::vector<i16> row(kLayerRoughBenchSide);
        if (FILE* f = std::fopen("RELAR0.TMR", "wb")) {
            std::fwrite(&h, sizeof h, 1, f);
            for (int r = 0; r < kLayerRoughBenchSide; ++r) {
                for (int k = 0; k < kLayerRoughBenchSide; ++k)
                    row[std::size_t(k)] = i16(std::lround(3000.0 + 3000.0 * std::sin(k / 47.0) * std::cos(r / 61.0)));
                std::fwrite(row.data(), 2, row.size(), f);
            }
            std::fclose(f);
        }
        TToolRecord t{};
        GetTool(t, 1);
        t.FrS = 0;
        t.FrK = 1.5f;
        t.FWi = 0;
        t.SnR = 1.5f;
        PutTool(t, 1);
    }
    ~LayerRoughBenchRun() { FinalModules(); }
};

void LayerRoughBench(benchmark::State& state, char mode) {
    LayerRoughBenchRun run;
    TLayerJob job;
    job.toolSlot = 1;
    GetTool(job.tool, 1);
    job.stage.tool = 1;
    job.stage.toolKind = 2;
    job.stage.layers = kLayerRoughBenchLayers;
    job.stage.stepPercent = 50;
    job.stage.allowance = 0.3f;
    job.stage.clearingMode = mode;
    job.stage.addOutline = 'J';
    job.stage.widenArea = 'N';
    BoundLayerStage(job.stage);
    job.resolution = 1;
    for (auto _ : state) {
        ReliefIoState = 0;
        CamError = 0;
        WorkReliefExtent(job.extent, false);
        job.topHeight = job.extent.max.value;
        LayerZRange(job.extent, false);
        job.topZ = job.extent.max.value;
        benchmark::DoNotOptimize(RunLayerJob(job));
    }
    state.counters["s_per_layer"] = benchmark::Counter(f64(kLayerRoughBenchLayers) * f64(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["records"] = f64(quor::bench::RecordFileCount("PLayer0.TMP", 13));
}

void BM_ReliefLayerRoughingLines(benchmark::State& state) { LayerRoughBench(state, 'N'); }
void BM_ReliefLayerRoughingContours(benchmark::State& state) { LayerRoughBench(state, 'J'); }
BENCHMARK(BM_ReliefLayerRoughingLines)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ReliefLayerRoughingContours)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReliefLayerRoughingPeer(benchmark::State& state) {
    LayerRoughBenchRun run;
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_layer_peer.py' RELAR0.TMR " +
                            std::to_string(kLayerRoughBenchLayers) + " 1.5 0.75";
    const double seconds = quor::bench::TimePeer(state, cmd, "the peer did not run (python3 with numpy and scipy)");
    if (seconds > 0)
        state.counters["s_per_layer"] = seconds / (f64(kLayerRoughBenchLayers) * f64(state.iterations()));
}
BENCHMARK(BM_ReliefLayerRoughingPeer)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

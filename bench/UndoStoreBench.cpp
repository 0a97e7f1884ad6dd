// The undo store on a layer of 1,000,000 records (13 MB): a push of the
// current layer (file into memory) and an undo of it (memory back into the
// file, after the present state went onto the redo stack), in bytes per
// second of the layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kRecords = 1000000;
constexpr i64 kLayerBytes = i64(kRecords) * i64(sizeof(TVectorRecord));

void WriteLayer() {
    std::vector<TVectorRecord> recs;
    recs.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) recs.push_back(MakeRecord(i % 50 ? 10 : 11, f32(i % 1000), f32(i / 1000)));
    if (FILE* f = std::fopen("Layer0.TMP", "wb")) {
        std::fwrite(recs.data(), sizeof(TVectorRecord), recs.size(), f);
        std::fclose(f);
    }
}

// A run directory with the layer, the modules and the wiring of the program.
struct UndoBench {
    ScratchDir scratch;
    UndoBench() {
        WriteLayer();
        InitModules();
        WireProgram();
        CurrentLayer = 0;
        CountAllLayerRecords();
    }
    ~UndoBench() { FinalModules(); }
};

void BM_SaveUndoLayer(benchmark::State& state) {
    UndoBench run;
    for (auto _ : state) {
        SaveUndoState(kUndoCurrentLayer);
        state.PauseTiming();
        AllocUndoStacks();  // no level kept: every push fills fresh blocks
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kLayerBytes);
}

void BM_RestoreUndoLayer(benchmark::State& state) {
    UndoBench run;
    for (auto _ : state) {
        state.PauseTiming();
        AllocUndoStacks();
        SaveUndoState(kUndoCurrentLayer);
        state.ResumeTiming();
        RestoreUndoState(0);
    }
    state.SetBytesProcessed(state.iterations() * kLayerBytes);
}

BENCHMARK(BM_SaveUndoLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreUndoLayer)->Unit(benchmark::kMillisecond);

}  // namespace

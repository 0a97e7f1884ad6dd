// The undo store on a layer of 1,000,000 records (13 MB): a push of the
// current layer (file into memory) and an undo of it (memory back into the
// file, after the present state went onto the redo stack), in bytes per
// second of the layer. The stacks are full first, as in a session, so every
// level takes the memory of the one it drops.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kUndoRecords = 1000000;
constexpr i64 kLayerBytes = i64(kUndoRecords) * i64(sizeof(TVectorRecord));

void UndoWriteLayer() {
    std::vector<TVectorRecord> recs;
    recs.reserve(kUndoRecords);
    for (int i = 0; i < kUndoRecords; ++i) recs.push_back(MakeRecord(i % 50 ? 10 : 11, f32(i % 1000), f32(i / 1000)));
    if (FILE* f = std::fopen("Layer0.TMP", "wb")) {
        std::fwrite(recs.data(), sizeof(TVectorRecord), recs.size(), f);
        std::fclose(f);
    }
}

// A run directory with the layer, the modules and the wiring of the program.
struct UndoBench {
    ScratchDir scratch;
    UndoBench() {
        UndoWriteLayer();
        InitModules();
        WireProgram();
        CurrentLayer = 0;
        CountAllLayerRecords();
    }
    ~UndoBench() { FinalModules(); }
};

void BM_SaveUndoLayer(benchmark::State& state) {
    UndoBench run;
    for (int i = 0; i < kUndoLevels; ++i) SaveUndoState(kUndoCurrentLayer);
    for (auto _ : state) SaveUndoState(kUndoCurrentLayer);
    state.SetBytesProcessed(state.iterations() * kLayerBytes);
    state.counters["level_bytes"] = UndoStack[0].size;
}

void BM_RestoreUndoLayer(benchmark::State& state) {
    UndoBench run;
    for (int i = 0; i < kRedoLevels; ++i) {
        SaveUndoState(kUndoCurrentLayer);
        RestoreUndoState(0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        SaveUndoState(kUndoCurrentLayer);
        state.ResumeTiming();
        RestoreUndoState(0);
    }
    state.SetBytesProcessed(state.iterations() * kLayerBytes);
}

BENCHMARK(BM_SaveUndoLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreUndoLayer)->Unit(benchmark::kMillisecond);

}  // namespace

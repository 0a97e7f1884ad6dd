// Picking on a layer of 1,000,000 records (20,000 contours of 50 records):
// a window selection (copying, so every run reads the same layer; the
// selection file is emptied between runs) in both modes, and the nearest
// search over the file, in records per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/view/View.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kSelectionRecords = 1000000;

void SelectionWriteLayer() {
    std::vector<TVectorRecord> recs;
    recs.reserve(kSelectionRecords);
    for (int i = 0; i < kSelectionRecords; ++i) recs.push_back(MakeRecord(i % 50 ? 10 : 11, f32(i % 1000) * 0.3f, f32(i / 1000) * 0.3f));
    if (FILE* f = std::fopen("Layer0.TMP", "wb")) {
        std::fwrite(recs.data(), sizeof(TVectorRecord), recs.size(), f);
        std::fclose(f);
    }
}

// A run directory with the layer and the program's wiring, without a view.
struct PickBench {
    ScratchDir scratch;
    PickBench() {
        SelectionWriteLayer();
        InitModules();
        WireProgram();
        TransferViewHooks = TTransferViewHooks{};
        CurrentLayer = 0;
    }
    ~PickBench() { FinalModules(); }
};

void BM_SelectInWindow(benchmark::State& state) {
    PickBench run;
    const u8 flags = u8(kWindowCopy | state.range(0));
    const TExtent2D box = MakeBox(30, 30, 120, 120);
    bool found = false;
    for (auto _ : state) {
        state.PauseTiming();
        CreateEmptyFile("VekAR1.TMP");
        state.ResumeTiming();
        SelectInWindow("Layer0.TMP", box, flags, found);
    }
    state.SetItemsProcessed(state.iterations() * kSelectionRecords);
    state.counters["selected"] = f64(FileSizeOf("VekAR1.TMP") / 13);
}

void BM_FindNearestInFile(benchmark::State& state) {
    PickBench run;
    const u8 flags = u8(state.range(0));
    for (auto _ : state) {
        TQ2RRecord p;
        p.kind = 10;
        p.x = 150.1f;
        p.y = 150.2f;
        i32 index = 0;
        FindNearestInFile("Layer0.TMP", p, index, flags);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * kSelectionRecords);
}

}  // namespace

BENCHMARK(BM_SelectInWindow)->Arg(0)->Arg(kWindowCrossing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNearestInFile)->Arg(0)->Arg(kSearchSegments)->Unit(benchmark::kMillisecond);

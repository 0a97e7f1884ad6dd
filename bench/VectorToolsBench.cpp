// The vector-file tools over work files: the extent of 1,000,000 records
// (beside the foundation's VectorFileExtent on the same file), the curve
// flattening of 1,000,000 records (lines with an arc in every 50), in
// records per second, and the duplicate removal on 5,000 and 20,000
// contours that all have the same extent and record count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numbers>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/ContourCleanup.h"
#include "drawing/DrawingServices.h"
#include "drawing/VectorExtents.h"
#include "drawing/VectorFlattening.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kVectorToolsRecords = 1000000;

void VectorToolsWrite(const char* name, const std::vector<TVectorRecord>& recs) {
    bench::WriteRecordFile(name, recs.data(), sizeof(TVectorRecord), recs.size());
}

// A run directory with the program's wiring and no view.
struct ToolsBench {
    ScratchDir scratch;
    ToolsBench() {
        InitModules();
        WireProgram();
        TransferViewHooks = TTransferViewHooks{};
        DrawingServices.showCleanedFile = [](const std::string&) {};
    }
    ~ToolsBench() { FinalModules(); }
};

std::vector<TVectorRecord> Lines(bool arcs) {
    std::vector<TVectorRecord> recs;
    recs.reserve(kVectorToolsRecords);
    for (int i = 0; i < kVectorToolsRecords; ++i) {
        if (i % 50 == 0) recs.push_back(MakeRecord(11, f32(i % 1000) * 0.3f, f32(i / 1000) * 0.3f));
        else if (arcs && i % 50 == 25) recs.push_back(MakeRecord(13, 2.0f, 0.0f, f32(std::numbers::pi / 2)));
        else recs.push_back(MakeRecord(i % 7 ? 10 : 12, f32(i % 1000) * 0.3f, f32(i / 1000) * 0.3f, -0.5f));
    }
    return recs;
}

void BM_FileExtent3D(benchmark::State& state) {
    ToolsBench run;
    VectorToolsWrite("A.TMP", Lines(false));
    TExtent3D e;
    for (auto _ : state) {
        FileExtent3D("A.TMP", true, e);
        benchmark::DoNotOptimize(e);
    }
    state.SetItemsProcessed(state.iterations() * kVectorToolsRecords);
}

void BM_VectorFileExtentPeer(benchmark::State& state) {
    ToolsBench run;
    VectorToolsWrite("A.TMP", Lines(false));
    VectorBuffers(1, true);
    TExtent3D e;
    for (auto _ : state) {
        VectorFileExtent("A.TMP", e);
        benchmark::DoNotOptimize(e);
    }
    VectorBuffers(1, false);
    state.SetItemsProcessed(state.iterations() * kVectorToolsRecords);
}

void BM_FlattenCurves(benchmark::State& state) {
    ToolsBench run;
    VectorToolsWrite("A.TMP", Lines(true));
    for (auto _ : state) FlattenCurves("A.TMP", "B.TMP", 7, u8(state.range(0)));
    state.SetItemsProcessed(state.iterations() * kVectorToolsRecords);
    state.counters["out"] = f64(FileSizeOf("B.TMP") / 13);
}

// Contours of ten records over the same box; each differs in one inner
// point, so every pair has equal extents and record counts.
void BM_RemoveDuplicateContours(benchmark::State& state) {
    ToolsBench run;
    const int n = int(state.range(0));
    std::vector<TVectorRecord> recs;
    for (int c = 0; c < n; ++c) {
        recs.push_back(MakeRecord(11, 0, 0));
        recs.push_back(MakeRecord(10, 100, 0));
        recs.push_back(MakeRecord(10, 100, 100));
        for (int k = 0; k < 6; ++k) recs.push_back(MakeRecord(10, 50 + f32(c % 97) * 0.1f, 50 + f32(c / 97 + k) * 0.1f));
        recs.push_back(MakeRecord(10, 0, 0));
    }
    for (auto _ : state) {
        state.PauseTiming();
        VectorToolsWrite("D.TMP", recs);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RemoveDuplicateContours("D.TMP"));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_FileExtent3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorFileExtentPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenCurves)->Arg(0)->Arg(kFlattenAs3D | kFlattenCloseArcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicateContours)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

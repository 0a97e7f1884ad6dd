// The surface through support points over a 1000 x 1000 layer of 0.05 mm:
// a 20 x 20 grid of wavy heights over a square of 45 mm (about 810,000
// cells inside), linear (every cell's vertical line against all 380 row
// segments) and spline (the fine grid of 380 x 380 nodes, then the
// bilinear lookup per cell), in cells a second. Peer in the same run on
// the same grid and square: numpy (relief_surface_peer.py), the linear
// crossings broadcast over the rows, the spline's fine grid built with
// linear pieces in place of the smoothing and looked up the same way.
#include <benchmark/benchmark.h>

#include "NumpyPeer.h"
#include "ScratchDir.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/SupportPointSurfaceForm.h"
#include "relief_tools/ReliefObjectTable.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kRsbSide = 1000, kRsbPoints = 20;
constexpr f32 kRsbDx = 0.05f, kRsbLow = 2.5f, kRsbHigh = 47.5f;
// The cells inside the square.
constexpr f64 kRsbCells = f64((kRsbHigh - kRsbLow) / kRsbDx) * f64((kRsbHigh - kRsbLow) / kRsbDx);

// The square and the grid over 110 % of it, as the tool generates them.
void RsbWriteInput() {
    const std::vector<TVectorRecord> square = {
        MakeRecord(11, kRsbLow, kRsbLow), MakeRecord(10, kRsbHigh, kRsbLow), MakeRecord(10, kRsbHigh, kRsbHigh),
        MakeRecord(10, kRsbLow, kRsbHigh), MakeRecord(10, kRsbLow, kRsbLow)};
    bench::WriteRecordFile(kObjectSelectionFile, square.data(), sizeof(TVectorRecord), square.size());
    std::vector<TVectorRecord> grid;
    const f32 w = 1.1f * (kRsbHigh - kRsbLow), x0 = kRsbLow - 0.05f * (kRsbHigh - kRsbLow);
    const f32 step = w / f32(kRsbPoints - 1);
    for (i32 j = 0; j < kRsbPoints; ++j) {
        const f32 y = x0 + f32(j) * step;
        grid.push_back(MakeRecord(11, x0, y, 0));
        for (i32 i = 0; i < kRsbPoints; ++i) {
            const f32 x = x0 + f32(i) * step;
            grid.push_back(MakeRecord(12, x, y, f32(2 + std::sin(0.2 * x) * std::cos(0.15 * y))));
        }
    }
    bench::WriteRecordFile(kSupportGridFile, grid.data(), sizeof(TVectorRecord), grid.size());
}

void RsbRun(benchmark::State& state, u8 interpolation) {
    ScratchDir scratch;
    RsbWriteInput();
    TReliefRaster layer;
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = layer.header.columns = u16(kRsbSide);
    layer.header.dx = layer.header.dy = kRsbDx;
    layer.header.dz = 0.001f;
    if (!AllocLayerRows(layer)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    TSurfaceValues v;
    v.interpolation = interpolation;
    for (auto _ : state) {
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        i32 row = 0;
        state.ResumeTiming();
        if (!SurfaceLayer(v, layer, row) || CamError != 0) state.SkipWithError("the surface was refused");
        benchmark::DoNotOptimize(layer.Row(kRsbSide / 2)[kRsbSide / 2]);
    }
    state.counters["cells/s"] = benchmark::Counter(kRsbCells, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SurfaceLinear(benchmark::State& state) { RsbRun(state, kSurfaceLinear); }
void BM_SurfaceSpline(benchmark::State& state) { RsbRun(state, kSurfaceSpline); }

void RsbPeer(benchmark::State& state, const char* mode) {
    quor::bench::TimeNumpyPeer(state,
                               "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_surface_peer.py' " +
                                   mode + " " + std::to_string(kRsbSide) + " " + std::to_string(kRsbPoints),
                               kRsbCells, "cells/s");
}
void BM_SurfaceLinearPeerNumpy(benchmark::State& state) { RsbPeer(state, "linear"); }
void BM_SurfaceSplinePeerNumpy(benchmark::State& state) { RsbPeer(state, "spline"); }

}  // namespace

BENCHMARK(BM_SurfaceLinear)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceLinearPeerNumpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceSpline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceSplinePeerNumpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The ball surface's cells: RasteriseBallSurface over an ellipse of 400
// vertices in a 1000 x 1000 layer (cells per second), whose every computed
// cell searches all contour segments for its edge distance, beside its peer
// the span walk of the same contour writing one height (no search), on the
// same grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/BallSurfaceForm.h"
#include "relief_forms/ReliefFormFrame.h"

namespace {

using namespace quor;

constexpr int kBsbVertices = 400, kBsbSide = 1000;

bool BsbLayer(TReliefRaster& layer) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = u16(kBsbSide);
    layer.header.columns = u16(kBsbSide);
    layer.header.dx = layer.header.dy = 0.1f;
    layer.header.dz = 0.001f;
    if (!AllocLayerRows(layer)) return false;
    FillLayer(layer, kReliefUnset);
    return true;
}

std::vector<TVectorRecord> BsbEllipse() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k <= kBsbVertices; ++k) {
        const double a = 2 * std::numbers::pi * (k % kBsbVertices) / kBsbVertices;
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(50 + 45 * std::cos(a)), f32(50 + 30 * std::sin(a)), 0.0f));
    }
    return r;
}

i64 BsbSetCells(const TReliefRaster& layer) {
    i64 n = 0;
    for (i32 i = 0; i < layer.Rows(); ++i)
        for (i32 j = 0; j < layer.Columns(); ++j) n += layer.Row(i)[j] > kReliefUnset ? 1 : 0;
    return n;
}

void BM_RasteriseBallSurface(benchmark::State& state) {
    const std::vector<TVectorRecord> records = BsbEllipse();
    auto edge = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(2, *edge, 1.0f, 0, 1, 1);
    TBallSurface s;
    s.h = 5;
    s.w = 3;
    s.cx = 50;
    s.cy = 50;
    s.ry = f32((30.0 * 30 + 25) / 10);
    s.rx = s.ry * 1.5f;
    i64 cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        BsbLayer(layer);
        state.ResumeTiming();
        i32 row = 0;
        RasteriseBallSurface(s, records, *edge, layer, row);
        state.PauseTiming();
        cells += BsbSetCells(layer);
        state.ResumeTiming();
    }
    state.counters["cells/s"] = benchmark::Counter(f64(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasteriseBallSurface)->Unit(benchmark::kMillisecond);

void BM_BallSurfacePeerSpanWalk(benchmark::State& state) {
    const std::vector<TVectorRecord> records = BsbEllipse();
    i64 cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        BsbLayer(layer);
        state.ResumeTiming();
        i32 row = 0;
        WalkContourSpans(records, layer, row, [](f64, f64) { return 1.0; }, true);
        state.PauseTiming();
        cells += BsbSetCells(layer);
        state.ResumeTiming();
    }
    state.counters["cells/s"] = benchmark::Counter(f64(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BallSurfacePeerSpanWalk)->Unit(benchmark::kMillisecond);

}  // namespace

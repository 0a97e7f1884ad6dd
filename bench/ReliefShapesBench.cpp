// The relief shape kernels: RasterizeTriangleFile of a 1,000,000-triangle
// sphere into a 2000 x 2000 layer (triangles per second) beside a numpy
// z-buffer of the same mesh on the same grid (run from here, its own time);
// StampToolAlongRecords of 200,000 records with a ball of radius 40 cells
// into a 4000 x 4000 layer (covered cells per second); SweepProfileOneSide
// on 2,000 and 20,000 records, whose per-cell search runs over all segments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ReliefLayers.h"
#include "relief/TriangleRaster.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

const std::string kShapesOracle = std::string(QUOR_BENCH_DIR) + "/../tests/relief/oracles/triangle_oracle.py";

bool ShapesBenchLayer(TReliefRaster& layer, i32 side, f32 step, f32 origin) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = u16(side);
    layer.header.columns = u16(side);
    layer.header.dx = layer.header.dy = step;
    layer.header.dz = 0.001f;
    layer.header.x0 = layer.header.y0 = origin;
    if (!AllocLayerRows(layer)) return false;
    FillLayer(layer, kReliefUnset);
    return true;
}

std::unique_ptr<TProfileCurve> ShapesBenchBall(f32 r) {
    auto c = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(3, *c, r, 0, 1, 1);
    return c;
}

void BM_RasterizeTriangleFile(benchmark::State& state) {
    ScratchDir scratch;
    const std::string mesh = "sphere.tri";
    // n = 1000 segments: 1000 x 1000 triangles of a 50 mm sphere.
    if (std::system(("/usr/bin/python3 '" + kShapesOracle + "' mesh bigsphere " + mesh + " 1000").c_str()) != 0) {
        state.SkipWithError("the mesh could not be written");
        return;
    }
    const i64 triangles = 1000LL * 1000LL;
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        ShapesBenchLayer(layer, 2000, 0.05f, -50.0f);
        state.ResumeTiming();
        RasterizeTriangleFile(mesh, layer, MakeRecord(0, 0, 0, 0), 0, 0, 0, false);
        benchmark::DoNotOptimize(layer.Row(1000)[1000]);
    }
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["triangles/s"] = benchmark::Counter(f64(triangles) * f64(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasterizeTriangleFile)->Unit(benchmark::kMillisecond);

// The numpy peer: its own elapsed time, reported as manual time.
void BM_NumpyZBufferPeer(benchmark::State& state) {
    ScratchDir scratch;
    const std::string mesh = "sphere.tri";
    if (std::system(("/usr/bin/python3 '" + kShapesOracle + "' mesh bigsphere " + mesh + " 1000").c_str()) != 0) {
        state.SkipWithError("the mesh could not be written");
        return;
    }
    for (auto _ : state) {
        std::FILE* p = popen(("/usr/bin/python3 '" + kShapesOracle + "' peer " + mesh + " 2000 2000 -50 -50 0.05 0.05").c_str(), "r");
        double seconds = 0;
        if (!p || std::fscanf(p, "%lf", &seconds) != 1) seconds = 0;
        if (p) pclose(p);
        state.SetIterationTime(seconds);
    }
    state.counters["triangles/s"] = benchmark::Counter(1e6 * f64(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NumpyZBufferPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 2000 wavy open contours of 100 records over 400 x 400 mm.
std::vector<TVectorRecord> ShapesBenchContours(i32 contours, i32 perContour, f32 size, bool closed) {
    std::vector<TVectorRecord> recs;
    const i32 across = i32(std::ceil(std::sqrt(f64(contours))));
    const f32 cell = size / f32(across);
    for (i32 c = 0; c < contours; ++c) {
        const f32 cx = cell * (0.5f + f32(c % across)), cy = cell * (0.5f + f32(c / across));
        for (i32 k = 0; k < perContour; ++k) {
            const f64 a = 2.0 * M_PI * k / (closed ? perContour - 1 : perContour);
            const f32 r = 0.35f * cell * (1.0f + 0.1f * f32(std::sin(3 * a + c)));
            recs.push_back(MakeRecord(k == 0 ? 11 : 10, cx + r * f32(std::cos(a)), cy + r * f32(std::sin(a)), 0));
        }
        if (closed) recs.back().x = recs[recs.size() - std::size_t(perContour)].x, recs.back().y = recs[recs.size() - std::size_t(perContour)].y;
    }
    return recs;
}

void BM_StampToolAlongRecords(benchmark::State& state) {
    const auto ball = ShapesBenchBall(4.0f);  // 40 cells of 0.1 mm
    std::vector<TVectorRecord> base = ShapesBenchContours(2000, 100, 400.0f, false);
    f64 length = 0;
    for (std::size_t k = 1; k < base.size(); ++k)
        if (base[k].kind == 10) length += std::hypot(f64(base[k].x) - base[k - 1].x, f64(base[k].y) - base[k - 1].y);
    // The cells written: the swept band, and a disc at every joint and end
    // (inner vertices are capped with a full stamp).
    const f64 cells = (length * 8.0 + f64(base.size()) * M_PI * 16.0) / 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        ShapesBenchLayer(layer, 4000, 0.1f, 0.0f);
        std::vector<TVectorRecord> recs = base;
        state.ResumeTiming();
        StampToolAlongRecords(recs.data(), i32(recs.size()), layer, *ball, 0, 0, 1, 0, 0);
        benchmark::DoNotOptimize(layer.Row(2000)[2000]);
    }
    state.counters["cells/s"] = benchmark::Counter(cells * f64(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * i64(base.size()));
}
BENCHMARK(BM_StampToolAlongRecords)->Unit(benchmark::kMillisecond);

void BM_SweepProfileOneSide(benchmark::State& state) {
    const auto ball = ShapesBenchBall(1.0f);
    const i32 records = i32(state.range(0));
    std::vector<TVectorRecord> recs = ShapesBenchContours(records / 50, 50, 100.0f, true);
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        ShapesBenchLayer(layer, 1000, 0.1f, 0.0f);
        state.ResumeTiming();
        SweepProfileOneSide(recs.data(), i32(recs.size()), 0, layer, *ball, 1, 0);
        benchmark::DoNotOptimize(layer.Row(500)[500]);
    }
    state.SetItemsProcessed(state.iterations() * i64(recs.size()));
}
BENCHMARK(BM_SweepProfileOneSide)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

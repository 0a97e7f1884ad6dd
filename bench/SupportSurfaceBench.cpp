// The projection core onto the support-point surface, beside its peer the
// cylinder trough on the same source: 1,000,000 records (short contours of
// lines) projected at a step of 0.01 mm over a 100 x 100 mm work area with
// a 21 x 21 node grid, in records read and written per second; and the
// surface evaluation alone, in points per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ProjectionSource.h"
#include "ScratchDir.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/RadiusBody.h"
#include "projection/SupportGrid.h"
#include "projection/SupportPointBodyWorkspace.h"

namespace {

using namespace quor;

constexpr int kSpsbRecords = 1000000;

// A 21 x 21 node grid of a wavy surface over (0, 0)-(100, 100).
void SpsbGrid(TSupportSurface& s) {
    LayoutLimits.min.x = LayoutLimits.min.y = 0;
    LayoutLimits.max.x = LayoutLimits.max.y = 100;
    InitSupportGrid(s);
    s.grid.nx = s.grid.ny = 21;
    UpdateGridGeometry(s.grid);
    s.grid.count = u16(23 * 23);
    for (std::vector<f32>* a : {&s.heights, &s.rowTx, &s.rowTz, &s.colTy, &s.colTz}) a->assign(23 * 23, 0.0f);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            s.heights[std::size_t(SupportCell(s.grid, c + 1, r + 1))] = f32(2 + std::sin(c * 0.4) * std::cos(r * 0.3));
    CompleteGridBorder(s);
}

template <typename F>
void SpsbProject(benchmark::State& state, F project) {
    bench::ScratchDir scratch;
    bench::WriteProjectionSource(kSpsbRecords);
    i64 in = 0, out = 0;
    for (auto _ : state) {
        std::remove("out.TMP");
        TBodyRunState run;
        project(run);
        in += run.recordsIn;
        out += run.recordsOut;
    }
    state.counters["in/s"] = benchmark::Counter(f64(in), benchmark::Counter::kIsRate);
    state.counters["out/s"] = benchmark::Counter(f64(out), benchmark::Counter::kIsRate);
}

void BM_ProjectOntoSupportSurface(benchmark::State& state) {
    SpsbGrid(SupportBodyGrid());
    TProjectionSettings s{};
    s.stepX = s.stepY = 0.01f;
    s.source = kSourceCorrected;
    SpsbProject(state, [&](TBodyRunState& run) { ProjectOntoSupportSurface("src.TMP", "out.TMP", 0.3f, s, run); });
}
BENCHMARK(BM_ProjectOntoSupportSurface)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SupportSourceOnTrough(benchmark::State& state) {
    TProjectionSettings s{};
    TRadiusBody b;
    bench::PrepareBenchTrough(s, b);
    SpsbProject(state, [&](TBodyRunState& run) { ProjectOntoRadiusBody("src.TMP", "out.TMP", 0.3f, s, b, {}, run); });
}
BENCHMARK(BM_SupportSourceOnTrough)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SupportSurfaceHeight(benchmark::State& state) {
    TSupportSurface s;
    SpsbGrid(s);
    TProjectionSettings p{};
    PrepareSupportSurface(s, false, p);
    f64 sum = 0;
    i64 n = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100000; ++k) sum += SupportSurfaceHeight(s, f32(k % 997) * 0.1f, f32(k % 991) * 0.1f);
        n += 100000;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["points/s"] = benchmark::Counter(f64(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SupportSurfaceHeight)->Unit(benchmark::kMillisecond);

}  // namespace

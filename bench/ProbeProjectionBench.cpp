// Speed of the probe-and-mill projection: a job block of 20,000 line
// records (engraved text-like strokes over 200 x 100 mm) marked on its probe
// grid, and the block written with the grid's bilinear surface depth at a
// resolution of 0.5 mm. No peer exists for this projection; the two halves
// are measured on the same block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "machine/ProbeProjection.h"

namespace quor {
namespace {

const std::vector<TVectorRecord>& ProjBenchBlock() {
    static const std::vector<TVectorRecord> block = [] {
        std::vector<TVectorRecord> v;
        v.push_back(MakeRecord(156, 10, 0.3f, 0));
        for (int stroke = 0; stroke < 2000; ++stroke) {
            const f32 x = f32(stroke % 100) * 2.0f, y = f32(stroke / 100) * 5.0f;
            v.push_back(MakeRecord(11, x, y));
            for (int k = 1; k <= 9; ++k)
                v.push_back(MakeRecord(10, x + 1.5f * std::sin(f32(k) * 0.7f), y + 0.45f * f32(k)));
        }
        return v;
    }();
    return block;
}

TProbeGrid ProjBenchGrid() {
    TProbeGrid g;
    BuildProbeGrid(ProjBenchBlock(), 0.5f, g);
    for (i32 r = 0; r < g.rows; ++r)
        for (i32 c = 0; c < g.columns; ++c) g.At(c, r) = i16(-(c + r) % 2000);
    return g;
}

f32 ProjBenchDepth(const void* s, f32 x, f32 y) { return SurfaceDepthAt(*static_cast<const TProbeGrid*>(s), x, y); }

void BM_GridProbePoints(benchmark::State& state) {
    TProbeGrid g;
    BuildProbeGrid(ProjBenchBlock(), 0.5f, g);
    for (auto _ : state) {
        const std::vector<TProbePoint> p = GridProbePoints(ProjBenchBlock(), g, TProjectionView{});
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * i64(ProjBenchBlock().size()));
}
BENCHMARK(BM_GridProbePoints)->Unit(benchmark::kMillisecond);

void BM_WriteProjectedBlock(benchmark::State& state) {
    const TProbeGrid g = ProjBenchGrid();
    std::vector<TVectorRecord> out;
    for (auto _ : state) {
        out.clear();
        WriteProjectedBlock(ProjBenchBlock(), &g, ProjBenchDepth, g.step, false, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * i64(ProjBenchBlock().size()));
}
BENCHMARK(BM_WriteProjectedBlock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor

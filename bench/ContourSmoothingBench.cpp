// The plain offset of the 40-hole plate beside Clipper's mitred offset of
// the same rings (counters ms, clipper_ms, x_clipper), and the corner
// smoothing of a long zigzag in records per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "drawing/CornerSmoothing.h"
#include "toolpath/Outlines.h"

namespace {

using namespace quor;
using namespace quor::bench;

constexpr double kDistance = 1.5;

double ClipperMitre(const std::vector<Ring>& rings, double delta, int reps) {
    const ClipperLib::Paths in = ClipperPaths(rings);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        ClipperLib::ClipperOffset co(50.0);
        co.AddPaths(in, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        co.Execute(out, delta * kClipperScale);
    }
    return Elapsed(t0) / reps;
}

void BM_OutlineVectorFilePlate40(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const std::vector<Ring> plate = Plate40();
    WritePlate("PLATE.TMP", plate);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        OutlineVectorFile("PLATE.TMP", "OUT.TMP", 0, f32(-kDistance));
        total += Elapsed(t0);
    }
    const double ours = total / double(state.iterations());
    const double clipper = ClipperMitre(plate, kDistance, 5);
    state.counters["ms"] = ours;
    state.counters["clipper_ms"] = clipper;
    state.counters["x_clipper"] = ours / clipper;
    FinalModules();
}
BENCHMARK(BM_OutlineVectorFilePlate40)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SmoothCorners(benchmark::State& state) {
    std::vector<TVectorRecord> zig;
    zig.push_back(TVectorRecord{11, 0.0f, 0.0f, 0.0f});
    for (int i = 1; i < 30000; ++i) zig.push_back(TVectorRecord{10, f32(i), f32((i % 2) * 3), 0.0f});
    std::vector<TVectorRecord> out;
    i32 n = 0;
    for (auto _ : state) {
        std::vector<TVectorRecord> src = zig;
        SmoothCornersOneSided(src.data(), i32(src.size()), out, 0, 0.25f, false, n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * i64(zig.size()));
}
BENCHMARK(BM_SmoothCorners)->Unit(benchmark::kMillisecond);

}  // namespace

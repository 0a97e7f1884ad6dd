// The slope lift of the projection: a ball's lift over the slope of every
// cell of a 2000 x 2000 float grid (a wavy surface, 0.1 mm steps), in cells
// per second; beside it the same lift in numpy (np.gradient and the
// closed form) on the same surface, timed without its setup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "relief/ProfilePaths.h"

namespace {

using namespace quor;

constexpr int kSlopeSide = 2000;
constexpr f32 kSlopeStep = 0.1f, kSlopeRadius = 1.5f;

std::vector<f32> SlopeSurface() {
    std::vector<f32> g(std::size_t(kSlopeSide) * kSlopeSide);
    for (int j = 0; j < kSlopeSide; ++j)
        for (int i = 0; i < kSlopeSide; ++i)
            g[std::size_t(j) * kSlopeSide + std::size_t(i)] =
                f32(3.0 + 2.0 * std::sin(i * kSlopeStep / 17.0) * std::cos(j * kSlopeStep / 23.0));
    return g;
}

void BM_AddSlopeLift(benchmark::State& state) {
    const std::vector<f32> surface = SlopeSurface();
    std::vector<f32> grid;
    for (auto _ : state) {
        state.PauseTiming();
        grid = surface;
        state.ResumeTiming();
        AddSlopeLift(grid.data(), kSlopeSide, kSlopeSide, kSlopeStep, kSlopeStep, 1, kSlopeRadius);
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kSlopeSide) * kSlopeSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AddSlopeLift)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_AddSlopeLiftPeerNumpy(benchmark::State& state) {
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "/usr/bin/python3 '%s/slope_lift_peer.py' %d %g %g", QUOR_BENCH_DIR, kSlopeSide,
                  f64(kSlopeStep), f64(kSlopeRadius));
    for (auto _ : state) {
        f64 seconds = -1;
        if (FILE* p = popen(cmd, "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 with numpy is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kSlopeSide) * kSlopeSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AddSlopeLiftPeerNumpy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The polyline equalisation's height over a 300 x 300 grid of 0.1 mm: every
// cell measured to the 200 segments of a wavy ring (the edge) and to four
// ridge curves of 41 samples each, blended by the parabola and the highest
// curve kept, in cells a second. Peer in the same run on the same grid,
// ring and curves: numpy's broadcast of the same distances
// (poly_equalise_peer.py).
#include <benchmark/benchmark.h>

#include "NumpyPeer.h"

#include <cmath>
#include <string>
#include <vector>

#include "relief_forms/PolyEqualiseForm.h"

namespace {

using namespace quor;

constexpr i32 kPqbSide = 300, kPqbRecords = 201, kPqbSegments = 40;
constexpr f64 kPqbDx = 0.1;

std::vector<TVectorRecord> PqbRing() {
    std::vector<TVectorRecord> ring;
    const f64 c = 0.5 * kPqbSide * kPqbDx, r = 0.4 * kPqbSide * kPqbDx;
    for (i32 k = 0; k < kPqbRecords; ++k) {
        const f64 a = 2 * 3.14159265358979 * k / (kPqbRecords - 1), q = r * (1 + 0.1 * std::sin(7 * a));
        ring.push_back(MakeRecord(k == 0 ? 11 : 10, f32(c + q * std::cos(a)), f32(c + q * std::sin(a))));
    }
    return ring;
}

std::vector<std::vector<TVectorRecord>> PqbCurves() {
    std::vector<std::vector<TVectorRecord>> sampled;
    const f64 c = 0.5 * kPqbSide * kPqbDx;
    for (i32 k = 0; k < 4; ++k) {
        const f64 y = c - 6 + 4 * k;
        const TRidgeCurve curve = {MakeRecord(12, f32(c - 9), f32(y), 1), MakeRecord(12, f32(c - 3), f32(y + 3), 2),
                                   MakeRecord(12, f32(c + 3), f32(y - 3), 2.5f), MakeRecord(12, f32(c + 9), f32(y), 1)};
        sampled.push_back(SampleRidgeCurve(curve, kPqbSegments));
    }
    return sampled;
}

void BM_PolyEqualiseHeights(benchmark::State& state) {
    const std::vector<TVectorRecord> ring = PqbRing();
    const std::vector<std::vector<TVectorRecord>> curves = PqbCurves();
    f64 sum = 0;
    for (auto _ : state) {
        for (i32 j = 0; j < kPqbSide; ++j)
            for (i32 i = 0; i < kPqbSide; ++i)
                sum += PolyEqualiseHeight(curves, ring, kBlendParabola, kCurveChoiceHighest, i * kPqbDx, j * kPqbDx);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["cells/s"] =
        benchmark::Counter(f64(kPqbSide) * kPqbSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PolyEqualiseHeightsPeerNumpy(benchmark::State& state) {
    quor::bench::TimePeer(state,
                          "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/poly_equalise_peer.py' " +
                              std::to_string(kPqbSide) + " " + std::to_string(kPqbRecords) + " " +
                              std::to_string(kPqbSegments),
                          "python3 with numpy is not available");
    state.counters["cells/s"] =
        benchmark::Counter(f64(kPqbSide) * kPqbSide, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PolyEqualiseHeights)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PolyEqualiseHeightsPeerNumpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The line equalisation over a polygon of 400 records inside a 500 x 500
// layer (every cell inside measured to every segment and to the guide), in
// cells a second. Peer in the same run on the same grid and polygon:
// numpy's broadcast of the point-to-segment distances
// (line_equalise_peer.py).
#include <benchmark/benchmark.h>

#include "NumpyPeer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/LineEqualiseForm.h"

namespace {

using namespace quor;

constexpr i32 kLqbSide = 500, kLqbRecords = 400;
constexpr f32 kLqbDx = 0.05f;

f64 LqbPeerSeconds(const std::string& cmd) { return quor::bench::NumpyPeerSeconds(cmd); }

void BM_LineEqualisation(benchmark::State& state) {
    TReliefRaster layer;
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = layer.header.columns = u16(kLqbSide);
    layer.header.dx = layer.header.dy = kLqbDx;
    layer.header.dz = 0.001f;
    if (!AllocLayerRows(layer)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    // A wavy ring over most of the layer; the guide across its middle.
    std::vector<TVectorRecord> ring;
    const f64 c = 0.5 * kLqbSide * kLqbDx, r = 0.4 * kLqbSide * kLqbDx;
    for (i32 k = 0; k < kLqbRecords; ++k) {
        const f64 a = 2 * 3.14159265358979 * k / (kLqbRecords - 1), q = r * (1 + 0.1 * std::sin(7 * a));
        ring.push_back(MakeRecord(k == 0 ? 11 : 10, f32(c + q * std::cos(a)), f32(c + q * std::sin(a))));
    }
    const TGuidePoints guide{TQ2RRecord{10, f32(c - 3), f32(c)}, TQ2RRecord{10, f32(c + 3), f32(c)}};
    for (auto _ : state) {
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        i32 row = 0;
        state.ResumeTiming();
        FillLineEqualisationRecords(ring, layer, row, guide, 1, 2, 2.0f);
        if (CamError != 0) state.SkipWithError("the walk stopped");
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kLqbSide) * kLqbSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LineEqualisationPeerNumpy(benchmark::State& state) {
    for (auto _ : state) {
        const f64 s = LqbPeerSeconds("/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/line_equalise_peer.py' " +
                                     std::to_string(kLqbSide) + " " + std::to_string(kLqbRecords));
        if (s < 0) {
            state.SkipWithError("python3 with numpy is not available");
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kLqbSide) * kLqbSide, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_LineEqualisation)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LineEqualisationPeerNumpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

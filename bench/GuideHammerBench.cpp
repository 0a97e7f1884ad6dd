// The guide-curve sweep of two lines 100 mm long and 10 mm apart with the
// default profile ("Standard", 400 rungs x 81 profile points) into a 1010 x
// 220 layer of 0.1 mm, and 20 x 20 hammer blows of radius 2 mm into a 1000
// x 1000 layer of 0.05 mm, in cells a second. Peers in the same run on
// grids of the same size: the ridge and the blows by numpy
// (guide_hammer_peer.py).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "NumpyPeer.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ContourFill.h"
#include "relief/ReliefLayers.h"
#include "relief_tools/GuideCurves.h"
#include "relief_tools/GuideProfile.h"
#include "relief_tools/HammerBlows.h"

namespace {

using namespace quor;

// Times a ridge swept between two guide curves and a grid of overlapping hammer blows, each beside
// a numpy script given the same grid size. Layers come from GhbLayer, and profiles are built once
// before the loop, so their cost stays out of the result. Each iteration resets the layer to unset
// cells with the clock paused, so every pass starts from the same surface. The peers go through
// bench::TimeNumpyPeer, which gets the command, the cells per iteration and the counter's name.
constexpr i32 kGhbRidgeCols = 1010, kGhbRidgeRows = 220, kGhbBlowSide = 1000, kGhbBlows = 20;
constexpr f32 kGhbRidgeD = 0.1f, kGhbBlowD = 0.05f, kGhbBlowR = 2.0f;

std::string GhbPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/guide_hammer_peer.py' "; }

bool GhbLayer(TReliefRaster& layer, i32 cols, i32 rows, f32 d) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.columns = u16(cols);
    layer.header.rows = u16(rows);
    layer.header.dx = layer.header.dy = d;
    layer.header.dz = 0.01f;
    if (!AllocLayerRows(layer)) return false;
    FillLayer(layer, kReliefUnset);
    return true;
}

// Builds a level line from x = 0 to x = 100. The 11 and 12 records share the start point, so the
// three records hold a single segment with length.
std::vector<TVectorRecord> GhbLine(f32 y) {
    return {MakeRecord(11, 0, y), MakeRecord(12, 0, y), MakeRecord(10, 100, y)};
}

void BM_GuideCurveSweep(benchmark::State& state) {
    TReliefRaster layer;
    if (!GhbLayer(layer, kGhbRidgeCols, kGhbRidgeRows, kGhbRidgeD)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    TGuideCurves curves;
    // Lines at y = 5 and y = 15 lie inside the layer's height of 220 * 0.1 = 22 mm.
    curves.curve1 = GhbLine(5);
    curves.curve2 = GhbLine(15);
    std::vector<TQ2RRecord> profile;
    BuildGuideProfile(GuideProfileDefaults(), profile);
    for (auto _ : state) {
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        state.ResumeTiming();
        if (!SweepBetweenCurves(layer, curves, profile, 2, true, 0.0f)) state.SkipWithError("the sweep stopped");
    }
    state.counters["cells/s"] = benchmark::Counter(f64(kGhbRidgeCols) * kGhbRidgeRows,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GuideCurveSweepPeerNumpy(benchmark::State& state) {
    // The cell size goes to the script as literal text, so it has to be changed together with
    // kGhbRidgeD.
    bench::TimeNumpyPeer(state,
                         GhbPeer() + "ridge " + std::to_string(kGhbRidgeCols) + " " + std::to_string(kGhbRidgeRows) +
                             " 0.1",
                         f64(kGhbRidgeCols) * kGhbRidgeRows, "cells/s");
}

void BM_HammerBlowsPlaced(benchmark::State& state) {
    TReliefRaster layer;
    if (!GhbLayer(layer, kGhbBlowSide, kGhbBlowSide, kGhbBlowD)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    THammerProps p = HammerDefaults();
    TProfileCurve curve;
    HammerProfile(p, curve);
    // 1000 * 0.05 / 20 = 2.5 mm between centres. With a radius of 2 mm, neighbouring blows
    // overlap.
    const f32 step = f32(kGhbBlowSide) * kGhbBlowD / kGhbBlows;
    // One slot for the start record plus kCurveRecordsMax for the arc. The buffer is reused by
    // every blow.
    std::vector<TVectorRecord> e(std::size_t(kCurveRecordsMax) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        state.ResumeTiming();
        // The clock covers building each contour and its extent as well as placing the blow, 400
        // times per iteration.
        for (i32 i = 0; i < kGhbBlows; ++i)
            for (i32 j = 0; j < kGhbBlows; ++j) {
                // Centres run from 1.25 to 48.75 mm, so the first circle spans -0.75 to 3.25 mm.
                const f32 cx = (f32(i) + 0.5f) * step, cy = (f32(j) + 0.5f) * step;
                // The contour starts at the circle's rightmost point, the same point from which
                // the arc makes its full turn.
                e[0] = MakeRecord(11, cx + kGhbBlowR, cy);
                i16 made = 0;
                ArcToRecords(e.data() + 1, made, cx + kGhbBlowR, cy, 0, kGhbBlowR, kGhbBlowR, 0, f32(kTwoPi));
                TExtent2D extent{};
                // The count is made + 1 because the start record in e[0] is not part of the arc's
                // own count.
                RecordsExtent(e.data(), made + 1, extent);
                PlaceHammerBlow(e.data(), made + 1, extent, layer, curve, 0.0f);
            }
    }
    // Counts the layer's 1,000,000 cells once per iteration, however many blows touch a cell.
    state.counters["cells/s"] = benchmark::Counter(f64(kGhbBlowSide) * kGhbBlowSide,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HammerBlowsPeerNumpy(benchmark::State& state) {
    bench::TimeNumpyPeer(state,
                         GhbPeer() + "blows " + std::to_string(kGhbBlowSide) + " 0.05 " + std::to_string(kGhbBlows) +
                             " 2",
                         f64(kGhbBlowSide) * kGhbBlowSide, "cells/s");
}

}  // namespace

BENCHMARK(BM_GuideCurveSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideCurveSweepPeerNumpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HammerBlowsPlaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HammerBlowsPeerNumpy)->UseManualTime()->Unit(benchmark::kMillisecond);

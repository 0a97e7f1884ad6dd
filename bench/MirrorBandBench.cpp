// The mirror surface of a circle of 2000 records (radius 45 mm) into a
// 2000 x 2000 layer at dx 0.05, rows and columns combined, in cells a
// second; the twisted band's faces of form 17 along a line of 100 mm at a
// resolution of 0.01, in faces a second. Peers in the same run on the same
// input: numpy (mirror_band_peer.py) with the span rule over the circle's
// analytic crossings, and the rings and faces of the band as arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "NumpyPeer.h"
#include "ScratchDir.h"
#include "foundation/base/CamState.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_tools/MirrorSurface.h"
#include "relief_tools/TwistedBand.h"

namespace {

using namespace quor;

constexpr i32 kMbbSide = 2000, kMbbCircleRecords = 2000;
constexpr f32 kMbbDx = 0.05f, kMbbRadius = 45.0f;

std::string MbbPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/mirror_band_peer.py' "; }

std::vector<TVectorRecord> MbbCircle() {
    std::vector<TVectorRecord> c;
    for (i32 k = 0; k <= kMbbCircleRecords; ++k) {
        const f64 t = 2 * std::numbers::pi * (k % kMbbCircleRecords) / kMbbCircleRecords;
        c.push_back(MakeRecord(k == 0 ? 11 : 10, f32(50 + kMbbRadius * std::cos(t)),
                               f32(50 + kMbbRadius * std::sin(t))));
    }
    return c;
}

void BM_MirrorSurface(benchmark::State& state) {
    TReliefRaster layer;
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = layer.header.columns = u16(kMbbSide);
    layer.header.dx = layer.header.dy = kMbbDx;
    layer.header.dz = 0.001f;
    if (!AllocLayerRows(layer)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    TProfileCurve profile;
    ProfileShapeCurve(1, profile, 5.0f, 0.001f, 1.0f, 1.0f);
    const std::vector<TVectorRecord> circle = MbbCircle();
    for (auto _ : state) {
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        i32 row = 0;
        CamError = 0;
        state.ResumeTiming();
        MirrorSurfaceFromRecords(circle, layer, row, profile, kMirrorBoth, 0.2f, 0.0f, 1.0f, 1.5f, 0.0f);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kMbbSide) * kMbbSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MirrorSurfacePeerNumpy(benchmark::State& state) {
    bench::TimeNumpyPeer(state, MbbPeer() + "mirror " + std::to_string(kMbbSide), f64(kMbbSide) * kMbbSide,
                         "cells/s");
}

void BM_TwistedBandFaces(benchmark::State& state) {
    const bench::ScratchDir dir;
    const std::string faces = "faces.tmp";
    const std::vector<TVectorRecord> outline = PatternFormOutline(17, 0, 0, 1, 1);
    const std::vector<TVectorRecord> line = {MakeRecord(11, 0, 0), MakeRecord(10, 100, 0)};
    i64 count = 0;
    for (auto _ : state) {
        CamError = 0;
        count = BuildTwistedBandFaces(line, outline, 18 * std::numbers::pi / 180, 0.01f, faces);
    }
    state.counters["faces/s"] = benchmark::Counter(f64(count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TwistedBandFacesPeerNumpy(benchmark::State& state) {
    const i64 segments = i64(PatternFormOutline(17, 0, 0, 1, 1).size()) - 1;
    bench::TimeNumpyPeer(state, MbbPeer() + "band " + std::to_string(segments), 10001.0 * f64(segments), "faces/s");
}

}  // namespace

BENCHMARK(BM_MirrorSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorSurfacePeerNumpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwistedBandFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwistedBandFacesPeerNumpy)->UseManualTime()->Unit(benchmark::kMillisecond);

// The levelling on a 1000 x 1000 area with R = 2 mm at dx 0.05 (a kernel
// of 40 x 40 weights) and the profile gradient of method 00 from a contour
// of 2000 records into a 2000 x 2000 layer, in cells a second. Peers in the
// same run on grids of the same size: scipy.ndimage.correlate (the
// levelling as a normalised correlation) and
// scipy.ndimage.distance_transform_edt (the distances of the gradient).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/LevelEdgeRun.h"
#include "relief_tools/ProfileGradient.h"

namespace {

using namespace quor;

// Times two relief operations beside scipy peers on grids of the same side, each pair reporting
// the same cells/s counter. The in-process runs get a layer from GlbLayer and restore its cells,
// with the clock paused, before each timed call. The peer runs start a python script through
// GlbPeerSeconds and hand the seconds it prints to the benchmark as manual time.
constexpr i32 kGlbLevelSide = 1000, kGlbGradientSide = 2000, kGlbContourRecords = 2000;
constexpr f32 kGlbDx = 0.05f;

std::string GlbPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/gradient_level_peer.py' "; }

// Reads one number from the command's output. The result stays at -1 when the pipe cannot be
// opened or the output does not begin with a number, and callers take any negative value as a
// missing peer.
f64 GlbPeerSeconds(const std::string& cmd) {
    f64 seconds = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        pclose(p);
    }
    return seconds;
}

bool GlbLayer(TReliefRaster& layer, i32 side) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    // The side is narrowed to u16, so it must not exceed 65535.
    layer.header.rows = layer.header.columns = u16(side);
    layer.header.dx = layer.header.dy = kGlbDx;
    layer.header.dz = 0.001f;
    if (!AllocLayerRows(layer)) return false;
    FillLayer(layer, kReliefUnset);
    return true;
}

void BM_LevelLayer(benchmark::State& state) {
    TReliefRaster layer;
    if (!GlbLayer(layer, kGlbLevelSide)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    TLevelKernel kernel;
    // Both calls must get the same radius and cell size: 2.0 / 0.05 = 40 cells, the 40 that is
    // also passed to the correlate peer.
    AllocLevelKernel(kernel, 2.0f, kGlbDx);
    FillLevelKernel(kernel, gtLinear, 2.0f, kGlbDx);
    for (auto _ : state) {
        state.PauseTiming();
        // LevelLayer gets no separate output layer, so the heights are laid afresh before it runs.
        // They stay within 0 to 2999 and fit i16: row 100, column 10 gives 3100 + 170 = 3270,
        // stored as 270.
        for (i32 i = 0; i < kGlbLevelSide; ++i)
            for (i32 j = 0; j < kGlbLevelSide; ++j) layer.Row(i)[j] = i16((i * 31 + j * 17) % 3000);
        state.ResumeTiming();
        LevelLayer(layer, kernel, 1.0f);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kGlbLevelSide) * kGlbLevelSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LevelLayerPeerCorrelate(benchmark::State& state) {
    for (auto _ : state) {
        const f64 s = GlbPeerSeconds(GlbPeer() + "correlate " + std::to_string(kGlbLevelSide) + " 40");
        if (s < 0) {
            state.SkipWithError("python3 with scipy is not available");
            // The break keeps the negative time from reaching SetIterationTime.
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kGlbLevelSide) * kGlbLevelSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProfileGradientNearest(benchmark::State& state) {
    TReliefRaster layer;
    if (!GlbLayer(layer, kGlbGradientSide)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    // A circle of 2000 records over most of the layer, a 5 mm ramp.
    std::vector<TVectorRecord> contour;
    // Centre 0.5 * 2000 * 0.05 = 50 mm and radius 45 mm, so the circle spans 5 to 95 mm in both
    // axes.
    const f32 c = 0.5f * kGlbGradientSide * kGlbDx, r = 0.45f * kGlbGradientSide * kGlbDx;
    for (i32 k = 0; k < kGlbContourRecords; ++k) {
        // Dividing by the count less one puts the last record at a full turn, on top of the first,
        // which closes the contour.
        const f64 a = 2 * 3.14159265358979 * k / (kGlbContourRecords - 1);
        contour.push_back(MakeRecord(k == 0 ? 11 : 10, f32(c + r * std::cos(a)), f32(c + r * std::sin(a))));
    }
    TProfileCurve ramp;
    const TProfilePoint p[2] = {{10, 0.0f, 0.0f}, {10, 5.0f, 3.0f}};
    ResampleProfile(p, 2, ramp, 1.0f, 1.0f);
    TExtent2D e;
    RecordsExtent(contour.data(), i32(contour.size()), e);
    for (auto _ : state) {
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        // The copy and the row counter are renewed off the clock, so changes the call makes to
        // them do not carry over.
        std::vector<TVectorRecord> records = contour;
        i32 row = 0;
        state.ResumeTiming();
        BuildProfileGradient(records, i32(records.size()), e, layer, row, ramp, 0.0f, 1, pmNearest, 0);
        // The outcome is read from the global CamError.
        if (CamError != 0) state.SkipWithError("the gradient stopped");
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kGlbGradientSide) * kGlbGradientSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProfileGradientPeerEdt(benchmark::State& state) {
    for (auto _ : state) {
        const f64 s = GlbPeerSeconds(GlbPeer() + "edt " + std::to_string(kGlbGradientSide));
        if (s < 0) {
            state.SkipWithError("python3 with scipy is not available");
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kGlbGradientSide) * kGlbGradientSide, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_LevelLayer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// Without manual time the benchmark would report this process's own CPU time, which is close to
// nothing while it waits on the pipe.
BENCHMARK(BM_LevelLayerPeerCorrelate)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProfileGradientNearest)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ProfileGradientPeerEdt)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

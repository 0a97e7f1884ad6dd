// The inlay's double offset of the plate (InlayDoubleOffset: the
// plate shrunk by 0.4, the result grown by twice the tool width, each step
// thinned, corrected and built into chains), beside Clipper offsetting the
// plate by the two distances (x_clipper).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "cycles/ContourDirection.h"
#include "cycles/Inlays.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamStore.h"

namespace {

using namespace quor;
using namespace quor::bench;

// Times InlayDoubleOffset on a plate and sets its mean time against two Clipper offsets. The call
// itself receives only two distances, so the contour files and the global InlayRun.params have to
// be prepared first. The x_clipper counter is the ratio of the two times: 30 ms against 10 + 5 ms
// gives 2.
constexpr double kInlayBenchShrink = 0.4;

void InlayBenchEmptyFile(const char* name) {
    if (FILE* f = std::fopen(name, "wb")) std::fclose(f);
}

void RunInlayDoubleOffset(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", plate);
    // Opening for writing truncates the file, so the append that follows starts from no records.
    InlayBenchEmptyFile("VekAR1.TMP");
    AppendContoursOriented("PLATE.TMP", "VekAR1.TMP", 0, 0, 1);
    // InlayRun is global, so it is reset before the fields are set.
    InlayRun.params = TCamCycleParams{};
    InlayRun.params.sideCode = 1;
    InlayRun.params.orientation = 1;
    InlayRun.params.roundingAngle = 20.0f;
    double total = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the error counter shows the last pass alone.
        CamError = 0;
        const auto t0 = std::chrono::steady_clock::now();
        InlayDoubleOffset(f32(kBenchRadius), f32(-kInlayBenchShrink));
        total += Elapsed(t0);
    }
    const double ours = total / double(state.iterations());
    const int reps = std::max<int>(int(state.iterations()), 3);
    const PeerRun first = ClipperOffset(plate, -kInlayBenchShrink, reps);
    // Clipper goes from the original plate straight to the net distance: a radius of 1 would give
    // 2 - 0.4 = 1.6.
    const PeerRun second = ClipperOffset(plate, 2.0 * kBenchRadius - kInlayBenchShrink, reps);
    state.counters["error"] = CamError;
    state.counters["records"] = FileRecordCount("VekAR3.TMP");
    state.counters["ms"] = ours;
    state.counters["clipper_ms"] = first.ms + second.ms;
    state.counters["x_clipper"] = ours / (first.ms + second.ms);
    FinalModules();
}

void BM_InlayDoubleOffsetPlate40(benchmark::State& state) { RunInlayDoubleOffset(state, Plate40()); }

BENCHMARK(BM_InlayDoubleOffsetPlate40)->Unit(benchmark::kMillisecond);

}  // namespace

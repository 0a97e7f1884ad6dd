// The offset-ring pocket of the 40-hole plate (tool 3 mm, step 1.2 mm):
// OffsetPocket after the caller's correction run, beside Clipper's offset
// making the same rings (ring k one offset of the plate at d + k c, k >= 1,
// until nothing is left). Counters: ms and rings (ours), clipper_ms and
// clipper_rings, x_clipper.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "foundation/base/CamState.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/OffsetPockets.h"

namespace {

using namespace quor;
using namespace quor::bench;

constexpr f32 kToolRadius = 1.5f;
constexpr f32 kStep = 1.2f;

long CountMoves(const char* name) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    unsigned char r[13];
    long n = 0;
    while (std::fread(r, 13, 1, f) == 1) n += r[0] == 11 ? 1 : 0;
    std::fclose(f);
    return n;
}

// Clipper's rings: the plate offset inward by d + k c for k = 1, 2, ...
// until the offset is empty; the count of closed paths.
PeerRun ClipperRings(const std::vector<Ring>& rings, double d, double c, long& count, int reps) {
    constexpr double kScale = kClipperScale;
    const ClipperLib::Paths in = ClipperPaths(rings);
    PeerRun run;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        count = 0;
        for (int k = 1;; ++k) {
            const double delta = d + k * c;
            ClipperLib::ClipperOffset co(2.0, delta * kScale * (1.0 - std::cos(kRoundingAngle / 2.0)));
            co.AddPaths(in, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            co.Execute(out, -delta * kScale);
            if (out.empty()) break;
            count += long(out.size());
        }
    }
    run.ms = Elapsed(t0) / reps;
    return run;
}

void BM_OffsetPocketPlate40(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const std::vector<Ring> plate = Plate40();
    WritePlate("PLATE.TMP", plate);
    TPathParams params{};
    params.A2 = 20.0f;
    params.A3 = 20.0f;
    params.GL = 0;
    params.PN = 5;
    TExtent2D box;
    InitExtent2D(box);
    const f32 e = RingLimit(kToolRadius);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CamError = 0;
        RadiusCorrectFile("PLATE.TMP", 0, e, f32(kRoundingAngle), 3.14159265f);
        WritePlate("VekAR10.TMP", {});
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        OffsetPocket("VekAR10.TMP", "", 1, -1, box, params, e, kStep, kToolRadius, e);
        total += Elapsed(t0);
    }
    const double ours = total / double(state.iterations());
    long clipperCount = 0;
    const PeerRun clipper = ClipperRings(plate, kToolRadius, kStep, clipperCount, 3);
    state.counters["error"] = CamError;
    // The rings after the first (which is the caller's contour path).
    state.counters["rings"] = double(CountMoves("VekAR10.TMP"));
    state.counters["ms"] = ours;
    state.counters["clipper_ms"] = clipper.ms;
    state.counters["clipper_rings"] = double(clipperCount);
    state.counters["x_clipper"] = ours / clipper.ms;
    FinalModules();
}

BENCHMARK(BM_OffsetPocketPlate40)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

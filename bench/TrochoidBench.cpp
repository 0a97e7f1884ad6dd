// Trochoidal milling: the pocket form (TrochoidAroundContours) on a 200 x
// 100 mm rectangle with the tool value w 6 (loop radius 9, pitches 3 and
// 1.2 mm, finishing offset 0.6, lines as the clearing strategy, contour
// pass), and the loops alone (LoopsAlongContours) along the same outline;
// beside them the trochoidal pocket of command 862 (RunTrochoidCycle) on
// the same rectangle and tool, and its loops alone (WriteTrochoidalPath).
// Counter: records/s, the loop, clearing and contour-pass records written
// per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/TrochoidMilling.h"
#include "cycles/TrochoidalCycles.h"
#include "cycles/TrochoidalPaths.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"

namespace {

using namespace quor;

std::vector<TVectorRecord> TrochoidBenchPocket() {
    return {MakeRecord(11, 0, 0), MakeRecord(10, 200, 0), MakeRecord(10, 200, 100), MakeRecord(10, 0, 100),
            MakeRecord(10, 0, 0)};
}

long TrochoidBenchRecords(const char* name) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f) / 13;
    std::fclose(f);
    return n;
}

using TTrochoidBenchBody = std::function<void(const std::vector<TVectorRecord>& pocket, const TCamCycleParams& s)>;

// Runs body once per iteration, with the rectangle as the selection, an
// empty OUT.TMP and the pocketing settings of record 32 (inside, lines as
// the clearing, overlap 20 %, rounding angle 20 degrees); counts the
// records written per second.
void TrochoidBenchLoop(benchmark::State& state, const TTrochoidBenchBody& body) {
    InitModules();
    WireProgram();
    bench::ScratchDir scratch;
    const std::vector<TVectorRecord> pocket = TrochoidBenchPocket();
    TCamCycleParams s{};
    ReadParamRecord(32, &s, i32(sizeof s));
    s.orientation = 2;
    s.sideCode = 1;
    s.areaClearing = 1;
    s.overlap = 20.0f;
    s.roundingAngle = 20.0f;
    s.convFeedPercent = 100.0f;
    long records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::WriteRecordFile("VekAR1.TMP", pocket.data(), sizeof(TVectorRecord), pocket.size());
        bench::WriteRecordFile("OUT.TMP", nullptr, 13, 0);
        CamError = 0;
        state.ResumeTiming();
        body(pocket, s);
        state.PauseTiming();
        if (CamError != 0) state.SkipWithError("the run failed");
        records += TrochoidBenchRecords("OUT.TMP");
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

void BM_TrochoidPocket200x100(benchmark::State& state) {
    TrochoidBenchLoop(state, [](const std::vector<TVectorRecord>&, const TCamCycleParams& s) {
        constexpr f32 w = 6.0f;
        TExtent2D extent{};
        TrochoidAroundContours(s, 'J', 'N', extent, -1, "OUT.TMP", 'J', 1, 6.0f, 0.2f * w, true, 0.5f * w, 1.5f * w,
                               w + 1.5f * w + 0.1f * w, w);
    });
}
BENCHMARK(BM_TrochoidPocket200x100)->Unit(benchmark::kMillisecond);

void BM_TrochoidLoopsAlongOutline(benchmark::State& state) {
    TrochoidBenchLoop(state, [](const std::vector<TVectorRecord>& pocket, const TCamCycleParams&) {
        TExtent2D extent{};
        LoopsAlongContours(pocket.data(), i32(pocket.size()), kTrochoidTemplatePoints, -1, extent, "OUT.TMP", 'J', 1,
                           6.0f, 1.2f, true, 3.0f, 9.0f);
    });
}
BENCHMARK(BM_TrochoidLoopsAlongOutline)->Unit(benchmark::kMillisecond);

void BM_TrochoidalPathAlongOutline(benchmark::State& state) {
    TrochoidBenchLoop(state, [](const std::vector<TVectorRecord>& pocket, const TCamCycleParams&) {
        TExtent3D extent{};
        WriteTrochoidalPath(pocket.data(), i32(pocket.size()), kTrochoidLoopPoints, -1, extent, "OUT.TMP", 'J', 6.0f,
                            1.2f, true, 3.0f, 9.0f);
    });
}
BENCHMARK(BM_TrochoidalPathAlongOutline)->Unit(benchmark::kMillisecond);

void BM_TrochoidalPocketCycle200x100(benchmark::State& state) {
    TrochoidBenchLoop(state, [](const std::vector<TVectorRecord>&, const TCamCycleParams& s) {
        // The swirl pocket's tool and loops: w 6, loop radius 9, pitches 3
        // and 1.2 mm, finishing offset 0.6.
        TTrochoidCycleValues v;
        v.r = 6.0f;
        v.d = 6.0f;
        v.D = 1.2f;
        v.E = 3.0f;
        v.F = 9.0f;
        v.o = 6.0f + 9.0f + 0.6f;
        v.helix = 'J';
        v.outline = 'J';
        TExtent2D extent{};
        RunTrochoidCycle(TTrochoidCycle::Pocket, s, v, "OUT.TMP", -1, "", extent);
    });
}
BENCHMARK(BM_TrochoidalPocketCycle200x100)->Unit(benchmark::kMillisecond);

}  // namespace

// The level curves and the slope map on a 4000 x 4000 relief (32 MB of
// heights): SliceToContours at one height (slice and trace) and SlopeRelief
// (the steeper of both directions), in seconds and megapixels a second.
// Peers in the same run on the same heights: skimage's find_contours at the
// same level and numpy's slope angles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"

#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kHeightsSide = 4000;
constexpr f64 kHeightsMpx = f64(kHeightsSide) * kHeightsSide / 1e6;
constexpr f32 kHeightsDx = 0.1f, kHeightsDz = 0.001f;
constexpr i32 kHeightsLevel = 12000;

std::string HeightsPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_heights_peer.py' "; }

struct HeightsRun {
    ScratchDir scratch;
    bool ok = false;
    TReliefHeader header{};
    HeightsRun() {
        InitModules();
        WireProgram();
        ok = std::system((HeightsPeer() + "relief " + std::to_string(kHeightsSide)).c_str()) == 0;
        if (!ok) return;
        std::ifstream raw("heights.raw", std::ios::binary);
        const std::string heights((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        InitReliefHeader(header, kHeightsSide, kHeightsSide, 0, 30000, kHeightsDx, kHeightsDx, kHeightsDz, 0, 0, 0,
                         "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        out.write(heights.data(), std::streamsize(heights.size()));
        ok = heights.size() == 2 * std::size_t(kHeightsSide) * kHeightsSide && out.good();
    }
    ~HeightsRun() { FinalModules(); }
};

f64 HeightsPeerSeconds(const std::string& cmd) {
    f64 seconds = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        pclose(p);
    }
    return seconds;
}

void BM_SliceToContours(benchmark::State& state) {
    HeightsRun run;
    if (!run.ok) {
        state.SkipWithError("the relief could not be made (python3 with numpy)");
        return;
    }
    for (auto _ : state) {
        if (SliceToContours("RELAR0.TMR", "contours.vec", run.header, f32(kHeightsLevel) * kHeightsDz) !=
                TReliefCheck::Ok ||
            CamError > 0)
            state.SkipWithError("slicing failed");
    }
    state.counters["Mpx/s"] = benchmark::Counter(kHeightsMpx, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SliceToContoursPeerSkimage(benchmark::State& state) {
    HeightsRun run;
    for (auto _ : state) {
        const f64 s = run.ok ? HeightsPeerSeconds(HeightsPeer() + "contours " + std::to_string(kHeightsSide) + " " +
                                                  std::to_string(kHeightsLevel - 0.5))
                             : -1;
        if (s < 0) {
            state.SkipWithError("python3 with skimage is not available");
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["Mpx/s"] = benchmark::Counter(kHeightsMpx, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SlopeRelief(benchmark::State& state) {
    HeightsRun run;
    if (!run.ok) {
        state.SkipWithError("the relief could not be made (python3 with numpy)");
        return;
    }
    for (auto _ : state)
        if (SlopeRelief("RELAR0.TMR", "SLOPE.TMR", 2) != TReliefCheck::Ok) state.SkipWithError("slope map failed");
    state.counters["Mpx/s"] = benchmark::Counter(kHeightsMpx, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SlopeReliefPeerNumpy(benchmark::State& state) {
    HeightsRun run;
    for (auto _ : state) {
        const f64 s = run.ok ? HeightsPeerSeconds(HeightsPeer() + "slope " + std::to_string(kHeightsSide)) : -1;
        if (s < 0) {
            state.SkipWithError("python3 with numpy is not available");
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["Mpx/s"] = benchmark::Counter(kHeightsMpx, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_SliceToContours)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SliceToContoursPeerSkimage)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SlopeRelief)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SlopeReliefPeerNumpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

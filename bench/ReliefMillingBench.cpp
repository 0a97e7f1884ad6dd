// Relief milling of a 2000 x 2000 picture relief (0.05 mm cells, 5 mm deep):
// stage 1 a 6 mm flat on the copy reduced to a quarter of its step-over
// (strategy B, 50 %, 2 layers), stage 3 a 2 mm ball (strategy B, 25 %), as
// command 1757 runs them. Seconds per step (reduction, envelopes, pass
// layout, the exact heights, sampling, slicing, the lift of the moves that
// would dip) and in total; beside it LinuxCNC's
// image-to-gcode on the same picture with the same ball, pixel size, depth
// and step-over (bench/relief_milling_peer.py), timed in the same run, and
// for both programs the feed moves, feed length and machining time at 1000
// mm/min from rs274's canonical moves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "clearing/ZLevelSlicing.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReduction.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "relief_workspace/ReliefMilling.h"
#include "shell/PLayerFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolTable.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kMillBenchSide = 2000;
constexpr f32 kMillBenchCell = 0.05f, kMillBenchDepth = 5.0f;
constexpr int kMillBenchRawTop = 5100;  // 20 raw units per grey step

// A grey picture as a scanner gives one: soft waves and a raised disc.
u8 MillBenchGrey(int r, int k) {
    const f64 x = k * 0.01, y = r * 0.01;
    f64 g = 0.5 + 0.25 * std::sin(x * 1.3) * std::cos(y * 0.9) + 0.15 * std::sin((x + y) * 3.1);
    const f64 d = std::hypot(x - 10, y - 10);
    if (d < 4) g += 0.2 * std::cos(d / 4 * 1.5707963);
    return u8(std::lround(std::fmin(1.0, std::fmax(0.0, g)) * 255));
}

struct MillBenchRun {
    ScratchDir scratch;
    MillBenchRun() {
        InitModules();
        WireProgram();
        NewParamBlock();
        ResetParamsToDefaults();
        TReliefHeader h{};
        InitReliefHeader(h, kMillBenchSide, kMillBenchSide, 0, kMillBenchRawTop, kMillBenchCell, kMillBenchCell,
                         kMillBenchDepth / f32(kMillBenchRawTop), 0, 0, 0, "PICTURE");
        FILE* relief = std::fopen("RELAR0.TMR", "wb");
        FILE* picture = std::fopen("picture.pgm", "wb");
        if (relief && picture) {
            std::fwrite(&h, sizeof h, 1, relief);
            std::fprintf(picture, "P5\n%d %d\n255\n", kMillBenchSide, kMillBenchSide);
            std::vector<i16> row(kMillBenchSide);
            std::vector<u8> grey(kMillBenchSide);
            for (int r = 0; r < kMillBenchSide; ++r) {
                for (int k = 0; k < kMillBenchSide; ++k) {
                    grey[std::size_t(k)] = MillBenchGrey(r, k);
                    row[std::size_t(k)] = i16(grey[std::size_t(k)] * 20);
                }
                std::fwrite(row.data(), 2, row.size(), relief);
                std::fwrite(grey.data(), 1, grey.size(), picture);
            }
        }
        if (relief) std::fclose(relief);
        if (picture) std::fclose(picture);
        RescanReliefRange("RELAR0.TMR");
        for (int slot : {1, 2}) {
            EnsureReliefStartTool(slot);
            TToolRecord t{};
            GetTool(t, slot);
            t.FrS = slot == 1 ? 3.0f : 0.0f;
            t.FrK = slot == 1 ? 0.0f : 1.0f;
            t.FWi = 0;
            t.SnR = 3.0f;
            PutTool(t, slot);
        }
    }
    ~MillBenchRun() { FinalModules(); }
};

f64 MillBenchSeconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<f64>(b - a).count();
}

std::string MillBenchPeer(const std::string& args) {
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_milling_peer.py' " + args;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

void BM_ReliefStagedMilling(benchmark::State& state) {
    MillBenchRun run;
    TToolRecord flat{}, ball{};
    GetTool(flat, 1);
    GetTool(ball, 2);
    TStageSettings set;
    LoadStageSettings(set);
    using Clock = std::chrono::steady_clock;
    f64 total = 0, reduction = 0, envelope1 = 0, envelope3 = 0, layout = 0, heights = 0, sampling = 0, slicing = 0,
        lift = 0;
    for (auto _ : state) {
        ReliefIoState = 0;
        DeletePLayerFiles(0);
        const auto t0 = Clock::now();
        MillStageOne("RELAR0.TMR", kMillingBoundaryFile, flat, 50, true, false, 2, 'B', 'A', 0, set.zOffset, 90, 2,
                     set.angle, 5, 0, set.offsets, 0.01f);
        MillStageThree("RELAR0.TMR", kMillingBoundaryFile, ball, 25, false, false, false, 2, false, 'B', 'A', 0,
                       set.zOffset, 90, 1, set.angle, 5, 0, set.offsets, 0.01f);
        const auto t1 = Clock::now();
        total += MillBenchSeconds(t0, t1);
        state.PauseTiming();
        // The steps apart, as the stages run them.
        ReduceReliefForStep("RELAR0.TMR", kStageCopyFile, 0.75f);
        const auto t2 = Clock::now();
        TReliefHeader copy{};
        ReadReliefFileHeader(kStageCopyFile, copy);
        TToolRecord wide = flat;
        WidenToolByStep(wide, 2, copy.dx, copy.dy);
        ToolEnvelopeRelief(kStageCopyFile, kStageEnvelopeFile, 2, wide.FrS, wide.FWi, wide.FrK, wide.SnR);
        const auto t3 = Clock::now();
        ToolEnvelopeRelief("RELAR0.TMR", kStageEnvelopeFile, 2, ball.FrS, ball.FWi, ball.FrK, ball.SnR);
        const auto t4 = Clock::now();
        TReliefHeader h{};
        ReadReliefFileHeader(kStageEnvelopeFile, h);
        TExtent3D e{};
        ReliefExtentRecords(h, e);
        HatchRectangle(e, 'B', 0.25, h.dx, h.dy, 0);
        const auto t5 = Clock::now();
        TToolHeights exact;
        LoadToolHeights("RELAR0.TMR", ball.FrS, ball.FWi, ball.FrK, ball.SnR, exact);
        const auto t5a = Clock::now();
        f32 depth = 0;
        SamplePathFile(kStagePassFile, kStageDrapedFile, kStageEnvelopeFile, h, 0, h.dx, depth, 0.01f, &exact);
        const auto t6 = Clock::now();
        AdjustExtentForZSign(e);
        std::remove("STEPS.TMP");
        SliceByZLevels(kStageDrapedFile, "STEPS.TMP", e, 1, 90, false, 0.01f);
        const auto t7 = Clock::now();
        LiftPathFileAboveRelief("STEPS.TMP", 0, exact, ToolHeightsDepthReference(exact, false), 0.0f, 0.01f);
        const auto t8 = Clock::now();
        reduction += MillBenchSeconds(t1, t2);
        envelope1 += MillBenchSeconds(t2, t3);
        envelope3 += MillBenchSeconds(t3, t4);
        layout += MillBenchSeconds(t4, t5);
        heights += MillBenchSeconds(t5, t5a);
        sampling += MillBenchSeconds(t5a, t6);
        slicing += MillBenchSeconds(t6, t7);
        lift += MillBenchSeconds(t7, t8);
        state.ResumeTiming();
    }
    const f64 n = f64(state.iterations());
    state.counters["total_s"] = total / n;
    state.counters["reduction_s"] = reduction / n;
    state.counters["envelope1_s"] = envelope1 / n;
    state.counters["envelope3_s"] = envelope3 / n;
    state.counters["layout3_s"] = layout / n;
    state.counters["heights3_s"] = heights / n;
    state.counters["sampling3_s"] = sampling / n;
    state.counters["slicing3_s"] = slicing / n;
    state.counters["lift3_s"] = lift / n;

    // The program of both stages and the peer's on the same picture: the
    // ball 2 mm, the pixel size, 5 mm deep, the step-over 25 % of FrS + FrK
    // (0.25 mm) = 5 pixels.
    WriteLayersToFile(kCamInputFile, 2);
    WriteDinIsoProgram(kCamInputFile, "OURS.NGC", "OURS", true, 0);
    const std::string peer = MillBenchPeer("run picture.pgm 0.05 5 2 5 peer.ngc");
    f64 peerSeconds = 0;
    if (std::sscanf(peer.c_str(), "%lf", &peerSeconds) != 1) {
        state.SkipWithError("image-to-gcode (linuxcnc-uspace) did not run");
        return;
    }
    state.counters["peer_s"] = peerSeconds;
    // How many times faster the staged milling is than the peer (at least
    // 10 is the aim).
    state.counters["peer_over_ours"] = total > 0 ? peerSeconds / (total / n) : 0;
    auto stats = [&](const char* program, const char* prefix) {
        f64 feeds = 0, length = 0, minutes = 0, zmin = 0, zmax = 0;
        const std::string s = MillBenchPeer(std::string("stats ") + program + " 1000");
        if (std::sscanf(s.c_str(), "%lf %lf %lf %lf %lf", &feeds, &length, &minutes, &zmin, &zmax) == 5) {
            state.counters[std::string(prefix) + "_feeds"] = feeds;
            state.counters[std::string(prefix) + "_feed_mm"] = length;
            state.counters[std::string(prefix) + "_minutes"] = minutes;
            state.counters[std::string(prefix) + "_zspan"] = zmax - zmin;
        }
    };
    stats("OURS.NGC", "ours");
    stats("peer.ngc", "peer");
}
BENCHMARK(BM_ReliefStagedMilling)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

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
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessScreen.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "clearing/ZLevelSlicing.h"
#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefScaling.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/PLayerFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolTable.h"

namespace {

using namespace quor;
using quor::bench::HeadlessScreen;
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

// The two tools of the runs, each at its own station: a 6 mm flat in slot
// 1, a 2 mm ball in slot 2.
void MillBenchTools() {
    for (int slot : {1, 2}) {
        EnsureReliefStartTool(slot);
        TToolRecord t{};
        GetTool(t, slot);
        t.FrS = slot == 1 ? 3.0f : 0.0f;
        t.FrK = slot == 1 ? 0.0f : 1.0f;
        t.FWi = 0;
        t.SnR = slot == 1 ? 3.0f : 1.0f;
        t.WSt = slot;
        PutTool(t, slot);
    }
}

// The roughing flat (slot 1), the finishing ball (slot 2) and the stage
// settings as the stage engines take them.
void MillBenchStageInputs(TToolRecord& flat, TToolRecord& ball, TStageSettings& set) {
    GetTool(flat, 1);
    GetTool(ball, 2);
    LoadStageSettings(set);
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
        MillBenchTools();
    }
    ~MillBenchRun() { FinalModules(); }
};

f64 MillBenchSeconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<f64>(b - a).count();
}

// What a command writes to its standard output.
std::string MillBenchOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

std::string MillBenchPeer(const std::string& args) {
    return MillBenchOutput("/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_milling_peer.py' " + args);
}

// Feed moves, feed length, minutes at 1000 mm/min and the Z span of the
// feeds of a program, from rs274's canonical moves.
void MillBenchStats(benchmark::State& state, const char* program, const char* prefix) {
    f64 feeds = 0, length = 0, minutes = 0, zmin = 0, zmax = 0;
    const std::string s = MillBenchPeer(std::string("stats ") + program + " 1000");
    if (std::sscanf(s.c_str(), "%lf %lf %lf %lf %lf", &feeds, &length, &minutes, &zmin, &zmax) == 5) {
        state.counters[std::string(prefix) + "_feeds"] = feeds;
        state.counters[std::string(prefix) + "_feed_mm"] = length;
        state.counters[std::string(prefix) + "_minutes"] = minutes;
        state.counters[std::string(prefix) + "_zspan"] = zmax - zmin;
    }
}

// Our stage paths as a G-code program (OURS.NGC) beside image-to-gcode's
// on the same picture (the peer's arguments: picture, pixel size, depth,
// ball diameter, pixel step), timed in the same run: peer_s and how many
// times faster ours (seconds) is, peer_over_ours (at least 10 is the aim);
// the programs' statistics. False (the benchmark skipped) when the peer
// did not run.
bool MillBenchBeside(benchmark::State& state, const std::string& peerArgs, f64 ours) {
    WriteLayersToFile(kCamInputFile, 2);
    WriteDinIsoProgram(kCamInputFile, "OURS.NGC", "OURS", true, 0);
    const std::string peer = MillBenchPeer("run " + peerArgs + " peer.ngc");
    f64 peerSeconds = 0;
    if (std::sscanf(peer.c_str(), "%lf", &peerSeconds) != 1) {
        state.SkipWithError("image-to-gcode (linuxcnc-uspace) did not run");
        return false;
    }
    state.counters["peer_s"] = peerSeconds;
    state.counters["peer_over_ours"] = ours > 0 ? peerSeconds / ours : 0;
    MillBenchStats(state, "OURS.NGC", "ours");
    MillBenchStats(state, "peer.ngc", "peer");
    return true;
}

void BM_ReliefStagedMilling(benchmark::State& state) {
    MillBenchRun run;
    TToolRecord flat{}, ball{};
    TStageSettings set;
    MillBenchStageInputs(flat, ball, set);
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
        SamplePathFile(kStagePassFile, kStageDrapedFile, kStageEnvelopeFile, h, 0, h.dx, depth, 0.01f, &exact,
                       TExactSides::Both);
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
    MillBenchBeside(state, "picture.pgm 0.05 5 2 5", total / n);
}
BENCHMARK(BM_ReliefStagedMilling)->Unit(benchmark::kSecond)->Iterations(1);

// ---- Pictures as users import them ----------------------------------------------------

// The judge of the finishing program (tests/relief_workspace/oracles/
// exact_drop.py): "samples below worst x y unreached nodes over highest x y".
std::string MillPictureJudge(const TReliefHeader& h, const TToolRecord& ball) {
    char args[512];
    std::snprintf(args, sizeof args, " %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g calls.txt 2 0 0.01 0.02",
                  h.rows, h.columns, f64(h.dx), f64(h.dy), f64(h.dz), f64(h.x0), f64(h.y0), f64(h.zmax) * f64(h.dz),
                  f64(ball.FrS), f64(ball.FWi), f64(ball.FrK), f64(ball.SnR));
    return MillBenchOutput("/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) +
                           "/../tests/relief_workspace/oracles/exact_drop.py' relief.raw" + args);
}

// A grey picture with walls (bench/relief_milling_peer.py walls: raised
// squares, rings, letters turned 45 degrees and domes) of n x n pixels at
// 0.25 mm, made the working relief by the relief workspace's import
// (PictureToRelief) and 5 mm high as its size dialog sets it, then milled
// by 1757 through its dialog on the headless screen: stage 1 a 6 mm flat
// (B, 50 %, two layers on the reduced copy), stage 3 a 2 mm ball (B along
// the rows, 25 %), path tolerance 0.01 mm, the other settings as stored
// for a new user. Beside it the stage engines called directly on the same
// relief (ours_engines_s), and image-to-gcode on the same picture (ball 2
// mm, 0.25 mm a pixel, 5 mm deep, every row) in the same run;
// peer_over_ours: how many times faster 1757 is (at least 10 is the aim).
// With the argument's second value 1 the finishing program is judged
// (finish_over: the share of the grid points it leaves more than 0.01 mm
// above what the exact cutter cuts along its path; finish_below: samples
// of its moves below the exact heights); the judge takes about as long as
// the peer at 1000 px.
void BM_ReliefMillingPicture(benchmark::State& state) {
    const int side = int(state.range(0));
    ScratchDir scratch;
    // The program's data (message texts, icons and pictures of the dialog).
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(QUOR_BENCH_RUN_DIR, ec))
        if (e.path().filename() != "quor")
            std::filesystem::copy(e.path(), e.path().filename(), std::filesystem::copy_options::recursive, ec);
    HeadlessScreen screen;
    NewParamBlock();
    ResetParamsToDefaults();
    if (MillBenchPeer("walls " + std::to_string(side) + " walls.png").size() > 0 ||
        PictureToRelief("walls.png", CurrentReliefFile) != TPictureRelief::Done || !SetReliefHeightRange(5.0f)) {
        state.SkipWithError("the picture did not become a relief");
        return;
    }
    u8 r0[165] = {};
    ReadParamRecord(0, r0, 165);
    const f32 tolerance = 0.01f;
    std::memcpy(r0 + 99, &tolerance, 4);
    WriteParamRecord(0, r0, 165);
    MillBenchTools();
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = 1;
    st.stage[0].letter = 'B';
    st.stage[0].stepPercent = 50;
    st.stage[0].layers = 2;
    st.stage[1].tool = -1;
    st.stage[2].tool = 2;
    st.stage[2].letter = 'B';
    st.stage[2].stepPercent = 25;
    st.stage[2].pathAngle = 0;
    SaveReliefStages(st);
    TToolRecord flat{}, ball{};
    TStageSettings set;
    MillBenchStageInputs(flat, ball, set);
    using Clock = std::chrono::steady_clock;
    f64 menus = 0, engines = 0;
    for (auto _ : state) {
        // The engines as the menus' command calls them, then the command.
        ReliefIoState = 0;
        DeletePLayerFiles(0);
        const auto t0 = Clock::now();
        MillStageOne(CurrentReliefFile, kMillingBoundaryFile, flat, 50, st.stage[0].reduce != 0, false, 2, 'B', 'A',
                     f32(st.stage[0].prePass), set.zOffset, set.rampAngle, 2, set.angle, st.stage[0].spiralDistance,
                     st.stage[0].pathAngle, set.offsets, set.tolerance);
        MillStageThree(CurrentReliefFile, kMillingBoundaryFile, ball, 25, st.stage[1].switch27 != 0,
                       st.stage[2].switch27 != 0, false, 2, false, 'B', 'A', 0, set.zOffset, set.rampAngle, 1,
                       set.angle, st.stage[2].spiralDistance, 0, set.offsets, set.tolerance);
        const auto t1 = Clock::now();
        screen.Backend().AddScript("wait 100\nkey F1\n");
        ReliefStagedMilling();
        const auto t2 = Clock::now();
        engines += MillBenchSeconds(t0, t1);
        menus += MillBenchSeconds(t1, t2);
    }
    const f64 n = f64(state.iterations());
    state.counters["ours_menus_s"] = menus / n;
    state.counters["ours_engines_s"] = engines / n;
    if (!MillBenchBeside(state, "walls.png 0.25 5 2 1", menus / n) || state.range(1) == 0) return;
    // The finishing program read by rs274, judged on the relief's grid.
    const std::string calls = MillBenchPeer("calls OURS.NGC calls.txt");
    TReliefHeader h{};
    ReadReliefFileHeader(CurrentReliefFile, h);
    FILE* in = std::fopen(CurrentReliefFile.c_str(), "rb");
    FILE* out = std::fopen("relief.raw", "wb");
    if (in && out) {
        std::vector<char> bytes(std::size_t(h.rows) * std::size_t(h.columns) * 2);
        if (std::fseek(in, kReliefHeaderSize, SEEK_SET) == 0 && std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size())
            std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    long samples = 0, below = -1, unreached = 0, nodes = 0, over = -1;
    f64 worst = 0, x = 0, y = 0, highest = 0, hx = 0, hy = 0;
    if (std::sscanf(MillPictureJudge(h, ball).c_str(), "%ld %ld %lf %lf %lf %ld %ld %ld %lf %lf %lf", &samples, &below,
                    &worst, &x, &y, &unreached, &nodes, &over, &highest, &hx, &hy) == 11) {
        state.counters["finish_below"] = f64(below);
        state.counters["finish_over"] = nodes > 0 ? f64(over) / f64(nodes) : 1.0;
        state.counters["finish_highest_mm"] = highest;
    }
}
BENCHMARK(BM_ReliefMillingPicture)
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

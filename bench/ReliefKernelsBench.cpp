// The relief milling kernels: ToolEnvelopeRelief on a 2000 x 2000 relief
// at 0.05 mm (a smooth surface 0..5 mm with fine ripples) for a ball of 0.5
// and of 3 mm (split into passes), a flat 3 mm end mill and a V 60 degree
// cutter with a 0.1 mm tip, kinds 0, 1 and 2, in seconds; for kinds 0 and 1
// and the split ball the largest deviation (raw units) from the exact
// single-pass disk result. Beside each, scipy.ndimage.grey_dilation with the
// same structure on the same grid (run from here, its dilation time alone).
// ReduceReliefMax of a 5000 x 5000 relief by 8 x 8 beside numpy's
// reshape-max. StampAlongPath3D of a ball of 1 mm along a zigzag of 200
// level cuts 0.4 mm deep over a 2000 x 2000 layer at 0.05 mm (the stamping
// of MillPathFile), and MillPathFile of the same cuts as a path file into a
// new working relief, beside numpy stamping the same cuts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/files/VectorRecords.h"
#include "relief/PathMilling.h"
#include "relief/PathMillingCommands.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefReduction.h"
#include "relief/ToolEnvelope.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kKernBenchSide = 2000;

struct KernBenchRun {
    ScratchDir scratch;
    KernBenchRun() {
        InitModules();
        WireProgram();
    }
    ~KernBenchRun() { FinalModules(); }
};

struct KernBenchTool {
    f32 FrS, FWi, FrK, SnR;
};
const KernBenchTool kKernBenchTools[] = {
    {0, 0, 0.5f, 0.5f},    // ball 0.5
    {0, 0, 3.0f, 3.0f},    // ball 3 (4 passes)
    {3.0f, 0, 0, 3.0f},    // flat 3
    {0.1f, 30, 0, 3.0f},   // V 60 degrees, tip 0.1
};
const char* const kKernBenchToolNames[] = {"ball 0.5", "ball 3 split", "flat 3", "V60 tip 0.1"};

std::vector<i16> KernBenchHeights(i32 side) {
    std::vector<i16> h(std::size_t(side) * std::size_t(side));
    for (i32 r = 0; r < side; ++r)
        for (i32 c = 0; c < side; ++c) {
            const f64 x = c * 0.05, y = r * 0.05;
            const f64 z = 2.5 + 1.5 * std::sin(x / 9.0) * std::cos(y / 7.0) + 0.8 * std::sin(x * 1.7 + y * 0.9);
            h[std::size_t(r) * std::size_t(side) + std::size_t(c)] = i16(std::lround(z * 1000.0));
        }
    return h;
}

TReliefHeader KernBenchHeader(i32 side, f32 step) {
    TReliefHeader h{};
    InitReliefHeader(h, side, side, 0, 5000, step, step, 0.001f, 0, 0, 0, "BENCH");
    return h;
}

void KernBenchWrite(const char* name, const TReliefHeader& h, const std::vector<i16>& heights) {
    if (FILE* f = std::fopen(name, "wb")) {
        std::fwrite(&h, sizeof h, 1, f);
        std::fwrite(heights.data(), 2, heights.size(), f);
        std::fclose(f);
    }
    if (FILE* f = std::fopen("src.raw", "wb")) {
        std::fwrite(heights.data(), 2, heights.size(), f);
        std::fclose(f);
    }
}

std::vector<i16> KernBenchRead(const char* name) {
    std::vector<i16> v(std::size_t(kKernBenchSide) * kKernBenchSide);
    if (FILE* f = std::fopen(name, "rb")) {
        std::fseek(f, 128, SEEK_SET);
        if (std::fread(v.data(), 2, v.size(), f) != v.size()) v.clear();
        std::fclose(f);
    }
    return v;
}

// The exact single-pass disk envelope of the whole tool, in memory.
std::vector<i16> KernBenchExact(const std::vector<i16>& heights, const TReliefHeader& h, const KernBenchTool& t) {
    TToolFootprint fp;
    BuildToolFootprint(h, t.FrS, t.FWi, t.FrK, t.SnR, fp);
    std::vector<i16> out(heights.size());
    std::vector<const i16*> in(kKernBenchSide);
    std::vector<i16*> to(kKernBenchSide);
    for (i32 r = 0; r < kKernBenchSide; ++r) {
        in[std::size_t(r)] = heights.data() + std::size_t(r) * kKernBenchSide;
        to[std::size_t(r)] = out.data() + std::size_t(r) * kKernBenchSide;
    }
    EnvelopeKernel(kEnvelopeDisk, fp, in.data(), to.data(), kKernBenchSide, kKernBenchSide, 0);
    return out;
}

void BM_ToolEnvelopeRelief(benchmark::State& state) {
    KernBenchRun run;
    const KernBenchTool& t = kKernBenchTools[state.range(0)];
    const TEnvelopeKind kind = TEnvelopeKind(state.range(1));
    state.SetLabel(std::string(kKernBenchToolNames[state.range(0)]) + " kind " + std::to_string(kind));
    const TReliefHeader h = KernBenchHeader(kKernBenchSide, 0.05f);
    const std::vector<i16> heights = KernBenchHeights(kKernBenchSide);
    KernBenchWrite("SRC.TMR", h, heights);
    for (auto _ : state) {
        ToolEnvelopeRelief("SRC.TMR", "OUT.TMR", kind, t.FrS, t.FWi, t.FrK, t.SnR);
        if (TakeReliefResult() != 0) state.SkipWithError("envelope failed");
    }
    const i32 passes = EnvelopePassCount(kind, t.FrS, t.FWi, t.FrK, 0.05f);
    state.counters["passes"] = passes;
    if (kind != kEnvelopeDisk || passes > 1) {
        const std::vector<i16> got = KernBenchRead("OUT.TMR"), exact = KernBenchExact(heights, h, t);
        i32 dev = 0;
        for (std::size_t k = 0; k < got.size() && k < exact.size(); ++k) dev = std::max(dev, std::abs(got[k] - exact[k]));
        state.counters["maxdev"] = dev;
    }
}

// The peer: scipy's grey dilation with the table of the same run (the pass
// table for the split ball, as many times as the passes).
void BM_ToolEnvelopePeerScipy(benchmark::State& state) {
    KernBenchRun run;
    const KernBenchTool& t = kKernBenchTools[state.range(0)];
    state.SetLabel(std::string(kKernBenchToolNames[state.range(0)]) + " grey_dilation");
    const TReliefHeader h = KernBenchHeader(kKernBenchSide, 0.05f);
    KernBenchWrite("SRC.TMR", h, KernBenchHeights(kKernBenchSide));
    const i32 passes = EnvelopePassCount(kEnvelopeDisk, t.FrS, t.FWi, t.FrK, 0.05f);
    TToolFootprint fp;
    BuildToolFootprint(h, t.FrS, t.FWi, passes > 1 ? t.FrK / f32(passes) : t.FrK, t.SnR, fp);
    if (FILE* f = std::fopen("table.raw", "wb")) {
        std::fwrite(fp.entries.data(), 4, fp.entries.size(), f);
        std::fclose(f);
    }
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_envelope_peer.py' dilate src.raw " +
                            std::to_string(kKernBenchSide) + " " + std::to_string(kKernBenchSide) + " table.raw " +
                            std::to_string(fp.ny) + " " + std::to_string(fp.nx) + " " + std::to_string(passes);
    for (auto _ : state) {
        f64 seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 with scipy is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

constexpr i32 kKernBenchBig = 5000;

void BM_ReduceReliefMax(benchmark::State& state) {
    KernBenchRun run;
    KernBenchWrite("BIG.TMR", KernBenchHeader(kKernBenchBig, 0.02f), KernBenchHeights(kKernBenchBig));
    for (auto _ : state) {
        ReduceReliefMax("BIG.TMR", "OUT.TMR", 8, 8);
        if (TakeReliefResult() != 0) state.SkipWithError("reduction failed");
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kKernBenchBig) * kKernBenchBig, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReduceReliefMaxPeerNumpy(benchmark::State& state) {
    KernBenchRun run;
    KernBenchWrite("BIG.TMR", KernBenchHeader(kKernBenchBig, 0.02f), KernBenchHeights(kKernBenchBig));
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_envelope_peer.py' reduce src.raw " +
                            std::to_string(kKernBenchBig) + " " + std::to_string(kKernBenchBig) + " 8 8";
    for (auto _ : state) {
        f64 seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 with numpy is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["cells/s"] =
        benchmark::Counter(f64(kKernBenchBig) * kKernBenchBig, benchmark::Counter::kIsIterationInvariantRate);
}

constexpr i32 kKernBenchPathLines = 200;
constexpr f32 kKernBenchPathDx = 0.05f, kKernBenchPathBall = 1.0f, kKernBenchPathDepth = 0.4f;

// The zigzag: a move, then level cuts 0.5 mm in from the sides, joined.
std::vector<TVectorRecord> KernBenchZigzag() {
    const f32 width = f32(kKernBenchSide - 1) * kKernBenchPathDx;
    std::vector<TVectorRecord> r;
    for (i32 k = 0; k < kKernBenchPathLines; ++k) {
        const f32 y = (f32(k) + 0.5f) * width / kKernBenchPathLines;
        const f32 a = k % 2 == 0 ? 0.5f : width - 0.5f, b = k % 2 == 0 ? width - 0.5f : 0.5f;
        if (k == 0) r.push_back(MakeRecord(11, a, y, -5.0f));
        r.push_back(MakeRecord(12, a, y, kKernBenchPathDepth));
        r.push_back(MakeRecord(12, b, y, kKernBenchPathDepth));
    }
    return r;
}

TToolRecord KernBenchBall() {
    TToolRecord t{};
    t.FrK = t.SnR = kKernBenchPathBall;
    t.FEt = kKernBenchPathDepth;
    t.WSt = 1;
    return t;
}

void BM_StampAlongPath3D(benchmark::State& state) {
    KernBenchRun run;
    TReliefRaster layer;
    layer.header.kind = kReliefKindI16;
    layer.header.rows = layer.header.columns = u16(kKernBenchSide);
    layer.header.dx = layer.header.dy = kKernBenchPathDx;
    layer.header.dz = 0.0002f;
    if (!AllocLayerRows(layer)) {
        state.SkipWithError("no memory for the layer");
        return;
    }
    StoreCutterProfile(KernBenchBall(), "BALL.TMP");
    TProfileCurve curve;
    LoadProfileCurve("BALL.TMP", curve.samples, curve.length, curve.step, curve.endHeight);
    f32 maxHeight = 0;
    ProfileMaxHeight(curve, maxHeight);
    const std::vector<TVectorRecord> path = KernBenchZigzag();
    for (auto _ : state) {
        FillLayer(layer, kReliefUnset);
        StampAlongPath3D(path.data(), i32(path.size()), curve, maxHeight, 4 * kKernBenchPathDx, layer);
    }
    state.counters["cuts/s"] = benchmark::Counter(kKernBenchPathLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MillPathFile(benchmark::State& state) {
    KernBenchRun run;
    const TToolRecord ball = KernBenchBall();
    std::vector<TVectorRecord> path = {MakeRecord(150, ball.SnR, ball.FrS, ball.FWi), MakeRecord(151, ball.FrK, 0, 0),
                                       MakeRecord(156, 2, ball.FEt, 5), MakeRecord(157, 20000, 0, 1)};
    const std::vector<TVectorRecord> cuts = KernBenchZigzag();
    path.insert(path.end(), cuts.begin(), cuts.end());
    if (FILE* f = std::fopen("PATH.TMP", "wb")) {
        std::fwrite(path.data(), 13, path.size(), f);
        std::fclose(f);
    }
    // Headless the grid step comes from the view service: 0.05 mm over the
    // file's own extent.
    ReliefViewServices.viewTransform = [](TReliefViewTransform& t) {
        t = TReliefViewTransform{};
        t.right = i16(kKernBenchSide - 2);
        t.bottom = i16(kKernBenchSide - 20);
    };
    for (auto _ : state) {
        bool aborted = false;
        MillPathFile("PATH.TMP", true, 2, 0, aborted);
        if (aborted) state.SkipWithError("milling aborted");
    }
    state.counters["cuts/s"] = benchmark::Counter(kKernBenchPathLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StampAlongPathPeerNumpy(benchmark::State& state) {
    KernBenchRun run;
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "/usr/bin/python3 '%s/relief_path_peer.py' %d %g %g %g %d", QUOR_BENCH_DIR,
                  kKernBenchSide, f64(kKernBenchPathDx), f64(kKernBenchPathBall), f64(kKernBenchPathDepth),
                  kKernBenchPathLines);
    for (auto _ : state) {
        f64 seconds = -1;
        if (FILE* p = popen(cmd, "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 with numpy is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["cuts/s"] = benchmark::Counter(kKernBenchPathLines, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_StampAlongPath3D)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillPathFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampAlongPathPeerNumpy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolEnvelopeRelief)
    ->ArgsProduct({{0}, {0, 1, 2}})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ToolEnvelopePeerScipy)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ReduceReliefMax)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceReliefMaxPeerNumpy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hatch engraving kernels. The line pattern of the line cut: S-curve
// waves (kind 6) with the crossing set over a 1000 mm picture at 0.1 mm
// spacing, thinned to the 16,000,000-record limit, in records a second and
// the peak resident memory of the process. The hatch engraving of a 4000 x
// 3000 picture relief (0.1 mm per pixel, 2.55 mm deep, method 0, one level)
// beside LinuxCNC's image-to-gcode on the same picture in the same run (rows
// along X at the same spacing, V tool of the same flanks).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/raster_photo/HatchEngraveCommand.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/LinePattern.h"
#include "relief/ReliefGrid.h"

#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kHatchBenchW = 4000, kHatchBenchH = 3000;
constexpr f32 kHatchBenchStep = 0.1f, kHatchBenchDz = 0.01f;
constexpr f32 kHatchBenchPercent = 10;  // of the width at 2.55 mm: about 0.51 mm

std::string HatchPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/hatch_engrave_peer.py' "; }

f64 PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return f64(u.ru_maxrss) / 1024.0;
}

void BM_LinePatternCrossedSCurves(benchmark::State& state) {
    InitModules();
    NewParamBlock();
    DefaultAllParams();
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    p.PatternKind = 6;
    p.LineSpacing = 0.1f;
    p.WaveLength = 10;
    p.Amplitude = 50;
    p.LineAngle = 30;
    p.CrossHatch = 1;
    std::vector<TVectorRecord> out;
    for (auto _ : state) {
        if (!BuildLinePattern(p, 1000.0f, 1000.0f, false, out)) state.SkipWithError("out of memory");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records"] = f64(out.size());
    state.counters["records/s"] = benchmark::Counter(f64(out.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak MB"] = PeakMegabytes();
    FinalModules();
}

struct HatchEngraveBenchSetup {
    ScratchDir scratch;
    bool ok = false;
    HatchEngraveBenchSetup() {
        InitModules();
        WireProgram();
        NewParamBlock();
        DefaultAllParams();
        TRasterPhotoParams p{};
        LoadRasterPhotoParams(p);
        p.ToolSlot = kHatchToolSlot;
        p.HatchMethod = 0;
        p.LineAngle = 0;
        p.WidthPercent = kHatchBenchPercent;
        p.ZStep = 10;
        p.InvertPicture = 0;
        StoreRasterPhotoParams(p);
        ok = std::system((HatchPeer() + "relief " + std::to_string(kHatchBenchW) + " " +
                          std::to_string(kHatchBenchH)).c_str()) == 0;
        if (!ok) return;
        std::ifstream raw("grey.raw", std::ios::binary);
        const std::string grey((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        TReliefHeader header{};
        InitReliefHeader(header, kHatchBenchH, kHatchBenchW, 0, 255, kHatchBenchStep, kHatchBenchStep, kHatchBenchDz,
                         0, 0, 0, "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        out.write(grey.data(), std::streamsize(grey.size()));
        ok = grey.size() == 2 * std::size_t(kHatchBenchW) * kHatchBenchH && out.good();
    }
    ~HatchEngraveBenchSetup() { FinalModules(); }
};

void BM_HatchEngraveRun(benchmark::State& state) {
    HatchEngraveBenchSetup run;
    if (!run.ok) {
        state.SkipWithError("the picture relief could not be made (python3 with numpy)");
        return;
    }
    i64 records = 0;
    for (auto _ : state) {
        f32 depth = 0;
        HatchEngraveRun(depth, 0);
        records = FileRecordCount(WLayerTmpName(0));
    }
    state.counters["rows/s"] = benchmark::Counter(f64(kHatchBenchH), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = f64(records);
}

void BM_HatchPeerImageToGcode(benchmark::State& state) {
    HatchEngraveBenchSetup run;
    if (!run.ok) {
        state.SkipWithError("the picture relief could not be made (python3 with numpy)");
        return;
    }
    // The same line spacing in pixels as the hatch run's (0.51 mm).
    const std::string cmd = HatchPeer() + "peer " + std::to_string(kHatchBenchW) + " " +
                            std::to_string(kHatchBenchH) + " 5 2.55";
    for (auto _ : state) {
        f64 seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("image-to-gcode (linuxcnc-uspace) is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rows/s"] = benchmark::Counter(f64(kHatchBenchH), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_LinePatternCrossedSCurves)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchEngraveRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchPeerImageToGcode)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The raster cut on an 8000 x 6000 grey picture held as the working relief
// (0.1 mm per pixel): RasterCutRun with the plunge method (1), the six-plunge
// drill matrix (6) and the 4 x 4 dither (9), in relief rows and output
// records a second. Peer in the same run on the same grid: numpy's band and
// cell mean reduction (np.add.reduceat over the rows and the columns), the
// part of the work every method shares.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/raster_photo/RasterCut.h"
#include "relief/ReliefGrid.h"

#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// Compares the raster cut with a numpy reduction over a grid of the same size. Both benchmarks
// first build a RasterBenchRun, which brings up the modules and default parameters, has the Python
// script make the picture and puts a relief header in front of it. The cut then runs in this
// process under the framework's clock, while the peer runs as a separate process and reports its
// own seconds.
constexpr i32 kRasterBenchW = 8000, kRasterBenchH = 6000;
constexpr f32 kRasterBenchStep = 0.1f;

// The single quotes keep a directory with spaces in one shell word, and the trailing space lets
// callers append arguments directly.
std::string RasterPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/raster_cut_peer.py' "; }

struct RasterBenchRun {
    // Being a member, the directory exists before the constructor body writes its files and goes
    // away only after the destructor body has run FinalModules.
    ScratchDir scratch;
    bool ok = false;
    TRasterPhotoParams params{};
    RasterBenchRun() {
        InitModules();
        WireProgram();
        NewParamBlock();
        DefaultAllParams();
        LoadRasterPhotoParams(params);
        SetRasterCutSeed(1);
        ok = std::system((RasterPeer() + "relief " + std::to_string(kRasterBenchW) + " " +
                          std::to_string(kRasterBenchH)).c_str()) == 0;
        // An early return still leaves a complete object, so FinalModules runs as usual and the
        // benchmarks only have to test ok.
        if (!ok) return;
        std::ifstream raw("grey.raw", std::ios::binary);
        const std::string grey((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        TReliefHeader header{};
        // Height goes before width here, the reverse of the order in the script's arguments.
        InitReliefHeader(header, kRasterBenchH, kRasterBenchW, 0, 255, kRasterBenchStep, kRasterBenchStep, 0.02f,
                         0, 0, 0, "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        out.write(grey.data(), std::streamsize(grey.size()));
        // The picture must hold two bytes per cell, 8000 x 6000 x 2 = 96,000,000 bytes; a missing
        // or short grey.raw fails this test.
        ok = grey.size() == 2 * std::size_t(kRasterBenchW) * kRasterBenchH && out.good();
    }
    ~RasterBenchRun() { FinalModules(); }
};

void BM_RasterCutRun(benchmark::State& state) {
    RasterBenchRun run;
    if (!run.ok) {
        state.SkipWithError("the picture relief could not be made (python3 with numpy)");
        return;
    }
    run.params.RasterMethod = i16(state.range(0));
    run.params.DitherScatter = 0.3f;
    i64 records = 0;
    for (auto _ : state) {
        // Cleared in each round so that the test below sees only an error from this run.
        CamError = 0;
        RasterCutRun(WLayerTmpName(0), run.params);
        if (CamError != 0) state.SkipWithError("the raster cut failed");
        records = FileRecordCount(WLayerTmpName(0));
    }
    // The framework multiplies the value by the iterations and divides by the time: two runs of
    // 1.5 s each give 6000 x 2 / 3 = 4000 rows a second.
    state.counters["rows/s"] = benchmark::Counter(f64(kRasterBenchH), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records/s"] = benchmark::Counter(f64(records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = f64(records);
}

void BM_RasterCutPeerNumpyMeans(benchmark::State& state) {
    RasterBenchRun run;
    TRasterSizes sizes;
    // RasterSizes is not reached when the setup failed; the peer gets its sizes from the default
    // parameters, as no method is set here.
    if (!run.ok || !RasterSizes(run.params, sizes)) {
        state.SkipWithError("the picture relief could not be made (python3 with numpy)");
        return;
    }
    // std::to_string writes the step with six decimals, so the script receives 0.100000.
    const std::string cmd = RasterPeer() + "means " + std::to_string(kRasterBenchW) + " " +
                            std::to_string(kRasterBenchH) + " " + std::to_string(sizes.R) + " " +
                            std::to_string(sizes.S) + " " + std::to_string(kRasterBenchStep) + " " +
                            std::to_string(kRasterBenchStep);
    for (auto _ : state) {
        // A negative time marks failure: it stays when popen fails and is set again when the
        // output does not start with a number, as when python3 cannot run.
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
    state.counters["rows/s"] = benchmark::Counter(f64(kRasterBenchH), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Argument: the mark method.
BENCHMARK(BM_RasterCutRun)->Arg(1)->Arg(6)->Arg(9)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// Manual time makes the framework use the seconds given to SetIterationTime instead of its own
// clock around the process.
BENCHMARK(BM_RasterCutPeerNumpyMeans)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

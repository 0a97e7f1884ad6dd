// The photo cut of a 4000 x 3000 picture relief (0.1 mm per pixel) in 16
// grey levels: slice, erode, trace and hatch per level, in seconds per
// level; beside it potrace tracing the same 16 thresholded pictures in the
// same run (bench/photo_cut_peer.py).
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
#include "pictures/raster_photo/PhotoCutCommand.h"
#include "relief/ReliefGrid.h"

#include "NumpyPeer.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kPhotoBenchW = 4000, kPhotoBenchH = 3000, kPhotoBenchLevels = 16;

std::string PhotoBenchPeer(const char* script) {
    return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/" + script + "' ";
}

struct PhotoCutBenchSetup {
    ScratchDir scratch;
    bool ok = false;
    PhotoCutBenchSetup() {
        InitModules();
        WireProgram();
        NewParamBlock();
        DefaultAllParams();
        ok = std::system((PhotoBenchPeer("hatch_engrave_peer.py") + "relief " + std::to_string(kPhotoBenchW) + " " +
                          std::to_string(kPhotoBenchH)).c_str()) == 0;
        if (!ok) return;
        std::ifstream raw("grey.raw", std::ios::binary);
        const std::string grey((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        TReliefHeader header{};
        InitReliefHeader(header, kPhotoBenchH, kPhotoBenchW, 0, 255, 0.1f, 0.1f, 0.01f, 0, 0, 0, "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        out.write(grey.data(), std::streamsize(grey.size()));
        ok = grey.size() == 2 * std::size_t(kPhotoBenchW) * kPhotoBenchH && out.good();
    }
    ~PhotoCutBenchSetup() { FinalModules(); }
};

void BM_PhotoCutRun(benchmark::State& state) {
    PhotoCutBenchSetup run;
    if (!run.ok) {
        state.SkipWithError("the picture relief could not be made (python3 with numpy)");
        return;
    }
    TPhotoCutParams p{};
    LoadPhotoCutParams(p);
    p.LevelCount = kPhotoBenchLevels;
    p.PhotoTool.FrS = 0.2f;  // level spacings 2.4 mm down to 0.6 mm over the 400 mm picture
    i32 records = 0;
    for (auto _ : state) {
        CamError = 0;
        if (!PhotoCutRun(p)) state.SkipWithError("the photo cut refused the picture");
        records = FileRecordCount(WLayerTmpName(0));
    }
    state.counters["records"] = f64(records);
    state.counters["s/level"] =
        benchmark::Counter(f64(kPhotoBenchLevels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PhotoCutPeerPotrace(benchmark::State& state) {
    PhotoCutBenchSetup run;
    if (!run.ok) {
        state.SkipWithError("the picture relief could not be made (python3 with numpy)");
        return;
    }
    const std::string cmd = PhotoBenchPeer("photo_cut_peer.py") + "peer " + std::to_string(kPhotoBenchW) + " " +
                            std::to_string(kPhotoBenchH) + " " + std::to_string(kPhotoBenchLevels);
    quor::bench::TimePeer(state, cmd, "potrace is not available");
    state.counters["s/level"] =
        benchmark::Counter(f64(kPhotoBenchLevels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_PhotoCutRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoCutPeerPotrace)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Pictures to reliefs: an 8000 x 6000 true-colour BMP and a JPEG of the
// same picture (quality 90) become a relief file through GreyPictureToRelief
// (decode, grey of every pixel, rows streamed into the scratch file, the
// check and the move), in pixels per second, beside PIL's
// Image.open().convert("L") plus the same i16 grid written with numpy (run
// from here, its own seconds) on the same files in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "relief/PicturesToRelief.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kPictureBenchWidth = 8000, kPictureBenchHeight = 6000;

struct PictureBenchRun {
    ScratchDir scratch;
    bool ready = false;
    PictureBenchRun() {
        InitModules();
        WireProgram();
        const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/picture_relief_peer.py' make " +
                                std::to_string(kPictureBenchWidth) + " " + std::to_string(kPictureBenchHeight) + " .";
        ready = std::system(cmd.c_str()) == 0;
    }
    ~PictureBenchRun() { FinalModules(); }
};

void PictureBenchCounters(benchmark::State& state) {
    state.counters["pixels/s"] = benchmark::Counter(f64(kPictureBenchWidth) * kPictureBenchHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PictureToRelief(benchmark::State& state) {
    PictureBenchRun run;
    const char* file = state.range(0) == 0 ? "big.bmp" : "big.jpg";
    if (!run.ready) {
        state.SkipWithError("python3 with PIL and numpy is not available");
        return;
    }
    for (auto _ : state) {
        if (GreyPictureToRelief(file, u8(state.range(0) == 0 ? 0 : 2), "OUT.TMR") != TPictureRelief::Done) {
            state.SkipWithError("the picture was not converted");
            break;
        }
    }
    PictureBenchCounters(state);
}

void BM_PictureToReliefPeerPil(benchmark::State& state) {
    PictureBenchRun run;
    const std::string file = state.range(0) == 0 ? "big.bmp" : "big.jpg";
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/picture_relief_peer.py' peer " +
                            file + " peer.bin";
    for (auto _ : state) {
        f64 seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (!run.ready || seconds < 0) {
            state.SkipWithError("python3 with PIL and numpy is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    PictureBenchCounters(state);
}

}  // namespace

// Argument 0 the BMP, 1 the JPEG.
BENCHMARK(BM_PictureToRelief)->Arg(0)->Arg(1)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureToReliefPeerPil)->Arg(0)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

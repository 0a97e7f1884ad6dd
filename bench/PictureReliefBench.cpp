// Pictures to reliefs: an 8000 x 6000 true-colour BMP and a JPEG of the
// same picture (quality 90) become a relief file through GreyPictureToRelief
// (decode, grey of every pixel, rows streamed into the scratch file, the
// check and the move), in pixels per second, beside PIL's
// Image.open().convert("L") plus the same i16 grid written with numpy (run
// from here, its own seconds) on the same files in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/files/WorkFileNames.h"
#include "NumpyPeer.h"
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

// An 8-bit BMP of 1000 x 1000 and of 4000 x 4000 pixels (a grey palette)
// into the working relief as the picture import (3306) makes it:
// PictureToRelief, the check and the whole-file replace included; each
// iteration then PIL + numpy on the same picture (the peer's own seconds),
// so both see the machine alike. Counters: ms and peer_ms (medians), ratio
// the peer's time over ours (1 or more: we are at least as fast), and
// cells_differ the cells of the two grids that are not equal.
namespace {

f64 PictureBenchMedian(std::vector<f64> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::vector<u8> PictureBenchGrid(const std::string& name) {
    std::vector<u8> bytes;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fseek(f, 128, SEEK_SET);
        u8 buf[1 << 16];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

void BM_PictureImportBesidePil(benchmark::State& state) {
    InitModules();
    WireProgram();
    {
        ScratchDir scratch;
        const std::string side = std::to_string(state.range(0));
        const std::string script = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/picture_relief_peer.py'";
        if (std::system((script + " make8 " + side + " " + side + " pic8.bmp").c_str()) != 0) {
            state.SkipWithError("python3 with PIL and numpy is not available");
            FinalModules();
            return;
        }
        const std::string peer = script + " peer pic8.bmp peer.bin";
        std::vector<f64> ours, theirs;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const TPictureRelief done = PictureToRelief("pic8.bmp", CurrentReliefFile);
            const f64 s = std::chrono::duration<f64>(std::chrono::steady_clock::now() - t0).count();
            if (done != TPictureRelief::Done) {
                state.SkipWithError("the picture was not converted");
                break;
            }
            const f64 p = bench::NumpyPeerSeconds(peer);
            if (p < 0) {
                state.SkipWithError("the peer did not run (python3 with PIL and numpy)");
                break;
            }
            ours.push_back(s);
            theirs.push_back(p);
            state.SetIterationTime(s);
        }
        const std::vector<u8> a = PictureBenchGrid(CurrentReliefFile), b = PictureBenchGrid("peer.bin");
        i64 differ = a.size() == b.size() ? 0 : -1;
        for (std::size_t k = 0; differ >= 0 && k + 1 < a.size(); k += 2)
            if (a[k] != b[k] || a[k + 1] != b[k + 1]) ++differ;
        state.counters["ms"] = PictureBenchMedian(ours) * 1e3;
        state.counters["peer_ms"] = PictureBenchMedian(theirs) * 1e3;
        state.counters["ratio"] = PictureBenchMedian(theirs) / std::max(PictureBenchMedian(ours), 1e-9);
        state.counters["cells_differ"] = f64(differ);
    }
    FinalModules();
}

}  // namespace

BENCHMARK(BM_PictureImportBesidePil)->Arg(1000)->Arg(4000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

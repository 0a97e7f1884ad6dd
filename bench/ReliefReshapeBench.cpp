// Whole-relief operations on a 5000 x 5000 relief (50 MB), file to file, in
// MB/s of the relief: the row transform mirroring top-bottom (mode 2) and
// inverting (mode 3), the rotation by 90 degrees and the median filter,
// each beside its peer in numpy or scipy on the same file
// (bench/relief_reshape_peer.py: np.flipud, the inversion with holes kept,
// np.rot90 and scipy.ndimage.median_filter of size 3, reading and writing
// the file included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefTransforms.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// Every benchmark here builds its own SRC.TMR through ReshapeBenchRun and writes its result to a
// different file, so repeated iterations read the same input. The program's functions leave their
// outcome in a shared state, which is fetched with TakeReliefResult after each call. The peer
// instead runs a Python script on the same SRC.TMR and takes the time from its output. All of them
// finish in ReshapeRate, which makes the figures comparable.
constexpr int kReshapeSide = 5000;
constexpr double kReshapeBytes = 128.0 + 2.0 * kReshapeSide * kReshapeSide;

struct ReshapeBenchRun {
    ScratchDir scratch;
    ReshapeBenchRun() {
        InitModules();
        WireProgram();
        TReliefHeader h{};
        InitReliefHeader(h, kReshapeSide, kReshapeSide, -2000, 6000, 0.02f, 0.03f, 0.001f, 0, 0, 0, "BENCH");
        std::vector<i16> row(kReshapeSide);
        if (FILE* f = std::fopen("SRC.TMR", "wb")) {
            std::fwrite(&h, sizeof h, 1, f);
            for (int r = 0; r < kReshapeSide; ++r) {
                // About one cell in 97 is a hole, and the pattern shifts from row to row: row 0
                // has them at columns 0, 97, 194, row 1 at 21, 118, 215. The other heights run
                // from -2000 to 6000, matching the range in the header.
                for (int c = 0; c < kReshapeSide; ++c)
                    row[std::size_t(c)] = (r * 31 + c * 17) % 97 == 0 ? kReliefUnset : i16((r * 7 + c * 13) % 8001 - 2000);
                std::fwrite(row.data(), 2, row.size(), f);
            }
            std::fclose(f);
        }
    }
    ~ReshapeBenchRun() { FinalModules(); }
};

void ReshapeRate(benchmark::State& state) {
    // The rate counts the file size once per iteration, although the file is both read and
    // written: 50 MB in 100 ms gives 500 MB/s.
    state.counters["MB/s"] =
        benchmark::Counter(kReshapeBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TransformReliefRows(benchmark::State& state) {
    ReshapeBenchRun run;
    const TTransformMode mode = TTransformMode(state.range(0));
    // Any mode other than top-bottom is labelled as inverting, so a further Arg in the
    // registration needs its own label here.
    state.SetLabel(mode == kMirrorTopBottom ? "mode 2 top-bottom" : "mode 3 invert");
    for (auto _ : state) {
        TransformReliefRows("SRC.TMR", "OUT.TMR", mode);
        if (TakeReliefResult() != 0) state.SkipWithError("transform failed");
    }
    ReshapeRate(state);
}

void BM_RotateReliefFile(benchmark::State& state) {
    ReshapeBenchRun run;
    for (auto _ : state) {
        RotateReliefFile("SRC.TMR", "OUT.TMR", true);
        if (TakeReliefResult() != 0) state.SkipWithError("rotation failed");
    }
    ReshapeRate(state);
}

void BM_MedianFilterFile(benchmark::State& state) {
    ReshapeBenchRun run;
    i32 changed = 0;
    for (auto _ : state) {
        MedianFilterFile("SRC.TMR", "OUT.TMR", changed);
        if (TakeReliefResult() != 0) state.SkipWithError("median failed");
    }
    ReshapeRate(state);
}

void BM_ReshapePeer(benchmark::State& state) {
    ReshapeBenchRun run;
    // The benchmark argument indexes this table, so its length and the DenseRange(0, 3) below must
    // change together; index 3, the median, is the one labelled scipy.
    static const char* const kJobs[] = {"flipud", "invert", "rot90", "median"};
    const char* job = kJobs[state.range(0)];
    state.SetLabel(std::string(job) + (state.range(0) == 3 ? " scipy" : " numpy"));
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_reshape_peer.py' " + job +
                            " SRC.TMR PEER.TMR";
    for (auto _ : state) {
        // Stays negative if the script cannot be started or prints no number, which skips the
        // benchmark instead of recording a false time.
        double seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 with numpy and scipy is not available");
            break;
        }
        // Records the seconds printed by the script rather than the life of the process, so
        // whatever the script leaves out of its own timing is not counted.
        state.SetIterationTime(seconds);
    }
    ReshapeRate(state);
}

}  // namespace

BENCHMARK(BM_TransformReliefRows)->Arg(2)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateReliefFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianFilterFile)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReshapePeer)->DenseRange(0, 3)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The smoothed lattice strands of a 200 x 200 mm box at a pitch of 1 mm
// (about a million records, turned by 30 degrees) and the joints of a wall
// over the same box, in records a second. Peer in the same run: the Python
// transcription of the rules that the tests compare with, on the same box.
#include <benchmark/benchmark.h>

#include "NumpyPeer.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/PatternLines.h"

namespace {

using namespace quor;

constexpr f32 kPlbSide = 200, kPlbPitch = 1;

std::string PlbFile() { return (std::filesystem::temp_directory_path() / "quor-pattern-lines.tmp").string(); }

i64 PlbRecords() { return i64(std::filesystem::file_size(PlbFile()) / sizeof(TVectorRecord)); }

void BM_LatticeStrands(benchmark::State& state) {
    const TExtent2D box{TQ2RRecord{1, 0, 0}, TQ2RRecord{5, kPlbSide, kPlbSide}};
    i64 records = 0;
    for (auto _ : state) {
        CamError = 0;
        if (!GenerateLatticeStrands(PlbFile(), box, 1, 0.5f, 1, 30, kPlbPitch)) state.SkipWithError("not written");
        records = PlbRecords();
    }
    TakeReliefResult();
    state.counters["records/s"] = benchmark::Counter(f64(records), benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(PlbFile());
}

void BM_WallJoints(benchmark::State& state) {
    const TExtent2D box{TQ2RRecord{1, 0, 0}, TQ2RRecord{5, kPlbSide, kPlbSide}};
    i64 records = 0;
    for (auto _ : state) {
        CamError = 0;
        if (!GenerateWallJoints(PlbFile(), box, 30, 0.2f, 0.5f)) state.SkipWithError("not written");
        records = PlbRecords();
    }
    TakeReliefResult();
    state.counters["records/s"] = benchmark::Counter(f64(records), benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(PlbFile());
}

void BM_LatticeStrandsPeerPython(benchmark::State& state) {
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/pattern_lines_peer.py' lattice " +
                            std::to_string(kPlbSide) + " " + std::to_string(kPlbPitch);
    quor::bench::TimePeer(state, cmd, "python3 is not available");
}

}  // namespace

BENCHMARK(BM_LatticeStrands)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WallJoints)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LatticeStrandsPeerPython)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The relief measures on a 4000 x 4000 relief (32 MB of heights):
// ReliefVolumeArea (the file checked and read, the volume and the surface
// area above the lowest level) and BuildApexRelief (twelve lines through
// every cell), in megapixels a second. Peer in the same run on the same
// heights: numpy's volume and area by the same triangles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "relief/ReliefGrid.h"
#include "relief_workspace/ReliefRepairs.h"

#include "NumpyPeer.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// Each benchmark starts by building a RepairsRun, which has the Python script generate the heights
// and wraps them in a relief header as RELAR0.TMR. If that fails, the benchmark is skipped with an
// error. The program's own functions then work on RELAR0.TMR, while the numpy peer is started
// through the same script with another subcommand. All report megapixels a second from the same
// cell count, 4000 * 4000 / 1e6 = 16.
constexpr i32 kRepairsSide = 4000;
constexpr f64 kRepairsMpx = f64(kRepairsSide) * kRepairsSide / 1e6;

// The path is quoted for the shell in case it holds spaces, and the trailing space lets callers
// append the subcommand directly.
std::string RepairsPeer() {
    return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_repairs_peer.py' ";
}

struct RepairsRun {
    ScratchDir scratch;
    bool ok = false;
    RepairsRun() {
        InitModules();
        WireProgram();
        ok = std::system((RepairsPeer() + "relief " + std::to_string(kRepairsSide)).c_str()) == 0;
        // Returning early still leaves a fully constructed object, so the destructor runs and
        // FinalModules matches the InitModules above.
        if (!ok) return;
        std::ifstream raw("heights.raw", std::ios::binary);
        const std::string heights((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        TReliefHeader header{};
        InitReliefHeader(header, kRepairsSide, kRepairsSide, 0, 30000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        out.write(heights.data(), std::streamsize(heights.size()));
        // A short or missing heights.raw is caught here: 4000 x 4000 heights of 2 bytes must give
        // exactly 32,000,000 bytes.
        ok = heights.size() == 2 * std::size_t(kRepairsSide) * kRepairsSide && out.good();
    }
    ~RepairsRun() { FinalModules(); }
};

void BM_ReliefVolumeArea(benchmark::State& state) {
    RepairsRun run;
    if (!run.ok) {
        state.SkipWithError("the relief could not be made (python3 with numpy)");
        return;
    }
    for (auto _ : state) {
        const TReliefVolumeArea m = ReliefVolumeArea("RELAR0.TMR");
        if (m.check != TReliefCheck::Ok) state.SkipWithError("the relief was refused");
        benchmark::DoNotOptimize(m.area);
    }
    // The value is for one iteration and the library scales it by their number: 16 Mpx in 2 s
    // reads as 8 Mpx/s.
    state.counters["Mpx/s"] = benchmark::Counter(kRepairsMpx, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReliefVolumeAreaPeerNumpy(benchmark::State& state) {
    // The peer needs this run too, since its command passes the side length but no file name, and
    // the script has to have generated the heights first.
    RepairsRun run;
    if (!run.ok) {
        state.SkipWithError("the relief could not be made (python3 with numpy)");
        return;
    }
    quor::bench::TimeNumpyPeer(state, RepairsPeer() + "measure " + std::to_string(kRepairsSide), kRepairsMpx, "Mpx/s");
}

void BM_BuildApexRelief(benchmark::State& state) {
    RepairsRun run;
    if (!run.ok) {
        state.SkipWithError("the relief could not be made (python3 with numpy)");
        return;
    }
    for (auto _ : state)
        if (!BuildApexRelief("RELAR0.TMR", "APEX.TMR", 1)) state.SkipWithError("the apex relief was not written");
    state.counters["Mpx/s"] = benchmark::Counter(kRepairsMpx, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_ReliefVolumeArea)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// Manual time takes the duration reported for the peer, as the work happens in a child process
// whose CPU time is not charged to this one.
BENCHMARK(BM_ReliefVolumeAreaPeerNumpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BuildApexRelief)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

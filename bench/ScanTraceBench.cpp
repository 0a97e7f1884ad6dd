// The scan tracers and the thickening on a 20000 x 20000 1-bit raster of
// text (600 dpi, 50 MB): TraceScanContours with every block resident and
// with memory faked to 16 blocks (the rest paged through the mark file), and
// ErodeScanBitmap; in seconds and MB/s of raster. Peers in the same run:
// potrace on the same picture (PBM) and scipy.ndimage.binary_dilation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "platform/PascalFile.h"

#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kScanBenchSide = 20000;
constexpr f64 kScanBenchMb = f64(kScanBenchSide) / 8 * kScanBenchSide / 1e6;

std::string ScanBenchPeer() { return "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/scan_trace_peer.py' "; }

struct ScanBenchRun {
    ScratchDir scratch;
    bool ok = false;
    ScanBenchRun() {
        InitModules();
        WireProgram();
        ok = std::system((ScanBenchPeer() + "raster " + std::to_string(kScanBenchSide) + " " +
                          std::to_string(kScanBenchSide)).c_str()) == 0;
        ScanWidth = kScanBenchSide;
        ScanHeight = kScanBenchSide;
        ScanQuality = 2;
        ScanMethod = 2;
    }
    ~ScanBenchRun() {
        faults::SetFakeFreeMemory(-1);
        FinalModules();
    }
};

f64 ScanBenchSeconds(const std::string& cmd) {
    f64 seconds = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        pclose(p);
    }
    return seconds;
}

void CopyScanBenchRaster() {
    if (std::system("cp scan.raw Scan0.TMP") != 0) std::remove("Scan0.TMP");
}

// pagedBlocks 0: every block resident.
void BM_TraceScanContours(benchmark::State& state) {
    ScanBenchRun run;
    if (!run.ok) {
        state.SkipWithError("the text raster could not be made (python3 with PIL)");
        return;
    }
    // Rows per block: 524280 / width; the 16 blocks are the resident run.
    const i64 block = i64(524280 / kScanBenchSide) * (kScanBenchSide / 8);
    faults::SetFakeFreeMemory(state.range(0) == 0 ? -1 : 10000 + 2 * block * (state.range(0) + 1));
    for (auto _ : state) {
        state.PauseTiming();
        CopyScanBenchRaster();
        state.ResumeTiming();
        TraceScanContours(0, 0, false, 0.0423f, 0.0423f, 0, 0, "contours.vec");
        if (CamError != 0) state.SkipWithError("tracing failed");
    }
    state.counters["MB/s"] = benchmark::Counter(kScanBenchMb, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ErodeScanBitmap(benchmark::State& state) {
    ScanBenchRun run;
    if (!run.ok) {
        state.SkipWithError("the text raster could not be made (python3 with PIL)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CopyScanBenchRaster();
        state.ResumeTiming();
        if (!ErodeScanBitmap()) state.SkipWithError("erosion failed");
    }
    state.counters["MB/s"] = benchmark::Counter(kScanBenchMb, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TraceScanPeerPotrace(benchmark::State& state) {
    ScanBenchRun run;
    for (auto _ : state) {
        const f64 s = run.ok ? ScanBenchSeconds(ScanBenchPeer() + "potrace scan.pbm") : -1;
        if (s < 0) {
            state.SkipWithError("potrace is not available");
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["MB/s"] = benchmark::Counter(kScanBenchMb, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ErodeScanPeerScipy(benchmark::State& state) {
    ScanBenchRun run;
    for (auto _ : state) {
        const f64 s = run.ok ? ScanBenchSeconds(ScanBenchPeer() + "dilate " + std::to_string(kScanBenchSide) + " " +
                                                std::to_string(kScanBenchSide))
                             : -1;
        if (s < 0) {
            state.SkipWithError("python3 with scipy is not available");
            break;
        }
        state.SetIterationTime(s);
    }
    state.counters["MB/s"] = benchmark::Counter(kScanBenchMb, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_TraceScanContours)->Arg(0)->Arg(16)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TraceScanPeerPotrace)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ErodeScanBitmap)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ErodeScanPeerScipy)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

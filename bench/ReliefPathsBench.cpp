// Relief paths: SamplePathFile draping a zig-zag at 0.2 mm over a 2000 x
// 2000 float relief (0.1 mm grid, a wavy surface), in written records and
// walked samples per second; SliceByZLevels of the draped path into 8
// levels with ramps, in path records read per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/LetterStrategies.h"
#include "clearing/PathSampling.h"
#include "clearing/ZLevelSlicing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// Both benchmarks build the same fixture, which writes a float relief to BENCH.QRS and a zig-zag
// path to ZIGZAG.TMP. Draping that path over the relief gives DRAPED.TMP and a depth. The first
// benchmark times the draping, while the second does it once before its loop and times the slicing
// of the result. The fixture's header goes along with the file name into each draping call, so
// header and file must describe the same relief.
constexpr int kReliefPathSide = 2000;
constexpr f32 kReliefPathGrid = 0.1f;

struct ReliefPathBenchRun {
    ScratchDir scratch;
    TReliefHeader header{};
    ReliefPathBenchRun() {
        InitModules();
        WireProgram();
        InitReliefHeader(header, kReliefPathSide, kReliefPathSide, 0, 0, kReliefPathGrid, kReliefPathGrid, 1.0f, 0, 0,
                         0, "BENCH");
        header.kind = header.subKind = kReliefKindFloat;
        std::vector<f32> row(kReliefPathSide);
        f32 lo = 1e30f, hi = -1e30f;
        if (FILE* f = std::fopen("BENCH.QRS", "wb")) {
            std::fwrite(&header, sizeof header, 1, f);
            for (int r = 0; r < kReliefPathSide; ++r) {
                // Rows are stored from the highest y down: row 0 lies at y = 1999 * 0.1 = 199.9
                // and row 1999 at y = 0.
                const f64 y = (kReliefPathSide - 1 - r) * kReliefPathGrid;
                for (int k = 0; k < kReliefPathSide; ++k) {
                    const f64 x = k * kReliefPathGrid;
                    // Both waves together give at most 2 either way and the slope adds at most
                    // 0.2, so heights stay between 1 and 5.2.
                    row[std::size_t(k)] = f32(3.0 + 2.0 * std::sin(x / 17.0) * std::cos(y / 23.0) + 0.001 * x);
                    lo = std::min(lo, row[std::size_t(k)]);
                    hi = std::max(hi, row[std::size_t(k)]);
                }
                std::fwrite(row.data(), 4, row.size(), f);
            }
            std::fclose(f);
        }
        // The height range is known once the last row is computed, so the header written first
        // holds zeros there and is replaced after the file is closed.
        header.zminMm = lo;
        header.zmaxMm = hi;
        WriteReliefFileHeader("BENCH.QRS", header);
        // The rectangle stays inside the 200 mm relief; 199.8 mm at a spacing of 0.2 gives the
        // roughly 1000 lines that the sample count below assumes.
        ClearRectangleByLetter('H', ' ', "ZIGZAG.TMP", 0.05, 0.05, 199.85, 199.85, 0.2, 0);
    }
    ~ReliefPathBenchRun() { FinalModules(); }
};

void BM_SamplePathFile(benchmark::State& state) {
    ReliefPathBenchRun run;
    f32 depth = 0;
    for (auto _ : state) {
        ReliefIoState = 0;
        SamplePathFile("ZIGZAG.TMP", "DRAPED.TMP", "BENCH.QRS", run.header, 0, 0.2f, depth, 0.01f);
        benchmark::DoNotOptimize(depth);
    }
    const f64 written = f64(quor::bench::RecordFileCount("DRAPED.TMP", 13));
    // 1000 lines of 200 mm walked in steps of 0.1 mm.
    const f64 samples = 1000.0 * 2000.0;
    // A kIsRate counter is divided by the total time of all iterations, so the count of one pass
    // is multiplied by the iterations first.
    state.counters["records/s"] = benchmark::Counter(written * f64(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["samples/s"] = benchmark::Counter(samples * f64(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["records"] = written;
}
BENCHMARK(BM_SamplePathFile)->Unit(benchmark::kMillisecond);

void BM_SliceByZLevels(benchmark::State& state) {
    ReliefPathBenchRun run;
    f32 depth = 0;
    ReliefIoState = 0;
    SamplePathFile("ZIGZAG.TMP", "DRAPED.TMP", "BENCH.QRS", run.header, 0, 0.2f, depth, 0.01f);
    TExtent3D extent{};
    extent.min.value = 0;
    // The levels span from 0 to the depth left by the draping above, so that call must come first.
    extent.max.value = depth;
    for (auto _ : state) {
        std::remove("LEVELS.TMP");
        ReliefIoState = 0;
        SliceByZLevels("DRAPED.TMP", "LEVELS.TMP", extent, 8, 20, false, 0);
    }
    // Counts the draped path once for each of the 8 levels; change this factor together with the
    // level count passed to SliceByZLevels.
    const f64 read = f64(quor::bench::RecordFileCount("DRAPED.TMP", 13)) * 8.0;
    state.counters["records/s"] = benchmark::Counter(read * f64(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SliceByZLevels)->Unit(benchmark::kMillisecond);

}  // namespace

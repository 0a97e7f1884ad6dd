// Multi-axis engraving: a source of 100,000 records (100 wavy lines of
// 0.4 mm segments) laid onto a 2000 x 2000 relief (0.1 mm grid) with a tilt
// in front of every point (ProjectMultiAxisRaster, steps 0.05, smoothed
// slopes, dead band 0), in source records per second; beside it the numpy
// peer (multi_axis_peer.py) taking the height and both tilts at the same
// subdivided points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "NumpyPeer.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/MathConstants.h"
#include "projection/MultiAxisPaths.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// Times the projection of wavy source lines onto a relief, and a Python peer on the same two
// files. A shared fixture writes both inputs into a scratch directory before either timed loop.
// The projection loads the relief once and then works from the source file to an output file in
// each iteration; the peer is a separate process that is handed the file names and the step. Both
// rates are in source records, so they can be compared whatever number of records comes out.
constexpr i32 kMaxBenchSide = 2000;
constexpr f32 kMaxBenchDx = 0.1f, kMaxBenchDz = 0.001f;
constexpr i32 kMaxBenchLines = 100, kMaxBenchPoints = 1000;
constexpr f64 kMaxBenchRecords = f64(kMaxBenchLines) * kMaxBenchPoints;
constexpr f64 kMaxBenchStep = 0.05;

// Must live as long as the benchmark uses the files. The scratch member is built before the
// constructor body and destroyed after the destructor body, so the modules start and shut down
// while the directory object still exists.
struct MultiAxisBenchRun {
    ScratchDir scratch;
    MultiAxisBenchRun() {
        InitModules();
        WireProgram();
        TReliefHeader header{};
        InitReliefHeader(header, kMaxBenchSide, kMaxBenchSide, 0, 30000, kMaxBenchDx, kMaxBenchDx, kMaxBenchDz, 0, 0,
                         -40, "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        std::vector<i16> row(kMaxBenchSide);
        for (i32 r = 0; r < kMaxBenchSide; ++r) {
            // Row 0 holds the largest y: 1999 * 0.1 = 199.9, down to 0 in the last row. The
            // heights run from 1000 to 29000 steps, inside the 0 to 30000 given to the header and
            // well within an i16.
            const f64 y = (kMaxBenchSide - 1 - r) * f64(kMaxBenchDx);
            for (i32 c = 0; c < kMaxBenchSide; ++c)
                row[std::size_t(c)] =
                    i16(15000 + 14000 * std::sin(c * f64(kMaxBenchDx) / 31.0) * std::cos(y / 23.0));
            out.write(reinterpret_cast<const char*>(row.data()), 2 * kMaxBenchSide);
        }
        out.close();
        std::vector<TVectorRecord> src;
        src.reserve(std::size_t(kMaxBenchRecords));
        for (i32 k = 0; k < kMaxBenchLines; ++k) {
            // The source stays on the relief: y lies between 0 and 1 + 99 * 1.97 + 1 = 197.03, and
            // x ends at 1 + 999 * 0.197 = 197.8, both below 199.9.
            const f64 y = 1.0 + k * 1.97;
            for (i32 i = 0; i < kMaxBenchPoints; ++i)
                src.push_back(MakeRecord(i == 0 ? 11 : 10, f32(1.0 + i * 0.197), f32(y + std::sin(i / 10.0))));
        }
        quor::bench::WriteRecordFile("SRC.TMP", src.data(), sizeof(TVectorRecord), src.size());
    }
    ~MultiAxisBenchRun() { FinalModules(); }
};

void BM_ProjectMultiAxis(benchmark::State& state) {
    MultiAxisBenchRun run;
    TReliefRaster relief;
    LoadReliefRecord("RELAR0.TMR", relief);
    TMultiAxisParams p;
    p.stepX = p.stepY = kMaxBenchStep;
    p.xMax = p.yMax = kPi / 2;
    p.xMin = p.yMin = -kPi / 2;
    for (auto _ : state) {
        // Removed before each run, so the count after the loop covers the last run's output alone.
        std::remove("OUT.TMP");
        const i16 stop = ProjectMultiAxisRaster("SRC.TMP", "OUT.TMP", relief, false, true, 0.2, 0.0, p);
        benchmark::DoNotOptimize(stop);
    }
    state.counters["records/s"] = benchmark::Counter(kMaxBenchRecords, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["written"] = f64(quor::bench::RecordFileCount("OUT.TMP", 13));
}
BENCHMARK(BM_ProjectMultiAxis)->Unit(benchmark::kMillisecond);

void BM_MultiAxisPeer(benchmark::State& state) {
    MultiAxisBenchRun run;
    // The step goes over as text, 0.050000, so both sides subdivide alike. The time is the one the
    // peer reports for its own work, which is why the benchmark is registered with manual time.
    quor::bench::TimeNumpyPeer(state,
                               "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) +
                                   "/multi_axis_peer.py' RELAR0.TMR SRC.TMP " + std::to_string(kMaxBenchStep),
                               kMaxBenchRecords, "records/s");
}
BENCHMARK(BM_MultiAxisPeer)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

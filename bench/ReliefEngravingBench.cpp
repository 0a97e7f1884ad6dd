// Engraving on a relief: a source of 200,000 records (200 wavy lines of
// 0.4 mm segments) laid onto a 4000 x 4000 relief (0.1 mm grid): the
// relief body's core reading two rows at a time (ProjectOntoRelief, steps
// 0.05) and the whole-raster path projection (ProjectPathsOntoRelief), in
// source records per second; beside them the numpy peer
// (relief_engrave_peer.py) sampling the same subdivided points.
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
#include "projection/ReliefPathProjection.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kEngraveSide = 4000;
constexpr f32 kEngraveDx = 0.1f, kEngraveDz = 0.001f;
constexpr i32 kEngraveLines = 200, kEngravePoints = 1000;
constexpr f64 kEngraveRecords = f64(kEngraveLines) * kEngravePoints;
constexpr f32 kEngraveStep = 0.05f;

struct EngraveRun {
    ScratchDir scratch;
    TReliefHeader header{};
    EngraveRun() {
        InitModules();
        WireProgram();
        InitReliefHeader(header, kEngraveSide, kEngraveSide, 0, 30000, kEngraveDx, kEngraveDx, kEngraveDz, 0, 0, -40,
                         "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        std::vector<i16> row(kEngraveSide);
        for (i32 r = 0; r < kEngraveSide; ++r) {
            const f64 y = (kEngraveSide - 1 - r) * f64(kEngraveDx);
            for (i32 c = 0; c < kEngraveSide; ++c)
                row[std::size_t(c)] =
                    i16(15000 + 14000 * std::sin(c * f64(kEngraveDx) / 31.0) * std::cos(y / 23.0));
            out.write(reinterpret_cast<const char*>(row.data()), 2 * kEngraveSide);
        }
        out.close();
        std::vector<TVectorRecord> src;
        src.reserve(std::size_t(kEngraveRecords));
        for (i32 k = 0; k < kEngraveLines; ++k) {
            const f64 y = 1.0 + k * 1.99;
            for (i32 i = 0; i < kEngravePoints; ++i)
                src.push_back(MakeRecord(i == 0 ? 11 : 10, f32(1.0 + i * 0.398), f32(y + std::sin(i / 10.0))));
        }
        quor::bench::WriteRecordFile("SRC.TMP", src.data(), sizeof(TVectorRecord), src.size());
    }
    ~EngraveRun() { FinalModules(); }
};

void BM_ProjectOntoReliefRowCache(benchmark::State& state) {
    EngraveRun run;
    for (auto _ : state) {
        std::remove("OUT.TMP");
        TReliefBodyRun r;
        ProjectOntoRelief("SRC.TMP", "OUT.TMP", "RELAR0.TMR", run.header, false, kEngraveStep, kEngraveStep, 0.0f, r);
        benchmark::DoNotOptimize(r.maxDepth);
    }
    state.counters["records/s"] = benchmark::Counter(kEngraveRecords, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["written"] = f64(quor::bench::RecordFileCount("OUT.TMP", 13));
}
BENCHMARK(BM_ProjectOntoReliefRowCache)->Unit(benchmark::kMillisecond);

void BM_ProjectPathsOntoRelief(benchmark::State& state) {
    EngraveRun run;
    TReliefRaster relief;
    LoadReliefRecord("RELAR0.TMR", relief);
    for (auto _ : state) {
        TReliefPathRun r;
        // A negative offset: no drawing, as in the milling diagnosis.
        ProjectPathsOntoRaster("SRC.TMP", "OUT.TMP", relief, 8 * kEngraveStep, -1.0f, false, r);
        benchmark::DoNotOptimize(r.maxDepth);
    }
    state.counters["records/s"] = benchmark::Counter(kEngraveRecords, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["written"] = f64(quor::bench::RecordFileCount("OUT.TMP", 13));
}
BENCHMARK(BM_ProjectPathsOntoRelief)->Unit(benchmark::kMillisecond);

// The peer on the same files: its own timing of the sampling (at the
// kernels' step).
void BM_ReliefEngravePeer(benchmark::State& state) {
    EngraveRun run;
    quor::bench::TimeNumpyPeer(state,
                               "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) +
                                   "/relief_engrave_peer.py' RELAR0.TMR SRC.TMP " + std::to_string(f64(kEngraveStep)),
                               kEngraveRecords, "records/s");
}
BENCHMARK(BM_ReliefEngravePeer)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

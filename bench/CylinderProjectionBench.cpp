// The projection core onto a cylinder trough: a source of 1,000,000 records
// (short contours of lines across the axis) projected at a step of 0.01 mm,
// in records read and written per second; beside it the numpy peer
// (cylinder_trough_peer.py) cutting and sampling the same segments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "NumpyPeer.h"
#include "ProjectionSource.h"
#include "ScratchDir.h"
#include "foundation/files/VectorRecords.h"
#include "projection/BodyProjection.h"
#include "projection/RadiusBody.h"

namespace {

using namespace quor;

constexpr int kSourceRecords = 1000000;

void BM_ProjectOntoTrough(benchmark::State& state) {
    bench::ScratchDir scratch;
    bench::WriteProjectionSource(kSourceRecords);
    TProjectionSettings s{};
    TRadiusBody b;
    bench::PrepareBenchTrough(s, b);
    i64 in = 0, out = 0;
    for (auto _ : state) {
        std::remove("out.TMP");
        TBodyRunState run;
        ProjectOntoRadiusBody("src.TMP", "out.TMP", 0.3f, s, b, {}, run);
        in += run.recordsIn;
        out += run.recordsOut;
    }
    state.counters["in/s"] = benchmark::Counter(f64(in), benchmark::Counter::kIsRate);
    state.counters["out/s"] = benchmark::Counter(f64(out), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProjectOntoTrough)->Iterations(3)->Unit(benchmark::kMillisecond);

// The peer on the same source: its own timing of the projection.
void BM_ProjectOntoTroughPeer(benchmark::State& state) {
    bench::ScratchDir scratch;
    bench::WriteProjectionSource(kSourceRecords);
    bench::TimeNumpyPeer(state,
                         "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) +
                             "/cylinder_trough_peer.py' src.TMP 0.01 40 5 50",
                         f64(kSourceRecords), "in/s");
}
BENCHMARK(BM_ProjectOntoTroughPeer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

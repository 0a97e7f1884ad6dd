// The projection core onto a cylinder trough: a source of 1,000,000 records
// (short contours of lines across the axis) projected at a step of 0.01 mm,
// in records read and written per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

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
    s.stepX = s.stepY = 0.01f;
    SetProjectionFieldF32(s, kRadiusRadiusAt, 40);
    SetProjectionFieldF32(s, kRadiusHeightAt, 5);
    SetProjectionFieldF32(s, kRadiusAxisPosAt, 50);
    SetProjectionFieldByte(s, kRadiusAxisAt, 1);
    TRadiusBody b;
    PrepareRadiusBody(s, false, b);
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

}  // namespace

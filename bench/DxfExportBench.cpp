// The DXF entity writer on a job of 100,000 points (a spiral of short lines
// in contours of 500 points, an arc every 50th record), written into memory
// in both entity modes, beside the plain HP-GL dialect on the same points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/DxfExport.h"

namespace quor {
namespace {

std::vector<TVectorRecord> DxfBenchJob() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k < 100000; ++k) {
        const f64 a = 0.01 * k, rad = 5 + 0.0005 * k;
        const u8 kind = k % 500 == 0 ? 11 : k % 50 == 25 ? 13 : 10;
        if (kind == 13) r.push_back(TVectorRecord{13, 2.0f, f32(a), 0.5f});
        else r.push_back(TVectorRecord{kind, f32(100 + rad * std::cos(a)), f32(100 + rad * std::sin(a)), f32(-0.1 * (k % 7))});
    }
    return r;
}

bool DxfBenchSink(void* context, const char* bytes, i32 n) {
    static_cast<std::string*>(context)->append(bytes, std::size_t(n));
    return true;
}

void BM_DxfWriter(benchmark::State& state) {
    const std::vector<TVectorRecord> job = DxfBenchJob();
    std::string out;
    std::size_t bytes = 0;
    auto w = std::make_unique<TDxfWriter>();
    for (auto _ : state) {
        out.clear();
        w->sink = DxfBenchSink;
        w->context = &out;
        w->Begin(int(state.range(0)), 4, 1.0, 1);
        for (const TVectorRecord& r : job) w->Record(r);
        w->End();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes));
}
BENCHMARK(BM_DxfWriter)->Arg(kDxfLinesArcs)->Arg(kDxfPolylines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor

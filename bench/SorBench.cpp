// The SOR writer and reader on the same drawing: a job of 100,000 points (a
// spiral of short lines in contours of 500 points, an arc every 50th record)
// written as a program into memory in 2D and 3D mode, beside the DXF entity
// writer on the same job; and that program read back into records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/DxfExport.h"
#include "exchange/SorExport.h"
#include "exchange/SorImport.h"

namespace quor {
namespace {

std::vector<TVectorRecord> SorBenchJob() {
    std::vector<TVectorRecord> r;
    r.push_back(TVectorRecord{156, 0, 1.5f, 0});
    for (int k = 0; k < 100000; ++k) {
        const f64 a = 0.01 * k, rad = 5 + 0.0005 * k;
        const u8 kind = k % 500 == 0 ? 11 : k % 50 == 25 ? 13 : 10;
        if (kind == 13) r.push_back(TVectorRecord{13, 2.0f, f32(a), 0.5f});
        else r.push_back(TVectorRecord{kind, f32(100 + rad * std::cos(a)), f32(100 + rad * std::sin(a)), 0.0f});
    }
    return r;
}

bool SorBenchSink(void* context, const char* bytes, i32 n) {
    static_cast<std::string*>(context)->append(bytes, std::size_t(n));
    return true;
}

std::string SorBenchProgram(std::vector<TVectorRecord> job, bool threeD) {
    std::string out;
    auto w = std::make_unique<TSorWriter>();
    w->sink = SorBenchSink;
    w->context = &out;
    w->threeD = threeD;
    w->zFactor = 1;
    w->Begin();
    for (std::size_t i = 0; i < job.size(); ++i) w->Record(job, i);
    w->End();
    return out;
}

// Arg 0: 2D, 1: 3D.
void BM_SorWriter(benchmark::State& state) {
    const std::vector<TVectorRecord> job = SorBenchJob();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = SorBenchProgram(job, state.range(0) != 0);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes));
}
BENCHMARK(BM_SorWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: DXF lines and arcs of the same job.
void BM_SorPeerDxfWriter(benchmark::State& state) {
    const std::vector<TVectorRecord> job = SorBenchJob();
    std::string out;
    auto w = std::make_unique<TDxfWriter>();
    for (auto _ : state) {
        out.clear();
        w->sink = SorBenchSink;
        w->context = &out;
        w->Begin(kDxfLinesArcs, 3, 1.0, 1);
        for (const TVectorRecord& r : job) w->Record(r);
        w->End();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(out.size()));
}
BENCHMARK(BM_SorPeerDxfWriter)->Unit(benchmark::kMillisecond);

void BM_SorReader(benchmark::State& state) {
    const std::string program = SorBenchProgram(SorBenchJob(), false);
    std::vector<TVectorRecord> out;
    for (auto _ : state) {
        out.clear();
        std::string words;
        i16 code = 0;
        ReadSorText(program, out, words, code);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(program.size()));
    state.counters["records"] = f64(out.size());
}
BENCHMARK(BM_SorReader)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor

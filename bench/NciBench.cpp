// The NCI writer and reader on a job of 100,000 points (a spiral of short
// line-tos at depth in contours of 500 points, with path headers every
// 20,000 records), beside the SOR writer on the same job: the writer into
// memory, the reader over the written text in 3D and 2D mode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/NciExport.h"
#include "exchange/NciImport.h"
#include "exchange/SorExport.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

// Builds a spiral job in memory and times three things on it: writing it as NCI text, writing it
// through the SOR writer, and reading the NCI text back. The reader's input is the NCI writer's
// own output, made once before its loop. Nothing goes through a file: one writer returns a string,
// the other hands its bytes to a callback that appends them to one.
std::vector<TVectorRecord> NciBenchJob() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k < 100000; ++k) {
        // Due at k = 0, 20000 and so on to 80000, with tool numbers 1 to 5. Each of these is also
        // a multiple of 500, so a header is always followed by a contour start.
        if (k % 20000 == 0) {
            TToolRecord t{};
            InitToolRecord(t, 1);
            t.WSt = u16(1 + k / 20000);
            t.FEt = 0.5f;
            t.Off = 2.0f;
            TPathHeader h{};
            BuildPathHeader(t.WSt, t, h, kPathKindMilling);
            r.insert(r.end(), &h[0], &h[0] + kPathHeaderRecords);
        }
        // The radius grows from 5 to about 55 while the angle step stays at 0.01, so the segments
        // lengthen from about 0.05 to 0.55.
        const f64 a = 0.01 * k, rad = 5 + 0.0005 * k;
        r.push_back(TVectorRecord{u8(k % 500 == 0 ? 11 : 10), f32(100 + rad * std::cos(a)),
                                  f32(100 + rad * std::sin(a)), 0.0f});
    }
    return r;
}

void BM_NciWriter(benchmark::State& state) {
    const std::vector<TVectorRecord> job = NciBenchJob();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = NciTextOf(job.data(), i32(job.size()), {0, 0, 0});
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes));
}
BENCHMARK(BM_NciWriter)->Unit(benchmark::kMillisecond);

// The context is the output string; the length is passed on, so the bytes need no terminator.
bool NciBenchSorSink(void* context, const char* bytes, i32 n) {
    static_cast<std::string*>(context)->append(bytes, std::size_t(n));
    return true;
}

void BM_NciPeerSorWriter(benchmark::State& state) {
    const std::vector<TVectorRecord> job = NciBenchJob();
    for (auto _ : state) {
        // The writer gets the whole vector with an index, so each run has its own copy and cannot
        // affect the next; the copying is part of the measured time.
        std::vector<TVectorRecord> copy = job;
        std::string out;
        auto w = std::make_unique<TSorWriter>();
        w->threeD = true;
        w->zFactor = 1;
        w->sink = NciBenchSorSink;
        w->context = &out;
        w->Begin();
        for (std::size_t i = 0; i < copy.size(); ++i) w->Record(copy, i);
        w->End();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NciPeerSorWriter)->Unit(benchmark::kMillisecond);

void BM_NciReader(benchmark::State& state) {
    const std::vector<TVectorRecord> job = NciBenchJob();
    const std::string text = NciTextOf(job.data(), i32(job.size()), {0, 0, 0});
    for (auto _ : state) {
        TNciReadResult r;
        // The benchmark argument, 1 or 2, is passed on as the reading mode.
        ReadNciText(text, int(state.range(0)), r);
        benchmark::DoNotOptimize(r.records.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(text.size()));
}
BENCHMARK(BM_NciReader)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor

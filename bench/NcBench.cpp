// Speed of the NC writer's kernels: number formats, move words and lines.
#include <benchmark/benchmark.h>

#include <memory>

#include "nc/NcOutput.h"
#include "nc/NcWords.h"
#include "platform/PascalFile.h"
#include "ScratchDir.h"

namespace quor {
namespace {

std::unique_ptr<TNcExportContext> Context(TDinIsoDialect dialect, int mode) {
    auto ctx = std::make_unique<TNcExportContext>();
    BuildDinIsoDefaults(ctx->DinIsoSettings, "\\");
    ctx->DinIsoSettings.NumberingMode = i16(mode);
    ctx->Dialect = dialect;
    InitNcNumbering(*ctx);
    return ctx;
}

void BM_FormatNcCoordinate(benchmark::State& state) {
    auto ctx = Context(TDinIsoDialect(state.range(0)), 0);
    float v = -250.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatNcCoordinate(v, *ctx));
        v += 0.0137f;
        if (v > 250.0f) v = -250.0f;
    }
    state.counters["words/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormatNcCoordinate)->Arg(0)->Arg(25)->Arg(80)->Arg(87)->Arg(9);

void BM_NcMoveWords(benchmark::State& state) {
    auto ctx = Context(0, 0);
    float t = 0.0f;
    for (auto _ : state) {
        TVectorRecord r{10, 100.0f + t, 50.0f - t, 1.5f};
        benchmark::DoNotOptimize(NcMoveWords(r, *ctx));
        t += 0.0137f;
        if (t > 100.0f) t = 0.0f;
    }
    state.counters["moves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NcMoveWords);

// Whole linear-move lines into the buffer, numbered, flushed to no file
// (the flush still runs every 5000 bytes).
void BM_WriteNcLine(benchmark::State& state) {
    // The buffer flushes to /dev/null, from a scratch directory: a flush to
    // no file would log a write fault per flush.
    bench::ScratchDir scratch;
    auto ctx = Context(0, 1);
    sys::Assign(ctx->NcFile, "/dev/null");
    sys::Rewrite(ctx->NcFile, 1);
    float t = 0.0f;
    for (auto _ : state) {
        TVectorRecord r{10, 100.0f + t, 50.0f - t, 1.5f};
        std::string line = "G1" + NcMoveWords(r, *ctx);
        WriteNcLine(line, *ctx);
        t += 0.0137f;
        if (t > 100.0f) t = 0.0f;
    }
    FlushNcBuffer(*ctx);
    sys::Close(ctx->NcFile);
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(i64(ctx->BytesWritten));
}
BENCHMARK(BM_WriteNcLine);

}  // namespace
}  // namespace quor

// Speed of the NC writer's kernels: number formats, move words and lines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "nc/NcApproach.h"
#include "nc/NcArcBlocks.h"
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

// A context writing to /dev/null from a scratch directory.
std::unique_ptr<TNcExportContext> FileContext(TDinIsoDialect dialect, int mode) {
    auto ctx = Context(dialect, mode);
    sys::Assign(ctx->NcFile, "/dev/null");
    sys::Rewrite(ctx->NcFile, 1);
    return ctx;
}

// Arc blocks around a circle of radius 20 in steps of 10 degrees, turning
// both ways in turn, so every block writes its end and centre words: the
// IJ form (0), the centre block (22), the midpoint syntax (44), inches (80).
void BM_WriteArcBlock(benchmark::State& state) {
    bench::ScratchDir scratch;
    auto ctx = FileContext(TDinIsoDialect(state.range(0)), 1);
    const TVectorRecord centre{19, 100.0f, 100.0f, 1.0f};
    ctx->LastWritten = TVectorRecord{10, 120.0f, 100.0f, 1.0f};
    ctx->LastFeed = 1.2f;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double a = (step % 36) * (3.14159265358979 / 18.0);
        const TVectorRecord end{10, f32(100.0 + 20.0 * std::cos(a)), f32(100.0 + 20.0 * std::sin(a)), 1.0f};
        TVectorRecord arc = centre;
        arc.value = (step / 36) % 2 == 0 ? 1.0f : 0.0f;
        WriteArcBlock(arc, end, 1.2f, *ctx);
    }
    FlushNcBuffer(*ctx);
    sys::Close(ctx->NcFile);
    state.counters["arcs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteArcBlock)->Arg(0)->Arg(22)->Arg(44)->Arg(80);

// One contour start each: retract, positioning, plunge (0), with the
// compensation block and the tool-down word (81).
void BM_ApproachAndPlunge(benchmark::State& state) {
    bench::ScratchDir scratch;
    auto ctx = FileContext(TDinIsoDialect(state.range(0)), 1);
    ctx->CurrentTool = ctx->RequestedTool = 1;
    ctx->RetractHeight = 5.0f;
    ctx->Feed = 1.2f;
    ctx->PlungeFeed = 0.3f;
    ctx->RadiusCompSide = 2;
    float t = 0.0f;
    for (auto _ : state) {
        ctx->PendingMove = true;
        ctx->MoveTarget = TVectorRecord{11, 100.0f + t, 50.0f - t, 0.0f};
        ApproachAndPlunge(2.0f, *ctx);
        t += 0.0137f;
        if (t > 100.0f) t = 0.0f;
    }
    FlushNcBuffer(*ctx);
    sys::Close(ctx->NcFile);
    state.counters["starts/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApproachAndPlunge)->Arg(0)->Arg(81);

}  // namespace
}  // namespace quor

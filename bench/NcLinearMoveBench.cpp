// Speed of the cutting move: WriteLinearMove over a path of 1,000,000
// points in dialect 0, without and with block numbers, into the buffer
// flushed to /dev/null, run in a scratch directory. Spindle, feed and coolant stand, so every point
// writes its move line alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "nc/NcLinearMove.h"
#include "nc/NcOutput.h"
#include "platform/PascalFile.h"
#include "ScratchDir.h"

namespace quor {
namespace {

constexpr int kPathPoints = 1000000;

// A spiral of small steps with a slowly changing depth: every point moves
// X and Y, most move Z.
const std::vector<TVectorRecord>& Path() {
    static const std::vector<TVectorRecord> path = [] {
        std::vector<TVectorRecord> v;
        v.reserve(kPathPoints);
        for (int i = 0; i < kPathPoints; ++i) {
            const double t = i * 0.001;
            const double r = 10.0 + 0.0001 * i;
            v.push_back(TVectorRecord{10, f32(150.0 + r * std::cos(t)), f32(150.0 + r * std::sin(t)),
                                      f32(1.0 + 0.5 * std::sin(t * 0.1))});
        }
        return v;
    }();
    return path;
}

void BM_WriteLinearMove(benchmark::State& state) {
    const std::vector<TVectorRecord>& path = Path();
    bench::ScratchDir scratch;
    auto ctx = std::make_unique<TNcExportContext>();
    BuildDinIsoDefaults(ctx->DinIsoSettings, "\\");
    ctx->DinIsoSettings.NumberingMode = i16(state.range(0));
    ctx->Dialect = 0;
    InitNcNumbering(*ctx);
    ctx->CurrentTool = ctx->RequestedTool = 1;
    ctx->SpindleSpeed = ctx->RequestedSpindle = 12000.0f;
    ctx->LastFeed = 1.2f;
    ctx->CoolantPending = 0;
    sys::Assign(ctx->NcFile, "/dev/null");
    sys::Rewrite(ctx->NcFile, 1);
    const TVectorRecord angles{};
    i64 bytes = 0;
    for (auto _ : state) {
        ctx->BytesWritten = 0;  // an i32: counted per pass
        for (const TVectorRecord& p : path) {
            TVectorRecord target = p;
            WriteLinearMove(target, angles, 1.2f, *ctx);
        }
        benchmark::ClobberMemory();
        bytes += ctx->BytesWritten;
    }
    FlushNcBuffer(*ctx);
    sys::Close(ctx->NcFile);
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * kPathPoints, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteLinearMove)->ArgName("numbering")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor

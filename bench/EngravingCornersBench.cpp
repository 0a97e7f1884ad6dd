// The finishing steps of engraving paths on a file of about a million
// records: SharpenDepthCorners on depth paths of star contours (every
// other corner sharpened) and ChooseContourStarts (sharpest corner and
// longest segment) on the same contours; counter records_per_s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "foundation/base/CamState.h"
#include "ScratchDir.h"
#include "toolpath/EngravingCorners.h"

namespace {

using namespace quor;
using namespace quor::bench;

// Closed stars of 40 points (20 sharp tips) at depth 1, side by side.
std::vector<TVectorRecord> StarPaths(std::size_t records, u8 pointKind) {
    std::vector<TVectorRecord> recs;
    // Whole stars are appended, so the size can pass the request by at most 40 records, which the
    // spare 64 cover. For 1,000,000 this gives 24,391 stars of 41 records, or 1,000,031.
    recs.reserve(records + 64);
    for (int s = 0; recs.size() < records; ++s) {
        // The stars lie on a grid of 100 by 100 cells. Star 10,000 falls on the cell of star 0
        // again, so a million records cover the grid more than twice.
        const f32 cx = f32(s % 100) * 30.0f, cy = f32(s / 100 % 100) * 30.0f;
        for (int i = 0; i <= 40; ++i) {
            // Even points are tips at radius 12 and odd ones are notches at radius 4. Taking i %
            // 40 makes point 40 repeat point 0 exactly, with no rounding gap where the contour
            // closes.
            const double a = 2 * 3.14159265358979 * (i % 40) / 40.0, r = i % 2 == 0 ? 12.0 : 4.0;
            const f32 x = cx + f32(r * std::cos(a)), y = cy + f32(r * std::sin(a));
            recs.push_back(MakeRecord(i == 0 ? 11 : pointKind, x, y, 1.0f));
        }
    }
    return recs;
}

void BM_SharpenDepthCornersMillion(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const std::vector<TVectorRecord> path = StarPaths(1000000, 12);
    // Written once for the whole run, because the passes send their result to a different file.
    WriteRecordFile("DEPTH.TMP", path.data(), sizeof(TVectorRecord), path.size());
    TCorrectionToolRow row = EmptyCorrectionToolRow();
    row.slot = 1;
    row.FEt = 1.0f;
    row.FWi = 30.0f;
    row.effectiveWidth = 1.2f;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The error and the output file are reset while the library's timer is paused, and before
        // t0 is taken, so neither time includes it.
        CamError = 0;
        WriteRecordFile("OUT.TMP", nullptr, sizeof(TVectorRecord), 0);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        SharpenDepthCorners("DEPTH.TMP", "OUT.TMP", 0, row);
        total += Elapsed(t0);
    }
    state.counters["error"] = CamError;
    state.counters["records_per_s"] = double(path.size()) * double(state.iterations()) / (total / 1000.0);
    FinalModules();
}

void BM_ChooseContourStartsMillion(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const std::vector<TVectorRecord> path = StarPaths(1000000, 10);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The call gets a single file name, so the contours are written again for each pass;
        // otherwise a pass could start on contours the previous one had already changed.
        WriteRecordFile("STARS.TMP", path.data(), sizeof(TVectorRecord), path.size());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ChooseContourStarts("STARS.TMP", 1, i16(state.range(0)), -1);
        total += Elapsed(t0);
    }
    // Three passes that take 600 ms together give 3,000,093 / 0.6, about 5,000,000 records per
    // second.
    state.counters["records_per_s"] = double(path.size()) * double(state.iterations()) / (total / 1000.0);
    FinalModules();
}

BENCHMARK(BM_SharpenDepthCornersMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
// The argument goes to ChooseContourStarts as its selector, so this registers two separate runs of
// three passes.
BENCHMARK(BM_ChooseContourStartsMillion)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

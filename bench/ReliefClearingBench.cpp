// Relief clearing: ClearReliefStage of a 1000 x 1000 float relief (0.1 mm
// grid, a wavy surface) by letter H and by letter C (step-over 0.9 mm, 4
// levels with ramps), whole and step by step (layout of the flat passes,
// draping, slicing) in milliseconds per stage.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/ConcentricLaps.h"
#include "clearing/LetterStrategies.h"
#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "clearing/ZLevelSlicing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kStageBenchSide = 1000;
constexpr f32 kStageBenchGrid = 0.1f;

struct StageBenchRun {
    ScratchDir scratch;
    TReliefHeader header{};
    StageBenchRun() {
        InitModules();
        WireProgram();
        InitReliefHeader(header, kStageBenchSide, kStageBenchSide, 0, 0, kStageBenchGrid, kStageBenchGrid, 1.0f, 0,
                         0, 0, "BENCH");
        header.kind = header.subKind = kReliefKindFloat;
        std::vector<f32> row(kStageBenchSide);
        f32 lo = 1e30f, hi = -1e30f;
        if (FILE* f = std::fopen("STAGE.QRS", "wb")) {
            std::fwrite(&header, sizeof header, 1, f);
            for (int r = 0; r < kStageBenchSide; ++r) {
                const f64 y = (kStageBenchSide - 1 - r) * kStageBenchGrid;
                for (int k = 0; k < kStageBenchSide; ++k) {
                    const f64 x = k * kStageBenchGrid;
                    row[std::size_t(k)] = f32(3.0 + 2.0 * std::sin(x / 17.0) * std::cos(y / 23.0));
                    lo = std::min(lo, row[std::size_t(k)]);
                    hi = std::max(hi, row[std::size_t(k)]);
                }
                std::fwrite(row.data(), 4, row.size(), f);
            }
            std::fclose(f);
        }
        header.zminMm = lo;
        header.zmaxMm = hi;
        WriteReliefFileHeader("STAGE.QRS", header);
    }
    ~StageBenchRun() { FinalModules(); }
};

TReliefStageParams StageBenchParams(char letter) {
    TReliefStageParams p;
    p.letter = letter;
    p.direction = 'A';
    p.tipWidth = 0.5f;
    p.radius = 1.0f;
    p.stepPercent = 60;
    p.levelCount = 4;
    p.rampAngle = 20;
    p.rounding = 2;
    return p;
}

void StageBench(benchmark::State& state, char letter) {
    StageBenchRun run;
    const TReliefStageParams p = StageBenchParams(letter);
    const f64 s = StageStepOver(p);
    TExtent3D e{};
    ReliefExtentRecords(run.header, e);
    const f64 x1 = e.min.x + 0.8 * run.header.dx, y1 = e.min.y + 0.8 * run.header.dy;
    const f64 x2 = e.max.x - 0.8 * run.header.dx, y2 = e.max.y - 0.8 * run.header.dy;
    f64 layout = 0, sampling = 0, slicing = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        ReliefIoState = 0;
        std::remove("STAGE.TMP");
        ClearReliefStage("STAGE.QRS", "STAGE.TMP", "", p);
        state.PauseTiming();
        // The same stage step by step, timed apart.
        const auto t0 = Clock::now();
        if (letter == 'H')
            ClearRectangleByLetter('H', 'A', kStagePassFile, x1, y1, x2, y2, s, 0.05);
        else
            RoundedSpiral(letter, 'A', kStagePassFile, x1, y1, x2, y2, s, p.rounding);
        const auto t1 = Clock::now();
        f32 depth = 0;
        SamplePathFile(kStagePassFile, kStageDrapedFile, "STAGE.QRS", run.header, 0, f32(s), depth, p.tolerance);
        const auto t2 = Clock::now();
        TExtent3D z = e;
        AdjustExtentForZSign(z);
        std::remove("STEPS.TMP");
        SliceByZLevels(kStageDrapedFile, "STEPS.TMP", z, p.levelCount, p.rampAngle, false, p.tolerance);
        const auto t3 = Clock::now();
        layout += std::chrono::duration<f64, std::milli>(t1 - t0).count();
        sampling += std::chrono::duration<f64, std::milli>(t2 - t1).count();
        slicing += std::chrono::duration<f64, std::milli>(t3 - t2).count();
        state.ResumeTiming();
    }
    const f64 n = f64(state.iterations());
    state.counters["layout_ms"] = layout / n;
    state.counters["sampling_ms"] = sampling / n;
    state.counters["slicing_ms"] = slicing / n;
    state.counters["records"] = f64(quor::bench::RecordFileCount("STAGE.TMP", 13));
}

void BM_ClearReliefStageH(benchmark::State& state) { StageBench(state, 'H'); }
void BM_ClearReliefStageC(benchmark::State& state) { StageBench(state, 'C'); }
BENCHMARK(BM_ClearReliefStageH)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearReliefStageC)->Unit(benchmark::kMillisecond);

}  // namespace

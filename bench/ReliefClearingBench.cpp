// Relief clearing: ClearReliefStage of a 1000 x 1000 float relief (0.1 mm
// grid, a wavy surface) by letter H, by letter C and by letter U (the
// spiral following a selected contour, an ellipse of 720 points with a
// square island; step-over 0.9 mm, 4 levels with ramps), whole and step by
// step (layout of the flat passes, draping, slicing) in milliseconds per
// stage.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/ConcentricLaps.h"
#include "clearing/ContourPatterns.h"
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
        std::vector<TVectorRecord> sel;
        for (int k = 0; k <= 720; ++k) {
            const f64 t = k * 3.14159265358979 / 360;
            sel.push_back(MakeRecord(k == 0 ? 11 : 10, f32(50 + 45 * std::cos(t)), f32(50 + 35 * std::sin(t))));
        }
        const f32 sq[5][2] = {{40, 45}, {55, 45}, {55, 55}, {40, 55}, {40, 45}};
        for (int k = 0; k < 5; ++k) sel.push_back(MakeRecord(k == 0 ? 11 : 10, sq[k][0], sq[k][1]));
        if (FILE* f = std::fopen("SEL.TMP", "wb")) {
            std::fwrite(sel.data(), 13, sel.size(), f);
            std::fclose(f);
        }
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
        ClearReliefStage("STAGE.QRS", "STAGE.TMP", "SEL.TMP", p);
        state.PauseTiming();
        // The same stage step by step, timed apart.
        const auto t0 = Clock::now();
        if (letter == 'H')
            ClearRectangleByLetter('H', 'A', kStagePassFile, x1, y1, x2, y2, s, 0.05);
        else if (letter == 'U')
            ClearContourGroups("SEL.TMP", 'U', 'A', kStagePassFile, 1.5 * s, 0.05, s);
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
void BM_ClearReliefStageU(benchmark::State& state) { StageBench(state, 'U'); }
BENCHMARK(BM_ClearReliefStageH)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearReliefStageC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearReliefStageU)->Unit(benchmark::kMillisecond);

}  // namespace

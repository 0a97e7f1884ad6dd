// The simulation worker: 20000 path points (short ramps of a ball of
// radius 1.5 mm, every point one stamp) in frames of 1000 over a 1000 x
// 1000 relief at 0.1 mm, each frame on the worker thread and joined, as
// the virtual 3D milling sends them; in points and cells stamped per
// second (a stamp covers the tool's footprint of pi (1.5 / 0.1)^2 cells).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/MathConstants.h"
#include "jobs/SimulationWorker.h"
#include "relief/PathMilling.h"
#include "relief/ReliefGrid.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kSimBenchSide = 1000;
constexpr f32 kSimBenchGrid = 0.1f;
constexpr int kSimBenchPoints = 20000;
constexpr f32 kSimBenchBall = 1.5f;

struct SimWorkerBenchRun {
    ScratchDir scratch;
    std::vector<TVectorRecord> points;
    SimWorkerBenchRun() {
        InitModules();
        WireProgram();
        TReliefHeader h{};
        InitReliefHeader(h, kSimBenchSide, kSimBenchSide, -10000, 0, kSimBenchGrid, kSimBenchGrid, 0.001f, 0, 0, 0,
                         "BENCH");
        CreateFlatRelief(h, 0);
        i32 row = 0;
        OpenLayer(SimulationBlock.relief, row);
        TToolRecord t{};
        t.FrK = kSimBenchBall;
        t.SnR = kSimBenchBall;
        t.FEt = 0.5f;
        t.WSt = 1;
        StoreCutterProfile(t, kCutterProfileFile);
        TProfileCurve& c = SimulationBlock.profile;
        LoadProfileCurve(kCutterProfileFile, c.samples, c.length, c.step, c.endHeight);
        ProfileMaxHeight(c, SimulationBlock.profileMaximum);
        SimulationBlock.margin = kSimBenchBall + kSimBenchGrid;
        SimulationBlock.stampStep = 4 * kSimBenchGrid;
        SimulationBlock.reliefFile = "RELAR0.TMR";
        // A zig-zag of lines 4 mm apart across the grid, points 0.3 mm
        // apart whose depth waves between 0.2 and 0.8 mm.
        points.reserve(kSimBenchPoints);
        f64 x = 2, y = 2, dir = 1;
        for (int k = 0; k < kSimBenchPoints; ++k) {
            points.push_back(MakeRecord(k == 0 ? 11 : 12, f32(x), f32(y), f32(0.5 + 0.3 * std::sin(k * 0.05))));
            x += 0.3 * dir;
            if (x > 98 || x < 2) {
                dir = -dir;
                y += 4;
            }
        }
    }
    ~SimWorkerBenchRun() {
        JoinSimulationThread();
        FreeLayer(SimulationBlock.relief);
        FinalModules();
    }
};

void BM_SimulationWorker(benchmark::State& state) {
    SimWorkerBenchRun run;
    for (auto _ : state) {
        for (int at = 0; at < kSimBenchPoints; at += kSimulationBatchMax) {
            BeginSimulation(run.points.data() + at, kSimulationBatchMax);
            JoinSimulationThread();
        }
        benchmark::DoNotOptimize(SimulationBlock.written);
    }
    const f64 footprint = kPi * std::pow(kSimBenchBall / kSimBenchGrid, 2.0);
    state.counters["points/s"] =
        benchmark::Counter(f64(kSimBenchPoints) * f64(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells/s"] =
        benchmark::Counter(f64(kSimBenchPoints) * footprint * f64(state.iterations()), benchmark::Counter::kIsRate);
}
// The work runs on the worker thread: rates by the wall clock.
BENCHMARK(BM_SimulationWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

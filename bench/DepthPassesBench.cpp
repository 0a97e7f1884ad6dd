// The path builder's hot kernels: BuildDepthPasses on a path file of
// 1,000,000 records (counter records_per_s) and BuildToolPath with offset
// rings on the 40-hole plate (3 mm tool, 20 % overlap; counter ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ToolDefaults.h"
#include "ScratchDir.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolPathBuild.h"

namespace {

using namespace quor;
using namespace quor::bench;

// Times two path kernels on files in a scratch directory. Both runs start from the same tool,
// bring up and wire the modules before the first file is written, and shut them down while the
// scratch directory still exists. The depth pass run writes its input once and reads it again for
// each pass; the ring run also writes its output back to zero records before each build. Both sum
// a steady clock span around the kernel call alone, so their counters leave out the preparation
// done inside the loop.
TToolRecord BenchTool() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = 3.0f;
    t.FrS = 1.5f;
    t.SnR = 3.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.WSt = 1;
    return t;
}

// Path blocks of 100 closed contours of 100 line-tos each, until the file
// holds about a million records.
std::vector<TVectorRecord> MillionRecordPath(const TToolRecord& tool) {
    std::vector<TVectorRecord> recs;
    recs.reserve(1000100);
    // The size is tested only between contours, so the last contour is always finished and the
    // file ends slightly above the limit. That is why the rate below uses path.size() and not the
    // round million.
    while (recs.size() < 1000000) {
        TPathHeader h{};
        BuildPathHeader(1, tool, h, kPathKindMilling);
        recs.insert(recs.end(), &h[0], &h[0] + kPathHeaderRecords);
        for (int c = 0; c < 100 && recs.size() < 1000000; ++c) {
            const f32 x0 = f32(c % 10) * 12.0f, y0 = f32(c / 10) * 12.0f;
            recs.push_back(MakeRecord(11, x0, y0));
            for (int i = 1; i <= 100; ++i) {
                // Side 0 to 3 walks a 10 by 10 square in steps of 0.4. For i = 26, side is 1 and k
                // is 1, giving (x0 + 10, y0 + 0.4); for i = 100, s is 10 on side 3, which lands on
                // (x0, y0) and closes the contour.
                const int side = (i - 1) / 25, k = (i - 1) % 25 + 1;
                const f32 s = f32(k) * 0.4f;
                const f32 x = side == 0 ? x0 + s : side == 1 ? x0 + 10 : side == 2 ? x0 + 10 - s : x0;
                const f32 y = side == 0 ? y0 : side == 1 ? y0 + s : side == 2 ? y0 + 10 : y0 + 10 - s;
                recs.push_back(MakeRecord(10, x, y));
            }
        }
        // This stands outside the contour loop, so a block cut short by the size limit still gets
        // its end record.
        recs.push_back(h[12]);
    }
    return recs;
}

void BM_BuildDepthPassesMillion(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const TToolRecord tool = BenchTool();
    const std::vector<TVectorRecord> path = MillionRecordPath(tool);
    WriteRecordFile("PATH.TMP", path.data(), sizeof(TVectorRecord), path.size());
    TParamRecord0 params{};
    InitDepthPassParams(params, 0.0f, 1.0f, 30.0f);
    double total = 0;
    for (auto _ : state) {
        // A fresh copy makes each pass start from the same tool, whatever the call does to its
        // argument.
        TToolRecord t = tool;
        bool cancelled = false;
        const auto t0 = std::chrono::steady_clock::now();
        BuildDepthPasses("PATH.TMP", t, params, cancelled);
        total += Elapsed(t0);
    }
    state.counters["records"] = double(path.size());
    state.counters["error"] = CamError;
    // The total is in milliseconds, hence the division by 1000: three passes over 1,000,000
    // records in 1500 ms give 2,000,000 records per second.
    state.counters["records_per_s"] = double(path.size()) * double(state.iterations()) / (total / 1000.0);
    FinalModules();
}

void BM_BuildToolPathRingsPlate40(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate(kToolPathInput, Plate40());
    TToolRecord tool = BenchTool();
    TCamCycleParams settings{};
    settings.machiningKind = 1;
    settings.orientation = 1;
    settings.sideCode = 2;
    settings.areaClearing = 3;
    settings.overlap = 20.0f;
    settings.roundingAngle = 20.0f;
    settings.targetLayer = 1;
    settings.fixedOffset = -1.0f;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The error is cleared for each pass, so the counter after the loop reports the last pass
        // only.
        CamError = 0;
        WriteRecordFile("OUT.TMP", nullptr, sizeof(TVectorRecord), 0);
        state.ResumeTiming();
        TExtent2D extent{};
        const auto t0 = std::chrono::steady_clock::now();
        BuildToolPath(settings, tool, extent, "OUT.TMP", "");
        total += Elapsed(t0);
    }
    state.counters["error"] = CamError;
    state.counters["ms"] = total / double(state.iterations());
    FinalModules();
}

BENCHMARK(BM_BuildDepthPassesMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildToolPathRingsPlate40)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The DIN/ISO writer on a million-record job in dialect 0: the program
// body with arc fitting off (Arg 0) and on (Arg 1, tolerance 0.01 mm);
// items are job records.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "nc/DinIsoWriter.h"
#include "nc/NcProgramBody.h"
#include "ScratchDir.h"

namespace quor {
namespace {

using bench::ScratchDir;
using bench::WriteRecordFile;

void AddHeader(std::vector<TVectorRecord>& v, f32 tool) {
    for (u8 k : {1, 5, 6, 7, 150, 151, 152, 153, 154}) v.push_back(MakeRecord(k, 0, 0, 0));
    v.push_back(MakeRecord(155, 0, 0, 0.3f));
    v.push_back(MakeRecord(156, 1.2f, 0.5f, 2.0f));
    v.push_back(MakeRecord(157, 18000, 0, tool));
}

// Path blocks of two tools in turn; each contour a circle of 60 points
// with a line-to corner run, on a 0.001 mm grid.
std::vector<TVectorRecord> MillionRecordJob() {
    std::vector<TVectorRecord> v;
    v.reserve(1000100);
    int block = 0;
    while (v.size() < 1000000) {
        AddHeader(v, block % 2 == 0 ? 1.0f : 3.0f);
        for (int c = 0; c < 500 && v.size() < 1000000; ++c) {
            const double cx = (c % 25) * 12.0, cy = (c / 25) * 12.0 + block * 0.5, r = 2 + (c % 7);
            for (int i = 0; i <= 60; ++i) {
                const double a = 2 * std::numbers::pi * i / 60;
                const f32 x = f32(std::round((cx + r * std::cos(a)) * 1000) / 1000);
                const f32 y = f32(std::round((cy + r * std::sin(a)) * 1000) / 1000);
                v.push_back(MakeRecord(i == 0 ? 11 : 10, x, y, 0.5f));
            }
            v.push_back(MakeRecord(10, f32(cx), f32(cy), 0.5f));
        }
        v.push_back(MakeRecord(9, 0, 0, 0));
        ++block;
    }
    return v;
}

void BM_WriteDinIsoProgramMillion(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const std::vector<TVectorRecord> job = MillionRecordJob();
    u8 general[kNcGeneralRecordSize] = {};
    ReadParamRecord(kNcGeneralRecord, general, kNcGeneralRecordSize);
    const f32 tolerance = state.range(0) ? 0.01f : 0.0f;
    std::memcpy(general + kNcArcToleranceOffset, &tolerance, sizeof tolerance);
    WriteParamRecord(kNcGeneralRecord, general, kNcGeneralRecordSize);
    double total = 0;
    for (auto _ : state) {
        // The fitting snaps the job in place: every run starts from the same one.
        WriteRecordFile("VekAR1.TMP", job.data(), sizeof(TVectorRecord), job.size());
        const auto t0 = std::chrono::steady_clock::now();
        WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, 0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["records"] = double(job.size());
    state.counters["error"] = CamError;
    state.counters["records_per_s"] = double(job.size()) * double(state.iterations()) / total;
    FinalModules();
}
BENCHMARK(BM_WriteDinIsoProgramMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quor

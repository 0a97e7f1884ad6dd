// Giving 5,000 drill points of the selection a drill property: every point
// gets a new block (the store grows from empty to 5,000 blocks) and its
// link, in seconds per run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "ScratchDir.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kPoints = 5000;

void WriteDrillPoints() {
    std::vector<TVectorRecord> recs;
    for (int i = 0; i < kPoints; ++i) {
        const f32 x = f32(i % 100) * 5.0f, y = f32(i / 100) * 5.0f;
        recs.push_back(MakeRecord(11, x, y));
        recs.push_back(MakeRecord(10, x, y));
    }
    if (FILE* f = std::fopen("VekAR1.TMP", "wb")) {
        std::fwrite(recs.data(), sizeof(TVectorRecord), recs.size(), f);
        std::fclose(f);
    }
}

void BM_AssignDrillProperty(benchmark::State& state) {
    ScratchDir scratch;
    InitModules();
    WireProgram();
    const std::string value = DrillValue(1.5f);
    for (auto _ : state) {
        state.PauseTiming();
        WriteDrillPoints();
        CreatePropertyStore();
        state.ResumeTiming();
        if (!AssignPropertyToContours("VekAR1.TMP", "BOHRUN", value, false)) state.SkipWithError(("assign failed, error " + std::to_string(CamError)).c_str());
    }
    state.counters["blocks"] = NextPropertyNumber() - 1;
    FinalModules();
}

}  // namespace

BENCHMARK(BM_AssignDrillProperty)->Unit(benchmark::kMillisecond);

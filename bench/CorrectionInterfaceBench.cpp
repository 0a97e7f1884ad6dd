// The plate job from its contour file to finished tool-path chains: thinning,
// correction, extraction at the tool radius and the chain builder, on work
// files in a scratch directory. Compare with BM_RadiusCorrectionPlate40, the
// core alone in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/toolpath/CorrFixtures.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "toolpath/ChainBuilder.h"
#include "toolpath/CorrectionInterface.h"

namespace {

using namespace quor;
using namespace quor::test;
using quor::bench::ScratchDir;

void WritePlate(const char* name, int cols, int rows, double w, double h) {
    std::vector<TVectorRecord> recs = RingsToRecords(HolePlate(cols, rows, w, h));
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    std::fwrite(recs.data(), 13, recs.size(), f);
    std::fclose(f);
}

long CountRecords(const char* name, int kind) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    unsigned char r[13];
    long n = 0;
    while (std::fread(r, 13, 1, f) == 1) n += r[0] == kind ? 1 : 0;
    std::fclose(f);
    return n;
}

TPathParams PlateParams() {
    TPathParams p;
    std::memset(&p, 0, sizeof p);
    p.A2 = 20.0f;
    p.GL = 0;
    p.PN = 6;
    return p;
}

void RunJob(benchmark::State& state, int cols, int rows, double w, double h) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", cols, rows, w, h);
    const TPathParams params = PlateParams();
    for (auto _ : state) {
        CamError = 0;
        CorrectAndBuildPath("PLATE.TMP", "PATH.TMP", -1, 1.5f, 1.5f, params);
    }
    state.counters["error"] = CamError;
    state.counters["chains"] = double(CountRecords("PATH.TMP", 11));
    state.counters["records"] = double(CountRecords("PATH.TMP", 10) + CountRecords("PATH.TMP", 11));
    FinalModules();
}

// The extraction and the chain builder on the results of one core run.
void RunExtractAndChain(benchmark::State& state, int cols, int rows, double w, double h) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", cols, rows, w, h);
    const f32 d = CorrectionToleranceOf(1.5f);
    CamError = 0;
    RadiusCorrectFile("PLATE.TMP", 0, d, 0.34906584f, 3.14159265f);
    for (auto _ : state) {
        CamError = 0;
        BuildPathFromCorrection("VekAR9", "PATH.TMP", 0, d, 1.5f, 0, -1);
    }
    state.counters["error"] = CamError;
    state.counters["chains"] = double(CountRecords("PATH.TMP", 11));
    FinalModules();
}

void BM_PlateToChains40(benchmark::State& state) { RunJob(state, 8, 5, 100.0, 60.0); }
void BM_PlateToChains400(benchmark::State& state) { RunJob(state, 25, 16, 312.5, 192.0); }
void BM_PlateExtractAndChain40(benchmark::State& state) { RunExtractAndChain(state, 8, 5, 100.0, 60.0); }

BENCHMARK(BM_PlateToChains40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateToChains400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateExtractAndChain40)->Unit(benchmark::kMillisecond);

}  // namespace

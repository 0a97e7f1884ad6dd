// The plate job from its contour file to finished tool-path chains
// (CorrectAndBuildPath: thinning, correction, extraction at the tool radius
// and the chain builder) on work files in a scratch directory, beside
// Clipper and GEOS offsetting the same plate (x_clipper, x_geos). Compare
// with BM_RadiusCorrectFilePlate40, the core alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "foundation/base/CamState.h"
#include "toolpath/CorrectionInterface.h"

namespace {

using namespace quor;
using namespace quor::bench;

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

void RunJob(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", plate);
    const TPathParams params = PlateParams();
    double total = 0;
    for (auto _ : state) {
        CamError = 0;
        const auto t0 = std::chrono::steady_clock::now();
        CorrectAndBuildPath("PLATE.TMP", "PATH.TMP", -1, f32(kBenchRadius), f32(kBenchRadius), params);
        total += Elapsed(t0);
    }
    state.counters["error"] = CamError;
    state.counters["chains"] = double(CountRecords("PATH.TMP", 11));
    state.counters["records"] = double(CountRecords("PATH.TMP", 10) + CountRecords("PATH.TMP", 11));
    ReportBesidePeers(state, plate, total / double(state.iterations()), std::max<int>(int(state.iterations()), 3));
    FinalModules();
}

// The extraction and the chain builder on the results of one core run.
void RunExtractAndChain(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", plate);
    const f32 d = CorrectionToleranceOf(f32(kBenchRadius));
    CamError = 0;
    RadiusCorrectFile("PLATE.TMP", 0, d, f32(kRoundingAngle), 3.14159265f);
    for (auto _ : state) {
        CamError = 0;
        BuildPathFromCorrection("VekAR9", "PATH.TMP", 0, d, f32(kBenchRadius), 0, -1);
    }
    state.counters["error"] = CamError;
    state.counters["chains"] = double(CountRecords("PATH.TMP", 11));
    FinalModules();
}

// The whole contour-milling path as the menus run it (the unthinned kind 6,
// the guard on) and GEOS's buffer of the same plate at the same radius,
// one after the other in every iteration, so that both see the machine
// alike. Counters: ms and geos_ms (medians), ratio GEOS's time over ours (1
// or more: we are at least as fast as the buffer).
void RunJobBesideGeos(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    {
        ScratchDir scratch;
        WritePlate("PLATE.TMP", plate);
        const TPathParams params = PlateParams();
        std::vector<double> ours, geos;
        for (auto _ : state) {
            CamError = 0;
            const auto t0 = std::chrono::steady_clock::now();
            CorrectAndBuildPath("PLATE.TMP", "PATH.TMP", -1, f32(kBenchRadius), f32(kBenchRadius), params);
            const double ms = Elapsed(t0);
            ours.push_back(ms);
            geos.push_back(GeosBuffer(plate, -kBenchRadius, 1).ms);
            state.SetIterationTime(ms / 1e3);
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        state.counters["error"] = CamError;
        state.counters["records"] = double(CountRecords("PATH.TMP", 10) + CountRecords("PATH.TMP", 11));
        state.counters["ms"] = median(ours);
        state.counters["geos_ms"] = median(geos);
        state.counters["ratio"] = median(geos) / std::max(median(ours), 1e-9);
    }
    FinalModules();
}

void BM_PlateToChains40(benchmark::State& state) { RunJob(state, Plate40()); }
void BM_ContourMillingBesideGeos40(benchmark::State& state) { RunJobBesideGeos(state, Plate40()); }
void BM_PlateToChains400(benchmark::State& state) { RunJob(state, Plate400()); }
void BM_PlateExtractAndChain40(benchmark::State& state) { RunExtractAndChain(state, Plate40()); }

BENCHMARK(BM_PlateToChains40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateToChains400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourMillingBesideGeos40)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateExtractAndChain40)->Unit(benchmark::kMillisecond);

}  // namespace

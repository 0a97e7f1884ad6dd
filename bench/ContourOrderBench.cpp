// The milling order of contours and the area fill on work files: the
// shortest-travel order of 2,000 and 20,000 scattered squares (five
// candidates, each pick scanning every contour: quadratic), the nesting
// order of 5,000 nested squares, and the area scan of a 100,000-record
// layer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/ClosedAreas.h"
#include "drawing/ContourOrder.h"
#include "foundation/base/CamState.h"
#include "ScratchDir.h"

namespace {

using namespace quor;

class OrderBenchDir {
public:
    OrderBenchDir() {
        InitModules();
        WireProgram();
    }
    ~OrderBenchDir() { FinalModules(); }

private:
    bench::ScratchDir dir_;
};

void OrderWrite(const char* name, const std::vector<TVectorRecord>& r) {
    bench::WriteRecordFile(name, r.data(), sizeof(TVectorRecord), r.size());
}

void Square(std::vector<TVectorRecord>& r, f32 x, f32 y, f32 s) {
    r.push_back(MakeRecord(11, x, y));
    r.push_back(MakeRecord(10, x + s, y));
    r.push_back(MakeRecord(10, x + s, y + s));
    r.push_back(MakeRecord(10, x, y + s));
    r.push_back(MakeRecord(10, x, y));
}

std::vector<TVectorRecord> Scattered(int n, f32 span) {
    std::mt19937 rng(5117);
    std::uniform_real_distribution<f32> at(0, span);
    std::vector<TVectorRecord> r;
    for (int k = 0; k < n; ++k) {
        const f32 x = at(rng);
        const f32 y = at(rng);
        Square(r, x, y, 2);
    }
    return r;
}

void BM_OrderContoursByTravel(benchmark::State& state) {
    OrderBenchDir dir;
    const int n = int(state.range(0));
    const std::vector<TVectorRecord> r = Scattered(n, 2000);
    for (auto _ : state) {
        state.PauseTiming();
        OrderWrite("T.TMP", r);
        CamError = 0;
        state.ResumeTiming();
        OrderContoursByTravel("T.TMP");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel("contours");
}
BENCHMARK(BM_OrderContoursByTravel)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderContoursByTravel)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderByNesting5000(benchmark::State& state) {
    OrderBenchDir dir;
    std::vector<TVectorRecord> r;
    // 50 nests of 100 squares each, one inside the next.
    for (int g = 0; g < 50; ++g)
        for (int k = 0; k < 100; ++k) Square(r, f32(g % 10) * 300 + f32(k), f32(g / 10) * 300 + f32(k), f32(250 - 2 * k));
    for (auto _ : state) {
        state.PauseTiming();
        OrderWrite("N.TMP", r);
        CamError = 0;
        state.ResumeTiming();
        OrderByNesting("N.TMP", "N2.TMP", 0);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.SetLabel("contours");
}
BENCHMARK(BM_OrderByNesting5000)->Unit(benchmark::kMillisecond);

void BM_AreaFill100k(benchmark::State& state) {
    OrderBenchDir dir;
    // 20,000 squares of 5 records on a 1 m field, scanned every 0.1 mm.
    const std::vector<TVectorRecord> r = Scattered(20000, 1000);
    OrderWrite("A.TMP", r);
    for (auto _ : state) {
        TRamFile ram;
        RamFileInit(ram);
        bool error = false;
        CollectClosedContours(error, "A.TMP", ram, kKeepColour, kKeepColour);
        f64 sum = 0;
        ScanlineFill(error, ram, kKeepColour, sum, true, 0.1f);
        RamFileFree(ram);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * i64(r.size()));
    state.SetLabel("records");
}
BENCHMARK(BM_AreaFill100k)->Unit(benchmark::kMillisecond);

}  // namespace

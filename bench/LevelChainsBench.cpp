// Ordering level contours into chains: 100 mounds of 20 nested squares each
// (2,000 contours; every start scans the whole table, so the work grows with
// the square of the contour count).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "clearing/LayerContours.h"
#include "foundation/base/CamState.h"
#include "ScratchDir.h"

namespace {

using namespace quor;

class ChainBenchDir {
public:
    ChainBenchDir() {
        InitModules();
        WireProgram();
    }
    ~ChainBenchDir() { FinalModules(); }

private:
    bench::ScratchDir dir_;
};

void ChainBenchSquare(std::vector<TVectorRecord>& r, f32 cx, f32 cy, f32 a, f32 z) {
    r.push_back(MakeRecord(11, cx - a, cy - a, z));
    r.push_back(MakeRecord(10, cx + a, cy - a));
    r.push_back(MakeRecord(10, cx + a, cy + a));
    r.push_back(MakeRecord(10, cx - a, cy + a));
    r.push_back(MakeRecord(10, cx - a, cy - a));
}

void BM_OrderLevelContours(benchmark::State& state) {
    ChainBenchDir dir;
    std::vector<TVectorRecord> recs;
    for (int m = 0; m < 100; ++m)
        for (int k = 1; k <= 20; ++k) ChainBenchSquare(recs, f32(m % 10) * 50, f32(m / 10) * 50, f32(k), f32(k));
    bench::WriteRecordFile("levels.vec", recs.data(), sizeof(TVectorRecord), recs.size());
    for (auto _ : state) {
        CamError = 0;
        OrderLevelContours(TReliefHeader{}, "levels.vec", "chains.vec", false);
    }
}
BENCHMARK(BM_OrderLevelContours)->Unit(benchmark::kMillisecond);

}  // namespace

// The 3D line's sweep (SweepLine3DRecords: point stamps at every joint,
// segment sweeps with the height ramped along each run) of 2,000 open runs
// of 10 points, ramped from 0.5 to 2.5 mm, with a ball of radius 40 cells
// into a 4000 x 4000 layer, beside the profile sweep of the same records
// (StampToolAlongRecords, round ends, heights above the profile's top): the
// same cells, the same ball (records per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/Line3DForm.h"

namespace {

using namespace quor;

bool Line3DBenchLayer(TReliefRaster& layer) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = layer.header.columns = 4000;
    layer.header.dx = layer.header.dy = 0.1f;
    layer.header.dz = 0.001f;
    if (!AllocLayerRows(layer)) return false;
    FillLayer(layer, kReliefUnset);
    return true;
}

// Zigzag runs over the layer, the ramp already in their points.
std::vector<TVectorRecord> Line3DBenchRuns() {
    std::vector<TVectorRecord> runs;
    for (i32 c = 0; c < 2000; ++c) {
        const f32 x0 = 10.0f + f32(c % 40) * 9.5f, y0 = 10.0f + f32(c / 40) * 7.5f;
        runs.push_back(MakeRecord(11, x0, y0, 0));
        for (i32 k = 0; k < 10; ++k)
            runs.push_back(MakeRecord(10, x0 + f32(k) * 0.9f, y0 + (k % 2 == 0 ? 0.0f : 4.0f), 0));
    }
    return ApplyLineZRampRecords(runs, 0.5f, 2.5f);
}

void BM_SweepLine3DRecords(benchmark::State& state) {
    auto ball = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(3, *ball, 4.0f, 0, 1, 1);
    const std::vector<TVectorRecord> runs = Line3DBenchRuns();
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        Line3DBenchLayer(layer);
        state.ResumeTiming();
        SweepLine3DRecords(runs, layer, *ball, 1, kLine3DRaise);
        benchmark::DoNotOptimize(layer.Row(2000)[2000]);
    }
    state.SetItemsProcessed(state.iterations() * i64(runs.size()));
}
BENCHMARK(BM_SweepLine3DRecords)->Unit(benchmark::kMillisecond);

void BM_Line3DPeerStampAlongRecords(benchmark::State& state) {
    auto ball = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(3, *ball, 4.0f, 0, 1, 1);
    f32 top = 0;
    ProfileMaxHeight(*ball, top);
    const std::vector<TVectorRecord> runs = Line3DBenchRuns();
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster layer;
        Line3DBenchLayer(layer);
        std::vector<TVectorRecord> records = runs;
        state.ResumeTiming();
        StampToolAlongRecords(records.data(), i32(records.size()), layer, *ball, 0, 1, 1, 0, top);
        benchmark::DoNotOptimize(layer.Row(2000)[2000]);
    }
    state.SetItemsProcessed(state.iterations() * i64(runs.size()));
}
BENCHMARK(BM_Line3DPeerStampAlongRecords)->Unit(benchmark::kMillisecond);

}  // namespace

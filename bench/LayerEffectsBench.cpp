// The layer distortion on a layer of long lines and a grid of points, for
// each kind of bend (the lines are cut into short pieces first), and the
// spike removal on a long traced contour with spikes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "drawing/LayerDistortion.h"
#include "drawing/SpecialFunctions.h"
#include "foundation/files/VectorRecords.h"

namespace {

using quor::TVectorRecord;

// A 200 x 100 mm layer: rows of long lines and a grid of depth points.
std::vector<TVectorRecord> DistortionLayer(int rows) {
    std::vector<TVectorRecord> r;
    for (int i = 0; i <= rows; ++i) {
        const float y = 100.0f * float(i) / float(rows);
        r.push_back(quor::MakeRecord(11, 0, y));
        r.push_back(quor::MakeRecord(10, 200, y));
        for (int k = 0; k <= 20; ++k) r.push_back(quor::MakeRecord(12, 10.0f * float(k), y, 0.5f));
    }
    return r;
}

void BM_DistortLayer(benchmark::State& state) {
    const std::vector<TVectorRecord> layer = DistortionLayer(200);
    quor::TExtent3D e{};
    e.min = quor::MakeRecord(1, 0, 0);
    e.max = quor::MakeRecord(5, 200, 100);
    quor::TDistortion d = quor::DistortionPreset(quor::i16(state.range(0)), e);
    quor::LimitDistortionRadii(d);
    std::vector<TVectorRecord> out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(quor::DistortRecords(layer, d, out));
    }
    state.counters["records out"] = double(out.size());
    state.counters["records/s"] =
        benchmark::Counter(double(out.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DistortLayer)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_RemoveSpikes(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> step(-1, 1), u(0, 1);
    std::vector<TVectorRecord> r = {quor::MakeRecord(11, 0, 0)};
    float x = 0, y = 0;
    for (int i = 0; i < state.range(0); ++i) {
        if (u(rng) < 0.1f) {
            r.push_back(quor::MakeRecord(10, x + step(rng) * 0.2f, y + 0.3f));
            r.push_back(quor::MakeRecord(10, x, y));
        } else {
            x += step(rng), y += step(rng);
            r.push_back(quor::MakeRecord(10, x, y));
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(quor::RemoveSpikesRecords(r, true, 0.5f));
    state.counters["records/s"] =
        benchmark::Counter(double(r.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RemoveSpikes)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

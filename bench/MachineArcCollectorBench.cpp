// The arc collector of the text-protocol drivers (vhf, Kuhlmann) on flattened
// contours as a job streams them (circles, rounded rectangles and wavy
// outlines at 0.5 to 2 mm chords), for both policies; items are points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "machine/MachineArcFitting.h"

namespace {

// Builds one long list of contours from a fixed seed and runs it point by point through an arc
// collector, under each of two policies. The job is made before the timed loop; each pass resets
// the collector, feeds it the records in order and ends with a force-out, while both sinks add to
// one shared count. The fixed seed gives both policies the same input, so their times and counts
// can be compared.
std::vector<quor::TVectorRecord> CollectorBenchJob(int points) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<quor::TVectorRecord> r;
    double ox = 0;
    while (int(r.size()) < points) {
        const double rad = 2 + 60 * u(rng);
        const int kind = int(r.size() / 89) % 3;
        const int n = std::max(12, int(2 * std::numbers::pi * rad / (0.5 + 1.5 * u(rng))));
        quor::TVectorRecord p{};
        p.kind = 11;
        p.x = float(ox + rad);
        r.push_back(p);
        // i = 0 repeats the position of the start record, and i = n comes back to it to close the
        // contour.
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            double x = std::cos(a), y = std::sin(a), m = rad;
            if (kind == 1) {
                // Scaling by 1.6 and clamping flattens the circle's sides: x stays at 1 up to
                // about 51.3 degrees (cos 0.625) and y reaches 1 from about 38.7 degrees, so
                // points between the two fall together on the corner.
                x = std::clamp(x * 1.6, -1.0, 1.0);
                y = std::clamp(y * 1.6, -1.0, 1.0);
            } else if (kind == 2) {
                m = rad * (1 + 0.15 * std::sin(5 * a));
            }
            p.kind = 12;
            p.x = float(ox + m * x);
            p.y = float(m * y);
            p.value = 0.5f;
            r.push_back(p);
        }
        ox += 2.5 * rad;
    }
    return r;
}

void CollectorBench(benchmark::State& state, quor::TArcPolicy policy) {
    const std::vector<quor::TVectorRecord> job = CollectorBenchJob(200000);
    std::size_t moves = 0;
    quor::TArcCollector c;
    c.sink.straight = [&moves](quor::u8, float, float, float) { ++moves; };
    c.sink.arc = [&moves](const quor::TArcParams&, const quor::TVectorRecord&) { ++moves; };
    for (auto _ : state) {
        // The sinks are set once, ahead of the resets, so the count relies on a reset leaving them
        // in place.
        quor::VhfResetCollector(c, policy, 0.01f);
        for (const auto& p : job) quor::VhfCollectPoint(c, p);
        quor::VhfForceOut(c);
        benchmark::DoNotOptimize(moves);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(job.size()));
    state.counters["moves"] = double(moves) / double(state.iterations());
}

void BM_MachineArcCollectorVhf(benchmark::State& s) { CollectorBench(s, quor::TArcPolicy::Vhf); }
void BM_MachineArcCollectorKuhlmann(benchmark::State& s) { CollectorBench(s, quor::TArcPolicy::Kuhlmann); }
BENCHMARK(BM_MachineArcCollectorVhf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineArcCollectorKuhlmann)->Unit(benchmark::kMillisecond);

}  // namespace

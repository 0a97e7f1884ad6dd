// Rhinestone layouts: the removal of close stones by grid buckets on up to
// 200,000 stones beside the pairwise rule on the same input (the peer, run
// on the smaller sizes only), and the placement along a long contour.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cycles/Rhinestones.h"

namespace {

// A jittered grid of n stones about 1.2 apart: few have a close later
// neighbour, so the pairwise rule compares nearly every pair.
quor::TStoneList JitteredStones(int n) {
    quor::TStoneList l;
    l.reserve(std::size_t(n));
    unsigned s = 12345;
    auto next = [&] {
        s = s * 134775813u + 1u;
        return double(s) / 4294967296.0;
    };
    const int side = int(std::sqrt(double(n))) + 1;
    for (int i = 0; i < n; ++i)
        l.push_back({float((i % side) * 1.2 + 0.3 * next()), float((i / side) * 1.2 + 0.3 * next()), 1.0f});
    return l;
}

void BM_RemoveCloseStonesBuckets(benchmark::State& state) {
    const quor::TStoneList base = JitteredStones(int(state.range(0)));
    for (auto _ : state) {
        quor::TStoneList l = base;
        quor::RemoveCloseStones(l, int(l.size()), 1.0f);
        benchmark::DoNotOptimize(l.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveCloseStonesBuckets)->Arg(5000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The rule as stated: every stone against every later one.
void BM_RemoveCloseStonesPairwise(benchmark::State& state) {
    const quor::TStoneList base = JitteredStones(int(state.range(0)));
    for (auto _ : state) {
        quor::TStoneList l = base;
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            for (std::size_t j = i + 1; j < l.size(); ++j) {
                const double dx = double(l[j].x) - l[i].x, dy = double(l[j].y) - l[i].y;
                if (dx * dx + dy * dy < 1.0) {
                    l[i].weight = -1.0f;
                    break;
                }
            }
        benchmark::DoNotOptimize(l.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveCloseStonesPairwise)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_StonesAlongContour(benchmark::State& state) {
    std::vector<quor::TVectorRecord> ring;
    const int n = 20000;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n, r = 500 * (1.0 + 0.05 * std::sin(40 * a));
        ring.push_back(quor::MakeRecord(i == 0 ? 11 : 10, float(r * std::cos(a)), float(r * std::sin(a))));
    }
    for (auto _ : state) {
        quor::TStoneList list;
        quor::TStoneNotes notes;
        quor::StonesAlongRecords(ring.data(), int(ring.size()), 0.5f, 1, 1.0f, list, notes);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_StonesAlongContour)->Unit(benchmark::kMillisecond);

}  // namespace

// The crossing search on a long random walk beside GEOS noding of the same
// segments, and the point optimiser on a large traced file.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "ScratchDir.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathOptimiser.h"

namespace {

using quor::TVectorRecord;

std::vector<TVectorRecord> RandomWalk(int segments) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::vector<TVectorRecord> r;
    r.reserve(std::size_t(segments) + 1);
    double x = 0, y = 0;
    r.push_back(quor::MakeRecord(11, 0, 0));
    for (int i = 0; i < segments; ++i) {
        x += step(rng);
        y += step(rng);
        r.push_back(quor::MakeRecord(10, float(x), float(y)));
    }
    return r;
}

void BM_CrossingSearchRandomWalk(benchmark::State& state) {
    const std::vector<TVectorRecord> walk = RandomWalk(int(state.range(0)));
    quor::i64 marks = 0;
    for (auto _ : state) {
        std::vector<TVectorRecord> copy = walk;
        quor::TCrossingSearch found;
        quor::SearchPathCrossings(copy, false, false, found);
        marks = quor::i64(found.x.size());
        benchmark::DoNotOptimize(marks);
    }
    state.counters["marks"] = double(marks);
    state.counters["segments/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CrossingSearchRandomWalk)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GeosNodeRandomWalk(benchmark::State& state) {
    const std::vector<TVectorRecord> walk = RandomWalk(int(state.range(0)));
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, unsigned(walk.size()), 2);
    for (std::size_t i = 0; i < walk.size(); ++i) GEOSCoordSeq_setXY_r(h, cs, unsigned(i), walk[i].x, walk[i].y);
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, cs);
    int parts = 0;
    for (auto _ : state) {
        GEOSGeometry* noded = GEOSNode_r(h, line);
        parts = GEOSGetNumGeometries_r(h, noded);
        GEOSGeom_destroy_r(h, noded);
    }
    GEOSGeom_destroy_r(h, line);
    GEOS_finish_r(h);
    state.counters["parts"] = parts;
    state.counters["segments/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeosNodeRandomWalk)->Arg(100000)->Unit(benchmark::kMillisecond);

// A traced file: many small closed contours of dense, slightly noisy points.
std::vector<TVectorRecord> TracedFile(int records) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-0.003, 0.003);
    std::vector<TVectorRecord> r;
    r.reserve(std::size_t(records));
    for (int c = 0; int(r.size()) < records; ++c) {
        const double cx = (c % 100) * 12.0, cy = (c / 100) * 12.0;
        const int n = 400;
        for (int i = 0; i <= n && int(r.size()) < records; ++i) {
            const double a = 2 * M_PI * (i % n) / n;
            const double dx = noise(rng);
            const double dy = noise(rng);
            r.push_back(quor::MakeRecord(i == 0 ? 11 : 10, float(cx + 5 * std::cos(a) + dx),
                                         float(cy + 5 * std::sin(a) + dy)));
        }
    }
    return r;
}

void BM_OptimisePathFileTraced(benchmark::State& state) {
    quor::bench::ScratchDir dir;
    const std::vector<TVectorRecord> recs = TracedFile(int(state.range(0)));
    const double s = 25.4 / 1000.0;
    quor::TOptimiseArgs a{4, 1, 0.0001f, 0.05f, float(1.05 * s * s), float(1.05 * s), float(1.05 * s), 256};
    for (auto _ : state) {
        state.PauseTiming();
        quor::bench::WriteRecordFile("TRACED.TMP", recs.data(), 13, recs.size());
        state.ResumeTiming();
        quor::OptimisePathFile("TRACED.TMP", a);
    }
    state.counters["written"] = double(quor::LastOptimiseCounts.written);
    state.counters["records/s"] = benchmark::Counter(double(recs.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OptimisePathFileTraced)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

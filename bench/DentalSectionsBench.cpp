// The section profiles of the dental orientation dialog: ComputeSections of
// a 400,000-triangle sphere on a 1,800-column upper strip (the right strip
// off), beside the numpy cut of the same triangles with the same line on
// the same cells (bench/dental_sections_peer.py, timed in the same run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dental/DentalSections.h"
#include "foundation/files/VectorRecords.h"
#include "relief/TriangleRaster.h"
#include "NumpyPeer.h"
#include "ScratchDir.h"

namespace {

using namespace quor;

// The strip spans x from -12 to 12, which leaves 2 mm free on both sides of the radius-10 sphere.
// A cell is 24 / 1800 = 0.01333 mm, or 75 columns per mm.
constexpr int kSecBenchColumns = 1800;
constexpr f64 kSecBenchX0 = -12, kSecBenchCell = 24.0 / kSecBenchColumns, kSecBenchCut = 1.37;

// A UV sphere of radius 10: 2 x 500 x 400 triangles, written to the file.
std::vector<TTriangleRecord> SecBenchSphere(const char* name) {
    std::vector<TTriangleRecord> out;
    const int slices = 500, stacks = 400;
    auto at = [&](int i, int j) {
        const f64 th = 3.14159265358979 * j / stacks, ph = 6.28318530717959 * i / slices;
        return MakeRecord(12, f32(10 * std::sin(th) * std::cos(ph)), f32(10 * std::sin(th) * std::sin(ph)),
                          f32(10 * std::cos(th)));
    };
    // Two triangles share the diagonal from (i, j) to (i + 1, j + 1). In the rows at the poles one
    // triangle of each pair collapses to almost no area, 1,000 of the 400,000 in all, yet they
    // still count in the rate.
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            out.push_back(TTriangleRecord{{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            out.push_back(TTriangleRecord{{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    // A failed open is passed over: the records are still returned, but a reader of the file gets
    // nothing from this call.
    if (std::FILE* f = std::fopen(name, "wb")) {
        std::fwrite(out.data(), sizeof(TTriangleRecord), out.size(), f);
        std::fclose(f);
    }
    return out;
}

void BM_DentalSections(benchmark::State& state) {
    quor::bench::ScratchDir scratch;
    const std::vector<TTriangleRecord> tris = SecBenchSphere("sphere.TMP");
    TSectionGrid g;
    for (auto _ : state) {
        // The grid is set up anew inside the timed loop, so its cost is part of the result. The 0
        // is the column count of the strip left off.
        InitSectionGrid(g, kSecBenchX0, kSecBenchX0, 1 / kSecBenchCell, 1 / kSecBenchCell, kSecBenchColumns, 0, -10,
                        10);
        ComputeSections(tris.data(), i32(tris.size()), 0, 0, 0, kSecBenchCut, 0, true, false, g);
        benchmark::DoNotOptimize(g.upperHigh.data());
    }
    state.counters["triangles/s"] =
        benchmark::Counter(f64(tris.size()) * f64(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DentalSections)->Unit(benchmark::kMillisecond);

void BM_DentalSectionsNumpy(benchmark::State& state) {
    quor::bench::ScratchDir scratch;
    const std::vector<TTriangleRecord> tris = SecBenchSphere("sphere.TMP");
    TSectionGrid g;
    // This grid is not filled here; it only supplies z0 and dz for the peer's command line.
    InitSectionGrid(g, kSecBenchX0, kSecBenchX0, 1 / kSecBenchCell, 1 / kSecBenchCell, kSecBenchColumns, 0, -10, 10);
    char args[200];
    // The cell size gets nine decimals because its error grows with the column: 0.013333 would
    // drift by 0.0006 mm over 1,800 columns, 0.013333333 by less than 0.000001 mm.
    std::snprintf(args, sizeof args, " sphere.TMP %.6f %.6f %.9f %d %.6f %.9f", kSecBenchCut, kSecBenchX0,
                  kSecBenchCell, kSecBenchColumns, f64(g.z0), f64(g.dz));
    quor::bench::TimePeer(state, "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/dental_sections_peer.py'" + args,
                          "python3 with numpy is not available");
    state.counters["triangles/s"] =
        benchmark::Counter(f64(tris.size()) * f64(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DentalSectionsNumpy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

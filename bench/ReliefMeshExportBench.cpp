// The relief written as adaptive STL meshes: a 5000 x 5000 relief (smooth
// bumps like a shaded picture relief, and the same with noise) at a
// tolerance of 0.01 mm in the plain, connected and closed variants; the
// facet count beside the time, and as peers the seconds admesh and
// numpy-stl take to read the same file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefMeshes.h"

namespace quor {
namespace {

constexpr i32 kMeshBenchSide = 5000;

void MeshBenchRelief(TReliefRaster& r, bool noisy) {
    InitReliefHeader(r.header, kMeshBenchSide, kMeshBenchSide, 0, 30000, 0.02f, 0.02f, 0.001f, 0, 0, 0, "Bench");
    AllocLayerRows(r);
    std::mt19937 rng(5);
    for (i32 y = 0; y < kMeshBenchSide; ++y)
        for (i32 x = 0; x < kMeshBenchSide; ++x) {
            const f64 u = f64(x) / kMeshBenchSide, v = f64(y) / kMeshBenchSide;
            f64 h = 8000 * std::exp(-40 * ((u - 0.3) * (u - 0.3) + (v - 0.4) * (v - 0.4))) +
                    5000 * std::exp(-90 * ((u - 0.7) * (u - 0.7) + (v - 0.65) * (v - 0.65)));
            if (noisy) h += f64(rng() % 40);
            r.Row(y)[x] = i16(h);
        }
}

f64 MeshBenchSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    benchmark::DoNotOptimize(rc);
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReliefStl(benchmark::State& state) {
    TReliefRaster relief;
    MeshBenchRelief(relief, state.range(1) != 0);
    const u8 format = u8(state.range(0));
    const std::string file = "/tmp/quor-bench-relief.stl";
    u32 facets = 0;
    for (auto _ : state) facets = WriteReliefFacetFile(relief, file, 6, nullptr, format, 0.01f);
    state.counters["facets"] = f64(facets);
    state.counters["admesh_s"] = MeshBenchSeconds("admesh -e " + file + " > /dev/null 2>&1");
    state.counters["numpy_stl_s"] = MeshBenchSeconds(
        "/usr/bin/python3 -W ignore -c \"from stl import mesh; mesh.Mesh.from_file('" + file + "')\" > /dev/null 2>&1");
    std::remove(file.c_str());
}
BENCHMARK(BM_ReliefStl)
    ->ArgsProduct({{kMeshStlPlain, kMeshStlConnected, kMeshStlClosed}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quor

// The 3D relief view's surface picture of a 2000 x 2000 relief (0.05 mm
// grid, a wavy surface) at the resolutions 1000 and 1600: one frame is the
// relief resampled to the view's point fraction, the quad file written, the
// quads turned (the preset from the front left) and scan-converted into the
// n x n grid, and the grid lit; ms per frame. Beside it the numpy peer
// (relief_view3d_peer.py): the same resampled grid's corner points turned
// and kept highest per cell, and lit, timed by itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "NumpyPeer.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTransforms.h"
#include "relief_tools/ReliefView3DModel.h"
#include "relief_workspace/ReliefQuadFile.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr i32 kV3Side = 2000;
constexpr f32 kV3Dx = 0.05f, kV3Dz = 0.001f;
constexpr f32 kV3Turn = -0.785398163f;  // -45 degrees

struct V3Run {
    ScratchDir scratch;
    V3Run() {
        InitModules();
        WireProgram();
        TReliefHeader header{};
        InitReliefHeader(header, kV3Side, kV3Side, 0, 30000, kV3Dx, kV3Dx, kV3Dz, 0, 0, 0, "BENCH");
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(header, bytes);
        std::ofstream out("RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), kReliefHeaderSize);
        std::vector<i16> row(kV3Side);
        for (i32 r = 0; r < kV3Side; ++r) {
            for (i32 c = 0; c < kV3Side; ++c)
                row[std::size_t(c)] = i16(15000 + 14000 * std::sin(c / 97.0) * std::cos(r / 71.0));
            out.write(reinterpret_cast<const char*>(row.data()), 2 * kV3Side);
        }
    }
    ~V3Run() { FinalModules(); }
};

void BM_View3DSurfaceFrame(benchmark::State& state) {
    V3Run run;
    const i32 n = i32(state.range(0));
    const f32 fraction = ViewPointFraction(n, i64(kV3Side) * kV3Side);
    f64 quads = 0;
    // Seconds per step over all iterations: load and resample, quad file,
    // rasterising, lighting.
    f64 tModel = 0, tQuads = 0, tRaster = 0, tLight = 0;
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point& t) {
        const Clock::time_point now = Clock::now();
        const f64 s = std::chrono::duration<f64>(now - t).count();
        t = now;
        return s;
    };
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        TReliefRaster raster;
        LoadReliefRecord("RELAR0.TMR", raster);
        if (fraction < 1.0f) ResampleFloatRelief(raster, fraction);
        tModel += since(t);
        TExtent3D extent{};
        WriteReliefQuadFile(raster, kQuadFileFine, extent, kQuadFlatTolerance);
        tQuads += since(t);
        TExtent3D cube{};
        ViewCubeOfExtent(extent, cube);
        const TVectorRecord centre{0, (extent.min.x + extent.max.x) / 2, (extent.min.y + extent.max.y) / 2,
                                   (extent.min.value + extent.max.value) / 2};
        TReliefRaster grid;
        MakeSurfaceGrid(grid, n, cube, kV3Dz);
        RasteriseQuadFile(kQuadFileFine, grid, centre, 0, kV3Turn, kV3Turn);
        ReverseGridRows(grid);
        tRaster += since(t);
        ShadeSurfaceGrid(grid, kView3DLightX, kView3DLightY, kView3DLightZ);
        tLight += since(t);
        benchmark::DoNotOptimize(grid.header.zmax);
        quads = f64(raster.Rows() - 1) * f64(raster.Columns() - 1);
    }
    const f64 k = 1000.0 / f64(state.iterations());
    state.counters["quads"] = quads;
    state.counters["model_ms"] = tModel * k;
    state.counters["quadfile_ms"] = tQuads * k;
    state.counters["raster_ms"] = tRaster * k;
    state.counters["light_ms"] = tLight * k;
}
BENCHMARK(BM_View3DSurfaceFrame)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

// The peer on the same relief: its own timing of the same steps.
void BM_View3DSurfacePeer(benchmark::State& state) {
    V3Run run;
    const i32 n = i32(state.range(0));
    const f32 fraction = ViewPointFraction(n, i64(kV3Side) * kV3Side);
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_view3d_peer.py' RELAR0.TMR " +
                            std::to_string(n) + " " + std::to_string(f64(fraction));
    quor::bench::TimePeer(state, cmd, "the peer did not run (python3 with numpy)");
}
BENCHMARK(BM_View3DSurfacePeer)->Arg(1000)->Arg(1600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The lit relief view of a 4000 x 4000 relief (s): the plan view in the fine
// detail (the relief read from "RELAR0.BAK", lit and written as the working
// relief), and the tilted grid seen with tilt 30 and turn -30 degrees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ScratchDir.h"
#include "app/Modules.h"
#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRenderDisplay.h"
#include "relief/ReliefRendering.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// Writes a synthetic relief, header first and then the rows of 16-bit heights, as input for both
// benchmarks. The plan view benchmark stores it under the backup name and lets RenderReliefView
// find it through the global file names, with failure read from CamError. The tilt benchmark loads
// it into a raster and passes that directly to TiltRelief, which reports failure by its result.
void WriteRenderRelief(const char* name, i32 rows, i32 columns) {
    TReliefHeader h{};
    InitReliefHeader(h, rows, columns, 0, 30000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, head);
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    std::fwrite(head, 1, sizeof head, f);
    std::vector<i16> row(static_cast<std::size_t>(columns));
    for (i32 r = 0; r < rows; ++r) {
        // Heights run from 15000 - 7000 = 8000 to 15000 + 7000 + 499 = 22499, inside both the
        // header's 0 to 30000 and the i16 range.
        for (i32 c = 0; c < columns; ++c)
            row[std::size_t(c)] = i16(15000 + 7000 * std::sin(c * 0.003) * std::cos(r * 0.002) + (c * 7 + r * 3) % 500);
        std::fwrite(row.data(), 2, row.size(), f);
    }
    std::fclose(f);
}

void BM_RenderReliefViewFine(benchmark::State& state) {
    ScratchDir scratch;
    InitModules();
    WriteRenderRelief(kWorkReliefBakFile, 4000, 4000);
    CurrentReliefFile = "RELAR0.TMR";
    const TVectorRecord light = RenderLightPoint(30, -30, 9999);
    for (auto _ : state) {
        RenderReliefView(2, 2, 3, 0, 0, light, -1);
        if (CamError != 0) {
            state.SkipWithError("the relief was not rendered");
            // Leaves the loop rather than the function, so that FinalModules below still runs.
            break;
        }
    }
    FinalModules();
}

void BM_TiltRelief(benchmark::State& state) {
    ScratchDir scratch;
    InitModules();
    WriteRenderRelief("BENCH.TMR", 4000, 4000);
    const f64 degree = 3.14159265358979323846 / 180.0;
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster raster;
        // TiltRelief works on the raster it is given, so each iteration starts from a freshly read
        // one, with the reading kept out of the measured time.
        ReadReliefRecord("BENCH.TMR", raster);
        state.ResumeTiming();
        if (!TiltRelief(raster, 2, 1, 30 * degree, -30 * degree)) {
            state.SkipWithError("the relief was not tilted");
            break;
        }
    }
    FinalModules();
}

}  // namespace

BENCHMARK(BM_RenderReliefViewFine)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TiltRelief)->Unit(benchmark::kSecond)->Iterations(1);

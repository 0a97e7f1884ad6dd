// The relief on screen: DrawRelief in the grey mode of a 5000 x 5000 relief
// filling the 1280 x 1024 headless screen's view (ms per redraw), and the
// point-light shading of a 4000 x 4000 relief (s), beside numpy's
// vectorised form of the same brightness (bench/relief_shade_peer.py) and
// gdaldem hillshade reading the same grid through an ENVI header, in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessScreen.h"
#include "ScratchDir.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefDisplay.h"

namespace {

using namespace quor;
using quor::bench::HeadlessScreen;
using quor::bench::ScratchDir;

// A relief of hills: rows x columns, 0.1 mm apart, written as "BENCH.TMR".
void WriteHillRelief(i32 rows, i32 columns) {
    TReliefHeader h{};
    InitReliefHeader(h, rows, columns, 0, 30000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, head);
    FILE* f = std::fopen("BENCH.TMR", "wb");
    if (!f) return;
    std::fwrite(head, 1, sizeof head, f);
    std::vector<i16> row(static_cast<std::size_t>(columns));
    for (i32 r = 0; r < rows; ++r) {
        for (i32 c = 0; c < columns; ++c)
            row[std::size_t(c)] = i16(15000 + 7000 * std::sin(c * 0.003) * std::cos(r * 0.002) + (c * 7 + r * 3) % 500);
        std::fwrite(row.data(), 2, row.size(), f);
    }
    std::fclose(f);
}

void BM_DrawReliefGrey(benchmark::State& state) {
    ScratchDir scratch;
    HeadlessScreen screen;
    HeadlessScreen::PlaceView();
    WriteHillRelief(5000, 5000);
    CurrentReliefFile = "BENCH.TMR";
    SetReliefDisplayMode(kReliefModeGrey);
    ZoomToBox(MakeBox(0, 0, 500, 500));
    for (auto _ : state) DrawRelief();
}

void BM_ShadeReliefPointLight(benchmark::State& state) {
    ScratchDir scratch;
    InitModules();
    WriteHillRelief(4000, 4000);
    for (auto _ : state) {
        state.PauseTiming();
        TReliefRaster raster;
        ReadReliefRecord("BENCH.TMR", raster);
        state.ResumeTiming();
        if (!ShadeReliefPointLight(raster, ReliefLight())) {
            state.SkipWithError("the relief was not shaded");
            break;
        }
    }
    FinalModules();
}

// A peer run from here: its own seconds (numpy) or the process's wall time.
void ShadePeerLoop(benchmark::State& state, const std::string& cmd, bool reportsSeconds) {
    ScratchDir scratch;
    WriteHillRelief(4000, 4000);
    // The grid as ENVI sees it: 128 header bytes, then i16 little-endian.
    if (FILE* f = std::fopen("BENCH.hdr", "w")) {
        std::fputs("ENVI\nsamples = 4000\nlines = 4000\nbands = 1\nheader offset = 128\nfile type = ENVI Standard\n"
                   "data type = 2\ninterleave = bsq\nbyte order = 0\n",
                   f);
        std::fclose(f);
    }
    std::rename("BENCH.TMR", "BENCH");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f64 seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (reportsSeconds && std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            if (pclose(p) != 0) seconds = -1;
            else if (!reportsSeconds)
                seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
        }
        if (seconds < 0) {
            state.SkipWithError("the peer is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ShadeReliefPeerNumpy(benchmark::State& state) {
    ShadePeerLoop(state, "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_shade_peer.py' BENCH", true);
}

void BM_ShadeReliefPeerGdaldem(benchmark::State& state) {
    ShadePeerLoop(state, "gdaldem hillshade -q -s 1 -z 10 BENCH shade.tif >/dev/null 2>&1", false);
}

}  // namespace

BENCHMARK(BM_DrawReliefGrey)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadeReliefPointLight)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_ShadeReliefPeerNumpy)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ShadeReliefPeerGdaldem)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

// The relief layer kernels: FillContours of 200,000 outline records (2000
// glyph-like rings with counters, the size of a page of text outlines) into
// a 4000 x 4000 layer, in filled cells per second, beside skimage's polygon
// fill of the same outlines on the same grid (run from here, its fill time
// alone); CloseLayer's merge of a 4000 x 4000 layer into the working relief
// streamed row by row, in relief bytes per second; SmoothLayer of the layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ContourFill.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefLayers.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// 4000 cells of 0.1 make a side of 400 mm, the field LayerBenchGlyphs lays its glyphs over; the
// two constants and that layout belong together.
constexpr int kLayerBenchSide = 4000;
constexpr f32 kLayerBenchStep = 0.1f;

// The modules live inside the scratch directory's lifetime: scratch, a member, is built before the
// constructor body runs and destroyed only after FinalModules has returned.
struct LayerBenchRun {
    ScratchDir scratch;
    LayerBenchRun() {
        InitModules();
        WireProgram();
    }
    ~LayerBenchRun() { FinalModules(); }
};

// 2000 glyphs of an outer ring (60 points) and a counter (38 points) with
// their closing records: 200,000 records over 400 x 400 mm.
std::vector<std::vector<std::pair<f32, f32>>> LayerBenchGlyphs() {
    std::vector<std::vector<std::pair<f32, f32>>> contours;
    for (int g = 0; g < 2000; ++g) {
        // Glyphs stand 50 to a row, 8 apart, in 40 rows 9.75 apart: g = 51 is column 1 of row 1,
        // at (13, 15.75).
        const f32 cx = 5.0f + 8.0f * f32(g % 50), cy = 6.0f + 9.75f * f32(g / 50);
        for (int ring = 0; ring < 2; ++ring) {
            const int n = ring == 0 ? 60 : 38;
            const f32 rx = ring == 0 ? 3.5f : 1.8f, ry = ring == 0 ? 4.4f : 2.6f;
            std::vector<std::pair<f32, f32>> c;
            for (int k = 0; k < n; ++k) {
                const f64 a = 2.0 * M_PI * k / n;
                // Stretches x only, by 0.85 to 1.15 with five waves round the ring; g shifts the
                // phase so that glyphs differ. Both rings of a glyph share the phase, and the
                // counter stays inside: at most 1.8 * 1.15 = 2.07 wide against at least 3.5 * 0.85
                // = 2.975.
                const f32 wobble = 1.0f + 0.15f * f32(std::sin(5.0 * a + g));
                c.push_back({cx + rx * wobble * f32(std::cos(a)), cy + ry * f32(std::sin(a))});
            }
            contours.push_back(c);
        }
    }
    return contours;
}

std::vector<TVectorRecord> LayerBenchRecords(const std::vector<std::vector<std::pair<f32, f32>>>& contours) {
    std::vector<TVectorRecord> records;
    for (const auto& c : contours) {
        // Kind 11 opens a ring and 10 continues it, so neighbouring rings are not joined. The
        // record after the loop repeats the first point to close the ring: 38 points become 39
        // records.
        for (std::size_t k = 0; k < c.size(); ++k) records.push_back({u8(k == 0 ? 11 : 10), c[k].first, c[k].second, 0.0f});
        records.push_back({10, c[0].first, c[0].second, 0.0f});
    }
    return records;
}

void LayerBenchRelief() {
    TReliefHeader h{};
    InitReliefHeader(h, kLayerBenchSide, kLayerBenchSide, 0, 2000, kLayerBenchStep, kLayerBenchStep, 0.001f, 0, 0, 0,
                     "BENCH");
    std::vector<i16> row(kLayerBenchSide);
    if (FILE* f = std::fopen("RELAR0.TMR", "wb")) {
        std::fwrite(&h, sizeof h, 1, f);
        for (int j = 0; j < kLayerBenchSide; ++j) {
            // The sum reaches 3999 * 10 = 39990, too much for an i16, so the remainder is taken in
            // int before the cast; the result, 0 to 1999, stays within the header's range.
            for (int k = 0; k < kLayerBenchSide; ++k) row[std::size_t(k)] = i16((j * 7 + k * 3) % 2000);
            std::fwrite(row.data(), 2, row.size(), f);
        }
        std::fclose(f);
    }
}

i64 LayerBenchFilled(const TReliefRaster& layer, i16 value) {
    i64 n = 0;
    for (i32 i = 0; i < layer.Rows(); ++i)
        for (i32 k = 0; k < layer.Columns(); ++k) n += layer.Row(i)[k] == value;
    return n;
}

void BM_FillContours(benchmark::State& state) {
    LayerBenchRun run;
    // The relief has to be on disk before OpenLayer, which is passed no dimensions.
    LayerBenchRelief();
    const auto glyphs = LayerBenchGlyphs();
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    i64 filled = 0;
    for (auto _ : state) {
        // Resetting the layer, building the records and finding their extent stay off the clock,
        // and no pass starts from cells or records an earlier one left behind.
        state.PauseTiming();
        FillLayer(layer, kReliefUnset);
        std::vector<TVectorRecord> records = LayerBenchRecords(glyphs);
        i32 count = i32(records.size());
        TExtent2D extent;
        RecordsExtent(records.data(), count, extent);
        state.ResumeTiming();
        FillContours(layer, row, records, count, extent, 500, 1);
        state.PauseTiming();
        filled = LayerBenchFilled(layer, 500);
        // The timer must be running when the loop comes round, because the next pass starts with
        // PauseTiming.
        state.ResumeTiming();
    }
    state.counters["records"] = f64(LayerBenchRecords(glyphs).size());
    state.counters["filled"] = f64(filled);
    // The rate counts the whole grid, 16,000,000 cells a pass, as the peer's does; the cells that
    // really took the value 500 are in "filled".
    state.counters["cells/s"] = benchmark::Counter(f64(kLayerBenchSide) * kLayerBenchSide, benchmark::Counter::kIsIterationInvariantRate);
    FreeLayer(layer);
}

// The peer: skimage.draw.polygon of the same outlines on the same grid.
void BM_FillContoursPeerSkimage(benchmark::State& state) {
    LayerBenchRun run;
    const auto glyphs = LayerBenchGlyphs();
    if (FILE* f = std::fopen("outlines.bin", "wb")) {
        for (const auto& c : glyphs) {
            // Each ring is a 4-byte count, then that many x, y pairs of 4-byte floats, with the
            // closing point included: 60 points give a count of 61 and 492 bytes.
            const i32 n = i32(c.size()) + 1;
            std::fwrite(&n, 4, 1, f);
            for (const auto& p : c) std::fwrite(&p, 4, 2, f);
            std::fwrite(&c[0], 4, 2, f);
        }
        std::fclose(f);
    }
    const std::string cmd = "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/relief_fill_peer.py' outlines.bin " +
                            std::to_string(kLayerBenchSide) + " " + std::to_string(kLayerBenchSide) + " 0 0 0.1 0.1";
    for (auto _ : state) {
        // Stays -1 if the pipe does not open or no number can be read, and either case skips the
        // benchmark.
        f64 seconds = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 with skimage is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["cells/s"] = benchmark::Counter(f64(kLayerBenchSide) * kLayerBenchSide, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CloseLayerMerge(benchmark::State& state) {
    LayerBenchRun run;
    LayerBenchRelief();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh layer is opened for each pass, but the relief is written only once, so later
        // passes merge into what earlier ones produced.
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        // Only even rows get values, 0 to 299; odd rows stay as OpenLayer left them.
        for (i32 i = 0; i < layer.Rows(); i += 2)
            for (i32 k = 0; k < layer.Columns(); ++k) layer.Row(i)[k] = i16(k % 300);
        state.ResumeTiming();
        CloseLayer(layer, -1, cmAdd);
    }
    // One pass counts as the relief file's size: a 128-byte header and 2 bytes a cell, 32,000,128
    // in all.
    state.SetBytesProcessed(state.iterations() * (128 + 2 * i64(kLayerBenchSide) * kLayerBenchSide));
}

void BM_SmoothLayer(benchmark::State& state) {
    TReliefRaster layer;
    // Works in memory alone, so it needs neither modules nor a relief file; the size must be set
    // before AllocLayerRows.
    layer.header.rows = layer.header.columns = kLayerBenchSide;
    AllocLayerRows(layer);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled off the clock, so that no pass smooths an already smoothed layer.
        for (i32 i = 0; i < layer.Rows(); ++i)
            for (i32 k = 0; k < layer.Columns(); ++k) layer.Row(i)[k] = i16((i * 13 + k * 7) % 3000);
        state.ResumeTiming();
        SmoothLayer(layer, i32(state.range(0)));
    }
    state.counters["cells/s"] = benchmark::Counter(f64(kLayerBenchSide) * kLayerBenchSide, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_FillContours)->Unit(benchmark::kMillisecond);
// Manual time makes the seconds the script prints the measured time, leaving out the start of
// Python.
BENCHMARK(BM_FillContoursPeerSkimage)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
// Wall time, so that waiting for the disk counts too.
BENCHMARK(BM_CloseLayerMerge)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothLayer)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

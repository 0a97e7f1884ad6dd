// Speed of the bit canvas: thin lines beside the screen rasteriser's lines
// on the same segments, wide lines with round joins as the glyph outlines of
// the font modification draw them, a whole file rasterised, and the corner
// restoration of a traced layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "ScratchDir.h"
#include "commands/BitCanvas.h"
#include "commands/TracedCorners.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Raster.h"

using namespace quor;

namespace {

struct TCanvasSegment {
    f32 x0, y0, x1, y1;
};

std::vector<TCanvasSegment> CanvasSegments(int n) {
    std::mt19937 rng(119);
    std::uniform_real_distribution<f32> at(0.0f, 100.0f);
    std::vector<TCanvasSegment> s(static_cast<std::size_t>(n));
    for (TCanvasSegment& q : s) q = {at(rng), at(rng), at(rng), at(rng)};
    return s;
}

TBitCanvas BenchCanvas(f32 pixel) {
    TBitCanvas c;
    c.maxX = 100;
    c.maxY = 100;
    c.pixelSizeX = c.pixelSizeY = pixel;
    c.sizePolicy = kCanvasRefuseLarge;
    InitBitCanvas(c);
    return c;
}

// 1000 segments on a canvas of about 1000 x 1000 pixels.
void BM_CanvasThinLines(benchmark::State& st) {
    TBitCanvas c = BenchCanvas(0.1f);
    const std::vector<TCanvasSegment> segs = CanvasSegments(1000);
    for (auto _ : st)
        for (const TCanvasSegment& q : segs) {
            CanvasMoveTo(c, q.x0, q.y0);
            CanvasLineTo(c, q.x1, q.y1);
        }
    st.SetItemsProcessed(st.iterations() * i64(segs.size()));
}
BENCHMARK(BM_CanvasThinLines);

// The peer: the screen rasteriser's lines over the same pixels.
void BM_ScreenLinesSameSegments(benchmark::State& st) {
    Image img{1008, 1008, 0};
    gfx::Context g;
    g.target = &img;
    g.pen.color = 0xFFFFFF;
    const std::vector<TCanvasSegment> segs = CanvasSegments(1000);
    for (auto _ : st)
        for (const TCanvasSegment& q : segs) {
            gfx::MoveTo(g, i32(q.x0 * 10), i32(q.y0 * 10));
            gfx::LineTo(g, i32(q.x1 * 10), i32(q.y1 * 10));
        }
    st.SetItemsProcessed(st.iterations() * i64(segs.size()));
}
BENCHMARK(BM_ScreenLinesSameSegments);

// Polylines of 0.5 mm half width (5 pixels): quadrilaterals and discs.
void BM_CanvasWideLines(benchmark::State& st) {
    TBitCanvas c = BenchCanvas(0.1f);
    const std::vector<TCanvasSegment> segs = CanvasSegments(200);
    for (auto _ : st) {
        CanvasMoveToWide(c, segs[0].x0, segs[0].y0, 0.5f);
        for (const TCanvasSegment& q : segs) CanvasWideLineTo(c, q.x1, q.y1, 0.5f);
    }
    st.SetItemsProcessed(st.iterations() * i64(segs.size()));
}
BENCHMARK(BM_CanvasWideLines);

std::vector<TVectorRecord> CanvasCircles(int points) {
    std::vector<TVectorRecord> r;
    for (int i = 0; i < points; ++i) {
        const int ring = i / 500, k = i % 500;
        const double a = 2 * M_PI * k / 499, rad = 2 + (ring % 40);
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(50 + rad * std::cos(a)), f32(50 + rad * std::sin(a))));
    }
    return r;
}

void BM_RasteriseVectorFile(benchmark::State& st) {
    quor::bench::ScratchDir dir;
    const std::vector<TVectorRecord> recs = CanvasCircles(int(st.range(0)));
    quor::bench::WriteRecordFile("RASTER.TMP", recs.data(), 13, recs.size());
    const f32 width = f32(st.range(1)) / 100.0f;
    for (auto _ : st) {
        TBitCanvas c = BenchCanvas(0.05f);
        RasteriseVectorFile(c, "RASTER.TMP", false, width);
        benchmark::DoNotOptimize(c.blocks.data());
    }
    st.SetItemsProcessed(st.iterations() * i64(recs.size()));
}
BENCHMARK(BM_RasteriseVectorFile)->Args({100000, 0})->Args({20000, 20})->Unit(benchmark::kMillisecond);

// A traced staircase layer of about 100,000 points.
void BM_RestoreTracedCorners(benchmark::State& st) {
    quor::bench::ScratchDir dir;
    const double p = 25.4 / 300;
    std::vector<TVectorRecord> recs;
    for (int ring = 0; ring < 40; ++ring) {
        const double rad = 3 + 0.6 * ring;
        int x = int(rad / p), y = 0;
        recs.push_back(MakeRecord(11, f32((x + 0) * p + 50), f32(50)));
        // The pixel boundary of a circle walked as a staircase.
        for (int k = 1; k <= 2500; ++k) {
            const double a = 2 * M_PI * k / 2500;
            const int nx = int(std::lround(rad * std::cos(a) / p)), ny = int(std::lround(rad * std::sin(a) / p));
            if (nx != x) recs.push_back(MakeRecord(10, f32(nx * p + 50), f32(y * p + 50)));
            if (ny != y) recs.push_back(MakeRecord(10, f32(nx * p + 50), f32(ny * p + 50)));
            x = nx;
            y = ny;
        }
    }
    quor::bench::WriteRecordFile("TRACED.TMP", recs.data(), 13, recs.size());
    for (auto _ : st) RestoreTracedCorners("TRACED.TMP", "OUT.TMP", u8(st.range(0)), f32(p), 2);
    st.SetItemsProcessed(st.iterations() * i64(recs.size()));
}
BENCHMARK(BM_RestoreTracedCorners)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

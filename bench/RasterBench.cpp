// Speed of the rasteriser's hot paths on a 1280 x 1024 framebuffer.
#include <benchmark/benchmark.h>

#include "platform/Raster.h"
#include "platform/TextRender.h"

using namespace quor;

namespace {

// Measures lines, fills, an ellipse and text drawn through a gfx::Context into memory. Each
// benchmark builds its own Screen before its loop, so allocating the image is not timed, and draws
// over the same pixels round after round without clearing them. The context holds a pointer to the
// image beside it, so a copied Screen would still draw into the first one.
struct Screen {
    Image img{1280, 1024, 0};
    gfx::Context c;
    Screen() { c.target = &img; c.pen.color = 0xFF00FF; c.brush.color = 0x00FF00; }
};

void BM_LinesCopy(benchmark::State& st) {
    Screen s;
    i32 k = 0;
    for (auto _ : st) {
        gfx::MoveTo(s.c, k % 1280, 0);
        gfx::LineTo(s.c, 1279 - k % 1280, 1023);
        ++k;
    }
    // Items are the rows a line spans, not its pixels: the first line runs from (0, 0) to (1279,
    // 1023) and is wider than it is high.
    st.SetItemsProcessed(st.iterations() * 1024);
}
BENCHMARK(BM_LinesCopy);

void BM_LinesXorDashed(benchmark::State& st) {
    Screen s;
    s.c.rop = gfx::kRopXorPen;
    s.c.pen.style = gfx::kPenDash;
    i32 k = 0;
    for (auto _ : st) {
        gfx::MoveTo(s.c, 0, k % 1024);
        gfx::LineTo(s.c, 1279, 1023 - k % 1024);
        ++k;
    }
    // Counts the 1280 columns each line spans, dash gaps included.
    st.SetItemsProcessed(st.iterations() * 1280);
}
BENCHMARK(BM_LinesXorDashed);

void BM_FillScreen(benchmark::State& st) {
    Screen s;
    for (auto _ : st) gfx::FillRect(s.c, 0, 0, 1279, 1023);
    st.SetItemsProcessed(st.iterations() * 1280 * 1024);
}
BENCHMARK(BM_FillScreen);

void BM_Ellipse(benchmark::State& st) {
    Screen s;
    for (auto _ : st) gfx::Ellipse(s.c, 100, 100, 900, 700);
}
BENCHMARK(BM_Ellipse);

void BM_TextLine(benchmark::State& st) {
    Screen s;
    text::FontKey f{"Courier New", 16, 8, 0};
    std::u32string line = U"The quick brown fox jumps over the lazy dog 0123456789";
    for (auto _ : st) text::DrawText(s.c, f, 10, 100, text::kLeft, text::kTop, line);
    st.SetItemsProcessed(st.iterations() * i64(line.size()));
}
BENCHMARK(BM_TextLine);

}  // namespace

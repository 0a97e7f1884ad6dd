// The two runs over a full text store of 4,001 lines: converting them into
// the layer files (lines and records per second) and drawing them into the
// headless view (ms per run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "HeadlessScreen.h"
#include "platform/HeadlessBackend.h"
#include "ScratchDir.h"

using namespace quor;
using quor::bench::ScratchDir;

namespace {

constexpr int kLines = kMaxTextLines;

void WriteFile(const char* name, const std::string& bytes) {
    if (FILE* f = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// B.QZE: capitals, digits and the blank, each glyph a zigzag of four strokes
// of four points (about a Hershey capital's size).
void WriteFont() {
    TQzeFontBuilder b;
    InitFontBuilder(b, "bench");
    BuilderSetAdvance(b, ' ', 5);
    for (int c = '0'; c <= 'Z'; ++c) {
        BuilderSetAdvance(b, c, 8);
        for (int s = 0; s < 4; ++s) {
            BuilderMove(b, c, s * 2, 0);
            BuilderLine(b, c, s * 2 + 1, 10);
            BuilderLine(b, c, s * 2 + 2, 0);
            BuilderLine(b, c, s * 2 + 1, 5);
        }
    }
    const std::string image = FontImage(b);
    WriteFile("B.QZE", image);
}

// 4,001 lines of 20 characters on layers 1..8 over a 400 x 300 mm plate,
// every fifth on an arc, every seventh mirrored.
void WriteStore() {
    TTextBlockHeader h{};
    h.lineCount = kLines;
    h.Gr = 150;
    h.Kl = 75;
    h.Ho = 50;
    h.Ti = 50;
    h.Ve = 150;
    h.Ne = 10;
    h.Wa = 1;
    h.value65 = 110;
    h.Sp = 150;
    h.Sv = 10;
    h.Nr = 1;
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    for (int n = 0; n < kLines; ++n) {
        TTextLine l{};
        InitTextParams(reinterpret_cast<u8*>(&l));
        l.font = "B.QZE";
        char text[32];
        std::snprintf(text, sizeof text, "ENGRAVING LINE %05d", n);
        l.text = text;
        l.x = f32(10 + (n * 37) % 300);
        l.y = f32(10 + (n * 53) % 280);
        l.height = 4;
        l.layer = u16(1 + n % 8);
        if (n % 5 == 0) l.radius = 60;
        if (n % 7 == 0) l.widthFactor = -1;
        s.append(reinterpret_cast<const char*>(&l), sizeof l);
        s.append(std::size_t(kTextExtraSize), '\0');
    }
    WriteFile("HS01.TMP", s);
}

void BM_TextLinesToLayers(benchmark::State& st) {
    ScratchDir dir;
    InitModules();
    WireProgram();
    WriteFont();
    WriteStore();
    i64 records = 0;
    for (auto _ : st) {
        st.PauseTiming();
        for (int n = 1; n <= 8; ++n) CreateEmptyFile(LayerTmpName(n));
        st.ResumeTiming();
        TextLinesToLayers(false);
        st.PauseTiming();
        for (int n = 1; n <= 8; ++n) records += LayerRecordCounts[n];
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * kLines);
    st.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

void BM_DrawAllTextLines(benchmark::State& st) {
    ScratchDir dir;
    bench::HeadlessScreen screen;
    bench::HeadlessScreen::PlaceView();
    WriteFont();
    WriteStore();
    for (auto _ : st) DrawAllTextLines();
    st.SetItemsProcessed(st.iterations() * kLines);
    SetActiveBackend(nullptr);
}

BENCHMARK(BM_TextLinesToLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAllTextLines)->Unit(benchmark::kMillisecond);

}  // namespace

// The two runs over the whole text store: drawing every line into the view
// and converting the lines into the layer files. A line the layout refuses
// is skipped, never the end of the store.
#include "fonts/TextLayoutSupport.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "toolpath/CamInput.h"

namespace quor::test {
namespace {

constexpr u32 kBack = 0x010203;

class TextStoreRuns : public HeadlessTest {
protected:
    TextStoreRuns() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetFontTestState();
        WriteAll(RunPath("T.QZE"), TestFontBytes());
        FreeFontCache();
        LoadTestPalette();
        // 4 px per mm, world (0, 0) at (40, 450), world window 140 x 105.
        PlaceView(kView640);
        ViewBackColor = 15;
        ClearScreen(kBack);
    }
    // Six lines "AB" at x 10, y 10, 25, ..., 85 on layer 1.
    static std::vector<TTextLine> SixLines() {
        std::vector<TTextLine> lines;
        for (int n = 0; n < 6; ++n) lines.push_back(TestLine("AB", 76, 10, f32(10 + 15 * n)));
        return lines;
    }
    void WriteStore(const std::vector<TTextLine>& lines) {
        WriteAll(RunPath("HS01.TMP"), StoreBytes(TestHeader(), lines));
    }
    // Pixels of the line's layer colour in the box of a line "AB" at y.
    int GlyphPixels(f32 y, int layer = 1) {
        const u32 colour = TestPaletteColour(LayerColor(i16(layer)));
        return CountPixels(colour, 40 + 4 * 10, 450 - i32(4 * (y + 10)), 40 + 4 * 26, 450 - i32(4 * y));
    }
    // The strokes TextLineToVectors gives for the lines, one after another.
    std::string Expected(const std::vector<TTextLine>& lines) {
        std::string bytes;
        const TTextBlockHeader h = TestHeader(int(lines.size()));
        for (const TTextLine& l : lines) {
            i32 ch = 0;
            OpenChannel("ONE.TMP", 2, ch, 2);
            TTextLine work = l;
            TTextFrame frame{};
            ComputeTextLineFrame(h, work, frame, false, 0, 0);
            TextLineToVectors(h, work, frame, ch);
            CloseChannel(ch);
            bytes += ReadAll(RunPath("ONE.TMP"));
        }
        return bytes;
    }
};

// What makes line 3 of six unusable for the layout.
std::vector<std::pair<const char*, void (*)(TTextLine&)>> Spoilers() {
    return {{"height", [](TTextLine& l) { l.height = 0.001f; }},
            {"layer", [](TTextLine& l) { l.layer = 77; }},
            {"angle", [](TTextLine& l) { l.angle = 1e30f; }},
            {"arc", [](TTextLine& l) {
                 l.radius = -6;
                 l.alignment = 204;
             }}};
}

TEST_F(TextStoreRuns, AnUnusableLineIsSkippedAndTheStoreStaysAsItWas) {
    for (const auto& [what, spoil] : Spoilers()) {
        std::vector<TTextLine> lines = SixLines();
        spoil(lines[2]);
        WriteStore(lines);
        const std::string before = ReadAll(RunPath("HS01.TMP"));

        ClearScreen(kBack);
        DrawAllTextLines();
        EXPECT_EQ(ReadAll(RunPath("HS01.TMP")), before) << what;
        for (int n = 0; n < 6; ++n) {
            if (n == 2) {
                EXPECT_EQ(GlyphPixels(lines[2].y), 0) << what;
            } else {
                EXPECT_GT(GlyphPixels(lines[std::size_t(n)].y), 20) << what << " line " << n + 1;
            }
        }

        EraseIfExists(LayerTmpName(1));
        EXPECT_EQ(TextLinesToLayers(false), 5) << what;
        EXPECT_EQ(ReadAll(RunPath("HS01.TMP")), before) << what;
        const std::vector<TTextLine> drawn = {lines[0], lines[1], lines[3], lines[4], lines[5]};
        const std::string layer = ReadAll(RunPath("Layer1.TMP"));
        EXPECT_EQ(layer, Expected(drawn)) << what;
        EXPECT_EQ(LayerRecordCounts[1], i32(layer.size() / 13)) << what;
    }
}

TEST_F(TextStoreRuns, HiddenLayersSmallLinesAndTheFrameSwitch) {
    std::vector<TTextLine> lines = SixLines();
    lines[1].layer = 2;
    lines[4].height = 1;  // 4 pixels high: frame only while frames are shown
    lines[4].y = 70;
    WriteStore(lines);
    LayerVisible[2] = 0;
    DrawAllTextLines();
    EXPECT_EQ(GlyphPixels(lines[1].y, 2), 0);
    EXPECT_GT(GlyphPixels(lines[0].y), 20);
    const u32 frameColour = TestPaletteColour(3);
    const i32 small = 450 - 4 * 70;
    EXPECT_GT(CountPixels(frameColour, 80, small - 6, 144, small + 1), 0);
    EXPECT_EQ(CountPixels(TestPaletteColour(LayerColor(1)), 80, small - 6, 144, small + 1), 0);

    ShowTextFrames = 0;
    ClearScreen(kBack);
    DrawAllTextLines();
    EXPECT_GT(CountPixels(TestPaletteColour(LayerColor(1)), 80, small - 6, 144, small + 1), 0);
    EXPECT_EQ(CountPixels(frameColour, 0, 0, 639, 479), 0);
}

// Esc after the seventh line with the reset flag: the lines converted leave
// the store, the others (and the refused one) stay, in order.
TEST_F(TextStoreRuns, EscWithResetKeepsTheLinesNotConverted) {
    std::vector<TTextLine> lines;
    for (int n = 0; n < 10; ++n) lines.push_back(TestLine(n % 2 ? "AB" : "BA", 76, 10, f32(5 + 9 * n)));
    lines[2].height = 0.001f;
    WriteStore(lines);
    const std::string before = ReadAll(RunPath("HS01.TMP"));
    KernelSignals.escPressed = [] { return true; };
    EraseIfExists(LayerTmpName(1));
    EXPECT_EQ(TextLinesToLayers(true), 6);
    EXPECT_EQ(ReadAll(RunPath("Layer1.TMP")),
              Expected({lines[0], lines[1], lines[3], lines[4], lines[5], lines[6]}));
    const std::string after = ReadAll(RunPath("HS01.TMP"));
    ASSERT_EQ(after.size(), std::size_t(kTextHeaderSize + 4 * kTextSlotSize));
    TTextBlockHeader h;
    std::memcpy(&h, after.data(), sizeof h);
    EXPECT_EQ(+h.lineCount, 4);
    for (int k = 0; k < 4; ++k) {
        const int from = k == 0 ? 2 : 6 + k;
        EXPECT_EQ(after.substr(std::size_t(kTextHeaderSize + k * kTextSlotSize), kTextSlotSize),
                  before.substr(std::size_t(kTextHeaderSize + from * kTextSlotSize), kTextSlotSize))
            << "kept line " << k + 1;
    }
    EXPECT_EQ(+TextBlockHeader.lineCount, 4);

    // Without Esc every line goes and the store is empty.
    KernelSignals.escPressed = [] { return false; };
    WriteStore(SixLines());
    EXPECT_EQ(TextLinesToLayers(true), 6);
    EXPECT_EQ(ReadAll(RunPath("HS01.TMP")).size(), std::size_t(kTextHeaderSize));
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// The CAM input of a layer lays its stored lines out through the program's
// wiring, as TextLineToVectors does.
TEST_F(LayoutTest, CamInputLaysTheLayersTextsOut) {
    std::vector<TTextLine> lines = {TestLine("AB", 76, 5, 5), TestLine("VA", 90, 40, 30)};
    lines[1].widthFactor = -1;
    lines.push_back(TestLine("BB", 76, 0, 60));
    lines[2].layer = 2;
    WriteAll(RunPath("HS01.TMP"), StoreBytes(TestHeader(), lines));
    CreateEmptyFile(LayerTmpName(1));
    VectorBuffers(1, false);
    LayerWithTextsToFile("CAM.TMP", 1);
    std::string want;
    for (int k = 0; k < 2; ++k) {
        i32 ch = 0;
        OpenChannel("ONE.TMP", 2, ch, 2);
        TextLineToChannel(TestHeader(3), lines[std::size_t(k)], ch, 0);
        CloseChannel(ch);
        want += ReadAll(RunPath("ONE.TMP"));
    }
    EXPECT_GT(want.size(), 13u * 8);
    EXPECT_EQ(ReadAll(RunPath("CAM.TMP")), want);
}

}  // namespace
}  // namespace quor::test

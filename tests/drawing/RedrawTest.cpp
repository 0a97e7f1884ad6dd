// The redraw of the view: the background that replaces a mode at the size
// and palette bounds, the extent a zoom to extents takes per mode, the zoom
// factors and the pan steps against the layout limits, what every mode
// paints (a PNG each), the current layer on top, hidden layers, the red
// selection, dotted help lines, crossing marks, one arrow per 5 pixels, the
// repaint hook, and a command's pending error code over the redraw and an
// Esc during it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/TrackDisplayCommands.h"
#include "drawing/ViewCommands.h"
#include "fonts/TextPicking.h"
#include "foundation/base/CamState.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "support/Headless.h"
#include "support/TextStoreFiles.h"
#include "support/ViewSetup.h"
#include "toolpath/CrossingMarksRecord.h"

namespace quor::test {
namespace {

// ---- The background that replaces a mode ---------------------------------------------------

TEST(RedrawMode, BackgroundsAtTheSizeAndPaletteBounds) {
    struct Row {
        u8 options;
        i64 relief, scan, picture;
        i32 colours;
        u8 mode;
    } rows[] = {
        {kShowRelief, 129, 0, 0, 31, 5},      {kShowRelief, 128, 0, 0, 245, 2},
        {kShowRelief, 129, 0, 0, 30, 2},      {kShowScan, 0, 5, 0, 0, 12},
        {kShowScan, 0, 4, 0, 245, 2},         {kShowPicture, 0, 0, 129, 31, 14},
        {kShowPicture, 0, 0, 128, 245, 2},    {kShowPicture, 0, 0, 129, 30, 2},
        {kShowRelief | kShowScan | kShowPicture, 129, 5, 129, 245, 5},
        {kShowScan | kShowPicture, 129, 5, 129, 245, 12},
        {kShowRelief | kShowPicture, 129, 0, 129, 30, 2},
        {kShowDirections, 129, 5, 129, 245, 2},
    };
    for (const Row& r : rows) {
        TBackgroundFiles f;
        f.relief = r.relief;
        f.scan = r.scan;
        f.picture = r.picture;
        f.paletteColours = r.colours;
        EXPECT_EQ(BackgroundMode(2, ChooseBackground(r.options, f)), r.mode)
            << "options " << int(r.options) << " relief " << r.relief << " scan " << r.scan << " picture "
            << r.picture << " colours " << r.colours;
    }
    EXPECT_EQ(BackgroundMode(0x82, TBackground::None), 2) << "the high bits are dropped";
    EXPECT_EQ(BackgroundMode(0x8D, TBackground::Picture), 14);
}

// ---- The view in a headless framebuffer -----------------------------------------------------

class Redrawing : public HeadlessTest {
protected:
    Redrawing() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        LoadTestPalette();
        PlaceView(kView640);
        ViewBackColor = 15;
        ZoomToBox(LayoutLimits);
    }
    // The pixel of world point (x, y).
    u32 At(f32 x, f32 y) {
        i16 sx, sy;
        WorldToScreen(x, y, sx, sy);
        return Pixel(sx, sy);
    }
    u32 Colour(int code) { return TestPaletteColour(code); }
    static Records Line(f32 x0, f32 y0, f32 x1, f32 y1) { return {MakeRecord(11, x0, y0), MakeRecord(10, x1, y1)}; }
    void Layers(std::initializer_list<Records> layers) {
        int n = 0;
        for (const Records& r : layers) WriteRecords("Layer" + std::to_string(n++) + ".TMP", r);
        for (; n < 4; ++n) WriteRecords("Layer" + std::to_string(n) + ".TMP", {});
        CountAllLayerRecords();
    }
    void Select(const Records& r) {
        WriteRecords(kSelectionFile, r);
        SelectionPresent = r.empty() ? 0 : 1;
    }
    void Png(const std::string& name) { Backend().DumpPng(RunPath(name)); }
    static bool SameBox(const TExtent2D& a, const TExtent2D& b) {
        return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
    }
    static std::string Text(const TExtent2D& e) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "(%g %g %g %g)", double(e.min.x), double(e.min.y), double(e.max.x),
                      double(e.max.y));
        return buf;
    }
};

TEST_F(Redrawing, ChooseRedrawModeTakesAPictureOnlyWhenItsFileIsThere) {
    ViewOptions = kShowPicture;
    PaletteEntryCount = 245;
    u8 mode = 2;
    ChooseRedrawMode(mode);
    EXPECT_EQ(mode, 2) << "picture wanted, Hintergr.TMH missing";
    WriteAll(RunPath(kPictureFile), std::string(129, 'p'));
    mode = 0x82;
    ChooseRedrawMode(mode);
    EXPECT_EQ(mode, 14);
    EXPECT_EQ(BackgroundPaletteState, kBackgroundPaletteInUse);
    ViewOptions = 0;
    mode = 0x82;
    ChooseRedrawMode(mode);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(BackgroundPaletteState, 0);
}

TEST_F(Redrawing, TheReliefWorkspaceViewKeepsItsModeUnderABackground) {
    // A relief shown under the drawing's contours: the relief workspace's
    // own view (mode 7, a paint inside it) stays the relief.
    ViewOptions = kShowRelief;
    PaletteEntryCount = 245;
    WriteAll(RunPath(kReliefFile), std::string(4096, 'r'));
    u8 mode = 2;
    ChooseRedrawMode(mode);
    EXPECT_EQ(mode, kModeRelief);
    mode = kModeReliefSet;
    ChooseRedrawMode(mode);
    EXPECT_EQ(mode, kModeReliefSet);
    ViewOptions = 0;
}

TEST_F(Redrawing, ZoomToExtentsTakesTheExtentOfTheMode) {
    const TExtent2D limits = LayoutLimits;
    struct Case {
        const char* what;
        Records layer0, selection;
        u8 mode;
        std::optional<TExtent2D> box;  // none: the view stays
    } cases[] = {
        {"empty drawing, mode 2: the layout limits", {}, {}, 2, limits},
        {"mode 2: united with the limits", Line(10, 10, 150, 40), {}, 2, MakeBox(0, 0, 150, 75)},
        {"mode 2: with the selection", Line(10, 10, 60, 40), Line(-20, 5, 30, 90), 2, MakeBox(-20, 0, 100, 90)},
        {"mode 0: the layers alone", Line(10, 10, 60, 40), {}, 0, MakeBox(10, 10, 60, 40)},
        {"mode 13 without a selection", Line(10, 10, 60, 40), {}, 13, std::nullopt},
        {"mode 13: the selection", Line(10, 10, 60, 40), Line(20, 20, 30, 35), 13, MakeBox(20, 20, 30, 35)},
        {"mode 1: the given file", {}, {}, 1, MakeBox(5, 6, 7, 9)},
        {"mode 23: the limits", Line(10, 10, 60, 40), {}, 23, limits},
        {"mode 7: no relief, no change", Line(10, 10, 60, 40), {}, 7, std::nullopt},
        {"mode 0: a single point leaves the view", Line(10, 10, 10, 10), {}, 0, std::nullopt},
    };
    WriteRecords("Given.TMP", Line(5, 6, 7, 9));
    for (const Case& c : cases) {
        Layers({c.layer0});
        Select(c.selection);
        const TExtent2D before = MakeBox(1, 2, 3, 4);
        ViewBox = before;
        ViewWindowSet = 1;
        CamError = 0;
        ZoomToExtents("Given.TMP", c.mode);
        EXPECT_EQ(CamError, 0) << c.what << ": empty layer files are no read error";
        const TExtent2D want = c.box.value_or(before);
        EXPECT_TRUE(SameBox(ViewBox, want)) << c.what << ": " << Text(ViewBox) << " instead of " << Text(want);
    }
}

TEST_F(Redrawing, ZoomFactorsAreMeasuredOnTheLimits) {
    Layers({});
    ZoomByFactor(0.5f);
    EXPECT_TRUE(SameBox(ViewBox, LayoutLimits)) << "100%: " << Text(ViewBox);
    // The limits fill the view in its tighter direction.
    EXPECT_LE(ViewOriginX, 0.0f);
    EXPECT_GE(ViewMaxX, 100.0f);
    EXPECT_NEAR((ViewMaxY - ViewOriginY) * ViewScaleY, 420.0f, 1.0f);
    ZoomByFactor(5.0f);
    EXPECT_TRUE(SameBox(ViewBox, MakeBox(-450, -337.5f, 550, 412.5f))) << "10%: " << Text(ViewBox);
    EXPECT_FLOAT_EQ(ViewBox.max.x - ViewBox.min.x, 10 * 100.0f);
    EXPECT_EQ(ViewWindowSet, 1);
}

TEST_F(Redrawing, PanningStopsOnceTheWindowIsPastTheLimitsEdge) {
    Layers({});
    for (const u8 direction : {u8(4), u8(6), u8(2), u8(8)}) {
        ZoomByFactor(0.1f);  // 500%: 20 x 15 mm in the middle
        std::vector<TExtent2D> windows = {ViewBox};
        for (int step = 0; step < 40; ++step) {
            PanView(direction);
            if (SameBox(ViewBox, windows.back())) break;
            windows.push_back(ViewBox);
        }
        ASSERT_GE(windows.size(), 3u) << "direction " << int(direction);
        ASSERT_LT(windows.size(), 40u) << "direction " << int(direction);
        const TExtent2D& last = windows.back();
        const TExtent2D& before = windows[windows.size() - 2];
        switch (direction) {
        case 4:
            EXPECT_LT(f32(last.min.x), 0.0f);
            EXPECT_GE(f32(before.min.x), 0.0f);
            break;
        case 6:
            EXPECT_GT(f32(last.max.x), 100.0f);
            EXPECT_LE(f32(before.max.x), 100.0f);
            break;
        case 2:
            EXPECT_GT(f32(last.max.y), 75.0f);
            EXPECT_LE(f32(before.max.y), 75.0f);
            break;
        default:
            EXPECT_LT(f32(last.min.y), 0.0f);
            EXPECT_GE(f32(before.min.y), 0.0f);
            break;
        }
        // The step is 0.7 of the visible window.
        EXPECT_NEAR(std::abs(windows[1].min.x - windows[0].min.x) + std::abs(windows[1].min.y - windows[0].min.y),
                    0.7f * (direction == 4 || direction == 6 ? ViewMaxX - ViewOriginX : ViewMaxY - ViewOriginY),
                    0.01f);
    }
    // Diagonal: both axes move while both edges allow it.
    ZoomByFactor(0.1f);
    const TExtent2D start = ViewBox;
    PanView(9);
    EXPECT_GT(f32(ViewBox.min.x), f32(start.min.x));
    EXPECT_LT(f32(ViewBox.min.y), f32(start.min.y));
}

TEST_F(Redrawing, EveryModePaintsItsContents) {
    // Layer 2 (current, colour 2) at y 20, the given file at y 40, W-layer 3
    // (colour 3) at y 60 and the selection at y 70.
    CurrentLayer = 2;
    Layers({{}, {}, Line(10, 20, 90, 20)});
    WriteRecords("Given.TMP", Line(10, 40, 90, 40));
    WriteRecords("WLayer3.TMP", Line(10, 60, 90, 60));
    TToolRecord tool = DefaultTrackTool();  // the current layer's tool for mode 13
    tool.FrS = 1.0f;
    tool.usedMark = 1;
    std::vector<u8> tools(3 * sizeof tool);
    std::memcpy(tools.data() + 2 * sizeof tool, &tool, sizeof tool);
    WriteParamRecord(15, tools.data(), i32(tools.size()));
    u8 record7[kWLayerUsedByte + 16] = {};
    record7[kWLayerUsedByte + 3] = 1;
    WriteParamRecord(7, record7, i32(sizeof record7));
    Select(Line(10, 70, 90, 70));
    const int grey = ContrastGreyColor(ViewBackColor);
    struct Case {
        u8 mode;
        int layer, file, wlayer;  // the colour at each line, -1: none
    } cases[] = {
        {0, 2, -1, -1},  {1, -1, 2, -1}, {2, 2, -1, -1},    {3, -1, grey, 3}, {4, -1, grey, 3},
        {10, -1, grey, 3}, {11, -1, 2, -1}, {13, -1, grey, -1}, {20, -1, 2, -1}, {21, -1, 2, -1},
        {24, -1, 2, -1}, {25, 2, -1, -1},
    };
    for (const Case& c : cases) {
        DrawViewBackground();
        RedrawWithMode("Given.TMP", c.mode, 0x80);
        const u32 back = At(50, 30);
        Png("redraw-mode-" + std::to_string(c.mode) + ".png");
        EXPECT_EQ(ViewKind, c.mode);
        auto check = [&](f32 y, int colour, const char* what) {
            if (colour >= 0) {
                EXPECT_EQ(At(50, y), Colour(colour)) << "mode " << int(c.mode) << ": " << what;
            } else {
                EXPECT_EQ(At(50, y), back) << "mode " << int(c.mode) << ": no " << what;
            }
        };
        check(20, c.layer, "layer");
        check(40, c.file, "given file");
        check(60, c.wlayer, "W-layer");
        EXPECT_EQ(At(50, 70), Colour(12)) << "mode " << int(c.mode) << ": the selection";
    }
    // Mode 13's track lies under the grey line: wider than the line.
    DrawViewBackground();
    RedrawWithMode("Given.TMP", 13, 0x80);
    EXPECT_EQ(At(50, 40.4f), Colour(2));
}

TEST_F(Redrawing, TheCurrentLayerLiesOnTopAndHiddenLayersStayAway) {
    // Layer 0 across y 30, layer 1 up x 50, crossing at (50, 30); layer 2
    // at y 50 hidden.
    Layers({Line(10, 30, 90, 30), Line(50, 10, 50, 60), Line(10, 50, 90, 50)});
    LayerVisible[2] = 0;
    Select(Line(10, 65, 90, 65));
    for (const u8 current : {u8(0), u8(1)}) {
        CurrentLayer = current;
        RedrawScreen(2);
        Png("redraw-current-" + std::to_string(current) + ".png");
        EXPECT_EQ(At(50, 30), Colour(LayerColor(current))) << "current layer " << int(current);
        EXPECT_EQ(At(30, 30), Colour(LayerColor(0)));
        EXPECT_EQ(At(50, 15), Colour(LayerColor(1)));
        EXPECT_NE(At(30, 50), Colour(LayerColor(2))) << "hidden";
        EXPECT_EQ(At(30, 65), Colour(12)) << "the selection in red";
    }
}

TEST_F(Redrawing, HelpLinesAreDottedAndCrossingMarksShow) {
    Layers({});
    THelpLineTable lines{};
    for (f32& v : lines.vertical) v = -10000.0f;
    for (f32& v : lines.horizontal) v = -10000.0f;
    lines.vertical[0] = 25.0f;
    lines.vertical[2] = 60.0f;  // after the end mark: not drawn
    lines.horizontal[0] = 40.0f;
    lines.shown = 1;
    WriteHelpLineTable(lines);
    TCrossingMarks marks{};
    marks.count = 1;
    marks.x[0] = 70.0f;
    marks.y[0] = 20.0f;
    WriteParamRecord(kCrossingMarksRecord, &marks, i32(sizeof marks));
    RedrawScreen(2);
    Png("redraw-help-lines.png");
    i16 sx, sy;
    WorldToScreen(25, 40, sx, sy);
    const int column = CountPixels(Colour(1), sx, ViewTop + 1, sx, ViewBottom - 1);
    const int row = CountPixels(Colour(1), ViewLeft + 1, sy, ViewRight - 1, sy);
    const int height = ViewBottom - ViewTop - 1, width = ViewRight - ViewLeft - 1;
    EXPECT_GT(column, height / 4) << "drawn";
    EXPECT_LT(column, height * 3 / 4) << "dotted";
    EXPECT_GT(row, width / 4);
    EXPECT_LT(row, width * 3 / 4);
    WorldToScreen(60, 40, sx, sy);
    EXPECT_EQ(CountPixels(Colour(1), sx, ViewTop + 1, sx, ViewBottom - 1), 0) << "past the end mark";
    WorldToScreen(70, 20, sx, sy);
    EXPECT_EQ(CountPixels(Colour(13), sx - 3, sy - 3, sx + 3, sy + 3), 40) << "two squares round the mark";
    // Help lines off: none.
    lines.shown = 0;
    WriteHelpLineTable(lines);
    RedrawScreen(2);
    WorldToScreen(25, 40, sx, sy);
    EXPECT_EQ(CountPixels(Colour(1), sx, ViewTop + 1, sx, ViewBottom - 1), 0);
}

TEST_F(Redrawing, PointsWithinFivePixelsShareOneArrow) {
    // About 5.5 pixels per mm: the points after (50, 30) lie 1.6 and 3.3
    // pixels from it; the spread points 11 pixels apart.
    auto marks = [&](const Records& r) {
        DrawViewBackground();
        WriteRecords("Dirs.TMP", r);
        ShowContourDirections("Dirs.TMP", false);
        return CountPixels(Colour(13), ViewLeft, ViewTop, ViewRight, ViewBottom);
    };
    auto through = [](std::initializer_list<f32> xs) {
        Records r = {MakeRecord(11, 20, 30)};
        for (f32 x : xs) r.push_back(MakeRecord(10, x, 30));
        return r;
    };
    const int ends = marks(through({80}));
    const int one = marks(through({50, 80})) - ends;  // the arrow at (50, 30)
    ASSERT_GT(one, 4);
    EXPECT_EQ(marks(through({50, 50.3f, 50.6f, 80})), ends + one);
    EXPECT_EQ(marks(through({50, 52, 54, 80})), ends + 3 * one);
    Png("redraw-directions.png");
    EXPECT_EQ(marks(Line(200, 30, 500, 30)), 0) << "points outside the window get none";
    DrawViewBackground();
    WriteRecords("Dirs.TMP", through({50, 52, 54, 80}));
    ShowContourDirections("Dirs.TMP", true);
    const int dots = CountPixels(Colour(13), ViewLeft, ViewTop, ViewRight, ViewBottom);
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, ends + 3 * one) << "dots only: small squares, no arrows";
}

TEST_F(Redrawing, TheModeTwoContentHoldsTheStoredTexts) {
    auto pixels = [&](bool blank) {
        WriteAll(RunPath("HS01.TMP"), StoreNeedingRepair(blank));
        Layers({});
        RedrawScreen(2);
        return CountPixels(Colour(LayerColor(0)), ViewLeft, ViewTop, ViewRight, ViewBottom);
    };
    const int blank = pixels(true);
    EXPECT_GT(pixels(false) - blank, 300);
}

int gGlyphViewRedraws = 0;

TEST_F(Redrawing, TheRepaintHookRedrawsTheLastMode) {
    Layers({Line(10, 30, 90, 30)});
    // Kind 6 is the font editor's glyph view: its own redraw, no layers.
    ShellServices.redrawGlyphView = [] { ++gGlyphViewRedraws; };
    struct Case {
        u8 kind;
        bool layers;
        int glyphView;
    } cases[] = {{2, true, 0}, {23, true, 0}, {0, true, 0}, {254, false, 0}, {6, false, 1}};
    for (const Case& c : cases) {
        DrawViewBackground();
        const u32 back = At(50, 30);
        ViewKind = c.kind;
        gGlyphViewRedraws = 0;
        RedrawHook();
        EXPECT_EQ(At(50, 30) != back, c.layers) << "kind " << int(c.kind);
        EXPECT_EQ(gGlyphViewRedraws, c.glyphView) << "kind " << int(c.kind);
    }
}

// ---- The error code a command leaves -------------------------------------------------------

TEST_F(Redrawing, APendingCodeSurvivesEveryPainter) {
    Layers({Line(10, 30, 90, 30)});
    WriteRecords("WLayer0.TMP", Line(10, 30, 90, 30));
    u8 record7[kWLayerUsedByte + 16] = {};
    record7[kWLayerUsedByte] = 1;
    WriteParamRecord(7, record7, i32(sizeof record7));
    struct Painter {
        const char* name;
        void (*run)();
    } painters[] = {
        {"RedrawScreen", [] { RedrawScreen(2); }},
        {"RedrawScreen mode 4", [] { RedrawScreen(4); }},
        {"DrawLayers", [] { DrawLayers(0); }},
        {"DrawWLayerTracks", [] { DrawWLayerTracks(); }},
        {"DrawLayerTrack", [] { DrawLayerTrack(LayerTmpName(0), 0, 9); }},
    };
    for (const Painter& p : painters)
        for (const i32 code : {1101, 1003, -5, 0}) {
            CamError = code;
            p.run();
            EXPECT_EQ(CamError, code) << p.name;
        }
}

TEST_F(Redrawing, EscDuringARedrawStopsItAndKeepsTheCode) {
    // Layer 0 of 12,000 records (Esc is asked after each block of 5,000);
    // the current layer 1, drawn last, is not reached.
    Records many;
    for (int k = 0; k < 12000; ++k) many.push_back(MakeRecord(k % 2 ? 10 : 11, 10.0f + f32(k % 80), 20.0f));
    Layers({many, Line(10, 60, 90, 60)});
    CurrentLayer = 1;
    StartupSettings.FastPathLimit = 0;  // the block walk that asks after every block
    for (const i32 pending : {1101, 0}) {
        Script("key Esc\nanswer yes\n");
        CamError = pending;
        RedrawScreen(2);
        EXPECT_NE(At(50, 60), Colour(LayerColor(1))) << "pending " << pending << ": the drawing stopped";
        EXPECT_EQ(CamError, pending != 0 ? pending : 1) << "the pending code comes back; else the abort stays";
        while (!Backend().ScriptEmpty()) KeyPressed();
    }
    CamError = 0;
    RedrawScreen(2);
    EXPECT_EQ(At(50, 60), Colour(LayerColor(1))) << "without Esc the current layer is drawn";
}

}  // namespace
}  // namespace quor::test

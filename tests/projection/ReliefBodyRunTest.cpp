// The relief projection and the 3D path view with the screen: the script
// step "PROJAKTLAYRELIEF" lays the current layer onto a ramp (every point at
// the relief depth plus the tool depth, the header's body code 33); the 3D
// path view says nothing and draws nothing in the fixed view without
// results, and no message with them; the drawing of a multi-axis result in
// display mode 2 has a tool vector at every point, on the screen too; a Z
// level beyond the deepest point is stored as 10000; both angles 0 give the
// plan view with the palette strip through the dialog's OK; the zoom flag
// asks a rectangle (at once when a 3D view is on the screen); the layer
// views take the selection back first; Esc in a run of the corrected paths
// ends the whole run without a partial result (PNGs in the run directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "drawing/TurnViewDialog.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/Image.h"
#include "projection/PathView3DDisplay.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettings.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefBodyCommands.h"
#include "relief/ReliefTestFiles.h"
#include "shell/AutoSequence.h"
#include "shell/ScreenLayout.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"
#include "ui/Palettes.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

constexpr u32 kRunBlank = 0x00123456;

class ReliefBodyRun : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        CamError = 0;
        ResetViewLayout();
        ApplyRulerSettings();
        // The graphic view left of the menu column, below the top strip.
        ViewLeft = 0;
        ViewTop = 60;
        ViewRight = i16(ScreenWidth - 200);
        ViewBottom = i16(ScreenHeight - 1);
    }
    // A ramp over x: raw 100 per column, 21 x 11 cells of 1 mm.
    void WriteRamp() {
        test::ReliefSpec spec;
        spec.rows = 11;
        spec.columns = 21;
        spec.zmin = 0;
        spec.zmax = 2000;
        std::vector<i16> v;
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 21; ++c) v.push_back(i16(100 * c));
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, v));
    }
    int Changed() {
        int n = 0;
        for (i32 y = 0; y < Screen().h; ++y)
            for (i32 x = 0; x < Screen().w; ++x) n += Pixel(x, y) != kRunBlank;
        return n;
    }
    int Changed(i32 x1, i32 y1, i32 x2, i32 y2) {
        int n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += Pixel(x, y) != kRunBlank;
        return n;
    }
    void Keep(const std::string& name) { Backend().DumpPng(RunPath(name)); }
    static std::string ClickAt(i32 x, i32 y) {
        const std::string at = "left " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return "down " + at + "polls 3\nup " + at + "polls 3\n";
    }
    // The view's angles and display mode stored, the dialog's preview
    // variant (an i16 1 at offset 115) and its OK scripted; then what
    // follows the dialog.
    void OkTheViewDialog(f32 turn, f32 tilt, u8 mode, const std::string& after = "") {
        TProjectionSettings s{};
        ReadProjectionSettings(s);
        s.viewTilt = tilt;
        s.viewTurn = turn;
        s.viewMode = mode;
        s.viewOther[kTurnVariantOffset - kProjViewTurnAt - 4] = 1;
        s.viewOther[kTurnVariantOffset - kProjViewTurnAt - 3] = 0;
        StoreProjectionSettings(s);
        const TButtonRec ok = TurnViewButtonRect(12, false, false);
        Script("polls 5\n" + ClickAt((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) + "polls 3\n" + after);
    }
};

int gEscAsked = 0;

TEST_F(ReliefBodyRun, TheScriptStepLaysTheLayerOntoTheRelief) {
    WriteRamp();
    CurrentLayer = 1;
    // More than a path header's worth of records.
    std::vector<TVectorRecord> layer = {Rec(11, 2, 2), Rec(10, 12, 2), Rec(10, 12, 6), Rec(11, 3, 8), Rec(10, 4, 9)};
    for (int k = 0; k < 6; ++k) {
        layer.push_back(Rec(11, 14, f32(1 + k)));
        layer.push_back(Rec(10, 16, f32(1 + k)));
    }
    PutRecords(RunPath("Layer1.TMP"), layer);
    // The layer's tool passes the projection's tool check.
    EnsureReliefStartTool(1);
    TToolRecord tool{};
    GetTool(tool, 1);
    tool.WSt = 1;
    PutTool(tool, 1);
    CountLayerRecordsOf(1);
    WriteAll(RunPath("TEST.AST"), "%PROJAKTLAYRELIEF\n");
    // The projection tool's dialog, confirmed.
    Script("wait 300\nkey F1\nwait 300\n");
    test::BoxRecorder boxes(kIdOk);
    RunAutoSequence("TEST.AST");
    EXPECT_EQ(CamError, 0);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    const std::vector<TVectorRecord> got = GetRecords(RunPath("PLayer0.TMP"));
    int points = 0;
    bool body = false;
    for (const TVectorRecord& r : got) {
        if (r.kind == 155) body = f32(r.x) == 33.0f;
        if (r.kind != 12) continue;
        ++points;
        EXPECT_NEAR(r.value, (2000 - 100 * r.x) * 0.01f + s.depth, 1e-4) << r.x << " " << r.y;
    }
    EXPECT_TRUE(body) << got.size();
    for (const std::string& b : boxes.Texts()) ADD_FAILURE() << b;
    EXPECT_GE(points, 12);  // the ramp changes at every step of 1 mm
    // The deepest point in the script's settings copy: x 2 on the ramp.
    EXPECT_NEAR(ProjectionSettings.zMax, 18.0f + s.depth, 1e-4);
    View3DPaths(kFixedResultView);
    Keep("relief-projection.png");
}

TEST_F(ReliefBodyRun, TheFixedViewDrawsResultsAndSaysNothingWithout) {
    TProjectionSettings before{};
    ReadProjectionSettings(before);
    test::BoxRecorder boxes(kIdOk);
    ClearScreen(kRunBlank);
    View3DPaths(0x82);
    EXPECT_EQ(Changed(), 0);
    for (const std::string& b : boxes.Texts()) ADD_FAILURE() << b;
    PutRecords(RunPath("PLayer0.TMP"), {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 20, 0, 3), Rec(12, 20, 10, 2)});
    View3DPaths(0x82);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_GT(Changed(), 500) << "the paths and the extent's frame";
    EXPECT_EQ(ViewProjectionState, 2);
    // The fixed view leaves the record as it was.
    TProjectionSettings after{};
    ReadProjectionSettings(after);
    EXPECT_EQ(+after.viewMode, +before.viewMode);
    EXPECT_EQ(+after.viewTilt, +before.viewTilt);
}

TEST_F(ReliefBodyRun, DisplayModeTwoDrawsAToolVectorAtEveryPoint) {
    const std::vector<TVectorRecord> result = {Rec(11, 0, 0),        Rec(131, 0.2f, -0.1f), Rec(12, 1, 0, 1),
                                               Rec(131, 0.1f, 0.0f), Rec(12, 2, 0, 2),      Rec(131, 0, 0),
                                               Rec(12, 3, 1, 1),     Rec(11, 5, 5)};
    std::vector<TView3DStroke> strokes;
    View3DStrokes(result, 2, 0.0f, 9, 8, kView3DNoLevel, 2.0f, strokes);
    int vectors = 0, travel = 0;
    for (const TView3DStroke& s : strokes) {
        vectors += s.colour == kToolVectorColour && !s.travel;
        travel += s.travel;
    }
    EXPECT_EQ(vectors, 3);
    EXPECT_EQ(travel, 0) << "travel moves stop at the first tool direction";
    // The vector of the last point: straight up along the tool axis.
    const TView3DStroke& last = strokes[strokes.size() - 1];
    EXPECT_FLOAT_EQ(last.x1, 3);
    EXPECT_FLOAT_EQ(last.z1, 1 - 2.0f);
    // Mode 1 draws the travel in colour 7; a level: deeper lines in the second colour.
    strokes.clear();
    View3DStrokes(result, 1, 0.0f, 9, 8, 1.5f, 2.0f, strokes);
    int deep = 0;
    travel = 0;
    for (const TView3DStroke& s : strokes) {
        deep += s.colour == 8;
        travel += s.travel && s.colour == kTravelColour1;
    }
    EXPECT_EQ(deep, 2);
    EXPECT_GE(travel, 1);
}

TEST_F(ReliefBodyRun, ZLevelsAndThePlanView) {
    // Beyond the deepest point: stored as no level.
    struct Case {
        f32 typed, want;
    } cases[] = {{2.5f, 2.5f}, {0.1f, 1.0f}, {7.0f, kView3DNoLevel}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(View3DLevelOf(c.typed, 1.0f, 3.0f), c.want);
    // Both angles 0: the plan coloured by depth with the palette strip,
    // through the dialog's OK. A diagonal from depth 1 to 3 against the
    // same extent without it: the pixels that differ are the line, in
    // several colours of the depth scale.
    const std::vector<TVectorRecord> diagonal = {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 20, 10, 3)};
    const std::vector<TVectorRecord> ends = {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(11, 20, 10), Rec(12, 20, 10, 3)};
    std::vector<u32> shown[2];
    PaletteStripX = 300;
    ApplyConfiguredPalette();
    test::BoxRecorder boxes(kIdOk);
    for (int k = 0; k < 2; ++k) {
        PutRecords(RunPath("PLayer0.TMP"), k == 0 ? diagonal : ends);
        ClearScreen(kRunBlank);
        OkTheViewDialog(0, 0, 1);
        View3DPaths(2);
        if (k == 0) Keep("view3d-plan.png");
        for (i32 y = ViewTop; y <= ViewBottom; ++y)
            for (i32 x = ViewLeft; x <= ViewRight; ++x) shown[k].push_back(Pixel(x, y));
    }
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_GT(Changed(PaletteStripX, 0, PaletteStripX + 16, 25), 200) << "the palette strip";
    std::set<u32> lineColours;
    int differ = 0;
    for (std::size_t i = 0; i < shown[0].size(); ++i)
        if (shown[0][i] != shown[1][i]) {
            ++differ;
            lineColours.insert(shown[0][i]);
        }
    EXPECT_GT(differ, 200) << "the diagonal";
    EXPECT_GE(lineColours.size(), 3u) << "coloured by depth";
}

TEST_F(ReliefBodyRun, DisplayModeTwoDrawsToolVectorsOnTheScreen) {
    // One move only, so no travel line takes colour 3: the pixels of that
    // colour the tilted result has beyond the plain one are tool vectors.
    const std::vector<TVectorRecord> plain = {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 10, 0, 2), Rec(12, 20, 5, 1),
                                              Rec(12, 30, 5, 2)};
    std::vector<TVectorRecord> tilted;
    for (const TVectorRecord& r : plain) {
        if (r.kind == 12) tilted.push_back(Rec(131, 0.3f, -0.2f));
        tilted.push_back(r);
    }
    const u32 vectorPixel = ColorRefToPixel(u32(ColorCodeToRgb(kToolVectorColour)));
    int counts[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        PutRecords(RunPath("PLayer0.TMP"), k == 0 ? plain : tilted);
        ClearScreen(kRunBlank);
        OkTheViewDialog(30, 60, 2);
        View3DPaths(2);
        counts[k] = CountPixels(vectorPixel, ViewLeft, ViewTop, ViewRight, ViewBottom);
        Keep(k == 0 ? "view3d-mode2-plain.png" : "view3d-mode2-vectors.png");
    }
    EXPECT_GT(counts[1], counts[0] + 4 * 10) << "a vector of 20 pixels at each of the four points";
}

TEST_F(ReliefBodyRun, ZoomRectangleAndTheViewOnTheScreen) {
    PutRecords(RunPath("PLayer0.TMP"), {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 20, 0, 3), Rec(12, 20, 10, 2)});
    test::BoxRecorder boxes(kIdOk);
    // The first call: the dialog, then the rectangle the view zooms to.
    ViewProjectionState = 0;
    const i32 x1 = (ViewLeft * 3 + ViewRight) / 4, y1 = (ViewTop + ViewBottom * 3) / 4;
    const i32 x2 = (ViewLeft + ViewRight) / 2, y2 = (ViewTop + ViewBottom) / 2;
    f32 wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
    ScreenToWorld(x1, y1, wx1, wy1);
    ScreenToWorld(x2, y2, wx2, wy2);
    OkTheViewDialog(30, 60, 1, ClickAt(x1, y1) + "move " + std::to_string(x2) + " " + std::to_string(y2) +
                                   "\npolls 5\n" + ClickAt(x2, y2));
    View3DPaths(3);
    test::Drain(Backend());
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_NEAR(ViewBox.min.x, std::min(wx1, wx2), 0.5f);
    EXPECT_NEAR(ViewBox.max.y, std::max(wy1, wy2), 0.5f);
    EXPECT_EQ(ViewProjectionState, 2);
    Keep("view3d-zoomed.png");
    // Now a 3D view is on the screen: the rectangle at once, no dialog
    // (its clicks would land in the dialog and leave the view).
    const TExtent2D before = ViewBox;
    ScreenToWorld(x1, y1, wx1, wy1);
    ScreenToWorld(x2, y2, wx2, wy2);
    Script("polls 5\n" + ClickAt(x1, y1) + "move " + std::to_string(x2) + " " + std::to_string(y2) + "\npolls 5\n" +
           ClickAt(x2, y2));
    View3DPaths(3);
    test::Drain(Backend());
    // The box widened to the view's shape about the rectangle's middle.
    EXPECT_NEAR((ViewBox.min.x + ViewBox.max.x) / 2, (wx1 + wx2) / 2, 2.0f);
    EXPECT_NEAR((ViewBox.min.y + ViewBox.max.y) / 2, (wy1 + wy2) / 2, 2.0f);
    EXPECT_LT(ViewBox.max.x - ViewBox.min.x, before.max.x - before.min.x);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ReliefBodyRun, TheLayerViewsTakeTheSelectionBackFirst) {
    // The current layer is empty and the selection holds its paths: the
    // view of the current layer shows them (no message 42) and the layer
    // holds them afterwards.
    CurrentLayer = 2;
    PutRecords(RunPath("Layer2.TMP"), {});
    PutRecords(RunPath("VekAR1.TMP"), {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 10)});
    SelectionPresent = 1;
    test::BoxRecorder boxes(kIdOk);
    OkTheViewDialog(30, 60, 1);
    View3DPaths(6);
    test::Drain(Backend());
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    EXPECT_EQ(SelectionPresent, 0);
    EXPECT_EQ(GetRecords(RunPath("Layer2.TMP")).size(), 3u);
}

TEST_F(ReliefBodyRun, EscEndsTheWholeRunOfTheCorrectedPaths) {
    // Two W-layers with paths and an earlier result: Esc in the first
    // layer's run ends the run, the next layer is not started, and no
    // result file keeps anything.
    WriteRamp();
    std::vector<TVectorRecord> paths;
    for (int k = 0; k < 400; ++k) {
        paths.push_back(Rec(11, 2, 2 + f32(k % 8)));
        paths.push_back(Rec(10, 18, 2 + f32(k % 8)));
    }
    PutRecords(RunPath("WLayer0.TMP"), paths);
    PutRecords(RunPath("WLayer3.TMP"), paths);
    PutRecords(RunPath("PLayer5.TMP"), paths);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceCorrected;
    gEscAsked = 0;
    const TKernelSignals saved = KernelSignals;
    KernelSignals.escPressed = [] {
        ++gEscAsked;
        return true;
    };
    Script("wait 300\nkey F1\nwait 300\n");
    test::BoxRecorder boxes(kIdOk);
    EXPECT_FALSE(ReliefProjection(s, 0));
    KernelSignals = saved;
    EXPECT_EQ(gEscAsked, 1) << "the next layer's run did not start";
    EXPECT_EQ(CamError, 1);
    for (int n = 0; n <= 15; ++n) EXPECT_TRUE(GetRecords(RunPath("PLayer" + std::to_string(n) + ".TMP")).empty()) << n;
}

}  // namespace
}  // namespace quor

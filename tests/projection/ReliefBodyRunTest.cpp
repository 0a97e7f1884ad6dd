// The relief projection and the 3D path view with the screen: the script
// step "PROJAKTLAYRELIEF" lays the current layer onto a ramp (every point at
// the relief depth plus the tool depth, the header's body code 33); the 3D
// path view says nothing and draws nothing in the fixed view without
// results, and no message with them; the drawing of a multi-axis result in
// display mode 2 has a tool vector at every point; a Z level beyond the
// deepest point is stored as 10000; both angles 0 give the plan view
// through the dialog's OK (kept as a PNG in the run directory).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/TurnViewDialog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "projection/PathView3DDisplay.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettings.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ReliefTestFiles.h"
#include "shell/AutoSequence.h"
#include "shell/ScreenLayout.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"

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
    void Keep(const std::string& name) { Backend().DumpPng(RunPath(name)); }
};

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
    // Both angles 0: the plan coloured by depth, through the dialog's OK.
    PutRecords(RunPath("PLayer0.TMP"), {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 20, 0, 3), Rec(12, 20, 10, 2)});
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.viewTilt = 0;
    s.viewTurn = 0;
    // The dialog's preview variant (an i16 1 at offset 115), then its OK.
    s.viewOther[kTurnVariantOffset - kProjViewTurnAt - 4] = 1;
    s.viewOther[kTurnVariantOffset - kProjViewTurnAt - 3] = 0;
    StoreProjectionSettings(s);
    test::BoxRecorder boxes(kIdOk);
    const TButtonRec ok = TurnViewButtonRect(12, false, false);
    Script("polls 5\nclick left " + std::to_string((ok.left + ok.right) / 2) + " " +
           std::to_string((ok.top + ok.bottom) / 2) + "\npolls 3\n");
    View3DPaths(2);
    EXPECT_TRUE(boxes.Texts().empty());
    Keep("view3d-plan.png");
}

}  // namespace
}  // namespace quor

// The projection workspaces in scripted runs of the whole program, entered
// from the Workspaces menu. Workspace 31 over a 'W' source without
// corrected paths offers the current layer's graphic (yes stores 'H'); the
// settings dialog changes the steps only (the source stays), then switches
// the Z offset on, a body run puts it into the source (read back by numpy),
// switching it off again gives the notice, and choosing the corrected paths
// prepares the source anew; the Z sign mode is set and survives a restart;
// 9998 leaves into an intact drawing workspace. Workspace 15 without a
// relief says so and leaves through the same closing steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/LayerCommands.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

struct TProbe {
    std::string graphic;  // VekAR2.TMP
    TProjectionSettings stored{}, copy{};
    u8 zSign = 9;
};

struct TProjectionRunPlan {
    std::string dir;
    i16 workspace = 31;
    bool restart = false;  // the second run: only the probe
    std::vector<TProbe> probes;
    std::vector<std::string> boxes;
    TMessageBoxHooks original{};
    int bodyRuns = 0;
};
TProjectionRunPlan gRun;

const std::vector<TVectorRecord> kLayer = {Rec(11, 20, 20), Rec(10, 40, 20), Rec(10, 40, 40), Rec(10, 20, 40),
                                           Rec(10, 20, 20), Rec(11, 60, 60), Rec(10, 80, 60)};

std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

void Probe() {
    TProbe p;
    p.graphic = FileBytes(gRun.dir + "VekAR2.TMP");
    ReadParamRecord(kProjectionRecord, &p.stored, kProjectionRecordBytes);
    p.copy = ProjectionSettings;
    p.zSign = ZSignMode;
    gRun.probes.push_back(p);
}

i32 RecordBox(std::string_view caption, std::string_view text, u16 flags) {
    gRun.boxes.emplace_back(text);
    return gRun.original.show(caption, text, flags);
}

std::string Entry(i16 set, TCommandCode code) { return test::MenuListEntry(set, code) + "wait 300\n"; }

void ArrangeProjectionRun() {
    if (GetMessageBoxHooks().show != RecordBox) gRun.original = GetMessageBoxHooks();
    TMessageBoxHooks hooks = gRun.original;
    hooks.show = RecordBox;
    SetMessageBoxHooks(hooks);
    // The probe and a body that puts the Z offset into the source first,
    // as the body runs do.
    ProjectionServices.showReliefCursorHeight = Probe;
    ProjectionServices.cylinderBody = [](TProjectionSettings& s) {
        ++gRun.bodyRuns;
        ApplyDepthOffset(s, 0);
    };
    // The current layer with two contours (after the start, which may
    // clear the work files).
    PutRecords(gRun.dir + "Layer1.TMP", kLayer);
    CountLayerRecordsOf(1);
    MakeLayerCurrent(1);
    const std::string png = "png " + gRun.dir;
    const i16 ws = gRun.workspace;
    std::string s = "wait 2500\n" + test::BarMenuEntry('K', 37, ws == 15 ? 9915 : 9931) + "wait 800\n";
    if (ws == 15) {
        // The source question (no), then without a relief the error, the
        // notice, and back.
        s += "answer no\nwait 300\nanswer ok\nwait 300\nanswer ok\nwait 800\n" + png + "projection-15-left.png\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
        return;
    }
    if (gRun.restart) {
        s += "answer no\nwait 500\n" + Entry(ws, 1714) + Entry(ws, 9998) + "wait 800\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
        return;
    }
    // No corrected paths, a current layer with data: take its graphic.
    s += "answer yes\nwait 800\n" + png + "projection-entered.png\n" + Entry(ws, 1714);
    // The steps only.
    s += Entry(ws, 15) + "key Ctrl+Y\ntext 0.25\nkey Enter\nkey Ctrl+Y\ntext 0.5\nkey Enter\nkey F1\nwait 500\n" +
         Entry(ws, 1714);
    // The Z offset on (5 mm), a body run, then off again: the notice.
    s += Entry(ws, 15) + "key Enter\nkey Enter\nkey J\nkey Tab\nkey Ctrl+Y\ntext 5\nkey Enter\nkey F1\nwait 500\n";
    s += Entry(ws, 9934) + "wait 300\n" + Entry(ws, 1714);
    s += Entry(ws, 15) + "key Enter\nkey Enter\nkey N\nkey Tab\nkey F1\nanswer ok\nwait 500\n";
    // The corrected paths as the source (the notice again: the offset is
    // still in the graphic's file).
    s += Entry(ws, 15) + "key Enter\nkey Enter\nkey Tab\nkey Enter\nkey Up\nkey F1\nanswer ok\nwait 800\n" + png +
         "projection-corrected.png\n" + Entry(ws, 1714);
    // The Z sign mode: absolute.
    s += Entry(ws, 1758) + "key Down\nkey F1\nwait 500\n";
    s += Entry(ws, 9998) + "wait 800\n" + png + "projection-left.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class ProjectionWorkspaceRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gRun = TProjectionRunPlan{};
        gRun.dir = RunDir();
        ShellServices.startWindow = ArrangeProjectionRun;
    }
    void TearDown() override {
        if (gRun.original.show) SetMessageBoxHooks(gRun.original);
        ProgramRun::TearDown();
    }
    bool Box(const std::string& part) {
        for (const std::string& b : gRun.boxes)
            if (b.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ProjectionWorkspaceRun, SourceStepsZOffsetAndZSignThroughTheMenus) {
    PutRecords(RunPath("layer.ref"), kLayer);
    const std::string layerBefore = ReadAll(RunPath("layer.ref"));
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gRun.probes.size(), 4u) << log;
    EXPECT_TRUE(Box("No corrected paths in the W-layers.")) << log;

    // Yes to the question: 'H' stored, the layer in VekAR2.TMP.
    const TProbe& entered = gRun.probes[0];
    EXPECT_EQ(+entered.stored.source, kSourceGraphic);
    EXPECT_EQ(+entered.copy.source, kSourceGraphic);
    EXPECT_EQ(entered.graphic.size(), kLayer.size() * 13);
    // The steps only: stored, the source files as they were.
    const TProbe& steps = gRun.probes[1];
    EXPECT_FLOAT_EQ(+steps.stored.stepX, 0.25f);
    EXPECT_FLOAT_EQ(+steps.stored.stepY, 0.5f);
    EXPECT_EQ(+steps.stored.source, kSourceGraphic);
    EXPECT_EQ(steps.graphic, entered.graphic);
    // The offset went into VekAR2.TMP: lifts to -5 between the contours,
    // read back by numpy.
    const TProbe& offset = gRun.probes[2];
    EXPECT_EQ(gRun.bodyRuns, 1);
    EXPECT_EQ(+offset.copy.zOffsetOn, 1);
    EXPECT_FLOAT_EQ(+offset.copy.zOffset, 5.0f);
    EXPECT_EQ(+offset.copy.zOffsetApplied, 1);
    WriteAll(RunPath("offset.TMP"), offset.graphic);
    const auto dump = test::AskRecordOracle(RunDir(), {"dump:offset.TMP"});
    ASSERT_EQ(dump.size(), 1u);
    const f32 d = offset.copy.depth;
    const std::vector<TVectorRecord> want = {
        Rec(11, 20, 20),    Rec(12, 20, 20, d), Rec(12, 40, 20, d), Rec(12, 40, 40, d),  Rec(12, 20, 40, d),
        Rec(12, 20, 20, d), Rec(12, 20, 20, -5), Rec(12, 60, 60, -5), Rec(12, 60, 60, d), Rec(12, 80, 60, d)};
    ASSERT_EQ(dump[0].size(), want.size()) << offset.graphic.size();
    for (std::size_t k = 0; k < want.size(); ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f", want[k].kind, f64(want[k].x), f64(want[k].y),
                      f64(want[k].value));
        EXPECT_EQ(dump[0][k], line) << k;
    }
    // Off after use: the notice; the corrected paths: VekAR2.TMP emptied,
    // the run-time fields cleared.
    EXPECT_TRUE(Box("The Z offset was already written into")) << log;
    const TProbe& corrected = gRun.probes[3];
    EXPECT_EQ(+corrected.stored.source, kSourceCorrected);
    EXPECT_EQ(+corrected.stored.zOffsetOn, 0);
    EXPECT_TRUE(corrected.graphic.empty());
    EXPECT_EQ(+corrected.copy.zOffsetApplied, 0);
    EXPECT_EQ(+corrected.copy.multiAxis, 0);

    // The drawing workspace is back.
    EXPECT_EQ(ViewWorkspaceMode, 0);
    EXPECT_NE(CurrentMenuSet, kProjectionWorkspace);
    EXPECT_EQ(ReadAll(RunPath("Layer1.TMP")), layerBefore);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
    for (const char* png : {"projection-entered.png", "projection-corrected.png", "projection-left.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;

    // A restart: the workspace reads the Z sign mode the dialog set from
    // the stored parameters (record 3).
    gRun.restart = true;
    gRun.probes.clear();
    ZSignMode = 0;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gRun.probes.size(), 1u);
    EXPECT_EQ(gRun.probes[0].zSign, 1);
    EXPECT_EQ(+gRun.probes[0].stored.source, kSourceCorrected);
    EXPECT_FLOAT_EQ(+gRun.probes[0].stored.stepX, 0.25f);
    // The mode is the display's, shared with the tests after this one.
    ZSignMode = 0;
}

TEST_F(ProjectionWorkspaceRun, MultiAxisWithoutReliefLeavesThroughTheClosingSteps) {
    gRun.workspace = 15;
    WriteAll(RunPath("VekAR1.TMP"), std::string(26, 'x'));
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Box("No data to work on"));
    EXPECT_TRUE(Box("No relief present!"));
    EXPECT_EQ(ViewWorkspaceMode, 0);
    EXPECT_NE(CurrentMenuSet, kMultiAxisWorkspace);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
    EXPECT_TRUE(Exists(RunPath("projection-15-left.png")));
}

}  // namespace
}  // namespace quor

// Command 663 in scripted runs of the whole program, from the Edit paths
// menu: layer 0 holds twenty parts of mixed shapes; the settings (record
// 82) name tool 0 (a cylinder of radius 1), target layer 16 and turning by
// 90 degrees, and the dialog is confirmed with F1. The nested layer passes
// the shapely checks (the parts moved and turned, inside the plate less
// the margin, the gap kept) for the fixed plate and the plate fitted in x
// and y; a part that cannot fit leaves the target layer empty after the
// box of message 4186.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NestFiles.h"
#include "TrackFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/ContourGrouping.h"
#include "jobs/NestingRun.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

test::TrackRecs gNestRunLayer;
i32 gNestRunMode = 1;
bool gNestRunFails = false;
TExtent2D gNestRunPlate{};  // the plate after the command (probe)

void NestRunProbe() {
    gNestRunPlate = LayoutLimits;
    // The parts as the command forms them, for the oracle.
    test::WriteTrackFile("groups.TMP", {});
    EmitContourGroups("Layer0.TMP", "groups.TMP", false, TGroupHeader{});
}

class NestRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        RegisterCommandHandler(3011, 3011, NestRunProbe);
        ShellServices.startWindow = [] {
            test::WriteTrackFile("Layer0.TMP", gNestRunLayer);
            CountAllLayerRecords();
            TToolRecord t{};
            GetTool(t, 0);
            t.FrS = 1.0f;
            t.FWi = 0.0f;
            t.FrK = 0.0f;
            PutTool(t, 0);
            TNestSettings s;
            s.toolSlot = 0;
            s.targetLayer = 16;
            s.contourOffset = 1.0f;
            s.margin = 5.0f;
            s.turning = 3;
            s.accuracy = 2;
            s.stride = 3;
            s.plateMode = gNestRunMode;
            s.partOrder = 1;
            WriteParamRecord(kNestSettingsRecord, &s, i32(sizeof s));
            LayoutLimits = MakeBox(0, 0, 300, 200);
            ShellServices.redrawWithView(LayoutLimits, 2);
            std::string script = "wait 500\n" + test::TidyEntry(663) + "wait 3000\nkey F1\nwait 120000\n";
            if (gNestRunFails) script += "answer ok\nwait 3000\n";
            script += test::kProbe + "png nesting.png\nwait 100\nquit\n";
            ASSERT_TRUE(test::RunningBackend->AddScript(script));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string Oracle() {
        const TExtent2D& p = gNestRunPlate;
        return test::NestOracle(RunPath("groups.TMP"), RunPath("Layer16.TMP"), 2 * 1.0 + 1.0, 5.0, p.min.x, p.min.y,
                                p.max.x, p.max.y, 90, NestGridStep(std::max(p.max.x - p.min.x, p.max.y - p.min.y), 2));
    }
};

TEST_F(NestRun, FixedPlateTwentyParts) {
    gNestRunLayer = test::NestDrawing(20);
    gNestRunMode = 1;
    gNestRunFails = false;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_FLOAT_EQ(+gNestRunPlate.max.x, 300.0f);
    EXPECT_EQ(Oracle(), "ok 20");
    EXPECT_TRUE(Exists(RunPath("nesting.png")));
}

TEST_F(NestRun, PlateFittedInXAndY) {
    gNestRunLayer = test::NestDrawing(20);
    gNestRunMode = 2;
    gNestRunFails = false;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const f32 w = gNestRunPlate.max.x - gNestRunPlate.min.x;
    EXPECT_LT(w, 300.0f) << "twenty small parts use less than the plate: it shrinks";
    EXPECT_EQ(Oracle(), "ok 20");
}

TEST_F(NestRun, PartThatCannotFitLeavesTheTargetLayerEmpty) {
    gNestRunLayer = test::NestDrawing(3);
    const test::TrackRecs wide = test::TrackRectangle(0, 250, 380, 260, true);
    gNestRunLayer.insert(gNestRunLayer.end(), wide.begin(), wide.end());
    gNestRunMode = 1;
    gNestRunFails = true;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(test::ReadTrackFile(RunPath("Layer16.TMP")).empty());
}

}  // namespace
}  // namespace quor

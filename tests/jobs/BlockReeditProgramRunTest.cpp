// Re-editing a cycle block from the path-block navigator in a scripted run
// of the whole program: a rectangle in layer 1 is milled by 701 into layer
// 17 (recording its settings); record 32 is then changed (the other side of
// the contour). Layer 17 made current, 858, entry 14 "Edit": the stored
// settings go back into record 32, the milling dialog runs again on the
// recorded copy and is confirmed; the old block leaves the layer and the
// new one lies where the first did (outside the rectangle).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/PathBlockNavigatorCommand.h"
#include "jobs/PathBlockTable.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using ReeditRecs = std::vector<TVectorRecord>;

ReeditRecs ReeditRectangle() {
    const f32 pts[5][2] = {{10, 10}, {10, 35}, {45, 35}, {45, 10}, {10, 10}};
    ReeditRecs r;
    for (int k = 0; k < 5; ++k) r.push_back(MakeRecord(k == 0 ? 11 : 10, pts[k][0], pts[k][1]));
    return r;
}

// The distance of a point from the rectangle's outline.
double ReeditDistance(double x, double y) {
    const double dx = std::max({10.0 - x, x - 45.0, 0.0}), dy = std::max({10.0 - y, y - 35.0, 0.0});
    if (dx > 0 || dy > 0) return std::hypot(dx, dy);
    return std::min({x - 10.0, 45.0 - x, y - 10.0, 35.0 - y});
}

std::vector<ReeditRecs> gReeditProbes;
std::vector<int> gReeditSides;  // record 32's side at each probe

// Layer 17 taken; the first time, record 32 is switched to the other side.
void ReeditProbe() {
    gReeditProbes.push_back(test::ReadRecordFile("Layer17.TMP"));
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    gReeditSides.push_back(p.sideCode);
    if (gReeditProbes.size() == 1) {
        p.sideCode = 2;
        WriteParamRecord(32, &p, sizeof p);
    }
}

void ArrangeReedit() {
    LayerCount = 17;
    CurrentLayer = 1;
    test::WriteRecordFile("Layer1.TMP", ReeditRectangle());
    test::WriteRecordFile("Layer17.TMP", {});
    CountAllLayerRecords();
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 1.5f;
    t.FEt = 3.0f;
    t.SnR = 3.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 1;
    PutTool(t, 1);
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    p.toolSlot = 1;
    p.targetLayer = 17;
    p.orientation = 1;
    p.sideCode = 1;
    p.areaClearing = 4;
    p.roundingAngle = 5.0f;
    p.deleteSource = 'N';
    p.storeWithTool = 'J';
    p.formKind = 1;
    WriteParamRecord(32, &p, sizeof p);
}

std::string ReeditScript() {
    const int row17 = LayerListRect.top + 17 * 20 + 5;
    std::string s = "wait 2500\nkey Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
                    test::MenuListEntry(7, 701) + "wait 500\nkey F1\nwait 800\n" + test::kProbe;
    s += "down left 8 " + std::to_string(row17) + "\nwait 50\nup left 8 " + std::to_string(row17) +
         "\nwait 300\nmove 900 800\nwait 50\n";
    s += test::BarMenuEntry('S', 16, 858) + "wait 400\n";
    // Entry 14 of the navigator (available: the block has its edit record).
    TMenuList nav = BlockNavigatorMenuList();
    const TMenuListLayout lay = LayoutMenuList(nav, 20, 2, 176);
    const TButtonRec& e = lay.entries[13];
    s += test::MoveTap((e.left + e.right) / 2, (e.top + e.bottom) / 2) + "wait 500\npng reedit-dialog.png\n";
    s += "key F1\nwait 1000\npng reedit-done.png\nkey Esc\nwait 300\n" + test::kProbe;
    return s + "quit\n";
}

class BlockReeditRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);  // the layer bar in the left strip
        gReeditProbes.clear();
        gReeditSides.clear();
        RegisterCommandHandler(3011, 3011, ReeditProbe);
        ShellServices.startWindow = [] {
            ArrangeReedit();
            ShellServices.redrawScreen(2);
            EXPECT_TRUE(test::RunningBackend->AddScript(ReeditScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// The cut positions of the layer's blocks, and that each lies 1.5 mm
// outside the rectangle.
void ExpectOutsideCut(const ReeditRecs& layer) {
    int points = 0;
    for (const TVectorRecord& r : layer) {
        if (r.kind != 10 && r.kind != 11) continue;
        ++points;
        const double x = r.x, y = r.y;
        const bool outside = x < 10 || x > 45 || y < 10 || y > 35;
        EXPECT_TRUE(outside) << x << " " << y;
        EXPECT_NEAR(ReeditDistance(x, y), 1.5, 0.012) << x << " " << y;
    }
    EXPECT_GT(points, 4);
}

TEST_F(BlockReeditRun, CycleBlockMilledAgainWithItsStoredSettings) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gReeditProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const TBlockTableScan first = ScanPathBlocks(gReeditProbes[0]);
    ASSERT_EQ(first.blocks.size(), 1u);
    ASSERT_GE(BlockEditPosition(gReeditProbes[0], first.blocks[0]), 0) << "701 recorded its settings";
    ExpectOutsideCut(gReeditProbes[0]);

    const ReeditRecs& after = gReeditProbes[1];
    const TBlockTableScan again = ScanPathBlocks(after);
    ASSERT_EQ(again.blocks.size(), 1u) << "the old block left the layer";
    ExpectOutsideCut(after);
    EXPECT_EQ(after.size(), gReeditProbes[0].size());
    ASSERT_EQ(gReeditSides.size(), 2u);
    EXPECT_EQ(gReeditSides[1], 1) << "the stored settings went back into record 32";
}

}  // namespace
}  // namespace quor

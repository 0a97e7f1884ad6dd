// Approach moves and holding tabs on the road to the machine, in a scripted
// run of the whole program: a 40 x 30 rectangle milled by 701 into layer 17
// (tool radius 1.5, 3 mm deep), split into 1 mm passes by 83, entered on
// tangent arcs by 853 (in and out), given a tab at each contour's end by
// 854 (width 2, 0.5 high) and exported (3198, dialect 0); LinuxCNC's
// interpreter reads the program: the tab lies 0.5 above the final depth
// over its whole length W + 2 FrS, no traverse runs below the surface.
// And 854 on a contour linked to a property block: the user's no to the
// question about the links leaves the layer as it was, a yes clears the
// link and the tab follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/LeadsAndTabsCommands.h"
#include "drawing/RecordScans.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/View.h"
#include "nc/DinIsoSettings.h"
#include "shell/DialogFields.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using LtRecs = std::vector<TVectorRecord>;

TVectorRecord gLtOrigin;
std::vector<LtRecs> gLtLooks;

// The probe: layer 17 becomes the current layer (the first time) and is
// looked at.
void LtLook() {
    if (CurrentLayer != 17) {
        CurrentLayer = 17;
        CountAllLayerRecords();
        ShellServices.redrawScreen(2);
    }
    gLtLooks.push_back(test::ReadRecordFile("Layer17.TMP"));
}

std::string LtTap(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(gLtOrigin.x + x, gLtOrigin.y + y, sx, sy);
    return test::MoveTap(sx, sy);
}

// The tap on the OK entry of the approach menu as it opens over the menu
// list's entry 853.
std::string LtApproachOk() {
    const auto lines = ReadMenuRecord(8);
    std::size_t k = 0;
    while (k < lines.size() && lines[k].Number() != 853) ++k;
    const i32 x = (MenuListRect.left + MenuListRect.right) / 2, y = MenuListRect.top + 17 * i32(k + 1) + 8;
    TMenuList m;
    BuildApproachMenu(ReadLeadSettings(), 100, 0, i16(x), i16(y - 32), m);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    return test::TapCentre(lay.entries[12]);
}

void LtArrange() {
    f32 wx = 0, wy = 0;
    ScreenToWorld(400, 650, wx, wy);
    gLtOrigin = MakeRecord(11, wx, wy);
    LtRecs rect;
    for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}})
        rect.push_back(MakeRecord(rect.empty() ? 11 : 10, gLtOrigin.x + f32(x), gLtOrigin.y + f32(y)));
    test::WriteRecordFile("Layer0.TMP", rect);
    test::WriteRecordFile("Layer17.TMP", {});
    LayerCount = 17;
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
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
    std::array<u8, 51> layers{};
    layers[17] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::SetArcTolerance(0.005f);
    // Lead mode 2 (in and out) from the right, 90 degrees, factor 2; no
    // reduced end feed. Tabs 2 wide and 0.5 high at every contour's end.
    TLeadSettings lead;
    lead.mode = 2;
    lead.side = 1;
    WriteLeadSettings(lead);
    ParamPut<f32>(35, 28, 0.0f);
    ParamPut<f32>(0, 137, 2.0f);
    ParamPut<f32>(0, 141, 0.5f);
    ParamPut<u8>(0, 145, 3);
}

std::string LtProgram(const std::string& dir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
    return std::string();
}

class LeadsAndTabsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gLtLooks.clear();
        RegisterCommandHandler(3011, 3011, LtLook);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(LeadsAndTabsRun, MilledPassesEnteredOnArcsWithTabsAndExported) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = [] {
        LtArrange();
        std::string s = "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
                        test::MenuListEntry(7, 701) + "wait 500\nkey F1\nwait 800\n" + test::kProbe;
        s += "key Alt+M\nwait 300\n" + test::MenuListEntry(8, 83) +
             "wait 300\nkey Enter\nwait 50\ntext 1\nwait 50\nkey F1\nwait 500\n" + test::kProbe;
        // 853 on the milled contour's bottom edge (1.5 outside the rectangle).
        s += "key Alt+M\nwait 300\n" + test::MenuListEntry(8, 853) + "wait 300\n" + LtApproachOk() + "wait 300\n" +
             LtTap(20, -1.5f) + "wait 300\nkey Esc\nwait 300\n" + test::kProbe;
        s += "key Alt+M\nwait 300\n" + test::MenuListEntry(8, 854) + "wait 300\nkey F1\nwait 500\n" + test::kProbe;
        s += test::ExportPathsScript("PROG");
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gLtLooks.size(), 4u) << log;
    for (std::size_t k = 1; k < 4; ++k)
        EXPECT_TRUE(test::BytesOfRecords(gLtLooks[k]) != test::BytesOfRecords(gLtLooks[k - 1]))
            << "step " << k << " left layer 17 as it was\n" << log;
    // The block's count record matches its records.
    const LtRecs& last = gLtLooks[3];
    ASSERT_GT(last.size(), 4u);
    i32 end = 0;
    while (end < i32(last.size()) && last[std::size_t(end)].kind != kKindBlockEnd) ++end;
    ASSERT_LT(end, i32(last.size()));
    EXPECT_EQ(RecordInt(last[0]), end + 1);

    const std::string path = LtProgram(RunDir());
    ASSERT_FALSE(path.empty()) << log;
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;cutter\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    ASSERT_FALSE(moves.empty());
    // No traverse moves sideways below the surface.
    for (const test::TCanonMove& m : moves) {
        if (m.kind == 'T' && std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6) {
            EXPECT_GE(std::min(m.from.z, m.to.z), -1e-6) << m.to.x << "," << m.to.y;
        }
    }
    // 83 leaves each pass a contour of its own, all on the same outline:
    // the pick takes the last one, the deepest pass, which is entered and
    // left on tangent arcs.
    const test::TCanonMove* firstDeep = nullptr;
    const test::TCanonMove* lastCut = nullptr;
    for (const test::TCanonMove& m : moves) {
        if (m.kind == 'T' || m.from.z >= 0 || m.to.z >= 0) continue;
        if (!firstDeep && std::fabs(m.from.z + 3) < 1e-4 && std::fabs(m.to.z + 3) < 1e-4) firstDeep = &m;
        lastCut = &m;
    }
    ASSERT_NE(firstDeep, nullptr);
    ASSERT_NE(lastCut, nullptr);
    EXPECT_EQ(firstDeep->kind, 'A') << program.substr(0, 3000);
    EXPECT_EQ(lastCut->kind, 'A');
    for (const test::TCanonMove* m : {firstDeep, lastCut})
        EXPECT_NEAR(std::hypot(m->from.x - m->cx, m->from.y - m->cy), 2 * 1.5, 0.01) << "radius factor 2 x FrS";
    // The last pass: its cuts at Z -3 but for the tab stretch at -2.5 of
    // length W + 2 FrS = 5 along the path.
    double tabLength = 0, deepLength = 0;
    for (const test::TCanonMove& m : moves) {
        if (m.kind == 'T') continue;
        double len = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y);
        if (m.kind == 'A') {
            const double r = std::hypot(m.from.x - m.cx, m.from.y - m.cy);
            double sweep = std::atan2(m.to.y - m.cy, m.to.x - m.cx) - std::atan2(m.from.y - m.cy, m.from.x - m.cx);
            if (m.turn > 0 && sweep <= 0) sweep += 2 * test::kPiD;
            if (m.turn < 0 && sweep >= 0) sweep -= 2 * test::kPiD;
            len = r * std::fabs(sweep);
        }
        if (std::fabs(m.from.z + 2.5) < 1e-4 && std::fabs(m.to.z + 2.5) < 1e-4) tabLength += len;
        if (std::fabs(m.from.z + 3) < 1e-4 && std::fabs(m.to.z + 3) < 1e-4) deepLength += len;
        EXPECT_GE(std::min(m.from.z, m.to.z), -3.0 - 1e-4);
    }
    EXPECT_NEAR(tabLength, 5.0, 0.01) << program.substr(0, 3000);
    EXPECT_GT(deepLength, 100.0);
}

// The probe of the link case: layer 0 as it stands.
void LtLookLayer0() { gLtLooks.push_back(test::ReadRecordFile("Layer0.TMP")); }

TEST_F(LeadsAndTabsRun, LinkedContourTakesTabsOnlyWhenItsLinkMayGo) {
    static LtRecs linked;
    ShellServices.startWindow = [] {
        RegisterCommandHandler(3011, 3011, LtLookLayer0);
        TPropertyLines lines;
        SetPropertyEntry(lines, "BOHRUN", "   3.000");
        ASSERT_TRUE(WritePropertyBlock(1, lines));
        f32 link = 0;
        ASSERT_TRUE(SetPropertyLink(link, 1));
        linked.clear();
        for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}})
            linked.push_back(MakeRecord(linked.empty() ? 11 : 10, f32(x), f32(y), linked.empty() ? link : 0.0f));
        test::WriteRecordFile("Layer0.TMP", linked);
        CountAllLayerRecords();
        TToolRecord t{};
        InitToolRecord(t, 1);
        t.FrS = 1.5f;
        t.FEt = 3.0f;
        t.WSt = 1;
        PutTool(t, 0);
        // Tabs 2 wide and 0.5 high at every contour's end.
        ParamPut<f32>(0, 137, 2.0f);
        ParamPut<f32>(0, 141, 0.5f);
        ParamPut<u8>(0, 145, 3);
        const std::string tabs = "key Alt+M\nwait 300\n" + test::MenuListEntry(8, 854) + "wait 300\n";
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + tabs + "answer no\nwait 300\n" + test::kProbe +
                                                    tabs + "answer yes\nwait 300\nkey F1\nwait 500\n" +
                                                    test::kProbe + "quit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gLtLooks.size(), 2u) << log;
    EXPECT_EQ(test::BytesOfRecords(gLtLooks[0]), test::BytesOfRecords(linked)) << "no: the layer as it was";
    const LtRecs& tabbed = gLtLooks[1];
    ASSERT_FALSE(tabbed.empty());
    EXPECT_EQ(tabbed[0].kind, 11);
    EXPECT_EQ(PropertyBlockOfZ(tabbed[0].value), -1) << "yes: the link is gone";
    // The contour's last stretch of W + 2 FrS = 5 raised to FEt - B = 2.5.
    f64 raised = 0;
    for (std::size_t k = 1; k < tabbed.size(); ++k)
        if (tabbed[k].kind == 12 && tabbed[k - 1].kind == 12) {
            EXPECT_FLOAT_EQ(tabbed[k].value, 2.5f);
            raised += std::hypot(tabbed[k].x - tabbed[k - 1].x, tabbed[k].y - tabbed[k - 1].y);
        }
    EXPECT_NEAR(raised, 5.0, 0.001) << log;
}

}  // namespace
}  // namespace quor

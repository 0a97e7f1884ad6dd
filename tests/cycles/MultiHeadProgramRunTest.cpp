// Multi-head drilling and the milling-path command in a scripted run of the
// whole program: head entry 1 set up in its window (tool 3, layer 20,
// spindles 1 and 2) and a point drilled at (50, 40); concentric passes of
// width 4 at step 1 with tool 1 around a 30 x 20 rectangle into layer 17;
// both layers exported in dialect 0 (read back by rs274 and laid beside the
// rectangle by shapely) and in dialect 25 (its drill-head words checked in
// the text).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/MillingPathCommand.h"
#include "cycles/MultiHeadDrillCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {
namespace multi_head_run {

using Recs = std::vector<TVectorRecord>;
using test::ScriptAt;

constexpr i32 kHeadPointerX = 500, kHeadPointerY = 400;

std::vector<Recs> gLayer17, gLayer20;
std::vector<TMultiHeadTable> gHeads;
std::vector<u16> gHeadToolStations;
std::vector<TDinIsoDialect> gHeadDialects;
std::size_t gHeadNextExport = 0;
std::string gHeadPngDir;
std::vector<TCamCycleParams> gPathRecords;
std::string HeadScript();
std::string (*gHeadScriptOf)() = HeadScript;

void HeadProbe() {
    if (gHeadNextExport < gHeadDialects.size()) {
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = u16(gHeadDialects[gHeadNextExport++]);
        s.NumberingMode = 1;
        test::StoreRecord14(s);
    }
    gLayer17.push_back(test::ReadRecordFile("Layer17.TMP"));
    gLayer20.push_back(test::ReadRecordFile("Layer20.TMP"));
    gHeads.push_back(ReadMultiHeadTable());
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    gPathRecords.push_back(p);
    TToolRecord t{};
    GetTool(t, 3);
    gHeadToolStations.push_back(t.WSt);
}

std::string HeadClick(i32 x, i32 y) {
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
           ScriptAt(x, y) + "\nwait 300\n";
}

Recs HeadRectangle() {
    return {MakeRecord(11, 10, 10), MakeRecord(10, 40, 10), MakeRecord(10, 40, 30), MakeRecord(10, 10, 30),
            MakeRecord(10, 10, 10)};
}

void ArrangeHeads() {
    LayerCount = 20;
    CurrentLayer = 1;
    test::WriteRecordFile("Layer1.TMP", HeadRectangle());
    test::WriteRecordFile("Layer17.TMP", {});
    test::WriteRecordFile("Layer20.TMP", {});
    CountAllLayerRecords();
    // Tool 3: the drill of the head, 2 mm deep in one plunge.
    TToolRecord d{};
    InitToolRecord(d, 3);
    d.Nam = "Head drill";
    d.FEt = 2.0f;
    d.FrS = 0.5f;
    d.Smx = 0.0f;
    d.BrZ = 0.5f;
    d.VXY = 1.0f;
    d.EVZ = 0.3f;
    d.Spd = 9000.0f;
    d.WSt = 5;
    PutTool(d, 3);
    // Tool 1: the cutter of the passes, radius 1, 1.5 mm deep.
    TToolRecord c{};
    InitToolRecord(c, 1);
    c.Nam = "Cutter";
    c.FEt = 1.5f;
    c.FrS = 1.0f;
    c.SnR = 3.0f;
    c.VXY = 1.0f;
    c.EVZ = 0.5f;
    c.Spd = 18000.0f;
    c.WSt = 1;
    PutTool(c, 1);
    // Record 32 with the widths of the passes; the kind (contours as they
    // are) is changed to concentric passes in the window's menu.
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    p.toolSlot = 1;
    p.targetLayer = 17;
    p.millingPathKind = 1;
    p.allowance = 1.0f;
    p.secondDistance = 4.0f;
    p.deleteSource = 'N';
    p.storeWithTool = 'J';
    WriteParamRecord(32, &p, sizeof p);
    std::array<u8, 51> layers{};
    layers[17] = 1;
    layers[20] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
}

// Entry n of the set-up menu as it opens at the pointer.
std::string HeadMenuEntry(int n) {
    TMenuList list;
    InitMultiHeadMenu(list, kHeadPointerX, kHeadPointerY);
    BuildMultiHeadMenu(list, ReadMultiHeadTable());
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(n - 1)];
    return HeadClick((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

std::string HeadScript() {
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    MultiHeadSpindleCorner(1, x1, y1);
    MultiHeadSpindleCorner(2, x2, y2);
    std::string s = "move " + ScriptAt(kHeadPointerX, kHeadPointerY) + "\nwait 50\nkey Alt+M\nwait 100\nkey M\nwait 300\n";
    // Entry 1 is not set up: the note, then its window. Tool 3, layer 20,
    // a name, spindles 1 and 2, OK.
    s += HeadMenuEntry(1) + "answer ok\nwait 300\n";
    s += "text 3\nwait 50\nkey Enter\nwait 50\ntext 20\nwait 50\nkey Enter\nwait 50\nkey Home\nwait 50\nkey Del\nkey Del\nkey Del\nkey Del\nwait 50\ntext Two spindles\nwait 50\n"
         "key Enter\nwait 50\n";
    s += HeadClick(x1 + 4, y1 + 4) + HeadClick(x2 + 4, y2 + 4) + "png " + gHeadPngDir +
         "multi-head-window.png\n" + HeadClick(367, 15);
    // The point. Then F2 on entry 1 opens its window without drilling: a
    // name typed on past 25 characters stops at 25; OK. The menu is then
    // closed with the right button.
    s += "text 50 40\nwait 50\nkey Enter\nwait 300\n";
    TMenuList list;
    InitMultiHeadMenu(list, kHeadPointerX, kHeadPointerY);
    BuildMultiHeadMenu(list, ReadMultiHeadTable());
    const TButtonRec e1 = LayoutMenuList(list, 21, 2, 0).entries[0];
    s += "move " + ScriptAt((e1.left + e1.right) / 2, (e1.top + e1.bottom) / 2) + "\nwait 50\nkey F2\nwait 300\n";
    s += "key Enter\nwait 50\nkey Enter\nwait 50\nkey End\nwait 50\ntext " + std::string(30, 'x') + "\nwait 50\n" +
         HeadClick(367, 15);
    s += "move " + ScriptAt(kHeadPointerX, kHeadPointerY) + "\nwait 50\ndown right " +
         ScriptAt(kHeadPointerX, kHeadPointerY) + "\nwait 50\nup right " + ScriptAt(kHeadPointerX, kHeadPointerY) +
         "\nwait 300\n" + test::kProbe;
    // The passes: select all, the Paths menu's entry, the form confirmed.
    // The passes: select all, the Paths menu's entry; in the window the
    // kind's row opens the path-kind menu, its third entry (concentric
    // passes) is taken, then OK.
    TMenuList kinds;
    InitMillingPathKindMenu(kinds);
    const TButtonRec k3 = LayoutMenuList(kinds, 21, 2, 0).entries[2];
    const i32 kindRowY = 16 * (kMillingPathFirstRow + 2) + 8;
    s += "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
         test::MenuListEntry(7, 700) + "wait 500\npng " + gHeadPngDir + "milling-path-window.png\n" +
         HeadClick(100, kindRowY) + "wait 300\npng " + gHeadPngDir + "milling-path-kinds.png\n" +
         HeadClick((k3.left + k3.right) / 2, (k3.top + k3.bottom) / 2) + "wait 300\n" +
         HeadClick((kMillingPathOkRect.l + kMillingPathOkRect.r) / 2, (kMillingPathOkRect.t + kMillingPathOkRect.b) / 2) +
         "wait 800\n" + test::kProbe;
    s += test::ExportPathsScript("PROG");
    s += test::kProbe;
    s += test::ExportPathsScript("PROG25");
    return s;
}

// The milling-path window by keys and clicks: a slot of -1 with store with
// tool ends it as cancelled, a right click cancels, Enter on the kind's row
// opens the path-kind menu and F1 confirms.
std::string PathWindowScript() {
    TMenuList kinds;
    InitMillingPathKindMenu(kinds);
    const TButtonRec k6 = LayoutMenuList(kinds, 21, 2, 0).entries[5];
    // Everything selected (the probe ends the selection), the Paths menu's
    // entry.
    const std::string open = "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
                             test::MenuListEntry(7, 700) + "wait 500\n";
    // A cancelled form leaves the selection: it is dropped before the probe.
    const std::string deselect = "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 410) + "wait 300\n";
    std::string s = "move " + ScriptAt(kHeadPointerX, kHeadPointerY) + "\nwait 50\n" + open;
    s += "text -1\nwait 50\nkey Enter\nwait 50\n" +
         HeadClick((kMillingPathOkRect.l + kMillingPathOkRect.r) / 2, (kMillingPathOkRect.t + kMillingPathOkRect.b) / 2) +
         "wait 300\n" + deselect + test::kProbe;
    s += open + "key Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 300\n" +
         HeadClick((k6.left + k6.right) / 2, (k6.top + k6.bottom) / 2) + "key F1\nwait 800\n" + test::kProbe;
    s += open + "move " + ScriptAt(200, 150) + "\nwait 50\ndown right " +
         ScriptAt(200, 150) + "\nwait 50\nup right " + ScriptAt(200, 150) + "\nwait 300\n" + deselect + test::kProbe;
    return s;
}

class MultiHeadSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gLayer17.clear();
        gLayer20.clear();
        gHeads.clear();
        gHeadToolStations.clear();
        gHeadDialects = {TDinIsoDialect(0), TDinIsoDialect(0), TDinIsoDialect(25)};
        gHeadNextExport = 0;
        gHeadPngDir = RunDir();
        gPathRecords.clear();
        gHeadScriptOf = HeadScript;
        RegisterCommandHandler(3011, 3011, HeadProbe);
        ShellServices.startWindow = [] {
            ArrangeHeads();
            ShellServices.redrawScreen(2);
            EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gHeadScriptOf() + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string Program(const std::string& stem) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == stem) return e.path().string();
        return std::string();
    }
};

TEST_F(MultiHeadSession, HeadDrillingAndPassesExportedAndReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gHeads.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));

    // The set-up stored, the drilling in layer 20 with station 1003.
    const TMultiHeadEntry e = gHeads[0][0];
    EXPECT_EQ(int(e.tool), 3);
    EXPECT_EQ(int(e.layer), 20);
    EXPECT_EQ(int(e.mask), 3);
    EXPECT_EQ(std::string(e.name.View()), "Two spindles" + std::string(13, 'x'));
    const Recs& drill = gLayer20[0];
    ASSERT_GT(drill.size(), std::size_t(kPathHeaderRecords));
    EXPECT_EQ(f32(drill[11].value), 1003.0f);
    EXPECT_EQ(drill.back().kind, kKindBlockEnd);
    // One drilling: F2 only edited the entry.
    EXPECT_EQ(std::count_if(drill.begin(), drill.end(), [](const TVectorRecord& r) { return r.kind == kKindBlockEnd; }),
              1);
    // The tool table keeps the drill's own station.
    EXPECT_EQ(int(gHeadToolStations[0]), 5);

    // The passes: one block with tool 1, four rings.
    const Recs& passes = gLayer17[1];
    ASSERT_GT(passes.size(), std::size_t(kPathHeaderRecords));
    EXPECT_TRUE(RecordsHaveToolHeader(passes.data(), int(passes.size())));
    int rings = 0;
    for (const TVectorRecord& r : passes) rings += r.kind == 11;
    EXPECT_EQ(rings, 4);

    // Dialect 0 read back: the plunge at (50, 40) to 2 mm, the rings at
    // 1..4 mm inside the rectangle at the cutter's depth, no traverse
    // below the surface.
    const std::string program = ReadAll(Program("PROG"));
    ASSERT_FALSE(program.empty());
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D2.0 Z0 ;cutter\nT1003 P2 D1.0 Z0 ;head\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const auto moves = test::CanonMoves(calls);
    bool plunged = false;
    for (const test::TCanonMove& m : moves) {
        const bool sideways = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6;
        if (m.kind == 'T') {
            EXPECT_FALSE(sideways && (m.from.z < -1e-6 || m.to.z < -1e-6)) << m.to.x << " " << m.to.y;
        }
        if (m.kind == 'F' && !sideways && std::fabs(m.to.x - 50) < 1e-3 && std::fabs(m.to.y - 40) < 1e-3 &&
            std::fabs(m.to.z + 2.0) < 1e-3)
            plunged = true;
    }
    EXPECT_TRUE(plunged) << program;
    const std::vector<test::TCutRun> runs = test::CutRuns(moves, 0.01);
    ASSERT_EQ(runs.size(), 4u) << program;
    std::vector<double> insets;
    for (const test::TCutRun& r : runs) {
        EXPECT_NEAR(r.z, -1.5, 1e-3);
        double lo = 1e9, hi = -1e9;
        for (const test::TCanonPoint& p : r.points) {
            const double inset = std::min({p.x - 10, 40 - p.x, p.y - 10, 30 - p.y});
            lo = std::min(lo, inset);
            hi = std::max(hi, inset);
        }
        EXPECT_NEAR(lo, hi, 0.01);
        insets.push_back(lo);
    }
    std::sort(insets.begin(), insets.end());
    for (std::size_t k = 0; k < insets.size(); ++k) EXPECT_NEAR(insets[k], double(k + 1), 0.01) << k;

    // Dialect 25: the head taken up and chosen before the drilling, at the
    // clicked point (spindle 1 has no offset).
    const std::string head = ReadAll(Program("PROG25"));
    ASSERT_FALSE(head.empty());
    EXPECT_NE(head.find("M38"), std::string::npos) << head;
    EXPECT_NE(head.find("G98 P300 D3"), std::string::npos) << head;
    EXPECT_NE(head.find("X50"), std::string::npos) << head;
}

TEST_F(MultiHeadSession, PathWindowCancelsAndTakesTheMenusKind) {
    gHeadScriptOf = PathWindowScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gPathRecords.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    // Slot -1 with store with tool: cancelled, record 32 and layer 17 as
    // they were.
    EXPECT_EQ(int(gPathRecords[0].toolSlot), 1);
    EXPECT_EQ(int(gPathRecords[0].millingPathKind), 1);
    EXPECT_TRUE(gLayer17[0].empty());
    // Enter on the kind's row, entry 6 of the menu, F1: the outline at 1 mm
    // in a block with tool 1.
    EXPECT_EQ(int(gPathRecords[1].millingPathKind), 6);
    const Recs& outline = gLayer17[1];
    ASSERT_GT(outline.size(), std::size_t(kPathHeaderRecords));
    EXPECT_TRUE(RecordsHaveToolHeader(outline.data(), int(outline.size())));
    int runs = 0;
    for (const TVectorRecord& r : outline) runs += r.kind == 11;
    EXPECT_EQ(runs, 1);
    // The right click: cancelled, nothing more in layer 17, the kind kept.
    EXPECT_EQ(int(gPathRecords[2].millingPathKind), 6);
    EXPECT_EQ(gLayer17[2].size(), outline.size());
}

}  // namespace multi_head_run
}  // namespace
}  // namespace quor

// Command 862 in a scripted run of the whole program, from the Extra menu:
// a 40 x 30 rectangle milled as a trochoidal pocket (offset rings inside,
// outline pass) into layer 18, an open line milled with loops into layer
// 20 (after a cancelled dialog brought the menu back), the trochoidal
// inside cut, outside cut and the spiral pocket of the rectangle into
// layers 21-23, and the loop settings confirmed from the menu. Each layer
// holds a path block of the tool whose cutting points lie on the right side
// of the rectangle; the slot's width is measured by shapely; the pocket is
// exported through "Export paths" and read back by LinuxCNC's interpreter,
// its swept discs laid over the rectangle by shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "PocketReadBack.h"
#include "clearing/TrochoidSettings.h"
#include "cycles/TrochoidalPocketCommand.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace trochoidal_pocket_session {

using Recs = std::vector<TVectorRecord>;

constexpr double kTpR = 1.5, kTpDepth = 3.0;
// The loop clearance: r + F (loop radius factor 1) with no finishing offset.
constexpr double kTpClearance = 2 * kTpR;

struct TTpProbe {
    std::vector<Recs> layers;  // 18, 20, 21, 22, 23
    Recs selection;
};
std::vector<TTpProbe> gTpProbes;
std::string gTpDir;

Recs TpRectangle() {
    return {MakeRecord(11, 10, 10), MakeRecord(10, 50, 10), MakeRecord(10, 50, 40), MakeRecord(10, 10, 40),
            MakeRecord(10, 10, 10)};
}
Recs TpLine() { return {MakeRecord(11, 15, 70), MakeRecord(10, 55, 70)}; }

void TpSelect(const Recs& r) {
    test::WriteRecordFile(kSelectionFile, r);
    SelectionPresent = 1;
}

void TpTargetLayer(i16 layer) {
    TCamCycleParams p{};
    ReadParamRecord(32, &p, i32(sizeof p));
    p.targetLayer = layer;
    WriteParamRecord(32, &p, i32(sizeof p));
}

// File, Open: the layers and the selection after a step, then the next
// step's selection and target layer.
void TpProbe() {
    TTpProbe p;
    for (int l : {18, 20, 21, 22, 23}) p.layers.push_back(test::ReadRecordFile("Layer" + std::to_string(l) + ".TMP"));
    p.selection = test::ReadRecordFile(kSelectionFile);
    gTpProbes.push_back(p);
    static const i16 kNext[] = {20, 21, 22, 23, 23};
    const std::size_t k = gTpProbes.size() - 1;
    TpSelect(k == 0 ? TpLine() : TpRectangle());
    if (k < 5) TpTargetLayer(kNext[k]);
}

void ArrangeTp() {
    LayerCount = 24;
    CurrentLayer = 1;
    for (int l : {1, 18, 20, 21, 22, 23}) test::WriteRecordFile("Layer" + std::to_string(l) + ".TMP", {});
    CountAllLayerRecords();
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 200, 100};
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = f32(kTpR);
    t.FEt = f32(kTpDepth);
    t.Smx = 1.0f;
    t.Sof = 0.0f;
    t.SnR = 3.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.WSt = 1;
    PutTool(t, 1);
    TCamCycleParams p{};
    ReadParamRecord(32, &p, i32(sizeof p));
    p.toolSlot = 3;
    p.targetLayer = 5;
    p.sideCode = 1;
    p.areaClearing = 3;
    p.overlap = 20;
    p.lineAngle = 0;
    p.roundingAngle = 20;
    p.storeWithTool = 'J';
    WriteParamRecord(32, &p, i32(sizeof p));
    TCycleExtraSettings x{};
    ReadParamRecord(kTrochoidExtraRecord, &x, i32(sizeof x));
    x.loopDirection = 1;
    x.finishOffset = 0;
    x.loopRadiusFactor = 1;
    x.horizontalPitch = 50;
    x.verticalPitch = 50;
    x.startHelix = 'J';
    x.contourPass = 'J';
    WriteParamRecord(kTrochoidExtraRecord, &x, i32(sizeof x));
    std::array<u8, 51> layers{};
    layers[18] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings din{};
    ReadParamRecord(kDinIsoSettingsRecord, &din, kDinIsoSettingsSize);
    din.CurrentDialect = 0;
    din.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &din, kDinIsoSettingsSize);
    TpSelect(TpRectangle());
    ShellServices.redrawScreen(2);

    // Extra, Trochoidal mill; entry k by moving the outline down k times.
    const std::string open = "key Alt+A\nwait 300\n" + test::MenuListEntry(10, kTrochoidalPocketCommand) +
                             "wait 300\n" + test::kRest;
    const auto entry = [&](int k) {
        std::string s = open;
        for (int i = 0; i < k; ++i) s += "key Down\nwait 30\n";
        return s + "key Enter\nwait 300\n";
    };
    const std::string png = "png " + gTpDir;
    const std::string ok = "key F1\nwait 1500\n";
    std::string s = open + png + "tp-menu.png\nkey Esc\nwait 300\n";
    // The pocket: tool 1 and layer 18 typed into the dialog.
    s += entry(4) + test::TypedField("1") + test::TypedField("18") + png + "tp-pocket-dialog.png\n" + ok;
    s += png + "tp-pocket.png\n" + test::kProbeWait100;
    // Loops along the line: the dialog cancelled first, the menu comes back.
    s += entry(1) + "key Esc\nwait 300\n" + png + "tp-menu-again.png\n";
    for (int i = 0; i < 1; ++i) s += "key Down\nwait 30\n";
    s += "key Enter\nwait 300\n" + ok + test::kProbeWait100;
    for (int k : {2, 3, 5}) s += entry(k) + ok + png + "tp-entry" + std::to_string(k) + ".png\n" + test::kProbeWait100;
    // The settings, confirmed; the menu comes back and Esc closes it.
    s += entry(6) + png + "tp-settings.png\n" + ok + "key Esc\nwait 300\n" + test::kProbeWait100;
    s += test::ExportPathsScript("PROG");
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

// Signed distance of a point from the rectangle (positive inside).
double TpDepthIn(double x, double y) {
    const double dx = std::max(10 - x, x - 50), dy = std::max(10 - y, y - 40);
    if (dx <= 0 && dy <= 0) return -std::max(dx, dy);
    return -std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

// The least and largest depth inside the rectangle of the block's points.
std::pair<double, double> TpDepthRange(const Recs& layer) {
    double least = 1e9, most = -1e9;
    for (const TVectorRecord& r : layer) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        const double d = TpDepthIn(r.x, r.y);
        least = std::min(least, d);
        most = std::max(most, d);
    }
    return {least, most};
}

void ExpectTpBlock(const Recs& layer) {
    ASSERT_GT(layer.size(), std::size_t(kPathHeaderRecords + 100));
    EXPECT_TRUE(RecordsHaveToolHeader(layer.data(), int(layer.size())));
    EXPECT_EQ(layer.back().kind, kKindBlockEnd);
    int deep = 0;
    for (const TVectorRecord& r : layer)
        if (r.kind == 12 && std::fabs(r.value - kTpDepth) < 1e-6) ++deep;
    EXPECT_GT(deep, 40);
}

class TrochoidalPocketSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gTpProbes.clear();
        gTpDir = RunDir();
        RegisterCommandHandler(3011, 3011, TpProbe);
        ShellServices.startWindow = ArrangeTp;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string Python(const std::string& script, const std::string& args) {
        const std::string out = RunPath("oracle.out");
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/cycles/" + script +
                                "' " + args + " > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadAll(out);
        return ReadAll(out);
    }
};

TEST_F(TrochoidalPocketSession, EveryEntryFromTheExtraMenuAndThePocketReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTpProbes.size(), 6u) << ReadAll(RunPath("MENUREC.TXT"));
    const TTpProbe& last = gTpProbes.back();
    // The pocket (18), the loops (20), inside cut (21), outside cut (22) and
    // spiral pocket (23), each written once, in its own step.
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE("layer step " + std::to_string(k));
        ExpectTpBlock(last.layers[k]);
        EXPECT_TRUE(gTpProbes[k].layers[k].size() == last.layers[k].size());
        if (k > 0) {
            EXPECT_TRUE(gTpProbes[k - 1].layers[k].empty());
        }
    }
    // The selection is the user's again after a cycle; the settings step
    // wrote nothing.
    EXPECT_EQ(gTpProbes[0].selection.size(), TpRectangle().size());
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(gTpProbes[5].layers[k].size(), gTpProbes[4].layers[k].size());

    // Sides: the pocket, the inside cut and the spiral pocket keep the
    // cutter inside the rectangle, the inside cut near its wall; the outside
    // cut keeps it outside.
    for (std::size_t k : {0u, 2u, 4u}) {
        const auto [least, most] = TpDepthRange(last.layers[k]);
        EXPECT_GE(least, kTpR - 0.02) << k;
        if (k == 2) {
            EXPECT_LE(most, kTpClearance + kTpR + 0.02);
        } else {
            EXPECT_GE(most, 10.0) << k;
        }
    }
    EXPECT_LE(TpDepthRange(last.layers[3]).second, -kTpR + 0.02);
    // The slot along the line: 2 (F + r) wide, covered between its walls.
    test::WriteRecordFile("slot.TMP", last.layers[1]);
    double miny = 0, maxy = 0, gap = -1;
    std::istringstream(Python("trochoid_slot_oracle.py", "'" + RunPath("slot.TMP") + "' 1.5 25 45")) >> miny >> maxy >>
        gap;
    EXPECT_NEAR(maxy - miny, 4 * kTpR, 0.01);
    EXPECT_NEAR(gap, 0, 1e-6);

    // The pocket exported and read back.
    const std::string path = test::WrittenProgramIn(RunDir(), "PROG");
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;cutter\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    ASSERT_FALSE(moves.empty());
    test::ExpectNoSidewaysTraverseBelowSurface(moves);
    // The start helix: the moves that descend, on the loop radius around the
    // point whose angle 0 the last of them ends on, D = r / 2 per turn.
    std::vector<test::TCanonMove> helix;
    for (const test::TCanonMove& m : moves)
        if (m.kind != 'T' && m.to.z < m.from.z - 1e-9 && m.from.z < 1e-9) helix.push_back(m);
    ASSERT_GT(helix.size(), 10u);
    const double hx = helix.back().to.x - kTpR, hy = helix.back().to.y, perTurn = kTpR / 2;
    double turned = 0;
    for (const test::TCanonMove& m : helix) {
        EXPECT_NEAR(std::hypot(m.to.x - hx, m.to.y - hy), kTpR, 2e-3) << m.to.x << " " << m.to.y;
        double da = std::atan2(m.to.y - hy, m.to.x - hx) - std::atan2(m.from.y - hy, m.from.x - hx);
        while (da <= -test::kPiD) da += 2 * test::kPiD;
        while (da > test::kPiD) da -= 2 * test::kPiD;
        if (std::hypot(m.from.x - hx, m.from.y - hy) < kTpR - 1e-2) continue;  // the plunge at the start
        if (da < 0) {
            // The helix's last 4-degree step may pass angle 0: the loop's
            // first point is then a short step back at the last hundredth.
            EXPECT_LT(std::hypot(m.to.x - m.from.x, m.to.y - m.from.y), 0.11);
            EXPECT_LT(m.from.z - m.to.z, 0.01);
            continue;
        }
        EXPECT_NEAR(m.from.z - m.to.z, perTurn * da / (2 * test::kPiD), 2e-3);
        turned += da;
    }
    EXPECT_NEAR(helix.back().to.z, -kTpDepth, 1e-3);
    EXPECT_NEAR(turned, kTpDepth / perTurn * 2 * test::kPiD, 0.1);
    const std::vector<test::TCutRun> runs = test::CutRuns(moves, 0.01);
    for (const test::TCutRun& r : runs)
        for (const test::TCanonPoint& p : r.points)
            EXPECT_GE(TpDepthIn(p.x, p.y), kTpR - 0.01) << p.x << " " << p.y << " " << p.z;
    // Loops, rings and outline at the full depth; only the start helix
    // descends to it.
    EXPECT_EQ(test::CutLevels(runs), (std::set<double>{-kTpDepth})) << program.substr(0, 3000);
    const std::vector<test::TCutRun> deepest = test::RunsAtDepth(runs, -kTpDepth);
    // The export fits arcs over the loops' points, which leave the trace by
    // up to 0.01 mm (the tool-centre bound above).
    const auto [uncovered, outside] =
        test::RectanglePocketCover(RunPath("pocket.txt"), deepest, kTpR, 0.01, 10, 10, 50, 40);
    const double cusps = 4 * kTpR * kTpR * (1 - test::kPiD / 4);
    EXPECT_GE(uncovered, 0);
    EXPECT_LE(uncovered, cusps + 0.05);
    EXPECT_LE(outside, 1e-6);
}

}  // namespace trochoidal_pocket_session
}  // namespace
}  // namespace quor

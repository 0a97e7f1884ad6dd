// The property cycles in a scripted run of the whole program, reached from
// the Machining menu: a 40 x 30 rectangle pocketed into layer 17 and the
// 10 mm circle inside it bored by a helix into layer 19; the job exported
// through "Export paths" and read back by LinuxCNC's interpreter, the
// pocket's swept discs laid over the rectangle by shapely and the helix
// checked on its radius and pitch.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "PocketReadBack.h"
#include "cycles/DrillHoles.h"
#include "cycles/PropertyCycleCommands.h"
#include "cycles/PropertyCycles.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {
namespace property_cycle_session {

using Recs = std::vector<TVectorRecord>;
using test::ScriptAt;

constexpr i32 kCyclePointerX = 500, kCyclePointerY = 400;
constexpr double kCycleToolRadius = 1.5, kHoleX = 30, kHoleY = 25, kHelixRadius = 3.5, kPitch = 1.0;

std::vector<Recs> gCycleLayer17, gCycleLayer19;
std::vector<bool> gSelected;
std::string gCyclePngDir;

Recs CycleRectangle() {
    return {MakeRecord(11, 10, 10), MakeRecord(10, 50, 10), MakeRecord(10, 50, 40), MakeRecord(10, 10, 40),
            MakeRecord(10, 10, 10)};
}
Recs CycleCircle() {
    Recs c;
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2 * test::kPiD / 72;
        c.push_back(MakeRecord(k == 0 ? 11 : 10, f32(kHoleX + 5 * std::cos(a)), f32(kHoleY + 5 * std::sin(a))));
    }
    c.back().x = c.front().x;
    c.back().y = c.front().y;
    return c;
}

void SelectForCycle(const Recs& r) {
    test::WriteRecordFile("VekAR1.TMP", r);
    SelectionPresent = 1;
}

// File, Open: the layers after a step; then the circle selected and layer
// 19 made the target for the helix.
void CycleProbe() {
    gCycleLayer17.push_back(test::ReadRecordFile("Layer17.TMP"));
    gCycleLayer19.push_back(test::ReadRecordFile("Layer19.TMP"));
    gSelected.push_back(SelectionPresent != 0);
    if (gCycleLayer17.size() == 1) {
        SelectForCycle(CycleCircle());
        TDrillSettings d = ReadDrillSettings();
        d.layer = 19;
        WriteDrillSettings(d);
    }
}

std::string CycleClick(i32 x, i32 y) {
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
           ScriptAt(x, y) + "\nwait 300\n";
}

void ArrangeCycles() {
    LayerCount = 19;
    CurrentLayer = 1;
    for (const char* l : {"Layer1.TMP", "Layer17.TMP", "Layer19.TMP"}) test::WriteRecordFile(l, {});
    CountAllLayerRecords();
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 200, 100};
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 1.5f;
    t.FEt = 3.0f;
    t.Smx = 1.0f;
    t.Sof = 0.0f;
    t.SnR = 3.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.WSt = 1;
    PutTool(t, 1);
    TDrillSettings d = ReadDrillSettings();
    d.tool = 1;
    d.layer = 17;
    d.holeDiameter = 10.0f;
    d.choice36 = 1;
    d.plungeAngle = 0.0f;
    d.endFeedPercent = 100.0f;
    WriteDrillSettings(d);
    std::array<u8, 88> r35{};
    ReadParamRecord(kCycleSettingsRecord, r35.data(), 88);
    const f32 pitch = f32(kPitch);
    std::memcpy(r35.data() + 16, &pitch, 4);
    WriteParamRecord(kCycleSettingsRecord, r35.data(), 88);
    std::array<u8, 51> layers{};
    layers[17] = 1;
    layers[19] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    SelectForCycle(CycleRectangle());
    ShellServices.redrawScreen(2);

    TMenuList list;
    std::array<ShortString<39>, 11> lines{};
    BuildPropertyCycleMenu(list, lines);
    list.X = kCyclePointerX;
    list.Y = kCyclePointerY - 32;
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    auto entry = [&](int k) {
        const TButtonRec& e = lay.entries[std::size_t(k - 1)];
        return CycleClick((e.left + e.right) / 2, (e.top + e.bottom) / 2);
    };
    // Machining, Property cycles by its key: the menu opens at the pointer.
    const std::string open = "move " + ScriptAt(kCyclePointerX, kCyclePointerY) + "\nwait 50\nkey Alt+M\nwait 100\nkey Y\nwait 300\n";
    std::string s2;
    const std::string png = "png " + gCyclePngDir;
    s2 += open + png + "cycle-menu.png\n" + entry(3) + png + "pocket-dialog.png\nkey F1\nwait 800\n" + test::kProbeWait100;
    s2 += open + entry(6) + "key F1\nwait 800\n" + test::kProbeWait100;
    s2 += test::ExportPathsScript("PROG");
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s2 + "quit\n"));
}

class PropertyCycleSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCycleLayer17.clear();
        gCycleLayer19.clear();
        gSelected.clear();
        gCyclePngDir = RunDir();
        RegisterCommandHandler(3011, 3011, CycleProbe);
        ShellServices.startWindow = ArrangeCycles;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() { return test::WrittenProgramIn(RunDir(), "PROG"); }
    // The area of the rectangle the swept discs leave and the area they
    // take beyond it (shapely); -1 when the oracle failed.
    std::pair<double, double> PocketCover(const std::vector<test::TCutRun>& runs) {
        return test::RectanglePocketCover(RunPath("pocket.txt"), runs, kCycleToolRadius, 0.002, 10, 10, 50, 40);
    }
};

// A path block of the tool in the layer: header first, end record last.
void ExpectToolBlock(const Recs& layer) {
    ASSERT_GT(layer.size(), std::size_t(kPathHeaderRecords + 1));
    EXPECT_TRUE(RecordsHaveToolHeader(layer.data(), int(layer.size())));
    EXPECT_EQ(layer.back().kind, kKindBlockEnd);
}

TEST_F(PropertyCycleSession, PocketAndHelixFromTheMenuExportedAndReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gCycleLayer17.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    // The pocket in layer 17, the helix in layer 19; the selection cleared
    // after each cycle.
    ExpectToolBlock(gCycleLayer17[0]);
    EXPECT_TRUE(gCycleLayer19[0].empty());
    EXPECT_FALSE(gSelected[0]);
    EXPECT_EQ(gCycleLayer17[1].size(), gCycleLayer17[0].size());
    ExpectToolBlock(gCycleLayer19[1]);
    EXPECT_FALSE(gSelected[1]);

    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;cutter\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    ASSERT_FALSE(moves.empty());
    test::ExpectNoSidewaysTraverseBelowSurface(moves);
    // The helix: every move around the hole's centre on the helix radius,
    // the depth changing by the pitch per turn along it.
    double helixTurn = 0;
    std::vector<test::TCanonMove> pocketMoves;
    for (const test::TCanonMove& m : moves) {
        const double ra = std::hypot(m.from.x - kHoleX, m.from.y - kHoleY);
        const double rb = std::hypot(m.to.x - kHoleX, m.to.y - kHoleY);
        const bool below = m.from.z < -1e-9 || m.to.z < -1e-9;
        const bool helix = m.kind != 'T' && below && std::fabs(m.to.z - m.from.z) > 1e-9 && std::fabs(ra - kHelixRadius) < 1e-3 &&
                           std::fabs(rb - kHelixRadius) < 1e-3;
        if (!helix) {
            pocketMoves.push_back(m);
            continue;
        }
        double da = std::atan2(m.to.y - kHoleY, m.to.x - kHoleX) - std::atan2(m.from.y - kHoleY, m.from.x - kHoleX);
        while (da > test::kPiD) da -= 2 * test::kPiD;
        while (da < -test::kPiD) da += 2 * test::kPiD;
        if (m.kind == 'A' && std::fabs(da) < 1e-9) da = m.turn > 0 ? 2 * test::kPiD : -2 * test::kPiD;
        EXPECT_NEAR(std::fabs(m.to.z - m.from.z), kPitch * std::fabs(da) / (2 * test::kPiD), 2e-3)
            << m.from.x << " " << m.from.y << " " << m.from.z << " -> " << m.to.x << " " << m.to.y << " " << m.to.z;
        helixTurn += std::fabs(da);
    }
    EXPECT_NEAR(helixTurn, 3.0 / kPitch * 2 * test::kPiD, 0.1);
    // The pocket: cuts at Z -1, -2, -3, every tool-centre point inside the
    // rectangle shrunk by the tool radius (less 0.01), and at full depth
    // the swept discs cover the rectangle but for its four corner cusps.
    const std::vector<test::TCutRun> runs = test::CutRuns(pocketMoves, 0.01);
    for (const test::TCutRun& r : runs) {
        for (const test::TCanonPoint& p : r.points) {
            if (std::hypot(p.x - kHoleX, p.y - kHoleY) < 1e-3) continue;  // the helix's end at the centre
            EXPECT_TRUE(p.x >= 11.49 && p.x <= 48.51 && p.y >= 11.49 && p.y <= 38.51) << p.x << " " << p.y << " " << p.z;
        }
    }
    EXPECT_EQ(test::CutLevels(runs), (std::set<double>{-3, -2, -1})) << program;
    const std::vector<test::TCutRun> deepest = test::RunsAtDepth(runs, -3);
    const double cusps = 4 * kCycleToolRadius * kCycleToolRadius * (1 - test::kPiD / 4);
    const auto [uncovered, outside] = PocketCover(deepest);
    EXPECT_GE(uncovered, 0) << ReadAll(RunPath("pocket.txt.out"));
    EXPECT_LE(uncovered, cusps + 0.05);
    EXPECT_LE(outside, 1e-6);
}

}  // namespace property_cycle_session
}  // namespace
}  // namespace quor

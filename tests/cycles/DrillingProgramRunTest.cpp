// Drilling and clearing patterns in scripted runs of the whole program,
// reached from the Machining menu: 8 holes on a circle around a point typed
// as "12.5 40", a 3 x 2 grid, a single hole with its own feeds, the job
// exported and read back by rs274 with every hole at its place and the
// tool's peck depths; a staggered grid refused with error 27; and the
// lines pattern's rectangular spiral over the work area. PNGs of the menus
// and dialogs are left in the run directory.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/ClearingPatternCommand.h"
#include "cycles/DrillCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "platform/PascalFile.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/Recorders.h"
#include "toolpath/CamErrors.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {
namespace drilling_session {

using Recs = std::vector<TVectorRecord>;
using test::ScriptAt;

constexpr i32 kPointerX = 500, kPointerY = 400;

std::vector<Recs> gLayer1, gLayer0;
std::vector<TDrillSettings> gSettings;
std::vector<TClearingSettings> gClearing;
std::string gPngDir;
std::string gScript;

std::string Click(i32 x, i32 y) {
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " + ScriptAt(x, y) + "\nwait 300\n";
}

// File, Open: the layers after a step.
void Probe() {
    gLayer1.push_back(test::ReadRecordFile("Layer1.TMP"));
    gLayer0.push_back(test::ReadRecordFile("Layer0.TMP"));
    gSettings.push_back(ReadDrillSettings());
    gClearing.push_back(ReadClearingSettings());
}

// The drill: 1 mm tip, 3 mm deep in pecks of 1 mm lifted by 0.5 mm.
TToolRecord RunDrillTool() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Nam = "Drill 2mm";
    t.FEt = 3.0f;
    t.FrS = 1.0f;
    t.WSt = 1;
    t.VXY = 1.2f;
    t.EVZ = 0.3f;
    t.Smx = 1.0f;
    t.BrZ = 0.5f;
    t.Sof = 0.0f;
    return t;
}

void Prepare() {
    PutTool(RunDrillTool(), 1);
    TDrillSettings d = ReadDrillSettings();
    d.tool = 1;
    d.layer = 1;
    d.holeDiameter = 2.0f;
    d.drillType = 1;
    d.firstFeedPercent = 100.0f;
    WriteDrillSettings(d);
    // The export flags of record 19: layer 1 only.
    std::array<u8, 51> layers{};
    layers[1] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::WriteRecordFile("Layer0.TMP", {});
    test::WriteRecordFile("Layer1.TMP", {});
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 200, 100};
    CountAllLayerRecords();
}

// An entry of a list menu opened at the pointer (32 pixels higher).
template <class Build>
std::string MenuEntry(Build build, int entry) {
    TMenuList list;
    build(list);
    list.X = kPointerX;
    list.Y = kPointerY - 32;
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(entry - 1)];
    return Click((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

std::string DrillMenu(int entry) {
    std::array<ShortString<39>, 11> lines{};
    return "move " + ScriptAt(kPointerX, kPointerY) + "\nwait 50\nkey Alt+M\nwait 100\nkey C\nwait 300\n" +
           MenuEntry([&](TMenuList& l) { BuildDrillPatternMenu(l, lines); }, entry);
}

const std::string kProbe = "key Alt+F\nwait 50\nkey O\nwait 200\n";

void ArrangeDrilling() {
    Prepare();
    ShellServices.redrawScreen(2);
    const std::string png = "png " + gPngDir;
    std::string s;
    // 1. A circle of 8 holes around (12.5, 40): D 50, a0 0, n 8 as they stand.
    std::array<ShortString<39>, 11> lines{};
    s += "move " + ScriptAt(kPointerX, kPointerY) + "\nwait 50\nkey Alt+M\nwait 100\nkey C\nwait 300\n" + png +
         "drill-menu.png\n" + MenuEntry([&](TMenuList& l) { BuildDrillPatternMenu(l, lines); }, 2);
    s += "text 12.5 40\nwait 50\nkey Enter\nwait 300\n" + png + "drill-circle-dialog.png\nkey F1\nwait 300\n" + kProbe;
    // 2. A 3 x 2 grid from (100, 20), 10 by 5 mm.
    s += DrillMenu(4) + "text 100 20\nwait 50\nkey Enter\nwait 300\n";
    s += "text 3\nwait 50\nkey Enter\nwait 50\ntext 2\nwait 50\nkey Enter\nwait 50\ntext 10\nwait 50\nkey Enter\n"
         "wait 50\ntext 5\nwait 50\n" + png + "drill-grid-dialog.png\nkey F1\nwait 300\nkey F1\nwait 300\n" + kProbe;
    // 3. A staggered grid with dx 0: error 27, nothing written.
    s += DrillMenu(5) + "text 50 50\nwait 50\nkey Enter\nwait 300\n";
    s += "text 4\nwait 50\nkey Enter\nwait 50\ntext 2\nwait 50\nkey Enter\nwait 50\ntext 0\nwait 50\nkey Enter\n"
         "wait 50\ntext 5\nwait 50\nkey F1\nwait 300\nanswer ok\nwait 300\n" + kProbe;
    // 4. Command 805 at (150, 60), the dialog as it stands.
    s += "move " + ScriptAt(kPointerX, kPointerY) + "\nwait 50\n" + test::BarMenuEntry('R', 9, 805) + "wait 300\n";
    s += "text 150 60\nwait 50\nkey Enter\nwait 300\n" + png + "single-drill-dialog.png\nkey F1\nwait 300\n" + kProbe;
    // 5. Esc at the point: nothing.
    s += DrillMenu(1) + "key Esc\nwait 300\n" + kProbe;
    // 6. The export of layer 1.
    s += test::ExportPathsScript("PROG");
    gScript = s;
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

void ArrangeClearing() {
    Prepare();
    ShellServices.redrawScreen(2);
    const std::string png = "png " + gPngDir;
    std::string s = "move " + ScriptAt(kPointerX, kPointerY) + "\nwait 50\nkey Alt+M\nwait 100\nkey E\nwait 300\n" + png +
                    "clearing-menu.png\n" + MenuEntry(BuildClearingPatternMenu, 4);
    // The window: direction S, margin 5, step 10, border N; F1 stores.
    s += "text S\nwait 50\nkey Enter\nwait 50\ntext 5\nwait 50\nkey Enter\nwait 50\ntext 10\nwait 50\nkey Enter\n"
         "wait 50\ntext N\nwait 50\n" + png + "clearing-window.png\nkey F1\nwait 300\n" + kProbe;
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

// A failing write of the layer file during command 805: the command leaves
// the error for the main loop, which reports it after the command.
std::vector<i32> gReported;
void RecordAndReport() {
    if (CamError != 0) gReported.push_back(CamError);
    ReportCamError();
}

void ArrangeFailingWrite() {
    Prepare();
    ShellServices.reportCamError = RecordAndReport;
    faults::FailOperation(LayerTmpName(1), 1, 101, faults::Op::Write, 1);
    std::string s = "move " + ScriptAt(kPointerX, kPointerY) + "\nwait 50\n" + test::BarMenuEntry('R', 9, 805) + "wait 300\n";
    s += "text 150 60\nwait 50\nkey Enter\nwait 300\nkey F1\nwait 300\nanswer ok\nwait 300\n" +
         kProbe;
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

class DrillingSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gLayer1.clear();
        gLayer0.clear();
        gSettings.clear();
        gClearing.clear();
        gReported.clear();
        gPngDir = RunDir();
        RegisterCommandHandler(3011, 3011, Probe);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
        return std::string();
    }
};

struct TRunHole {
    double x, y;
};

// The move-to points of the blocks added between two probes.
std::vector<TRunHole> Starts(const Recs& before, const Recs& after) {
    std::vector<TRunHole> out;
    for (std::size_t i = before.size(); i < after.size(); ++i)
        if (after[i].kind == 11) out.push_back({after[i].x, after[i].y});
    return out;
}

TEST_F(DrillingSession, CircleGridAndSingleHoleExportedAndReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = ArrangeDrilling;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gLayer1.size(), 5u) << ReadAll(RunPath("MENUREC.TXT"));

    // 1. Eight holes on the 50 mm circle around (12.5, 40), one block.
    std::vector<TRunHole> want;
    for (int i = 0; i < 8; ++i)
        want.push_back({12.5 + 25 * std::cos(i * test::kPiD / 4), 40 + 25 * std::sin(i * test::kPiD / 4)});
    const std::vector<TRunHole> circle = Starts({}, gLayer1[0]);
    ASSERT_EQ(circle.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(circle[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(circle[i].y, want[i].y, 1e-3) << i;
    }
    EXPECT_EQ(gLayer1[0].front().kind, 1);
    EXPECT_EQ(gLayer1[0].back().kind, 9);
    // 2. The grid in serpentine order.
    const std::vector<TRunHole> grid = Starts(gLayer1[0], gLayer1[1]);
    const std::vector<TRunHole> wantGrid = {{100, 20}, {110, 20}, {120, 20}, {120, 25}, {110, 25}, {100, 25}};
    ASSERT_EQ(grid.size(), wantGrid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(grid[i].x, wantGrid[i].x, 1e-4) << i;
        EXPECT_NEAR(grid[i].y, wantGrid[i].y, 1e-4) << i;
    }
    // 3. Refused: nothing added.
    EXPECT_EQ(gLayer1[2].size(), gLayer1[1].size());
    // 4. The single hole: its own block.
    const std::vector<TRunHole> single = Starts(gLayer1[2], gLayer1[3]);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0].x, 150, 1e-4);
    EXPECT_NEAR(single[0].y, 60, 1e-4);
    // 5. Esc: nothing.
    EXPECT_EQ(gLayer1[4].size(), gLayer1[3].size());
    EXPECT_EQ(gSettings.back().layer, 1);

    // The program: every hole drilled at its place, down to 3 mm in pecks
    // of 1 mm lifted by 0.5 mm.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D2.0 Z0 ;drill\n", calls))
        << ReadAll(path) << ReadAll(RunPath("rs274.log"));
    std::vector<TRunHole> all = circle;
    all.insert(all.end(), grid.begin(), grid.end());
    all.push_back(single[0]);
    std::vector<std::vector<double>> depths(all.size());
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.to.z >= -1e-6 && m.from.z >= -1e-6) continue;
        EXPECT_NEAR(m.from.x, m.to.x, 1e-6);
        EXPECT_NEAR(m.from.y, m.to.y, 1e-6);
        bool found = false;
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (std::hypot(m.to.x - all[k].x, m.to.y - all[k].y) > 0.002) continue;
            found = true;
            if (m.to.z < -1e-6 && (depths[k].empty() || std::fabs(depths[k].back() - m.to.z) > 1e-6))
                depths[k].push_back(m.to.z);
        }
        EXPECT_TRUE(found) << m.to.x << " " << m.to.y;
    }
    const std::vector<double> pecks = {-1, -0.5, -0.8, -2, -1.5, -1.8, -3};
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(depths[k].size(), pecks.size());
        for (std::size_t i = 0; i < pecks.size(); ++i) EXPECT_NEAR(depths[k][i], pecks[i], 1e-3) << i;
    }
    for (const char* png : {"drill-menu.png", "drill-circle-dialog.png", "drill-grid-dialog.png",
                            "single-drill-dialog.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

TEST_F(DrillingSession, ClearingLinesPatternFromTheMenu) {
    ShellServices.startWindow = ArrangeClearing;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gLayer0.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    TExtent2D area{};
    area.min = TQ2RRecord{1, 0, 0};
    area.max = TQ2RRecord{5, 200, 100};
    const Recs want = LinePatternRecords(area, 'S', 5, 10, 'N');
    const Recs& got = gLayer0[0];
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(f32(got[i].x), f32(want[i].x)) << i;
        EXPECT_EQ(f32(got[i].y), f32(want[i].y)) << i;
    }
    EXPECT_EQ(gClearing[0].direction, 'S');
    EXPECT_EQ(gClearing[0].step, 10.0f);
    for (const char* png : {"clearing-menu.png", "clearing-window.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace drilling_session
}  // namespace
}  // namespace quor

namespace quor {
namespace {
namespace drilling_session {

TEST_F(DrillingSession, FileErrorOfTheDrillingIsReportedByTheMainLoop) {
    ShellServices.startWindow = ArrangeFailingWrite;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gLayer1.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_FALSE(gReported.empty());
    EXPECT_NE(gReported.front(), 0);
}

}  // namespace drilling_session
}  // namespace
}  // namespace quor

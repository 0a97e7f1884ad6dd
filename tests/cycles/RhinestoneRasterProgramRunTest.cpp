// Rhinestone templates from a picture in a scripted run of the whole
// program: command 804 from the Machining menu on a 40 x 20 pixel picture
// of two greys, sized so that the grid step is the pitch 3, with 2 levels;
// the stones into the level layers, the hole step stopped by Esc (the
// converted layer emptied), the stones again, the level diameters, hole
// cycles with a 0.5 mm cutter, and the level layers exported as DIN/ISO
// (dialect 0). rs274 reads the program; every level's holes lie on the
// stone points of its cells and are discs of its diameter (shapely).
// Command 800 then puts its eight marks at the computed points.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/DrillingPositionCommand.h"
#include "cycles/RhinestoneRaster.h"
#include "cycles/RhinestoneRasterCommand.h"
#include "drawing/DrillInsetsDialog.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/FileDialog.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace raster_session {

using Recs = std::vector<TVectorRecord>;
using test::ScriptAt;

constexpr i32 kRasterPointerX = 500, kRasterPointerY = 400;

std::vector<std::array<Recs, 2>> gLevels;
std::vector<Recs> gMarks;

void RasterProbe() {
    gLevels.push_back({test::ReadRecordFile("Layer16.TMP"), test::ReadRecordFile("Layer17.TMP")});
    gMarks.push_back(test::ReadRecordFile("Layer" + std::to_string(CurrentLayer) + ".TMP"));
}

std::string RasterClick(i32 x, i32 y) {
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " + ScriptAt(x, y) +
           "\nwait 300\n";
}

// An entry of the step menu as it opens at the pointer with its preview.
std::string RasterEntry(int entry) {
    TRasterRun run;
    TMenuList list;
    std::array<ShortString<39>, 11> lines{};
    run.menuX = kRasterPointerX;
    run.menuY = kRasterPointerY;
    BuildRasterMenu(run, list, lines);
    const std::string preview = WorkDir + kRasterPreviewFile;
    {
        std::ofstream(preview) << "x";
    }
    SetMenuListPicture(preview, 242, 282, list);
    EraseIfExists(preview);
    const TButtonRec e = LayoutMenuList(list, 23, 0, 2).entries[std::size_t(entry - 1)];
    return RasterClick((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

std::string RasterDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

std::string Retyped(const std::string& value) {
    std::string s = "key End\n";
    for (int k = 0; k < 12; ++k) s += "key Back\n";
    return s + "text " + value + "\nwait 20\nkey Enter\nwait 50\n";
}

TToolRecord RasterTool() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Nam = "Mill 1mm";
    t.FrS = 0.5f;
    t.FWi = 0;
    t.FrK = 0;
    t.SnR = 3;
    t.FEt = 1;
    t.WSt = 1;
    t.VXY = 1.2f;
    t.EVZ = 0.3f;
    t.Smx = 1;
    t.BrZ = 0.5f;
    t.Sof = 0;
    return t;
}

const std::string kToolTableOk = "answer ok\nwait 300\nwait 50\ndown left 603 15\npolls 3\nup left 603 15\n";

void ArrangeRasterRun() {
    PutTool(RasterTool(), 1);
    TRhinestoneParams p = ReadRhinestoneParams();
    p.tool = 1;
    p.pitch = 2;
    p.greyLevels = 6;
    p.levelDiameters[0] = 2.4f;
    p.levelDiameters[1] = 1.6f;
    WriteRhinestoneParams(p);
    std::array<u8, 51> layers{};
    layers[16] = layers[17] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    ShortString<255> folder(WorkDir + "pics\\");
    WriteParamRecord(10, &folder, 256);
    LayerCount = 10;
    for (int k = 16; k < 32; ++k) test::WriteRecordFile("Layer" + std::to_string(k) + ".TMP", {});
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 50};
    CountAllLayerRecords();
    ShellServices.redrawScreen(2);
    const std::string open = "move " + ScriptAt(kRasterPointerX, kRasterPointerY) +
                             "\nwait 50\nkey Alt+M\nwait 100\nkey F\nwait 300\n";
    // The layer count is raised (a note), the picture chosen.
    std::string sc = open + "answer ok\nwait 300\n" + RasterDialogName("two.bmp") + "wait 500\npng raster-menu.png\n";
    // 1. The size: proportions kept, X typed as 117 (3 x 39), OK.
    sc += RasterEntry(1) + "wait 300\npng raster-size.png\nkey Enter\nwait 50\n" + Retyped("117") + "key F1\nwait 400\n";
    // 2. Pitch 3 and 2 levels.
    sc += RasterEntry(2) + "wait 300\n" + Retyped("3") + Retyped("2") + "key F1\nwait 600\n";
    // 3. Stones into the level layers; 7. hole cycles stopped by Esc after
    // the first level (its path block is emptied again).
    sc += RasterEntry(3) + "wait 600\n" + RasterEntry(7) + "wait 300\n" + kToolTableOk + "key Esc\nanswer yes\nwait 600\n";
    // 3 again (it refills both levels), 5 as stored, 7 to the end.
    sc += RasterEntry(3) + "wait 600\n" + RasterEntry(5) + "wait 300\nkey F1\nwait 300\n" + RasterEntry(7) +
          "wait 300\n" + kToolTableOk + "wait 1500\npng raster-done.png\n";
    // The menu left with Esc; the level layers exported.
    sc += "key Esc\nwait 500\n" + test::kProbe + test::ExportPathsScript("PROG");
    // Command 800 with corners and edges, insets 10 and 5, in layer 1.
    const i32 mx = 300, my = 300;
    std::array<ShortString<39>, 11> lines{};
    TMenuList m = DrillingPositionMenu(mx, my, lines);
    const TButtonRec e3 = LayoutMenuList(m, 21, 2, 0).entries[2];
    sc += "move " + ScriptAt(mx, my) + "\nwait 50\nkey Alt+M\nwait 100\nkey D\nwait 300\n" +
          RasterClick((e3.left + e3.right) / 2, (e3.top + e3.bottom) / 2) + "wait 300\n" + Retyped("10") +
          Retyped("5") + "key F1\nwait 400\n" + test::kProbe;
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + sc + "quit\n"));
}

class RasterSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gLevels.clear();
        gMarks.clear();
        RegisterCommandHandler(3011, 3011, RasterProbe);
        std::filesystem::create_directories(RunPath("pics"));
        const std::string cmd =
            quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/raster_pictures.py " + RunPath("pics");
        EXPECT_EQ(std::system(cmd.c_str()), 0);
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

struct TRasterStone {
    double x, y;
    int level;
};

TEST_F(RasterSession, TwoGreyPictureBecomesHolesOfTwoSizes) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = ArrangeRasterRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gLevels.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    // The stones: dark cells (grey 60) in level 16, light in 17, 3 apart.
    std::vector<TRasterStone> stones;
    for (int d = 0; d < 20; ++d)
        for (int i = 0; i < 39; ++i)
            stones.push_back({1.5 + 3.0 * i, 60.0 - 1.5 - 3.0 * d, (i / 5 + d / 4) % 2 == 0 ? 0 : 1});
    // Both levels are one path block each: the stop by Esc left no path
    // block whose move-tos a later step took for stones.
    for (int k = 0; k < 2; ++k) {
        const Recs& block = gLevels[0][std::size_t(k)];
        ASSERT_GT(block.size(), 13u) << k;
        EXPECT_EQ(int(block.front().kind), 1);
        EXPECT_EQ(int(block.back().kind), 9);
        int blocks = 0;
        for (const TVectorRecord& r : block) blocks += r.kind == 9;
        EXPECT_EQ(blocks, 1) << k;
    }
    // The program read by rs274: every cut point of the tool centre lies
    // 0.7 (level 0, hole 2.4) or 0.3 (level 1, hole 1.6) from its stone.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D1.0 Z0 ;mill\n", calls))
        << ReadAll(RunPath("rs274.log"));
    const auto cuts = test::CutTrace(test::CanonMoves(calls), 0.02);
    ASSERT_FALSE(cuts.empty());
    std::ofstream f0(RunPath("holes0.txt")), f1(RunPath("holes1.txt"));
    for (std::ofstream* f : {&f0, &f1}) *f << "R -10 -10 130 70\n";
    for (const TRasterStone& s : stones) (s.level == 0 ? f0 : f1) << "S " << s.x << " " << s.y << "\n";
    std::vector<int> cut(stones.size(), 0);
    for (const auto& c : cuts) {
        std::size_t k = 0;
        double best = 1e300;
        for (std::size_t j = 0; j < stones.size(); ++j) {
            const double dd = std::hypot(c.front().x - stones[j].x, c.front().y - stones[j].y);
            if (dd < best) {
                best = dd;
                k = j;
            }
        }
        const double r = stones[k].level == 0 ? 0.7 : 0.3;
        std::ofstream& f = stones[k].level == 0 ? f0 : f1;
        f << "C";
        for (const test::TCanonPoint& p : c) {
            EXPECT_NEAR(std::hypot(p.x - stones[k].x, p.y - stones[k].y), r, 0.01) << p.x << " " << p.y;
            f << " " << p.x << " " << p.y;
        }
        f << "\n";
        cut[k] = 1;
    }
    for (std::size_t k = 0; k < stones.size(); ++k) EXPECT_EQ(cut[k], 1) << stones[k].x << " " << stones[k].y;
    f0.close();
    f1.close();
    for (int k = 0; k < 2; ++k) {
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/hole_oracle.py " +
                                RunPath("holes" + std::to_string(k) + ".txt") + " 0.5 " + (k == 0 ? "1.2" : "0.8");
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        double worst = 1;
        int outside = -1, empty = -1;
        ASSERT_EQ(std::fscanf(pipe, "%lf %d %d", &worst, &outside, &empty), 3) << cmd;
        pclose(pipe);
        EXPECT_LT(worst, 0.01) << k;
        EXPECT_EQ(empty, 0) << k;
    }
    // Command 800: eight marks inset by 10 and 5 from the work area that
    // step 3 set (0..117 x 0..60, the grid and a row step above it),
    // corners with the edge middles between them.
    const Recs& marks = gMarks[1];
    ASSERT_GE(marks.size(), 16u);
    const double want[8][2] = {{10, 5}, {58.5, 5}, {107, 5}, {107, 30}, {107, 55}, {58.5, 55}, {10, 55}, {10, 30}};
    const std::size_t at = marks.size() - 16;
    for (int k = 0; k < 8; ++k) {
        const TVectorRecord& a = marks[at + std::size_t(2 * k)];
        const TVectorRecord& b = marks[at + std::size_t(2 * k + 1)];
        EXPECT_EQ(int(a.kind), 11);
        EXPECT_EQ(int(b.kind), 10);
        EXPECT_NEAR(f32(a.x), want[k][0], 1e-4) << k;
        EXPECT_NEAR(f32(a.y), want[k][1], 1e-4) << k;
        EXPECT_EQ(f32(a.x), f32(b.x));
        EXPECT_EQ(f32(a.y), f32(b.y));
    }
}

}  // namespace raster_session
}  // namespace
}  // namespace quor

// Rhinestone templates in a scripted run of the whole program: a 30 x 20
// rectangle drawn with the rectangle command, command 803 from the
// Machining menu in mode 3 (a stone raster of pitch 3 in rows 4 apart,
// stones at least 2 apart, into layer 20), then mode 6 on layer 20 (holes of 2.4 with a 0.5 mm
// cutter 1 mm deep), and the job exported as DIN/ISO (dialect 0). The
// stones are held against the rectangle with shapely; rs274 reads the
// program, and the traced tool centre circles each stone at 0.7 mm, so that
// the milled area is the hole's disc. PNGs of the menu and the dialogs are
// left in the run directory.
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
#include "cycles/RhinestoneCommands.h"
#include "cycles/StoneHoles.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/PictureArchive.h"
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
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace rhinestone_session {

using Recs = std::vector<TVectorRecord>;
using test::ScriptAt;

constexpr i32 kStonePointerX = 500, kStonePointerY = 400;
constexpr i16 kStoneRunLayer = 20;

std::vector<Recs> gStoneLayer0, gStoneLayer20;
std::vector<TRhinestoneParams> gStoneParams;
std::vector<int> gStoneLayerCount;
std::string gStonePng;

void StoneProbe() {
    // The drawn rectangle: in layer 0, or still selected.
    Recs drawn = test::ReadRecordFile("Layer0.TMP");
    const Recs selected = test::ReadRecordFile("VekAR1.TMP");
    drawn.insert(drawn.end(), selected.begin(), selected.end());
    gStoneLayer0.push_back(drawn);
    gStoneLayer20.push_back(test::ReadRecordFile("Layer20.TMP"));
    gStoneParams.push_back(ReadRhinestoneParams());
    gStoneLayerCount.push_back(LayerCount);
}

// The 0.5 mm cutter, 1 mm deep in one pass (its peck depth is left 0: the
// hole dialog makes it the depth).
TToolRecord StoneRunTool() {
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
    t.Smx = 0;
    t.BrZ = 0.5f;
    t.Sof = 0;
    return t;
}

// The entry of the rhinestone menu as it opens at the pointer.
std::string StoneMenuEntry(int entry) {
    TMenuList list;
    const i16 x = CursorPosX, y = CursorPosY;
    CursorPosX = kStonePointerX;
    CursorPosY = kStonePointerY;
    BuildRhinestoneMenu(list);
    CursorPosX = x;
    CursorPosY = y;
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kRhinestonePicture, picture);
    if (FileSizeOf(picture) >= 50) SetMenuListPicture(picture, 54, 157, list);
    const TButtonRec e = LayoutMenuList(list, 23, 0, 2).entries[std::size_t(entry - 1)];
    EraseIfExists(picture);
    const i32 cx = (e.left + e.right) / 2, cy = (e.top + e.bottom) / 2;
    return "move " + ScriptAt(cx, cy) + "\nwait 50\ndown left " + ScriptAt(cx, cy) + "\nwait 50\nup left " +
           ScriptAt(cx, cy) + "\nwait 300\n";
}

std::string OpenStoneMenu() {
    return "move " + ScriptAt(kStonePointerX, kStonePointerY) + "\nwait 50\nkey Alt+M\nwait 100\nkey H\nwait 300\n";
}

void ArrangeStoneRun() {
    PutTool(StoneRunTool(), 1);
    TRhinestoneParams p = ReadRhinestoneParams();
    p.rowPitch = 3;
    p.growth = 1;
    p.yFactor = 1;
    p.angle = 0;
    p.seed = 0;
    p.outline = 'N';
    p.minDistance = 2;
    p.layer = kStoneRunLayer;
    p.tool = 1;
    p.holeDiameter = 2.4f;
    WriteRhinestoneParams(p);
    std::array<u8, 51> layers{};
    layers[kStoneRunLayer] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::WriteRecordFile("Layer0.TMP", {});
    test::WriteRecordFile("Layer20.TMP", {});
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 200, 100};
    CountAllLayerRecords();
    ShellServices.redrawScreen(2);
    const std::string png = "png " + gStonePng;
    // 1. The rectangle by its two corners.
    std::string sc = "move 600 500\nwait 50\nkey Alt+D\nwait 50\nkey R\nwait 100\n" + test::TypeAndEnter("10 10") +
                     test::TypeAndEnter("40 30") + test::kToMenus + test::kProbe;
    // 2. Mode 3: the stone pitch typed as 3 and the row pitch as 4, the rest
    // as stored.
    sc += OpenStoneMenu() + png + "stone-menu.png\n" + StoneMenuEntry(3) +
          "wait 300\ntext 3\nwait 50\nkey Enter\nwait 50\ntext 4\nwait 50\n" + png +
          "stone-raster-dialog.png\nkey F1\nwait 500\n" + test::kProbe;
    // 3. Mode 6 on the stone layer; the layer typed as 5 in the dialog has
    // no effect.
    sc += OpenStoneMenu() + StoneMenuEntry(6) + "wait 300\nkey Enter\nwait 50\ntext 5\nwait 50\n" + png +
          "stone-hole-dialog.png\nkey F1\nwait 500\n" + test::kProbe;
    // 4. Mode 5 on the layer that now holds the hole block: refused.
    sc += OpenStoneMenu() + StoneMenuEntry(5) + "wait 300\nanswer ok\nwait 300\n" + test::kProbe;
    // 5. The export of layer 20.
    sc += test::ExportPathsScript("PROG");
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + sc + "quit\n"));
}

class RhinestoneSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gStoneLayer0.clear();
        gStoneLayer20.clear();
        gStoneParams.clear();
        gStoneLayerCount.clear();
        gStonePng = RunDir();
        RegisterCommandHandler(3011, 3011, StoneProbe);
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
    std::string Python(const std::string& script, const std::string& args) {
        const std::string cmd =
            quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/" + script + " " + args;
        std::string out;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return out;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        EXPECT_EQ(pclose(pipe), 0) << cmd;
        return out;
    }
};

struct TRunStone {
    double x, y;
};

TEST_F(RhinestoneSession, RasterOfStonesMilledAsHolesAndReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = ArrangeStoneRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gStoneLayer20.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_GE(gStoneLayerCount[0], kStoneRunLayer);

    // 1. The rectangle, drawn.
    const Recs& rect = gStoneLayer0[0];
    ASSERT_EQ(rect.size(), 5u);
    // 2. 10 x 5 stones, 3 apart in rows 4 apart from (11.5, 28), as stone
    // pairs.
    const Recs& pairs = gStoneLayer20[1];
    ASSERT_EQ(pairs.size(), 100u);
    std::vector<TRunStone> stones;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        ASSERT_EQ(pairs[i].kind, 11);
        ASSERT_EQ(pairs[i + 1].kind, 10);
        stones.push_back({pairs[i].x, pairs[i].y});
    }
    for (std::size_t k = 0; k < stones.size(); ++k) {
        EXPECT_NEAR(stones[k].x, 11.5 + 3.0 * double(k % 10), 1e-4) << k;
        EXPECT_NEAR(stones[k].y, 28.0 - 4.0 * double(k / 10), 1e-4) << k;
    }
    EXPECT_FLOAT_EQ(gStoneParams[1].pitch, 3.0f);
    EXPECT_FLOAT_EQ(gStoneParams[1].rowPitch, 4.0f);
    test::WriteRecordFile(RunPath("area.tmp"), rect);
    test::WriteRecordFile(RunPath("stones.tmp"), pairs);
    int n = 0, outside = 0;
    double closest = 0;
    ASSERT_EQ(std::sscanf(Python("stone_oracle.py", RunPath("area.tmp") + " " + RunPath("stones.tmp") + " 1.2 2")
                              .c_str(),
                          "%d %d %lf", &n, &outside, &closest),
              3);
    EXPECT_EQ(n, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(closest, 2.0 - 1e-4);
    // 3. One path block in layer 20; 4. mode 5 refused it as no stone layer.
    EXPECT_EQ(gStoneParams[2].layer, kStoneRunLayer);
    const Recs& block = gStoneLayer20[2];
    ASSERT_GT(block.size(), 13u);
    EXPECT_EQ(block.front().kind, 1);
    EXPECT_EQ(block.back().kind, 9);
    EXPECT_EQ(test::BytesOfRecords(gStoneLayer20[3]), test::BytesOfRecords(block));

    // The program, read by rs274.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D1.0 Z0 ;mill\n", calls))
        << ReadAll(path) << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    std::vector<double> deepest(stones.size(), 0.0);
    for (const test::TCanonMove& m : moves) {
        if (m.kind == 'T' && (m.from.z < -1e-6 || m.to.z < -1e-6)) {
            EXPECT_LT(std::hypot(m.to.x - m.from.x, m.to.y - m.from.y), 1e-6) << "traverse below Z 0";
        }
        if (m.to.z >= -1e-6) continue;
        std::size_t k = 0;
        for (std::size_t j = 1; j < stones.size(); ++j)
            if (std::hypot(m.to.x - stones[j].x, m.to.y - stones[j].y) <
                std::hypot(m.to.x - stones[k].x, m.to.y - stones[k].y))
                k = j;
        deepest[k] = std::min(deepest[k], m.to.z);
    }
    for (std::size_t k = 0; k < stones.size(); ++k) EXPECT_NEAR(deepest[k], -1.0, 1e-3) << k;
    // Every cut point of the tool centre lies 0.7 from its stone.
    const auto cuts = test::CutTrace(moves, 0.02);
    ASSERT_FALSE(cuts.empty());
    std::ofstream f(RunPath("holes.txt"));
    f << "R 10 10 40 30\n";
    for (const TRunStone& s : stones) f << "S " << s.x << " " << s.y << "\n";
    for (const auto& c : cuts) {
        f << "C";
        for (const test::TCanonPoint& p : c) {
            double best = 1e300;
            for (const TRunStone& s : stones) best = std::min(best, std::hypot(p.x - s.x, p.y - s.y));
            EXPECT_NEAR(best, 0.7, 0.01) << p.x << " " << p.y;
            f << " " << p.x << " " << p.y;
        }
        f << "\n";
    }
    f.close();
    double worst = 1;
    int discsOutside = -1, empty = -1;
    ASSERT_EQ(std::sscanf(Python("hole_oracle.py", RunPath("holes.txt") + " 0.5 1.2").c_str(), "%lf %d %d", &worst,
                          &discsOutside, &empty),
              3);
    EXPECT_LT(worst, 0.01);
    EXPECT_EQ(discsOutside, 0);
    EXPECT_EQ(empty, 0);
    for (const char* png : {"stone-menu.png", "stone-raster-dialog.png", "stone-hole-dialog.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

// Modes 1, 4 and 5 from the menu over a rectangle in layer 0: stones along
// it into layer 21; a pattern whose centre prompt is cancelled writes
// nothing but keeps the dialog's step; the same pattern around a typed
// centre; the layer's stones turned into circles.
void ArrangeStoneMenuRun() {
    TRhinestoneParams p = ReadRhinestoneParams();
    p.pitch = 2;
    p.minDistance = 1;
    p.countRule = 1;
    p.growth = 1;
    p.layer = 21;
    p.patternKind = 2;
    p.rowPitch = 4;
    p.centreFromExtent = 0;
    p.centreX = 7;
    p.centreY = 8;
    p.outline = 'N';
    p.holeDiameter = 1.5f;
    WriteRhinestoneParams(p);
    test::WriteRecordFile("Layer0.TMP", {MakeRecord(11, 10, 10), MakeRecord(10, 40, 10), MakeRecord(10, 40, 30),
                                         MakeRecord(10, 10, 30), MakeRecord(10, 10, 10)});
    test::WriteRecordFile("Layer21.TMP", {});
    CountAllLayerRecords();
    ShellServices.redrawScreen(2);
    const std::string png = "png " + gStonePng;
    // 1. Mode 1 as stored.
    std::string sc = OpenStoneMenu() + StoneMenuEntry(1) + "wait 300\n" + png +
                     "stone-path-dialog.png\nkey F1\nwait 500\n" + test::kProbe;
    // 2. Mode 4: the step typed as 5, the centre prompt cancelled.
    sc += OpenStoneMenu() + StoneMenuEntry(4) + "wait 300\nkey Enter\nwait 50\ntext 5\nwait 50\n" + png +
          "stone-pattern-dialog.png\nkey F1\nwait 300\nkey Esc\nwait 300\n" + test::kProbe;
    // 3. Mode 4 again, the centre typed.
    sc += OpenStoneMenu() + StoneMenuEntry(4) + "wait 300\nkey F1\nwait 300\n" + test::TypeAndEnter("25 20") +
          "wait 300\n" + test::kProbe;
    // 4. Mode 5 as stored.
    sc += OpenStoneMenu() + StoneMenuEntry(5) + "wait 300\n" + png + "stone-circle-dialog.png\nkey F1\nwait 500\n" +
          test::kProbe;
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + sc + "quit\n"));
}

std::vector<Recs> gStoneLayer21;
void StoneMenuProbe() {
    gStoneLayer21.push_back(test::ReadRecordFile("Layer21.TMP"));
    gStoneParams.push_back(ReadRhinestoneParams());
}

TEST_F(RhinestoneSession, PathsPatternsAndCirclesFromTheMenu) {
    RegisterCommandHandler(3011, 3011, StoneMenuProbe);
    gStoneLayer21.clear();
    ShellServices.startWindow = ArrangeStoneMenuRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gStoneLayer21.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    // 1. 50 stones every 2 along the outline of 100.
    const std::vector<TVectorRecord>& along = gStoneLayer21[0];
    ASSERT_EQ(along.size(), 100u);
    EXPECT_EQ(along[0].kind, 11);
    EXPECT_NEAR(along[0].x, 10.0, 1e-4);
    EXPECT_NEAR(along[2].x, 12.0, 1e-4);
    // 2. Nothing written; the step stored, the stored centre kept.
    EXPECT_EQ(test::BytesOfRecords(gStoneLayer21[1]), test::BytesOfRecords(along));
    EXPECT_FLOAT_EQ(gStoneParams[1].rowPitch, 5.0f);
    EXPECT_FLOAT_EQ(gStoneParams[1].centreX, 7.0f);
    // 3. Circles 5 apart around (25, 20) inside the rectangle.
    const std::vector<TVectorRecord>& pattern = gStoneLayer21[2];
    ASSERT_GT(pattern.size(), along.size() + 20);
    for (std::size_t i = along.size(); i < pattern.size(); ++i) {
        const f32 x = pattern[i].x, y = pattern[i].y;
        EXPECT_GE(x, 10.0f - 1e-4f);
        EXPECT_LE(x, 40.0f + 1e-4f);
        EXPECT_GE(y, 10.0f - 1e-4f);
        EXPECT_LE(y, 30.0f + 1e-4f);
    }
    EXPECT_NEAR(std::hypot(pattern[along.size()].x - 25.0, pattern[along.size()].y - 20.0), 5.0, 0.05);
    // 4. A circle of diameter 1.5 per stone.
    int circles = 0;
    for (const TVectorRecord& r : gStoneLayer21[3]) circles += r.kind == 11;
    EXPECT_EQ(circles, int(pattern.size() / 2));
    for (const char* png : {"stone-path-dialog.png", "stone-pattern-dialog.png", "stone-circle-dialog.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace rhinestone_session
}  // namespace
}  // namespace quor

// The corner edits on the road to the machine, and the measuring commands
// and the point alignment from their menus, in scripted runs of the whole
// program: a 40 x 30 rectangle with one corner rounded (630) and its start
// moved to the middle of the top edge (607) is milled by 701 into layer 17
// and exported (3198, dialect 0), and LinuxCNC's interpreter reads the
// program: the cut starts 1 mm above the new start and runs 1 mm outside
// the rounded outline (shapely). 606 shows a corner's place within the
// layout limits, 601 keeps its reference point, 612 lines points up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/MeasureCommands.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/CharCells.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/View.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using CmRecs = std::vector<TVectorRecord>;

TVectorRecord gCmOrigin;
std::vector<CmRecs> gCmLooks;
std::vector<std::array<f32, 2>> gCmRefs;
std::string gCmStripA, gCmStripB, gCmExpected;
int gCmProbes = 0;
int gCmDrawAt = -1;  // the probe that draws the expected strip text

// Probe: the current layer, layer 17 and the reference point of 601; the
// probe numbered gCmDrawAt draws the expected readout into the strip.
void CmLook() {
    if (gCmProbes++ == gCmDrawAt) {
        CellText(1, 2, gCmExpected, kWhite, kBlack, false);
        return;
    }
    gCmLooks.push_back(test::ReadRecordFile("Layer0.TMP"));
    gCmLooks.push_back(test::ReadRecordFile("Layer17.TMP"));
    gCmRefs.push_back({ParamGet<f32>(0, 129), ParamGet<f32>(0, 133)});
}

TVectorRecord CmMm(u8 kind, f32 x, f32 y) { return MakeRecord(kind, gCmOrigin.x + x, gCmOrigin.y + y); }
std::string CmTap(f32 x, f32 y, int offX = 0, int offY = 0) {
    i16 sx = 0, sy = 0;
    WorldToScreen(gCmOrigin.x + x, gCmOrigin.y + y, sx, sy);
    return test::MoveTap(sx + offX, sy + offY);
}

// The screen point's drawing coordinates relative to the origin.
std::array<f64, 2> CmWorldOfPixel(f32 x, f32 y, int offX, int offY) {
    i16 sx = 0, sy = 0;
    WorldToScreen(gCmOrigin.x + x, gCmOrigin.y + y, sx, sy);
    f32 wx = 0, wy = 0;
    ScreenToWorld(i16(sx + offX), i16(sy + offY), wx, wy);
    return {f64(wx) - gCmOrigin.x, f64(wy) - gCmOrigin.y};
}

const std::string kCmEsc = "key Esc\nwait 300\n";

// The drawing starts as one contour in layer 0, the view unchanged; the
// origin is the drawing point under pixel (400, 650).
void CmStart(const CmRecs& relative) {
    f32 wx = 0, wy = 0;
    ScreenToWorld(400, 650, wx, wy);
    gCmOrigin = MakeRecord(11, wx, wy);
    CmRecs recs;
    for (const TVectorRecord& r : relative) recs.push_back(CmMm(r.kind, r.x, r.y));
    test::WriteRecordFile("Layer0.TMP", recs);
    test::WriteRecordFile("Layer17.TMP", {});
    LayerCount = 17;
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    ShellServices.redrawScreen(2);
}

class CornerMillingSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCmLooks.clear();
        gCmRefs.clear();
        gCmProbes = 0;
        gCmDrawAt = -1;
        RegisterCommandHandler(3011, 3011, CmLook);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    // Whether the strip's second text row of the two screenshots is the
    // same over the readout's width, and that it holds text.
    void ExpectSameStrip() {
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/corner_strip.py same " +
                                gCmStripA + " " + gCmStripB + " " + std::to_string(8 * (gCmExpected.size() + 1));
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        int diff = -1, dark = 0;
        ASSERT_EQ(std::fscanf(pipe, "%d %d", &diff, &dark), 2) << cmd;
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(diff, 0) << "the strip against \"" << gCmExpected << "\" drawn directly";
        EXPECT_GT(dark, 8 * int(gCmExpected.size())) << "text in the strip";
    }
};

// Tool 1 of radius 1 and 2 mm deep; 701 mills the selection into layer
// 17 outside the raised contour (no clearing); layer 17 is the export's
// only layer, in dialect 0 with arc fitting.
void CmArrangeMilling() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 1.0f;
    t.FEt = 2.0f;
    t.SnR = 2.0f;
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
    // The rounding dialog of 630 opens on shape 1, 5 mm.
    ParamPut<f32>(0, 124, 5.0f);
    ParamPut<u8>(0, 128, 1);
}

std::string CmWrittenProgram(const std::string& dir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
    return std::string();
}

TEST_F(CornerMillingSession, RoundedRectangleMilledFromItsNewStartAndExported) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = [] {
        CmStart({MakeRecord(11, 0, 0), MakeRecord(10, 40, 0), MakeRecord(10, 40, 30), MakeRecord(10, 0, 30),
                 MakeRecord(10, 0, 0)});
        CmArrangeMilling();
        std::string s = test::BarMenuEntry('Y', 22, 630) + "wait 300\nkey F1\nwait 300\n" + CmTap(40, 30) + kCmEsc;
        s += test::BarMenuEntry('A', 10, 607) + CmTap(20, 30) + CmTap(20, 30) + kCmEsc + test::kProbe;
        s += "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
             test::MenuListEntry(7, 701) + "wait 500\nkey F1\nwait 800\n" + test::kProbe;
        s += test::ExportPathsScript("PROG");
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gCmLooks.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    // The new start lies on the top edge near its middle.
    const CmRecs& started = gCmLooks[0];
    ASSERT_FALSE(started.empty());
    const f64 startX = f64(started[0].x) - gCmOrigin.x, startY = f64(started[0].y) - gCmOrigin.y;
    EXPECT_NEAR(startY, 30.0, 1e-3);
    EXPECT_NEAR(startX, 20.0, 1.0) << "the foot of the pick";
    EXPECT_GT(gCmLooks[3].size(), 8u) << "701 wrote no path block";

    const std::string path = CmWrittenProgram(RunDir());
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D2.0 Z0 ;cutter\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    // The first cut after the plunge starts 1 mm above the new start.
    const test::TCanonMove* first = nullptr;
    for (const test::TCanonMove& m : moves)
        if (m.kind != 'T' && m.from.z < 0 && std::fabs(m.to.z - m.from.z) < 1e-9) {
            first = &m;
            break;
        }
    ASSERT_NE(first, nullptr) << program;
    EXPECT_NEAR(first->from.x - gCmOrigin.x, startX, 0.01) << program.substr(0, 1500);
    EXPECT_NEAR(first->from.y - gCmOrigin.y, startY + 1.0, 0.01) << program.substr(0, 1500);
    // Every cut runs 1 mm outside the rounded outline (shapely), and along
    // the rounded corner 1 mm outside the arc of radius 5.
    test::TPolylines material(1);
    auto add = [&](f64 x, f64 y) { material[0].push_back({gCmOrigin.x + x, gCmOrigin.y + y, 0}); };
    add(0, 0);
    add(40, 0);
    for (int k = 0; k <= 180; ++k) {
        const f64 a = k * test::kPiD / 360.0;
        add(35 + 5 * std::cos(a), 25 + 5 * std::sin(a));
    }
    add(0, 30);
    const std::vector<test::TCutRun> runs = test::CutRuns(moves, 0.01);
    ASSERT_FALSE(runs.empty());
    int onArc = 0;
    for (const test::TCutRun& r : runs)
        for (const test::TCanonPoint& p : r.points) {
            const f64 x = p.x - gCmOrigin.x, y = p.y - gCmOrigin.y;
            if (x <= 35 || y <= 25) continue;
            ++onArc;
            EXPECT_NEAR(std::hypot(x - 35, y - 25), 6.0, 0.01) << "(" << x << ", " << y << ")";
        }
    EXPECT_GT(onArc, 10);
    const std::vector<test::TLevelFit> fits = test::ShapelyOffsetFit(RunDir(), material, runs, 1.0);
    ASSERT_FALSE(fits.empty()) << ReadAll(RunPath("offset.txt.out"));
    for (const test::TLevelFit& f : fits) {
        SCOPED_TRACE("Z " + std::to_string(f.z));
        EXPECT_EQ(f.inside, 0);
        EXPECT_NEAR(f.nearest, 1.0, 0.01);
        EXPECT_NEAR(f.farthest, 1.0, 0.01);
        EXPECT_LE(f.hausdorff, 0.01);
    }
}

// 606 on the lower left corner of the layout limits shows 0 to the left
// and bottom edges and the limits' width and height to the others; the
// strip is compared with those lines drawn there directly.
TEST_F(CornerMillingSession, FrameMeasureAtTheLowerLeftLimitCorner) {
    gCmStripA = RunPath("frame-measure.png");
    gCmStripB = RunPath("frame-expected.png");
    ShellServices.startWindow = [] {
        CmStart({MakeRecord(11, 0, 0), MakeRecord(10, 40, 0), MakeRecord(10, 40, 30), MakeRecord(10, 0, 30),
                 MakeRecord(10, 0, 0)});
        LayoutLimits.min = TQ2RRecord{1, gCmOrigin.x, gCmOrigin.y};
        LayoutLimits.max = TQ2RRecord{5, gCmOrigin.x + 40, gCmOrigin.y + 30};
        TExtent2D limits{};
        limits.min = TQ2RRecord{1, gCmOrigin.x, gCmOrigin.y};
        limits.max = TQ2RRecord{5, gCmOrigin.x + 40, gCmOrigin.y + 30};
        std::string line1;
        MeasureFrameLines(CmMm(10, 0, 0), limits, line1, gCmExpected);
        gCmDrawAt = 0;
        std::string s = test::BarMenuEntry('R', 9, 606) + CmTap(0, 0, 2, -2) + "wait 200\npng " + gCmStripA +
                        "\nwait 50\n" + kCmEsc + test::kProbe + "wait 100\npng " + gCmStripB + "\nwait 50\n";
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(gCmExpected, "Lef=0.0000 Bot=0.0000 Rig=40.0000 Top=30.0000");
    ExpectSameStrip();
}

// 601: a left click moves the reference point to the cursor as it is; with
// Shift held, to the nearest point of the current layer. The reference is
// kept in parameter record 0 when the right button ends the command.
TEST_F(CornerMillingSession, LineMeasureKeepsItsReferencePoint) {
    static std::array<f64, 2> clicked;
    ShellServices.startWindow = [] {
        CmStart({MakeRecord(11, 0, 0), MakeRecord(10, 40, 0), MakeRecord(10, 40, 30)});
        ParamPut<f32>(0, 129, gCmOrigin.x);
        ParamPut<f32>(0, 133, gCmOrigin.y);
        clicked = CmWorldOfPixel(40, 0, 4, -4);
        i16 sx = 0, sy = 0;
        WorldToScreen(gCmOrigin.x + 40, gCmOrigin.y + 0, sx, sy);
        const std::string near = std::to_string(sx + 4) + " " + std::to_string(sy - 4);
        std::string s = test::BarMenuEntry('R', 9, 601) + "move " + near + "\nwait 100\nclick left " + near +
                        "\nwait 200\nclick right " + near + "\nwait 300\n" + test::kProbe;
        s += test::BarMenuEntry('R', 9, 601) + "move " + near + "\nwait 100\nclick left " + near +
             " shift\nwait 200\nclick right " + near + "\nwait 300\n" + test::kProbe;
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gCmRefs.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const f64 pixel = 1.0 / ViewScaleX;
    // Without Shift: the cursor's own point, four pixels off the corner.
    EXPECT_NEAR(gCmRefs[0][0] - gCmOrigin.x, clicked[0], pixel);
    EXPECT_NEAR(gCmRefs[0][1] - gCmOrigin.y, clicked[1], pixel);
    EXPECT_GT(std::hypot(gCmRefs[0][0] - gCmOrigin.x - 40, gCmRefs[0][1] - gCmOrigin.y), 2 * pixel);
    // With Shift: the corner itself.
    EXPECT_NEAR(gCmRefs[1][0] - gCmOrigin.x, 40.0, 1e-3);
    EXPECT_NEAR(gCmRefs[1][1] - gCmOrigin.y, 0.0, 1e-3);
}

// 612 from the Modify menu: the point (10, 3) of a zigzag line picked, the
// anchor left on it, the line's direction typed as 30 degrees; then two
// more points clicked go onto that line at their foot points.
TEST_F(CornerMillingSession, AlignPointsOntoATypedAngle) {
    ShellServices.startWindow = [] {
        CmStart({MakeRecord(11, 0, 0), MakeRecord(10, 10, 3), MakeRecord(10, 20, -2), MakeRecord(10, 30, 4)});
        std::string s = test::ModifyEntry(612) + CmTap(10, 3) + "wait 100\nkey Esc\nwait 200\n" +
                        test::TypeAndEnter("30") + "wait 200\n" + CmTap(20, -2) + CmTap(30, 4) + "wait 100\n";
        i16 sx = 0, sy = 0;
        WorldToScreen(gCmOrigin.x + 30, gCmOrigin.y + 30, sx, sy);
        s += "click right " + std::to_string(sx) + " " + std::to_string(sy) + "\nwait 300\n" + test::kProbe;
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gCmLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const CmRecs& got = gCmLooks[0];
    ASSERT_EQ(got.size(), 4u);
    const f64 ux = std::cos(test::kPiD / 6), uy = std::sin(test::kPiD / 6);
    const f64 want[4][2] = {{0, 0}, {10, 3}, {20, -2}, {30, 4}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        f64 x = want[k][0], y = want[k][1];
        if (k >= 2) {
            const f64 t = (x - 10) * ux + (y - 3) * uy;
            x = 10 + t * ux;
            y = 3 + t * uy;
        }
        EXPECT_NEAR(f64(got[std::size_t(k)].x) - gCmOrigin.x, x, 1e-3);
        EXPECT_NEAR(f64(got[std::size_t(k)].y) - gCmOrigin.y, y, 1e-3);
    }
}

}  // namespace
}  // namespace quor

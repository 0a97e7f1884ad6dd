// Hatching and laser hatching on the road to the machine, in a scripted run
// of the whole program: a circle of radius 10 with a 4 x 4 square inside is
// hatched by 50 from the Tool paths menu (spacing 0.5 at 30 degrees, safety
// 0.25) into layer 17 and by 710 from the Extras menu (directions 0 and 90,
// the contours engraved) into layer 18; both layers are exported (3198,
// dialect 0) and LinuxCNC's interpreter reads the program back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "drawing/RecordScans.h"
#include "foundation/files/LayerFiles.h"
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
#include "toolpath/Hatching.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

TVectorRecord gHpCentre;
std::vector<std::vector<TVectorRecord>> gHpLooks;

// Probe: layers 17 and 18 as they stand; then record 32 and 24 set for the
// laser run (target layer 18, contours engraved).
void HpProbe() {
    gHpLooks.push_back(test::ReadRecordFile("Layer17.TMP"));
    gHpLooks.push_back(test::ReadRecordFile("Layer18.TMP"));
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    p.targetLayer = 18;
    WriteParamRecord(32, &p, sizeof p);
    THatchParams h{};
    ReadParamRecord(24, &h, sizeof h);
    h.copyContours = 'J';
    WriteParamRecord(24, &h, sizeof h);
}

void HpStart() {
    f32 wx = 0, wy = 0;
    ScreenToWorld(400, 500, wx, wy);
    gHpCentre = MakeRecord(11, wx, wy);
    std::vector<TVectorRecord> recs;
    for (int k = 0; k <= 360; ++k) {
        const double a = k * test::kPiD / 180.0;
        recs.push_back(MakeRecord(k == 0 ? 11 : 10, f32(wx + 10 * std::cos(a)), f32(wy + 10 * std::sin(a))));
    }
    const f32 sq[5][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}};
    for (int k = 0; k < 5; ++k) recs.push_back(MakeRecord(k == 0 ? 11 : 10, wx + sq[k][0], wy + sq[k][1]));
    test::WriteRecordFile("Layer0.TMP", recs);
    test::WriteRecordFile("Layer17.TMP", {});
    test::WriteRecordFile("Layer18.TMP", {});
    LayerCount = 18;
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    ShellServices.redrawScreen(2);
}

void HpArrange() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 0.25f;
    t.FEt = 0.2f;
    t.SnR = 1.5f;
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
    p.storeWithTool = 'J';
    p.deleteSource = 'N';
    p.orientation = 2;
    p.allowance = 0.0f;
    p.laserSet = 1;
    p.laserSpacing = 0.5f;
    WriteParamRecord(32, &p, sizeof p);
    THatchParams h{};
    h.spacing = 0.5f;
    h.inset = 0.25f;
    h.angle = 30.0f;
    h.boundsFromData = 1;
    h.copyContours = 'N';
    h.laserDirections = 2;
    WriteParamRecord(24, &h, sizeof h);
    std::array<u8, 51> layers{};
    layers[17] = 1;
    layers[18] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::SetArcTolerance(0.0f);
}

class HatchSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gHpLooks.clear();
        RegisterCommandHandler(3011, 3011, HpProbe);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

std::string HpProgram(const std::string& dir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
    return std::string();
}

// The distance from p along direction (ux, uy) to the nearest boundary of
// the area (the circle of radius 10 and the square of half width 2).
double HpToBoundary(double x, double y, double ux, double uy) {
    double best = 1e9;
    // Circle: |p + t u| = 10.
    const double b = x * ux + y * uy, c = x * x + y * y - 100.0, disc = b * b - c;
    if (disc >= 0) {
        for (const double t : {-b - std::sqrt(disc), -b + std::sqrt(disc)})
            if (t > -1e-6) best = std::min(best, t);
    }
    // Square sides.
    for (const double s : {-2.0, 2.0}) {
        if (std::fabs(ux) > 1e-12) {
            const double t = (s - x) / ux, yy = y + t * uy;
            if (t > -1e-6 && std::fabs(yy) <= 2.0) best = std::min(best, t);
        }
        if (std::fabs(uy) > 1e-12) {
            const double t = (s - y) / uy, xx = x + t * ux;
            if (t > -1e-6 && std::fabs(xx) <= 2.0) best = std::min(best, t);
        }
    }
    return best;
}

TEST_F(HatchSession, HatchAndLaserHatchExportedAndReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = [] {
        HpStart();
        HpArrange();
        const std::string selectAll = "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\n";
        std::string s = selectAll + "key Alt+P\nwait 300\n" + test::MenuListEntry(7, 50) +
                        "wait 500\nkey F1\nwait 1500\n" + test::kProbe;
        s += selectAll + test::BarMenuEntry('A', 10, 710) + "wait 500\nkey F1\nwait 2500\n" + test::kProbe;
        s += test::ExportPathsScript("PROG");
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gHpLooks.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_GT(gHpLooks[0].size(), 40u) << "50 wrote no path block";
    EXPECT_GT(gHpLooks[3].size(), 40u) << "710 wrote no path block";

    const std::string path = HpProgram(RunDir());
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.5 Z0 ;cutter\n", calls))
        << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    ASSERT_FALSE(moves.empty());
    const double ux = std::cos(test::kPiD / 6), uy = std::sin(test::kPiD / 6);
    int hatchLines = 0, laser0 = 0, laser90 = 0;
    for (const test::TCanonMove& m : moves) {
        const double x0 = m.from.x - gHpCentre.x, y0 = m.from.y - gHpCentre.y;
        const double x1 = m.to.x - gHpCentre.x, y1 = m.to.y - gHpCentre.y;
        const double len = std::hypot(x1 - x0, y1 - y0);
        if (m.kind == 'T') {
            // No move across the work below the surface.
            if (len > 1e-6) {
                EXPECT_GE(std::min(m.from.z, m.to.z), -1e-6) << "traverse below Z 0";
            }
            continue;
        }
        if (m.kind != 'F' || len < 1e-3 || std::fabs(m.to.z - m.from.z) > 1e-9) continue;
        if (m.from.z < -1e-6) {
            // The hatch of 50: at 30 degrees, inside the circle, clear of
            // the square, each end 0.25 before the boundary along its line.
            ++hatchLines;
            const double dx = (x1 - x0) / len, dy = (y1 - y0) / len;
            EXPECT_NEAR(std::fabs(dx * uy - dy * ux), 0.0, 1e-3) << "direction";
            for (const auto& p : {std::array<double, 2>{x0, y0}, std::array<double, 2>{x1, y1}}) {
                EXPECT_LT(std::hypot(p[0], p[1]), 10.0);
                EXPECT_FALSE(std::fabs(p[0]) < 2.0 && std::fabs(p[1]) < 2.0) << p[0] << "," << p[1];
            }
            EXPECT_NEAR(HpToBoundary(x1, y1, dx, dy), 0.25, 0.01) << x1 << "," << y1;
            EXPECT_NEAR(HpToBoundary(x0, y0, -dx, -dy), 0.25, 0.01) << x0 << "," << y0;
        } else if (len > 1.0) {
            // The laser lines at depth 0: along x or along y.
            if (std::fabs(y1 - y0) < 1e-3) ++laser0;
            if (std::fabs(x1 - x0) < 1e-3) ++laser90;
        }
    }
    EXPECT_GT(hatchLines, 20);
    EXPECT_GT(laser0, 20);
    EXPECT_GT(laser90, 20);
}

}  // namespace
}  // namespace quor

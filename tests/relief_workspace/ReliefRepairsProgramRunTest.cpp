// Relief measures, repairs, diagnosis and laser layers in scripted runs of
// the whole program. The laser road: a hemisphere (radius 10 mm, grid
// 0.1 mm, numpy's heights) is cut by Laser relief (1785) into layers of
// 0.5 mm (typed into the dialog's thickness row) hatched at 0 and 90 degrees with the outlines, Output paths
// (9926) writes the program through the DIN/ISO writer, LinuxCNC's
// interpreter reads it, and every feed segment lies over the material of
// its layer while the lines cover the layer's section
// (tests/relief_workspace/oracles/laser_layers.py). The menu road: volume
// (1709), the Z menu (1749, top at Z 0, then a picked point given its
// height), the rectangle interpolation
// (1718), the region closing (1783), the apex lines (1778), the demoulding
// slope (1779) and the milling diagnosis (1784) run from the menus with a
// picture of each kept.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/Record14.h"
#include "foundation/base/CommandState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefLaserLayers.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefRepairCommands.h"
#include "relief_workspace/ReliefRepairs.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

constexpr i32 kRpSize = 221;  // 22 mm at 0.1 mm
constexpr f32 kRpStep = 0.1f, kRpDz = 0.001f;

std::vector<i16> RpHemisphere() {
    std::vector<i16> v;
    for (i32 j = 0; j < kRpSize; ++j)
        for (i32 k = 0; k < kRpSize; ++k) {
            const f64 x = (k - 110) * 0.1, y = (j - 110) * 0.1, q = 100.0 - x * x - y * y;
            v.push_back(i16(q > 0 ? std::lround(std::sqrt(q) / 0.001) : 0));
        }
    return v;
}

// One command of a session: the events of what the user does in it.
struct RpStep {
    TCommandCode code;
    char bar;
    i16 record;
    std::function<std::string()> drive;
};
struct RpSession {
    std::vector<RpStep> steps;
    std::vector<TCommandCode> done;
    std::vector<TCommandHandler> wired;
    std::string after;  // the events after the last step
    std::function<void()> check;
};
RpSession Rp;

std::string RpEntry(const RpStep& s) { return "wait 500\n" + test::BarMenuEntry(s.bar, s.record, s.code); }

// Every step's command: its events queued, the wired command run, then
// the menu entry of the next step queued (a long run polls the input and
// would take events meant for after it).
void RpRun() {
    const std::size_t i = Rp.done.size();
    if (i >= Rp.steps.size()) return;
    test::RunningBackend->AddScript(Rp.steps[i].drive());
    Rp.done.push_back(Rp.steps[i].code);
    Rp.wired[i]();
    if (Rp.check) Rp.check();
    test::RunningBackend->AddScript("wait 1000\n" + (i + 1 < Rp.steps.size() ? RpEntry(Rp.steps[i + 1]) : Rp.after));
}

void RpStart() {
    // A command met again keeps the handler found the first time (its row
    // already leads to RpRun).
    for (std::size_t i = 0; i < Rp.steps.size(); ++i) {
        TCommandHandler wired = ReliefWorkspaceHandlerOf(Rp.steps[i].code);
        for (std::size_t j = 0; j < i; ++j)
            if (Rp.steps[j].code == Rp.steps[i].code) wired = Rp.wired[j];
        Rp.wired.push_back(wired);
        ASSERT_NE(Rp.wired.back(), nullptr) << Rp.steps[i].code;
        RegisterReliefWorkspaceCommand(Rp.steps[i].code, Rp.steps[i].code, RpRun);
    }
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" +
                                                RpEntry(Rp.steps.front())));
}

// A screen point over a world point of the relief.
std::string RpAt(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return std::to_string(sx) + " " + std::to_string(sy);
}
std::string RpClick(f32 x, f32 y) {
    const std::string at = RpAt(x, y);
    return "move " + at + "\nwait 60\nclick left " + at + "\nwait 100\n";
}
// A box picked by click, move, click.
std::string RpBox(f32 x1, f32 y1, f32 x2, f32 y2) {
    return RpClick(x1, y1) + "move " + RpAt((x1 + x2) / 2, (y1 + y2) / 2) + "\nwait 60\n" + RpClick(x2, y2);
}

class ReliefRepairsRun : public test::ProgramRun {};

std::string RpOutputScript() {
    const TButtonRec name = FileDialogLayout().nameField;
    return "wait 300\n" + test::ExportMenuEntry(3107, MouseX, MouseY) + "wait 500\n" + test::DinIsoSettingsOk() +
           test::TapCentre(name) + "text LASER\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\nquit\n";
}

TEST_F(ReliefRepairsRun, HemisphereInLaserLayersToAProgram) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 1);
    const std::vector<i16> h = RpHemisphere();
    WriteAll(RunPath("RELAR0.TMR"),
             test::ReliefFileBytes(test::ReliefSpec{.rows = kRpSize, .columns = kRpSize, .zmin = 0, .zmax = 10000,
                                                    .dx = kRpStep, .dy = kRpStep, .dz = kRpDz},
                                   h));
    Rp = RpSession{};
    // The dialog's rows walked down to the thickness (the stored 0.3 mm),
    // 0.5 typed there and confirmed: 20 layers show the window took it.
    Rp.steps = {{1785, 'M', 47,
                 [] {
                     std::string walk;
                     for (int k = 0; k < 5; ++k) walk += "key Down\nwait 50\n";
                     return "wait 500\npng laser-dialog.png\n" + walk +
                            "key Ctrl+Y\nwait 20\ntext 0.5\nwait 20\nkey F1\nwait 500\n";
                 }},
                {9926, 'M', 47, [] { return RpOutputScript(); }}};
    Rp.after = "wait 500\nquit\n";
    bool relief = false;
    Rp.check = [&relief] {
        if (Rp.done.size() == 1) relief = StagePathsFromRelief();
    };
    EXPECT_EQ(Run("",
                  [] {
                      ShellServices.startWindow = [] {
                          TLaserLayerSettings s;
                          s.spacing = 0.2f;
                          s.overlap = 0;
                          s.thickness = 0.3f;
                          s.directionSet = 2;
                          s.outline = 'J';
                          s.joined = 'N';
                          s.oneWay = 1;
                          s.order = 0;
                          WriteLaserSettings(s);
                          TDinIsoSettings d = test::StoredRecord14();
                          d.CurrentDialect = 0;
                          d.NumberingMode = 1;
                          test::StoreRecord14(d);
                          test::SetArcTolerance(0.0f);
                          RpStart();
                      };
                  },
                  false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(Rp.done.size(), 2u) << log;
    EXPECT_TRUE(relief) << log;
    std::string program;
    for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "LASER") program = ReadAll(f.path().string());
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.2 Z0 ;laser\n", calls))
        << ReadAll(RunPath("rs274.log"));
    std::string raw;
    for (i32 j = 0; j < kRpSize; ++j)
        for (i32 k = 0; k < kRpSize; ++k) {
            const i16 z = i16(h[std::size_t(j * kRpSize + k)] - 10000);
            raw.append(reinterpret_cast<const char*>(&z), 2);
        }
    WriteAll(RunPath("relief.raw"), raw);
    WriteAll(RunPath("calls.txt"), calls);
    const test::ArgvResult r = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/laser_layers.py",
         RunPath("relief.raw"), std::to_string(kRpSize), std::to_string(kRpSize), "0.1", "0.1", "0.001", "0.2",
         RunPath("calls.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream got(r.out);
    long off = -1, layers = 0;
    f64 share = 0;
    got >> off >> layers >> share;
    EXPECT_EQ(off, 0) << r.out;
    EXPECT_EQ(layers, 20) << r.out;
    EXPECT_GE(share, 0.98) << r.out;
}

constexpr i32 kRmRows = 60, kRmColumns = 80;

// A ridge with a narrow slot across it on a low border.
std::vector<i16> RmRidge() {
    std::vector<i16> v;
    for (i32 i = 0; i < kRmRows; ++i)
        for (i32 j = 0; j < kRmColumns; ++j) {
            const i32 e = std::min({i, kRmRows - 1 - i, j, kRmColumns - 1 - j});
            i16 h = i16(std::min(e, 15) * 20);
            if (j >= 40 && j < 43 && e > 5) h = 50;
            v.push_back(h);
        }
    return v;
}

TEST_F(ReliefRepairsRun, MeasuresRepairsAndDiagnosisFromTheMenus) {
    WriteParams(1, 1);
    const std::vector<i16> h = RmRidge();
    WriteAll(RunPath("RELAR0.TMR"),
             test::ReliefFileBytes(test::ReliefSpec{.rows = kRmRows, .columns = kRmColumns, .zmin = 0, .zmax = 300,
                                                    .dx = kRpStep, .dy = kRpStep, .dz = 0.01f},
                                   h));
    Rp = RpSession{};
    std::vector<f32> z0After1749;
    bool apexLines = false;
    Rp.steps = {
        {1709, 'M', 47, [] { return std::string("wait 500\npng volume.png\nanswer ok\n"); }},
        {1749, 'E', 46, [] { return std::string("wait 500\npng z-menu.png\nkey Enter\nwait 300\n"); }},
        // Entry 3: the point at (2, 3), 3.0 mm above the lowest level and
        // now at Z 0, typed to lie at Z 5.
        {1749, 'E', 46,
         [] {
             TMenuList list;
             std::array<ShortString<39>, 11> lines;
             ReliefZLevelMenuList(list, lines);
             const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
             return "wait 500\n" + test::TapCentre(lay.entries[2]) + "wait 300\n" + RpClick(2.0f, 3.0f) +
                    "wait 300\npng z-point.png\nkey Ctrl+Y\nwait 20\ntext 5\nwait 20\nkey F1\nwait 300\n";
         }},
        {1718, 'E', 46, [] { return "wait 500\n" + RpBox(1.0f, 2.0f, 2.0f, 4.0f) + "wait 300\npng interpolated.png\n"; }},
        {1783, 'E', 46, [] { return "wait 500\n" + RpBox(5.5f, 1.0f, 7.5f, 5.0f) + "wait 300\npng closed.png\n"; }},
        {1778, 'V', 49, [] { return std::string("wait 500\npng apex-stepper.png\nkey Enter\nwait 300\n"); }},
        {1779, 'M', 47, [] { return std::string("wait 500\npng demould-dialog.png\nkey F1\nwait 300\n"); }},
        {1784, 'M', 47,
         [] {
             return "wait 500\npng diagnosis-dialog.png\nkey Down\nwait 50\nkey Ctrl+Y\nwait 20\ntext 25\nwait 20\n"
                    "key F1\nwait 500\n" + RpClick(4.0f, 3.0f) +
                    "wait 500\npng diagnosis.png\nclick right " + RpAt(4.0f, 3.0f) + "\nwait 300\n";
         }},
    };
    Rp.after = "wait 500\nquit\n";
    const std::string runDir = RunDir();
    i16 diagnosisPercent = -1;
    Rp.check = [&z0After1749, &apexLines, &diagnosisPercent, runDir] {
        if (Rp.done.back() == 1784) {
            TReliefStages st{};
            LoadReliefStages(st);
            diagnosisPercent = st.stage[0].stepPercent;
        }
        if (Rp.done.back() == 1749) {
            TReliefHeader hd{};
            if (ReadReliefHeaderFile(runDir + "RELAR0.TMR", hd)) z0After1749.push_back(f32(hd.z0));
        }
        if (Rp.done.back() == 1778) apexLines = std::filesystem::exists(runDir + "VekArZw.TMP") &&
                                                std::filesystem::file_size(runDir + "VekArZw.TMP") > 0;
    };
    EXPECT_EQ(Run("",
                  [] {
                      ShellServices.startWindow = [] {
                          TDemouldSettings s = ReadDemouldSettings();
                          s.angle = 20;
                          s.walls = 1;
                          s.depth = 0;
                          WriteDemouldSettings(s);
                          test::PutMillTool(2, 0.5f, 0.0f);
                          TToolRecord t{};
                          GetTool(t, 2);
                          t.WSt = 2;
                          PutTool(t, 2);
                          TReliefStages st{};
                          LoadReliefStages(st);
                          st.stage[0].tool = 2;
                          st.stage[0].stepPercent = 40;
                          SaveReliefStages(st);
                          SetZSignMode(1);
                          RpStart();
                      };
                  },
                  false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(Rp.done.size(), Rp.steps.size()) << log;
    ASSERT_EQ(z0After1749.size(), 2u);
    EXPECT_FLOAT_EQ(z0After1749[0], -3.0f);
    EXPECT_NEAR(z0After1749[1], 2.0f, 1e-4f);
    EXPECT_TRUE(apexLines);
    EXPECT_EQ(diagnosisPercent, 25);  // typed into the diagnosis dialog's second row
    for (const char* png : {"volume.png", "z-menu.png", "interpolated.png", "closed.png", "apex-stepper.png",
                            "demould-dialog.png", "diagnosis-dialog.png", "diagnosis.png", "z-point.png"})
        EXPECT_TRUE(std::filesystem::exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

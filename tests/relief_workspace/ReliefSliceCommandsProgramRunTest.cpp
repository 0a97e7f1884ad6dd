// Milling by slices in scripted runs of the whole program. The working
// relief is a hemisphere (radius 5 mm on a ground of 14 x 14 mm, grid
// 0.1 mm); in the relief workspace, entered from the Work menu, the
// Milling menu's Single layer (1759) opens its settings menu, whose last
// entry starts three slices of 5/3 mm each. Every band is milled with the
// finishing stage (a 3 mm ball, the dialog confirmed as the stored record
// stands) and, from the menu after the band, put out through the export
// menu and the DIN/ISO writer: LinuxCNC's interpreter reads each program,
// and its cutting moves stay within the band below its own top. Afterwards
// the full relief is the working relief again, byte for byte.
//
// The whole job on a hemisphere of radius 20 mm (grid 0.1 mm, 2 mm of
// ground around): Layer filled (1760) roughs it with a 3 mm ball in 10
// layers by lines with an allowance of 0.5 mm, Output paths (9926) writes
// its program, and Single layer (1759) mills it in 3 slices with the
// finishing stage, each slice's program written from the menu after it.
// Every program is read by rs274; from the roughing's feed moves the ball's
// tip is rebuilt every 0.02 mm (tests/relief_workspace/oracles/
// layer_check.py): no point lies below the exact drop-cutter surface plus
// the allowance less one z step (on the floor, which the last layer mills
// at the bottom, below the surface less one z step), the cutting Z values
// are the ten layer depths, and at each layer at least 99 % of the cells
// the tip may reach lie within the ball's radius of a tip point.
//
// A right click in the menu after the first band, answered yes, ends the
// slicing with the relief back and the first band's paths kept; quitting
// the program while the second band's dialog stands puts the relief back
// through the exit procedure.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/Record14.h"
#include "foundation/screen/MainWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefLayerCommands.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefSliceCommands.h"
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

namespace quor {
namespace {

constexpr i32 kSmSize = 141;

std::string SmHemisphereBytes() {
    const std::vector<i16> v = test::HemisphereHeights(kSmSize, 5.0);
    return test::ReliefFileBytes(test::ReliefSpec{.rows = kSmSize, .columns = kSmSize, .zmin = 0, .zmax = 500,
                                                  .dx = 0.1f, .dy = 0.1f, .dz = 0.01f, .x0 = 0, .y0 = 0},
                                 v);
}

// Where the pointer rests while the menus of the slicing are worked with
// keys: on the text area of the menus that open there, on no entry.
constexpr i32 kSmRestX = 45, kSmRestY = 80;
const std::string kSmRest = "move " + test::ScriptAt(kSmRestX, kSmRestY) + "\nwait 50\n";
// The milling dialog as it stands, then the band's milling and the fixed
// view of its paths, which take no input.
const std::string kSmMillBand = "wait 3000\nkey F1\n" + kSmRest + "wait 30000\n";
// An entry of a list menu by the keys from no outline: Down n times.
std::string SmEntryByKeys(int n) {
    std::string s = kSmRest;
    for (int k = 0; k < n; ++k) s += "key Down\nwait 30\n";
    return s + "key Enter\nwait 300\n";
}
const std::string kSmNext = kSmRest + "key Up\nwait 30\nkey Enter\nwait 300\n";

// The band's paths out as program name (the export menu opens where the
// pointer rests).
std::string SmOutput(const std::string& name) {
    return SmEntryByKeys(3) + test::ExportMenuEntry(3107, kSmRestX, kSmRestY) + "wait 500\n" +
           test::DinIsoSettingsOk() + test::TapCentre(FileDialogLayout().nameField) + "text " + name +
           "\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n";
}

struct SmSeen {
    std::string scriptAfter;  // given to the backend once 1759 has returned
    bool fullBack = false, pathsKept = false, marginStored = false;
};
SmSeen SmNow;
std::string SmOriginal, SmDir;

std::string SmRead(const std::string& name) {
    std::ifstream f(SmDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void SmSlices() {
    ReliefMillBySlices();
    SmNow.fullBack = SmRead("RELAR0.TMR") == SmOriginal && !std::filesystem::exists(SmDir + "RELAR2.TMR");
    SmNow.pathsKept = StagePathsFromRelief() && std::filesystem::exists(SmDir + "PLayer0.TMP");
    SmNow.marginStored = LoadSliceMargin() == 0.0f;
    ASSERT_TRUE(test::RunningBackend->AddScript(SmNow.scriptAfter));
}

// The finishing stage alone with a 3 mm ball; dialect 0.
void SmSettings() {
    test::PutStationedMillTool(1, 0.0f, 1.5f);
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = -1;
    st.stage[1].tool = -1;
    ReliefStageThreeDefaults(st.stage[2]);
    st.stage[2].tool = 1;
    SaveReliefStages(st);
    test::UseDinIsoDialect0();
}

std::string SmStart() {
    return "wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" + test::BarMenuEntry('M', 47, 1759) +
           "wait 500\npng slice-settings.png\n" + kSmRest + "key Up\nwait 30\nkey Enter\n";
}

// The script of the run, built once the program has loaded its menus.
std::string (*SmScript)() = nullptr;
void SmSession() {
    SmSettings();
    RegisterReliefWorkspaceCommand(1759, 1759, SmSlices);
    ASSERT_TRUE(test::RunningBackend->AddScript(SmScript()));
}

class ReliefSliceMillingRun : public test::ProgramRun {
protected:
    void SetUp() override {
        test::ProgramRun::SetUp();
        WriteParams(1, 1);
        SmOriginal = SmHemisphereBytes();
        SmDir = RunPath("");
        WriteAll(RunPath("RELAR0.TMR"), SmOriginal);
        SmNow = SmSeen{};
    }
    // The program written under name, as rs274 reads it; empty when none.
    std::string Calls(const std::string& name) {
        std::string program;
        for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
            if (f.is_regular_file() && f.path().stem() == name) program = ReadAll(f.path().string());
        if (program.empty()) return "";
        std::string calls;
        EXPECT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;ball\n", calls))
            << ReadAll(RunPath("rs274.log"));
        return calls;
    }
};

TEST_F(ReliefSliceMillingRun, ThreeSlicesEachPutOutWithinItsBand) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    SmScript = [] {
        std::string s = SmStart();
        for (int band = 1; band <= 3; ++band)
            s += kSmMillBand + (band == 1 ? "png slice-menu.png\n" : "") + SmOutput("SLICE" + std::to_string(band)) +
                 kSmNext;
        return s;
    };
    SmNow.scriptAfter = "wait 500\nquit\n";
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SmSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(SmNow.fullBack) << log;
    EXPECT_TRUE(SmNow.marginStored);
    // Each band is 5/3 mm deep: the ball's centre point cuts from the
    // band's top (Z 0) down to at most its depth.
    for (int band = 1; band <= 3; ++band) {
        const std::string calls = Calls("SLICE" + std::to_string(band));
        ASSERT_FALSE(calls.empty()) << "band " << band << "\n" << log;
        const test::TFeedSpan span = test::FeedSpan(calls);
        EXPECT_GT(span.feeds, 20) << band;
        EXPECT_LE(span.hi, 0.001) << band;
        EXPECT_GE(span.lo, -5.0 / 3.0 - 0.011) << band;
        EXPECT_LT(span.lo, -1.0) << band;
    }
}

constexpr i32 kDwSize = 441;

std::vector<i16> DwHemisphere() { return test::HemisphereHeights(kDwSize, 20.0); }

struct DwSeen {
    bool roughed = false, output = false;
};
DwSeen DwNow;

void DwSlices() {
    ReliefMillBySlices();
    SmNow.fullBack = SmRead("RELAR0.TMR") == SmOriginal;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\nquit\n"));
}

void DwOutput() {
    std::string s = "wait 300\n" + test::ExportMenuEntry(3107, MouseX, MouseY) + "wait 500\n" +
                    test::DinIsoSettingsOk() + test::TapCentre(FileDialogLayout().nameField) +
                    "text LAYERS\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n" +
                    test::BarMenuEntry('M', 47, 1759) + "wait 500\npng dw-settings.png\n" + kSmRest + "key Up\nwait 30\nkey Enter\n";
    for (int band = 1; band <= 3; ++band) s += kSmMillBand + "png dw-band" + std::to_string(band) + ".png\n" + SmOutput("SLICE" + std::to_string(band)) + kSmNext;
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
    DwNow.output = ReliefPathOutput();
}

void DwRough() {
    ReliefLayerRoughing();
    DwNow.roughed = StagePathsFromRelief();
    // The slices with the finishing stage alone.
    SmSettings();
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\n" + test::BarMenuEntry('M', 47, 9926)));
}

void DwSession() {
    test::PutStationedMillTool(1, 0.0f, 1.5f);
    test::StoreLayerRoughing(1);
    test::UseDinIsoDialect0();
    RegisterReliefWorkspaceCommand(1760, 1760, DwRough);
    RegisterReliefWorkspaceCommand(9926, 9926, DwOutput);
    RegisterReliefWorkspaceCommand(1759, 1759, DwSlices);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" +
                                                test::BarMenuEntry('M', 47, 1760) + "wait 500\nkey F1\nwait 500\n"));
}

TEST_F(ReliefSliceMillingRun, HemisphereRoughedInLayersThenMilledInSlices) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const std::vector<i16> h = DwHemisphere();
    SmOriginal = test::ReliefFileBytes(test::ReliefSpec{.rows = kDwSize, .columns = kDwSize, .zmin = 0, .zmax = 2000,
                                                        .dx = 0.1f, .dy = 0.1f, .dz = 0.01f, .x0 = 0, .y0 = 0},
                                      h);
    WriteAll(RunPath("RELAR0.TMR"), SmOriginal);
    DwNow = DwSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DwSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(DwNow.roughed) << log;
    EXPECT_TRUE(DwNow.output) << log;
    EXPECT_TRUE(SmNow.fullBack) << log;
    const std::string calls = Calls("LAYERS");
    ASSERT_FALSE(calls.empty()) << log;
    std::set<i32> depths;
    for (const test::TCanonMove& mv : test::CanonMoves(calls))
        if (mv.kind == 'F' && mv.to.z < -0.001) depths.insert(i32(std::lround(-mv.to.z * 100.0)));
    // The bottom layer (the ground) keeps the allowance of 0.5 mm above the
    // relief.
    EXPECT_EQ(depths, (std::set<i32>{200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 1950}));
    std::string raw;
    for (i32 j = kDwSize - 1; j >= 0; --j)
        for (i32 k = 0; k < kDwSize; ++k) {
            const i16 z = h[std::size_t(j * kDwSize + k)];
            raw.append(reinterpret_cast<const char*>(&z), 2);
        }
    WriteAll(RunPath("relief.raw"), raw);
    WriteAll(RunPath("layer-calls.txt"), calls);
    const test::ArgvResult check = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/layer_check.py",
         RunPath("relief.raw"), std::to_string(kDwSize), std::to_string(kDwSize), "0.1", "0.1", "0.01", "1.5", "0.5",
         "2,4,6,8,10,12,14,16,18,19.5", RunPath("layer-calls.txt")});
    ASSERT_EQ(check.code, 0) << check.err;
    std::istringstream got(check.out);
    long low = -1, arcs = -1;
    f64 coverage = 0;
    got >> low >> arcs >> coverage;
    EXPECT_EQ(low, 0) << check.out;
    EXPECT_EQ(arcs, 0) << check.out;
    EXPECT_GE(coverage, 0.99) << check.out;
    for (int band = 1; band <= 3; ++band) {
        const std::string slice = Calls("SLICE" + std::to_string(band));
        ASSERT_FALSE(slice.empty()) << "band " << band << "\n" << log;
        const test::TFeedSpan span = test::FeedSpan(slice);
        EXPECT_GT(span.feeds, 20) << band;
        EXPECT_LE(span.hi, 0.001) << band;
        EXPECT_GE(span.lo, -20.0 / 3.0 - 0.011) << band;
    }
}

TEST_F(ReliefSliceMillingRun, RightClickAndYesAfterTheFirstBandPutsTheReliefBack) {
    SmScript = [] {
        return SmStart() + kSmMillBand + kSmRest + "click right " + test::ScriptAt(kSmRestX, kSmRestY) +
               "\nanswer yes\nwait 300\n";
    };
    SmNow.scriptAfter = "wait 500\nquit\n";
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SmSession; }, false), kExitQuitMessage);
    EXPECT_TRUE(SmNow.fullBack) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(SmNow.pathsKept);
}

TEST_F(ReliefSliceMillingRun, QuitDuringABandPutsTheReliefBack) {
    // The second band's dialog stands when the quit message comes.
    SmScript = [] { return SmStart() + kSmMillBand + kSmNext + "wait 500\nquit\n"; };
    SmNow.scriptAfter = "";
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SmSession; }, false), kExitQuitMessage);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), SmOriginal);
    EXPECT_FALSE(std::filesystem::exists(RunPath("RELAR2.TMR")));
}

}  // namespace
}  // namespace quor

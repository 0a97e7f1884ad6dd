// Layer roughing in a scripted run of the whole program: a hemisphere
// relief (radius 5 mm on a ground of 14 x 14 mm, grid 0.1 mm, numpy's
// heights) is the working
// relief; in the relief workspace, entered from the Work menu, the Milling
// menu's Layer filled (1760) roughs it with a 3 mm ball in 10 layers by
// lines with an allowance of 0.5 mm (the dialog confirmed as the stored
// record stands), and Output paths (9926) writes the paths through the
// export menu and the DIN/ISO writer as a G-code program that LinuxCNC's
// interpreter reads without error. The cutting Z values are the ten layer
// depths, and the ball stamped along the feed moves cuts nowhere into the
// relief (numpy and scipy, tests/relief_workspace/oracles/ball_coverage.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/Record14.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefLayerCommands.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

constexpr i32 kLrSize = 141;  // cells per axis: 14 mm, ground around the hemisphere
constexpr f32 kLrStep = 0.1f, kLrDz = 0.01f;

std::vector<i16> LrHemisphere() { return test::HemisphereHeights(kLrSize, 5.0); }

struct LrSeen {
    bool roughed = false, output = false;
};
LrSeen LrNow;

void LrRough() {
    ReliefLayerRoughing();
    LrNow.roughed = StagePathsFromRelief();
    ASSERT_TRUE(test::RunningBackend->AddScript("move 10 1000\nwait 500\npng after-rough.png\n" + test::BarMenuEntry('M', 47, 9926)));
}

void LrOutput() {
    const TButtonRec name = FileDialogLayout().nameField;
    const std::string out = "wait 300\n" + test::ExportMenuEntry(3107, MouseX, MouseY) + "wait 500\n" +
                            test::DinIsoSettingsOk() + test::TapCentre(name) +
                            "text LAYERS\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(out));
    LrNow.output = ReliefPathOutput();
}

// The tool, the first stage block as the user left it, no ramps between
// the layers (a slope of 90 degrees), full resolution, dialect 0.
void LrSettings() {
    test::PutStationedMillTool(1, 0.0f, 1.5f);
    test::StoreLayerRoughing(1);
    test::UseDinIsoDialect0();
}

// The dialog opens on 4 layers and an allowance of 0: the user leaves the
// tool row, types 10 layers, goes down to the allowance (the line angle
// is a row while the clearing is by lines) and types 0.5.
void LrSession() {
    LrSettings();
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].layers = 4;
    st.stage[0].allowance = 0.0f;
    SaveReliefStages(st);
    RegisterReliefWorkspaceCommand(1760, 1760, LrRough);
    RegisterReliefWorkspaceCommand(9926, 9926, LrOutput);
    ASSERT_TRUE(test::RunningBackend->AddScript(
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" + test::BarMenuEntry('M', 47, 1760) +
        "wait 500\nkey Enter\nwait 100\ntext 10\nkey Enter\nwait 100\n" +
        "key Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 100\n" +
        "text 0.5\nkey Enter\nwait 100\npng layer-dialog.png\nkey F1\nwait 500\n"));
}

// Layer new (1761): the outline dialog opens on 10 layers and resolution
// 3; the user leaves the tool row, types 4 layers and resolution 1.
struct LrOutlineSeen {
    bool paths = false;
    i16 layers = 0, resolution = 0;
};
LrOutlineSeen LrOutlineNow;

void LrOutlineSession() {
    LrSettings();
    SaveLayerOptions(90.0f, 3);
    RegisterReliefWorkspaceCommand(1761, 1761, [] {
        ReliefLayerOutlines();
        LrOutlineNow.paths = StagePathsFromRelief();
        TReliefStages st{};
        LoadReliefStages(st);
        LrOutlineNow.layers = st.stage[0].layers;
        LrOutlineNow.resolution = LayerResolutionChoice();
        ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\nquit\n"));
    });
    ASSERT_TRUE(test::RunningBackend->AddScript(
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" + test::BarMenuEntry('M', 47, 1761) +
        "wait 500\nkey Enter\nwait 100\ntext 4\nkey Enter\nwait 100\ntext 1\nwait 100\n" +
        "png outline-dialog.png\nkey F1\nwait 500\n"));
}

class ReliefLayerMillingRun : public test::ProgramRun {};

TEST_F(ReliefLayerMillingRun, HemisphereRoughedInLayersToAProgram) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 1);
    const std::vector<i16> h = LrHemisphere();
    WriteAll(RunPath("RELAR0.TMR"),
             test::ReliefFileBytes(test::ReliefSpec{.rows = kLrSize, .columns = kLrSize, .zmin = 0, .zmax = 500,
                                                    .dx = kLrStep, .dy = kLrStep, .dz = kLrDz, .x0 = 0, .y0 = 0},
                                   h));
    LrNow = LrSeen{};

    EXPECT_EQ(Run("", [] { ShellServices.startWindow = LrSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(LrNow.roughed) << log;

    // The dialog: its picture drawn from the program's archive (the layers'
    // blue lines), the tool box's lines inside the box (224, 190)-(440, 262):
    // no dark text in the rows below it, up to the first row of values.
    Image dialog, after;
    ASSERT_TRUE(LoadPng(RunPath("layer-dialog.png"), dialog));
    long layerLines = 0;
    for (i32 y = 190; y < 253; ++y)
        for (i32 x = 8; x < 200; ++x) layerLines += (dialog.At(x, y) & 0xFFFFFF) == 0x2A6AC8;
    EXPECT_GT(layerLines, 50);
    long below = 0;
    for (i32 y = 263; y < 271; ++y)
        for (i32 x = 226; x < 330; ++x) {
            const u32 c = dialog.At(x, y);
            below += ((c >> 16) & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
        }
    EXPECT_EQ(below, 0);
    // Once the roughing ended its progress bar is gone: the coordinate panel
    // holds its place again, none of the bar in it.
    ASSERT_TRUE(LoadPng(RunPath("after-rough.png"), after));
    EXPECT_EQ(test::ProgressBarPixels(after), 0);
    EXPECT_TRUE(LrNow.output) << log;
    std::string program;
    for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "LAYERS") program = ReadAll(f.path().string());
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;ball\n", calls))
        << ReadAll(RunPath("rs274.log"));
    // The cutting Z values are the layer depths 0.5, 1.0 .. 4.5 below the
    // top.
    std::set<i32> depths;
    int feeds = 0;
    for (const test::TCanonMove& mv : test::CanonMoves(calls))
        if (mv.kind == 'F') {
            // The plunges from the clearance start with a feed to Z 0.
            if (mv.to.z < -0.001) depths.insert(i32(std::lround(-mv.to.z * 100.0)));
            ++feeds;
        }
    EXPECT_GT(feeds, 100);
    // The bottom layer (the ground) keeps the allowance of 0.5 mm above the
    // relief: it lies with the layer above it.
    EXPECT_EQ(depths, (std::set<i32>{50, 100, 150, 200, 250, 300, 350, 400, 450}));
    // The ball along the feed moves cuts nowhere into the relief (heights
    // in program Z, the top at 0).
    std::string raw;
    for (i32 j = kLrSize - 1; j >= 0; --j)
        for (i32 k = 0; k < kLrSize; ++k) {
            const i16 z = i16(h[std::size_t(j * kLrSize + k)] - 500);
            raw.append(reinterpret_cast<const char*>(&z), 2);
        }
    WriteAll(RunPath("relief.raw"), raw);
    WriteAll(RunPath("calls.txt"), calls);
    const test::ArgvResult cover = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/ball_coverage.py",
         RunPath("relief.raw"), std::to_string(kLrSize), std::to_string(kLrSize), "0.1", "0.1", "0.01", "1.5",
         "0.75", "0.02", "0.02", RunPath("calls.txt"), "0"});
    ASSERT_EQ(cover.code, 0) << cover.err;
    std::istringstream got(cover.out);
    f64 uncut = 0;
    long gouged = -1;
    got >> uncut >> gouged;
    EXPECT_EQ(gouged, 0) << cover.out;
}

TEST_F(ReliefLayerMillingRun, OutlineDialogTakesTheTypedCountAndResolution) {
    WriteParams(1, 1);
    WriteAll(RunPath("RELAR0.TMR"),
             test::ReliefFileBytes(test::ReliefSpec{.rows = kLrSize, .columns = kLrSize, .zmin = 0, .zmax = 500,
                                                    .dx = kLrStep, .dy = kLrStep, .dz = kLrDz, .x0 = 0, .y0 = 0},
                                   LrHemisphere()));
    LrOutlineNow = LrOutlineSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = LrOutlineSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LrOutlineNow.paths) << log;
    EXPECT_EQ(LrOutlineNow.layers, 4) << log;
    EXPECT_EQ(LrOutlineNow.resolution, 1);
}

}  // namespace
}  // namespace quor

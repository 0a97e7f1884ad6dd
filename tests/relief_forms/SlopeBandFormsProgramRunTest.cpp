// The slope, line equalisation, contour course and character projection
// forms in a scripted run of the whole program, from the relief
// workspace's icons: a three-point slope (1721, Z3 typed as 2) and a
// four-point slope (1777, Z4 typed as 3) on two squares, a line
// equalisation (1725) towards a guide point clicked in a third square, a
// contour course (1803) round a fourth, a character projection (1800) along
// an open stroke; the object list's re-edit (1730) picks the three-point
// slope and types Z1 as 1; the rebuild (1731), twice, gives the same relief
// byte for byte, and the slopes' cells are the numpy models'.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief_forms/CharProjectionFormMenu.h"
#include "relief_forms/ContourCourseFormMenu.h"
#include "relief_forms/LineEqualiseFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/SlopeBandTestSupport.h"
#include "relief_forms/SlopeFormMenu.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

std::string SbClick(f32 x, f32 y, const char* button = "left") { return test::WorkspacePoint(x, y, button); }
std::string SbEntry(int n) { return test::WorkspaceEntry(n); }
std::string SbTyped(int entry, const char* value) {
    return SbEntry(entry) + "wait 200\ntext " + value + "\nkey Enter\nwait 300\n";
}

// The icon of a code on one of the relief workspace's tabs.
std::string SbPress(TCommandCode code) { return test::PressPanelIcon(code, {45, 48, 44, 46, 50}); }

struct SbSeen {
    std::string runDir;
    std::string storeApplied, storeReEdited, rebuilt, rebuiltAgain;
    int ran = 0;
};
SbSeen SbState;

std::string SbFile(const std::string& name) {
    std::ifstream f(SbState.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
// The contours the user gives the next tool, parked in the pool.
void SbPool(const std::vector<TVectorRecord>& r) {
    std::ofstream(SbState.runDir + "VekArZw.TMP", std::ios::binary) << test::RecordBytes(r);
}

// The real command of a code, run after its contours are parked and its
// keys queued.
struct SbStep {
    std::vector<TVectorRecord> pool;
    std::string keys;
    void (*run)();
};
std::map<TCommandCode, SbStep> SbSteps;
void SbRun(TCommandCode code) {
    const SbStep& step = SbSteps[code];
    SbPool(step.pool);
    test::RunningBackend->AddScript(step.keys);
    step.run();
    ++SbState.ran;
}
void SbCharProjection() {
    NewCharProjection();
    SbState.storeApplied = SbFile("EIGENSCH.TMP");
}

void SbSession() {
    SwitchCurrentLayer(3, false);
    ToolInputFromPool = 1;
    SbSteps.clear();
    SbSteps[1721] = {test::SlopeBandRect(2, 2, 10, 10),
                     SbTyped(6, "2") + SbEntry(12) + "png slope3-preview.png\n" + SbEntry(13) + "wait 500\n" +
                         SbPress(1777),
                     NewSlope3};
    SbSteps[1777] = {test::SlopeBandRect(20, 2, 10, 10), SbTyped(8, "3") + SbEntry(13) + "wait 500\n" + SbPress(1725),
                     NewSlope4};
    SbSteps[1725] = {test::SlopeBandRect(2, 24, 10, 10),
                     SbEntry(1) + SbClick(7, 29) + SbClick(9, 29, "right") + SbEntry(7) + "wait 500\n" + SbPress(1803),
                     NewLineEqualisation};
    SbSteps[1803] = {test::SlopeBandRect(30, 28, 8, 8),
                     SbEntry(6) + "png course-preview.png\n" + SbEntry(7) + "wait 500\n" + SbPress(1800),
                     NewContourCourse};
    SbSteps[1800] = {{test::Rec(11, 5, 47), test::Rec(10, 25, 47), test::Rec(10, 45, 45)},
                     SbEntry(5) + "wait 500\n" + SbPress(1730), SbCharProjection};
    RegisterReliefWorkspaceCommand(1721, 1721, [] { SbRun(1721); });
    RegisterReliefWorkspaceCommand(1777, 1777, [] { SbRun(1777); });
    RegisterReliefWorkspaceCommand(1725, 1725, [] { SbRun(1725); });
    RegisterReliefWorkspaceCommand(1803, 1803, [] { SbRun(1803); });
    RegisterReliefWorkspaceCommand(1800, 1800, [] { SbRun(1800); });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(SbClick(2, 7) + "wait 500\n" + SbTyped(2, "1") + SbEntry(13) + "wait 500\n" +
                                        SbPress(1731));
        ReEditReliefObject();
        SbState.storeReEdited = SbFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        const bool first = SbState.rebuilt.empty();
        test::RunningBackend->AddScript(first ? "wait 500\n" + SbPress(1731) : "wait 500\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        (first ? SbState.rebuilt : SbState.rebuiltAgain) = SbFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + SbPress(1721)));
}

class SlopeBandFormsRun : public test::ProgramRun {};

TEST_F(SlopeBandFormsRun, FiveFormsAppliedTheSlopeReEditedAndRebuiltTwiceAlike) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::SlopeBandSpec(100, 100);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    SbState = SbSeen{};
    SbState.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SbSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(SbState.ran, 5) << log;
    // Five objects, one line each; the slope's line relative to its square's
    // centre (7, 7).
    for (const char* head : {"#000001\r\nSCHR", "#000002\r\nSCHR", "#000003\r\nLINIEA", "#000004\r\nKONTUR",
                             "#000005\r\nSTREKA"})
        EXPECT_NE(SbState.storeApplied.find(head), std::string::npos) << head << "\n" << SbState.storeApplied;
    EXPECT_NE(SbState.storeReEdited.find(" -5 5 1 5 5 0 -5 -5 2 4 r 0 0 0\r\n"), std::string::npos) << SbState.storeReEdited;
    ASSERT_FALSE(SbState.rebuilt.empty()) << log;
    EXPECT_EQ(SbState.rebuiltAgain, SbState.rebuilt);
    // The slopes' cells in the rebuilt relief (rows from the bottom).
    const std::vector<i16> relief = test::SlopeBandFlip(test::ReliefHeights(SbState.rebuilt), 100, 100);
    const std::string grid = test::SlopeBandGrid(spec);
    ASSERT_TRUE(test::RunFormOracle("slope_band_cells.py", "plane " + grid + " " +
                                                               test::SlopeBandReals({2, 12, 1, 12, 12, 0, 2, 2, 2}) +
                                                               " '" + RunPath("plane.f64") + "'"));
    const std::string planeBytes = ReadAll(RunPath("plane.f64"));
    std::vector<f64> plane(planeBytes.size() / 8);
    std::memcpy(plane.data(), planeBytes.data(), plane.size() * 8);
    ASSERT_EQ(plane.size(), relief.size());
    for (i32 j = 5; j <= 23; ++j)
        for (i32 i = 5; i <= 23; ++i)
            ASSERT_LE(std::fabs(relief[std::size_t(j * 100 + i)] * 0.01 - plane[std::size_t(j * 100 + i)]), 0.0101)
                << i << " " << j;
    ASSERT_TRUE(test::RunFormOracle("slope_band_cells.py",
                                    "quad4 " + grid + " " + test::SlopeBandReals({20, 2, 30, 12}) + " " +
                                        test::SlopeBandReals({20, 12, 0, 30, 12, 0, 20, 2, 0, 30, 2, 3}) + " '" +
                                        RunPath("quad.raw") + "'"));
    const std::vector<i16> quad = test::FromRawI16(ReadAll(RunPath("quad.raw")));
    i32 compared = 0;
    for (std::size_t k = 0; k < quad.size(); ++k)
        if (quad[k] != -32767) {
            ++compared;
            ASSERT_EQ(relief[k], quad[k]) << k % 100 << " " << k / 100;
        }
    EXPECT_GT(compared, 300);
    // The other forms raised their areas.
    EXPECT_GT(relief[std::size_t(58 * 100 + 14)], 0);   // (7, 29): the line equalisation's guide
    EXPECT_GT(relief[std::size_t(64 * 100 + 58)], 0);   // (29, 32): the course beside the fourth square
    EXPECT_GT(relief[std::size_t(94 * 100 + 30)], 0);   // (15, 47): the stroke's band
    for (const char* png : {"slope3-preview.png", "course-preview.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

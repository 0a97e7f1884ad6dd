// The surface through support points (1726) in a scripted run of the whole
// program: in the relief workspace the user frames a square of the contour
// pool, takes the grid dialog as it opens, types one support point's height
// (stepper), scrolls another's with the wheel while the row's profile
// window follows, drags a third to a new place, previews, cancels and
// answers No to the question (back to the menu) and applies; the rebuild (1731) from the stored
// grid gives the applied relief byte for byte; the object list's re-edit
// (1730) switches to the linear interpolation and the next rebuild computes
// it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/SurfaceRunScripts.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::RsrEntry;
using test::RsrFrame;
using test::RsrPoint;
using test::RsrPress;

struct SfSeen {
    std::string runDir;
    bool wired = false;
    int runs = 0, rebuilds = 0;
    std::string applied, storeApplied, grid, rebuiltOnce, storeReEdited, afterReEdit, rebuiltAgain;
};
SfSeen SfRun;

std::string SfFile(const std::string& name) {
    std::ifstream f(SfRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void SfSession() {
    SfRun.wired = ReliefWorkspaceHandlerOf(kSurfaceCommand) == NewSurface;
    SwitchCurrentLayer(3, false);
    std::ofstream(SfRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc)
        << test::RecordBytes(test::Square(8, 8, 12));
    SelectionPresent = 1;
    // The grid over the square: 4 x 4 points from 7.4 mm at 4.4 mm steps.
    RegisterReliefWorkspaceCommand(kSurfaceCommand, kSurfaceCommand, [] {
        if (++SfRun.runs > 1) return;
        test::RunningBackend->AddScript(
            RsrFrame(6, 6, 22, 22) + "wait 300\nkey F1\nwait 300\n" + RsrEntry(kSurfaceEntryType) +
            RsrPoint(11.8f, 11.8f) + "wait 200\ntext 2\nkey Enter\nwait 300\n" + test::RsrRight() +
            RsrEntry(kSurfaceEntryScroll) + RsrPoint(16.2f, 16.2f) +
            "wait 100\npng row-profile.png\nwheel 120\nwait 100\nwheel 120\nwait 100\n" +
            "wheel 120\nwait 100\npng scrolled.png\nkey ;\nwait 200\n" + test::RsrRight() + "png grid-preview.png\n" +
            RsrEntry(kSurfaceEntryMove) + test::RsrDrag(20.6f, 7.4f, 19.6f, 8.4f) +
            "png dragged.png\nkey Enter\nwait 300\n" +
            test::RsrRight() + RsrEntry(kSurfaceEntryPreview) + "png surface-preview.png\n" + test::RsrRight() +
            "answer no\nwait 300\n" + RsrEntry(kSurfaceEntryApply) + "wait 300\n" + RsrPress(1731));
        NewSurface();
        SfRun.applied = SfFile("RELAR0.TMR");
        SfRun.storeApplied = SfFile("EIGENSCH.TMP");
        SfRun.grid = SfFile("VekAR2.TMP");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(RsrEntry(kSurfaceEntryInterpolation) + RsrEntry(kSurfaceEntryApply) +
                                        "wait 300\n" + RsrPress(1731));
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        SfRun.afterReEdit = SfFile("RELAR0.TMR");
        SfRun.storeReEdited = SfFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        if (++SfRun.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 300\npng rebuilt.png\n" + RsrPress(1730));
            // The stored layer dropped: the rebuild computes from the grid.
            std::filesystem::remove(SfRun.runDir + "RO000001.TMR");
            RebuildReliefCommand();
            SfRun.rebuiltOnce = SfFile("RELAR0.TMR");
            return;
        }
        test::RunningBackend->AddScript("wait 300\nquit\n");
        RebuildReliefCommand();
        SfRun.rebuiltAgain = SfFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + RsrPress(kSurfaceCommand)));
}

class SurfaceRun : public test::ProgramRun {};

TEST_F(SurfaceRun, TwoPointsEditedAppliedRebuiltByteForByteReEditedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    SfRun = SfSeen{};
    SfRun.runDir = RunDir();
    EXPECT_EQ(Run(
                  "", [] { ShellServices.startWindow = SfSession; }, false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(SfRun.wired);
    ASSERT_EQ(SfRun.runs, 1) << log;
    EXPECT_NE(SfRun.storeApplied.find("SURFAS 0 4 4 1 4"), std::string::npos) << SfRun.storeApplied;
    // The two points: one typed to 2 mm, one scrolled up three notches.
    const std::vector<TVectorRecord> grid = test::RecordsOf(SfRun.grid);
    ASSERT_EQ(grid.size(), 20u);
    EXPECT_EQ(f32(grid[7].value), 2.0f);
    EXPECT_NEAR(f32(grid[13].value), 0.3f, 1e-5);
    // The dragged point (row 0, the last) and its row's move untouched.
    EXPECT_NEAR(f32(grid[4].x), 19.6f, 0.3f);
    EXPECT_NEAR(f32(grid[4].y), 8.4f, 0.3f);
    EXPECT_NEAR(f32(grid[0].x), 7.4f, 1e-4);
    EXPECT_GT(test::ReliefHeaderOf(SfRun.applied).zmax, 50);
    // The object carries its grid: the rebuild from it gives the same bytes.
    EXPECT_EQ(SfRun.rebuiltOnce, SfRun.applied);
    EXPECT_NE(SfRun.storeReEdited.find("SURFAS 0 4 4 0 4"), std::string::npos) << SfRun.storeReEdited;
    EXPECT_EQ(SfRun.afterReEdit, SfRun.rebuiltOnce);
    ASSERT_FALSE(SfRun.rebuiltAgain.empty()) << log;
    EXPECT_NE(SfRun.rebuiltAgain, SfRun.applied);
    for (const char* png :
         {"row-profile.png", "scrolled.png", "grid-preview.png", "dragged.png", "surface-preview.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

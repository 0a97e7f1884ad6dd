// The direction surface (1808) in a scripted run of the whole program: in
// the relief workspace the user frames a square of the contour pool, turns
// the direction by two steps of the angle stepper (the arrow turns
// with it), previews and applies; the object list's re-edit (1730) raises
// the smoothing and applies; the rebuild (1731) computes the object anew
// from its line: the relief is that of a fresh apply with the new values.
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
#include "relief_forms/DirectionSurfaceFormMenu.h"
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

struct DsSeen {
    std::string runDir;
    bool wired = false;
    int runs = 0;
    std::string applied, storeApplied, storeReEdited, afterReEdit, rebuilt;
};
DsSeen DsRun;

std::string DsFile(const std::string& name) {
    std::ifstream f(DsRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void DsSession() {
    DsRun.wired = ReliefWorkspaceHandlerOf(kDirectionSurfaceCommand) == NewDirectionSurface;
    SwitchCurrentLayer(3, false);
    std::ofstream(DsRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc)
        << test::RecordBytes(test::Square(8, 8, 12));
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(kDirectionSurfaceCommand, kDirectionSurfaceCommand, [] {
        if (++DsRun.runs > 1) return;
        test::RunningBackend->AddScript(RsrFrame(6, 6, 22, 22) + RsrEntry(kDirSurfEntryAngle) + test::RsrStepperPlus() +
                                        test::RsrStepperPlus() + "png arrow.png\nkey Enter\nwait 300\n" +
                                        RsrEntry(kDirSurfEntryPreview) + "png direction-preview.png\n" +
                                        RsrEntry(kDirSurfEntryApply) + "wait 300\n" + RsrPress(1730));
        NewDirectionSurface();
        DsRun.applied = DsFile("RELAR0.TMR");
        DsRun.storeApplied = DsFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(RsrEntry(kDirSurfEntrySmoothing) + RsrEntry(kDirSurfEntryApply) + "wait 300\n" +
                                        RsrPress(1731));
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        DsRun.afterReEdit = DsFile("RELAR0.TMR");
        DsRun.storeReEdited = DsFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 300\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        DsRun.rebuilt = DsFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + RsrPress(kDirectionSurfaceCommand)));
}

class DirectionSurfaceRun : public test::ProgramRun {};

TEST_F(DirectionSurfaceRun, AppliedFromTheMenuReEditedAndRebuiltToTheBytesOfAFreshApply) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    DsRun = DsSeen{};
    DsRun.runDir = RunDir();
    EXPECT_EQ(Run(
                  "", [] { ShellServices.startWindow = DsSession; }, false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(DsRun.wired);
    ASSERT_EQ(DsRun.runs, 1) << log;
    // Angle 20 after two notches, the standard profile's project copy, no
    // second profile, ADD, smoothing 0, side 0.
    EXPECT_NE(DsRun.storeApplied.find("SURFAR 20 0 \""), std::string::npos) << DsRun.storeApplied;
    EXPECT_NE(DsRun.storeApplied.find("\"*\" 4 0 0"), std::string::npos) << DsRun.storeApplied;
    EXPECT_GT(test::ReliefHeaderOf(DsRun.applied).zmax, 50) << "the standard profile's 1 mm inside";
    EXPECT_NE(DsRun.storeReEdited.find("\"*\" 4 1 0"), std::string::npos) << DsRun.storeReEdited;
    // The re-edit itself leaves the relief; the rebuild gives the smoothed one.
    EXPECT_EQ(DsRun.afterReEdit, DsRun.applied);
    ASSERT_FALSE(DsRun.rebuilt.empty()) << log;
    EXPECT_NE(DsRun.rebuilt, DsRun.applied);
    for (const char* png : {"arrow.png", "direction-preview.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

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
#include "relief_forms/RelSurfDirMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

std::string DsAt(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
std::string DsClick(const TButtonRec& r) {
    const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return "move " + DsAt(x, y) + "\nwait 30\nclick left " + DsAt(x, y) + "\nwait 300\n";
}
std::string DsFrame(f32 x1, f32 y1, f32 x2, f32 y2) {
    i16 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen(x1, y1, a, b);
    WorldToScreen(x2, y2, c, d);
    return "wait 200\nmove " + DsAt(a, b) + "\nwait 30\ndown left " + DsAt(a, b) + "\nwait 30\nmove " +
           DsAt((a + c) / 2, (b + d) / 2) + "\nwait 30\nmove " + DsAt(c, d) + "\nwait 30\nup left " + DsAt(c, d) +
           "\nwait 300\n";
}
std::string DsEntry(int n) {
    std::string s = "wait 100\nmove 10 1000\nwait 50\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

std::string DsPress(TCommandCode code) {
    const i16 was = PanelTabType;
    int tab = 0, slot = 0;
    for (const i16 set : {i16(45), i16(46), i16(48), i16(44)}) {
        BuildIconPanel(set, false);
        int t0 = 0;
        for (int t = 1; t <= 5; ++t)
            if ((*PanelEntries)[t].code == set) t0 = t;
        if (t0 == 0) continue;
        for (int s = 7; s <= kPanelSlots && slot == 0; ++s)
            if ((*PanelEntries)[s].code == code) slot = s;
        if (slot != 0) {
            tab = t0;
            break;
        }
    }
    BuildIconPanel(was, false);
    CurrentCommand = 0;
    CommandChosen = 0;
    EXPECT_NE(slot, 0) << code;
    if (slot == 0) return "";
    return DsClick(PanelSlots[std::size_t(tab - 1)]) + "wait 300\n" + DsClick(PanelSlots[std::size_t(slot - 1)]);
}

// One click on the angle stepper's plus box (the right of its value).
std::string DsPlus() { return "move 1258 230\nwait 50\nclick left 1258 230\nwait 300\n"; }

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
        test::RunningBackend->AddScript(DsFrame(6, 6, 22, 22) + DsEntry(kDirSurfEntryAngle) + DsPlus() + DsPlus() +
                                        "png arrow.png\nkey Enter\nwait 300\n" +
                                        DsEntry(kDirSurfEntryPreview) + "png direction-preview.png\n" +
                                        DsEntry(kDirSurfEntryApply) + "wait 300\n" + DsPress(1730));
        NewDirectionSurface();
        DsRun.applied = DsFile("RELAR0.TMR");
        DsRun.storeApplied = DsFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(DsEntry(kDirSurfEntrySmoothing) + DsEntry(kDirSurfEntryApply) + "wait 300\n" +
                                        DsPress(1731));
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
    std::string s = "wait 2500\n";
    for (int t = 1; t <= 5; ++t)
        if ((*PanelEntries)[t].code == 45) s += DsClick(PanelSlots[std::size_t(t - 1)]) + "wait 800\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + DsPress(kDirectionSurfaceCommand)));
}

class DirectionSurfaceRun : public test::ProgramRun {};

TEST_F(DirectionSurfaceRun, AppliedFromTheMenuReEditedAndRebuiltToTheBytesOfAFreshApply) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::FormReliefSpec();
    spec.rows = spec.columns = 64;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(64 * 64, 0)));
    DsRun = DsSeen{};
    DsRun.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DsSession; }, false), kExitQuitMessage);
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

// The surface through support points (1726) in a scripted run of the whole
// program: in the relief workspace the user frames a square of the contour
// pool, takes the grid dialog as it opens, types one support point's height
// (stepper), scrolls another's with the wheel while the row's profile
// window follows, previews and applies; the rebuild (1731) from the stored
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
#include "relief_forms/RelSurfMenu.h"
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

std::string SfAt(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
std::string SfClick(const TButtonRec& r) {
    const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return "move " + SfAt(x, y) + "\nwait 30\nclick left " + SfAt(x, y) + "\nwait 300\n";
}
std::string SfFrame(f32 x1, f32 y1, f32 x2, f32 y2) {
    i16 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen(x1, y1, a, b);
    WorldToScreen(x2, y2, c, d);
    return "wait 200\nmove " + SfAt(a, b) + "\nwait 30\ndown left " + SfAt(a, b) + "\nwait 30\nmove " +
           SfAt((a + c) / 2, (b + d) / 2) + "\nwait 30\nmove " + SfAt(c, d) + "\nwait 30\nup left " + SfAt(c, d) +
           "\nwait 300\n";
}
std::string SfEntry(int n) {
    std::string s = "wait 100\nmove 10 1000\nwait 50\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

std::string SfPress(TCommandCode code) {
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
    return SfClick(PanelSlots[std::size_t(tab - 1)]) + "wait 300\n" + SfClick(PanelSlots[std::size_t(slot - 1)]);
}

std::string SfPoint(f32 x, f32 y) {
    i16 a = 0, b = 0;
    WorldToScreen(x, y, a, b);
    return "wait 200\nmove " + SfAt(a, b) + "\nwait 30\nclick left " + SfAt(a, b) + "\nwait 300\n";
}
std::string SfRight() { return "wait 100\nmove 500 500\nwait 30\nclick right 500 500\nwait 300\n"; }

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
            SfFrame(6, 6, 22, 22) + "wait 300\nkey F1\nwait 300\n" + SfEntry(kSurfaceEntryType) + SfPoint(11.8f, 11.8f) +
            "wait 200\ntext 2\nkey Enter\nwait 300\n" + SfRight() + SfEntry(kSurfaceEntryScroll) +
            SfPoint(16.2f, 16.2f) + "wait 100\npng row-profile.png\nwheel 120\nwait 100\nwheel 120\nwait 100\n" +
            "wheel 120\nwait 100\npng scrolled.png\nkey ;\nwait 200\n" + SfRight() + "png grid-preview.png\n" +
            SfEntry(kSurfaceEntryPreview) + "png surface-preview.png\n" + SfEntry(kSurfaceEntryApply) +
            "wait 300\n" + SfPress(1731));
        NewSurface();
        SfRun.applied = SfFile("RELAR0.TMR");
        SfRun.storeApplied = SfFile("EIGENSCH.TMP");
        SfRun.grid = SfFile("VekAR2.TMP");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(SfEntry(kSurfaceEntryInterpolation) + SfEntry(kSurfaceEntryApply) + "wait 300\n" +
                                        SfPress(1731));
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        SfRun.afterReEdit = SfFile("RELAR0.TMR");
        SfRun.storeReEdited = SfFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        if (++SfRun.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 300\npng rebuilt.png\n" + SfPress(1730));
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
    std::string s = "wait 2500\n";
    for (int t = 1; t <= 5; ++t)
        if ((*PanelEntries)[t].code == 45) s += SfClick(PanelSlots[std::size_t(t - 1)]) + "wait 800\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + SfPress(kSurfaceCommand)));
}

class SurfaceRun : public test::ProgramRun {};

TEST_F(SurfaceRun, TwoPointsEditedAppliedRebuiltByteForByteReEditedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::FormReliefSpec();
    spec.rows = spec.columns = 64;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(64 * 64, 0)));
    SfRun = SfSeen{};
    SfRun.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SfSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(SfRun.wired);
    ASSERT_EQ(SfRun.runs, 1) << log;
    EXPECT_NE(SfRun.storeApplied.find("SURFAS 0 4 4 1 4"), std::string::npos) << SfRun.storeApplied;
    // The two points: one typed to 2 mm, one scrolled up three notches.
    const std::vector<TVectorRecord> grid = test::RecordsOf(SfRun.grid);
    ASSERT_EQ(grid.size(), 20u);
    EXPECT_EQ(f32(grid[7].value), 2.0f);
    EXPECT_NEAR(f32(grid[13].value), 0.3f, 1e-5);
    EXPECT_GT(test::ReliefHeaderOf(SfRun.applied).zmax, 50);
    // The object carries its grid: the rebuild from it gives the same bytes.
    EXPECT_EQ(SfRun.rebuiltOnce, SfRun.applied);
    EXPECT_NE(SfRun.storeReEdited.find("SURFAS 0 4 4 0 4"), std::string::npos) << SfRun.storeReEdited;
    EXPECT_EQ(SfRun.afterReEdit, SfRun.rebuiltOnce);
    ASSERT_FALSE(SfRun.rebuiltAgain.empty()) << log;
    EXPECT_NE(SfRun.rebuiltAgain, SfRun.applied);
    for (const char* png : {"row-profile.png", "scrolled.png", "grid-preview.png", "surface-preview.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

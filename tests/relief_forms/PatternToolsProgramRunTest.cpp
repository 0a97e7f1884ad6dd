// The pattern tools in a scripted run of the whole program, through the
// relief workspace's menus: an edge plane (1723) on a square; from the
// pattern menu (1736) sand, a lattice, a wall and a chain, each on contours
// of its own; the object list's re-edit (1730) picks the sand and types its
// density as 1; the rebuild (1731) computes the re-edited sand, and a second
// rebuild without any stored layer (every object computed anew, the sand
// with the fixed seed) gives the relief byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base/RandomGenerator.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief_forms/LatticeForm.h"
#include "relief_forms/ChainForm.h"
#include "relief_forms/WallForm.h"
#include "relief_forms/EdgePlaneForm.h"
#include "relief_forms/SandForm.h"
#include "relief_forms/EdgePlaneFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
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

std::string PtClick(f32 x, f32 y) { return test::WorkspacePoint(x, y); }
// Entry n of the side menu that just opened, by keys (a long computation
// after it is waited for).
std::string PtEntry(int n) { return test::WorkspaceEntry(n) + "wait 2700\n"; }

// The icon of a code on one of the relief workspace's tabs.
std::string PtPress(TCommandCode code) { return test::PressPanelIcon(code, {45, 48, 44}); }

struct PtSeen {
    std::string runDir;
    int patternRuns = 0, rebuilds = 0;
    std::string storeApplied, objectsApplied, reliefApplied, storeReEdited, rebuilt, rebuiltAfresh;
};
PtSeen PtState;

std::string PtFile(const std::string& name) {
    std::ifstream f(PtState.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void PtPool(const std::vector<TVectorRecord>& contours) {
    std::ofstream f(PtState.runDir + kContourPoolFile, std::ios::binary);
    f << test::RecordBytes(contours);
}

void PtSession() {
    SwitchCurrentLayer(3, false);
    ToolInputFromPool = 1;
    FixRandomSeed(2026);
    RegisterReliefWorkspaceCommand(kEdgePlaneCommand, kEdgePlaneCommand, [] {
        PtPool(test::Square(2, 2, 8));
        test::RunningBackend->AddScript("wait 500\npng edge-plane.png\n" + PtEntry(kEdgePlaneEntryApply) +
                                        PtPress(1736));
        NewEdgePlane();
    });
    RegisterReliefWorkspaceCommand(1736, 1736, [] {
        ++PtState.patternRuns;
        // Menu item, its apply entry, its contours.
        const struct {
            int item, apply;
            std::vector<TVectorRecord> pool;
        } runs[] = {{5, kSandEntryApply, test::Square(14, 2, 8)},
                    {1, kLatticeEntryApply, test::Square(2, 14, 10)},
                    {2, kWallEntryApply, test::Square(16, 14, 10)},
                    {8, kChainEntryApply, {MakeRecord(11, 4, 28), MakeRecord(10, 28, 28)}}};
        const auto& run = runs[std::size_t(PtState.patternRuns - 1)];
        PtPool(run.pool);
        const std::string next = PtState.patternRuns < 4 ? PtPress(1736) : PtPress(1730);
        test::RunningBackend->AddScript(PtEntry(run.item) + "wait 500\n" + PtEntry(run.apply) + next);
        ReliefPatternMenu();
        if (PtState.patternRuns == 4) {
            PtState.storeApplied = PtFile("EIGENSCH.TMP");
            PtState.objectsApplied = PtFile("Layer3.TMP");
            PtState.reliefApplied = PtFile("RELAR0.TMR");
        }
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        // The sand's square at its left edge; density typed as 1.
        test::RunningBackend->AddScript(PtClick(14, 6) + "wait 500\n" + PtEntry(kSandEntryDensity) +
                                        "wait 200\ntext 1\nkey Enter\nwait 300\n" + PtEntry(kSandEntryApply) +
                                        PtPress(1731));
        ReEditReliefObject();
        PtState.storeReEdited = PtFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        ++PtState.rebuilds;
        if (PtState.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 3000\npng rebuilt.png\n" + PtPress(1731));
            RebuildReliefCommand();
            PtState.rebuilt = PtFile("RELAR0.TMR");
            // Every stored layer goes: the next rebuild computes all.
            for (int n = 1; n <= 5; ++n) std::filesystem::remove(PtState.runDir + "RO00000" + std::to_string(n) + ".TMR");
            return;
        }
        test::RunningBackend->AddScript("wait 3000\nquit\n");
        RebuildReliefCommand();
        PtState.rebuiltAfresh = PtFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + PtPress(kEdgePlaneCommand)));
}

class PatternToolsRun : public test::ProgramRun {};

TEST_F(PatternToolsRun, FiveToolsAppliedFromTheMenusOneReEditedAndRebuiltByteForByte) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    PtState = PtSeen{};
    PtState.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = PtSession; }, false), kExitQuitMessage);
    ReleaseRandomSeed();
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // Five objects, each with its line, in the order applied.
    const std::string& store = PtState.storeApplied;
    std::size_t at = 0;
    for (const char* line : {"#000001\r\nRANDFL ", "#000002\r\nSAND__ 0 0.2 3 4", "#000003\r\nGITTER ",
                             "#000004\r\nRMAUER ", "#000005\r\nRKETTE 3 2 0.5 0.5 2 1 0 1 3"}) {
        const std::size_t found = store.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << store << log;
        at = found;
    }
    int tags = 0;
    for (const TVectorRecord& r : test::RecordsOf(PtState.objectsApplied)) tags += r.kind == 11 ? 1 : 0;
    EXPECT_EQ(tags, 5);
    // The plane of 1 mm (ADD) inside the first square, the wall's joints
    // cut below 0.
    const std::vector<i16> h = test::ReliefHeights(PtState.reliefApplied);
    EXPECT_EQ(h[std::size_t((63 - 12) * 64 + 12)], 100);
    EXPECT_LT(*std::min_element(h.begin(), h.end()), 0);
    // The re-edit changed the sand's line alone.
    EXPECT_NE(PtState.storeReEdited.find("#000002\r\nSAND__ 0 0.2 1 4"), std::string::npos)
        << PtState.storeReEdited << log;
    ASSERT_EQ(PtState.rebuilds, 2) << log;
    EXPECT_NE(PtState.rebuilt, PtState.reliefApplied);
    EXPECT_EQ(test::ReliefHeights(PtState.rebuiltAfresh), test::ReliefHeights(PtState.rebuilt));
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(Exists(RunPath("RO00000" + std::to_string(n) + ".TMR"))) << n;
}

}  // namespace
}  // namespace quor

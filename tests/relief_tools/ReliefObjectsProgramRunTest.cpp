// Relief objects in a scripted run of the whole program: in the relief
// workspace the user frames a square of the contour pool for the test tool
// (disc in a contour on 1729), previews it, makes its mode inactive (the
// preview warns), active again, applies; frames a line for the line and
// cylinder tool (1724) and applies it; re-edits the disc (raised, previewed,
// applied); rebuilds with 1731 (the relief is the numpy model of the
// objects' merges), takes the rebuild back with 1702 and replays the objects
// with 1742 after the new relief dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "relief/NewReliefDialog.h"
#include "relief/ProfileSweepMenu.h"
#include "relief/ReliefBackups.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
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

// A frame dragged over the world rectangle.
std::string RoFrame(f32 x1, f32 y1, f32 x2, f32 y2) { return test::WorkspaceFrame(x1, y1, x2, y2); }
// Entry n of the side menu that just opened, by keys.
std::string RoEntry(int n) { return test::WorkspaceEntry(n); }

// The icon of a code among the relief workspace's sets, its tab first.
std::string RoPress(TCommandCode code) { return test::PressPanelIcon(code, {45, 48, 44}); }

struct RoSeen {
    std::string runDir;
    int discRuns = 0;
    std::vector<std::string> caches;  // the objects' layers after 1731
    std::string rebuiltAfterReplay, afterDisc, afterSweep, afterReEdit, beforeRebuild, rebuilt, undone, replayed, storeAfterReEdit;
    std::vector<std::string> boxes;
    bool replayRan = false;
};
RoSeen Seen;

std::string RoFile(const std::string& name) {
    std::ifstream f(Seen.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The pool: a square for the disc and a line for the sweep.
const std::vector<TVectorRecord> kRoSquare = test::Square(6, 6, 12);
const std::vector<TVectorRecord> kRoLine = {test::Rec(11, 30, 10), test::Rec(10, 42, 40)};

void RoSession() {
    test::RegisterDiscTool();
    SwitchCurrentLayer(3, false);
    std::vector<TVectorRecord> pool = kRoSquare;
    pool.insert(pool.end(), kRoLine.begin(), kRoLine.end());
    std::ofstream(Seen.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(pool);
    SelectionPresent = 1;
    // 1729: the test tool. Its first run frames the square, previews,
    // makes the mode inactive and active again and applies; its second run
    // (through 1730, the re-edit) raises the height, previews and applies.
    RegisterReliefWorkspaceCommand(1729, 1729, [] {
        ++Seen.discRuns;
        test::RunningBackend->AddScript(
            RoFrame(4, 4, 20, 20) + RoEntry(test::kDiscPreview) + "png disc-preview.png\n" +
            RoEntry(test::kDiscMode) + RoEntry(7) + RoEntry(test::kDiscPreview) + "answer ok\nwait 300\n" +
            RoEntry(test::kDiscMode) + RoEntry(7) + RoEntry(test::kDiscApply) + "wait 300\n" + RoPress(1724));
        test::DiscTool(ReliefToolEntryFlag);
        Seen.afterDisc = RoFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1724, 1724, [] {
        test::RunningBackend->AddScript(RoFrame(28, 8, 44, 42) + RoEntry(kSweepEntryApply) + "wait 300\n" +
                                        RoPress(1730));
        ProfileSweepCommand();
        Seen.afterSweep = RoFile("RELAR0.TMR");
    });
    // 1730: the pick of an object for its re-edit (the object commands'
    // part): the first object of the layer into the selection, then its
    // tool by its type.
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(RoEntry(test::kDiscHeight) + RoEntry(test::kDiscPreview) +
                                        "png reedit-preview.png\n" + RoEntry(test::kDiscApply) + "wait 300\n" +
                                        RoPress(1731));
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        Seen.afterReEdit = RoFile("RELAR0.TMR");
        Seen.storeAfterReEdit = RoFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 300\npng rebuilt.png\n" + RoPress(1702));
        Seen.beforeRebuild = RoFile("RELAR0.TMR");
        RebuildReliefCommand();
        Seen.rebuilt = RoFile("RELAR0.TMR");
        Seen.caches = {RoFile("RO000001.TMR"), RoFile("RO000002.TMR")};
    });
    RegisterReliefWorkspaceCommand(1702, 1702, [] {
        test::RunningBackend->AddScript(RoPress(1742));
        ReliefUndo();
        Seen.undone = RoFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1742, 1742, [] {
        // The new relief dialog taken as it stands (its OK button); the
        // display settings after the replay left with Esc.
        test::RunningBackend->AddScript("wait 800\npng new-relief.png\nmove 739 461\nwait 30\nclick left 739 461\n"
                                        "wait 15000\npng replayed.png\nmove 10 1000\nwait 50\nkey Esc\n");
        ReplayReliefCommand();
        Seen.replayRan = true;
        Seen.replayed = RoFile("RELAR0.TMR");
        // The rebuild on the new grid gives what the replay gave.
        RebuildReliefFromObjects(1);
        Seen.rebuiltAfterReplay = RoFile("RELAR0.TMR");
        test::RunningBackend->AddScript("wait 500\nquit\n");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + RoPress(1729)));
}

class ReliefObjectsRun : public test::ProgramRun {};

TEST_F(ReliefObjectsRun, TwoObjectsReEditedRebuiltTakenBackAndReplayed) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::ObjectReliefSpec();
    spec.rows = spec.columns = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    Seen = RoSeen{};
    Seen.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RoSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(Seen.discRuns, 1) << log;
    // Two objects in the layer: the disc (1) and the line (2).
    const std::vector<TVectorRecord> objects = test::RecordsOf(ReadAll(RunPath("Layer3.TMP")));
    ASSERT_GE(objects.size(), 7u) << log;
    EXPECT_EQ(f32(objects[0].value), -1001.0f);
    EXPECT_EQ(f32(objects[5].value), -1002.0f);
    // The re-edit raised the disc to 3 mm in its block; its mode is ADD again.
    EXPECT_EQ(Seen.storeAfterReEdit.substr(0, 34), "#000001\r\nKOZYLI \"\" 3 0 0 0 0 4\r\n#0");
    EXPECT_NE(Seen.afterDisc, Seen.afterSweep);
    // 1731: the numpy model of the two objects' layers merged with ADD.
    ASSERT_FALSE(Seen.rebuilt.empty()) << log;
    test::ReliefSpec flat = spec;
    WriteAll(RunPath("model.TMR"), test::ReliefFileBytes(flat, std::vector<i16>(10000, 0)));
    ASSERT_EQ(Seen.caches.size(), 2u);
    for (const std::string& cache : Seen.caches) {
        ASSERT_GT(cache.size(), 128u);
        WriteAll(RunPath("layer.raw"), cache.substr(128));
        ASSERT_TRUE(test::RunReliefOracle("combine_modes.py", "'" + RunPath("model.TMR") + "' '" +
                                                                  RunPath("layer.raw") + "' 100 100 4 '" +
                                                                  RunPath("model.TMR") + "'"));
    }
    EXPECT_EQ(test::ReliefHeights(Seen.rebuilt), test::ReliefHeights(ReadAll(RunPath("model.TMR"))));
    // 1702 takes the rebuild back; 1742 replays the objects.
    EXPECT_EQ(Seen.undone, Seen.beforeRebuild);
    EXPECT_TRUE(Seen.replayRan) << log;
    const std::vector<i16> replayed = test::ReliefHeights(Seen.replayed);
    EXPECT_EQ(replayed, test::ReliefHeights(Seen.rebuiltAfterReplay));
    ASSERT_FALSE(replayed.empty());
    EXPECT_GT(*std::max_element(replayed.begin(), replayed.end()), 0);
    EXPECT_NE(Seen.replayed, Seen.undone);
    for (const char* png : {"disc-preview.png", "reedit-preview.png", "rebuilt.png", "replayed.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

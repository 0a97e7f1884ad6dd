// The mirror surface (1735) and the twisted band (pattern menu 1736, item
// 9) in a scripted run of the whole program: in the relief workspace the
// user frames a rectangle of the contour pool for the mirror tool, sets its
// direction to rows, previews and applies it; opens the pattern menu,
// takes the band, frames a line, previews and applies it; rebuilds with
// 1731: the relief bytes are those after the band.
#include <gtest/gtest.h>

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
#include "relief_tools/MirrorSurfaceMenu.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_tools/TwistedBandMenu.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// The workspace's script steps (ReliefWorkspaceRunSupport.h) under this run's names.
constexpr auto MbpEntry = test::WorkspaceEntry;
constexpr auto MbpPress = test::WorkspacePress;
std::string MbpFrame(f32 x1, f32 y1, f32 x2, f32 y2) { return test::WorkspaceFrame(x1, y1, x2, y2, 300); }

// The registered handlers are lambdas without captures and the session is a free function, so what
// they observe is kept in one global. The test resets it before the run and reads it after the run
// has ended.
struct MbpSeen {
    std::string runDir;
    bool wiredMirror = false;
    int mirrorRuns = 0, bandRuns = 0;
    std::string afterMirror, afterBand, rebuilt, store;
};
MbpSeen MbpRun;

// A file that cannot be opened reads as an empty string, which is why the test asserts that the
// rebuilt relief is not empty before comparing it.
std::string MbpFile(const std::string& name) {
    std::ifstream f(MbpRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each handler queues the clicks for its own menu before calling the real command, and the last
// click of that batch presses the next command. The chain runs from the mirror to 1736 to 1731,
// whose batch ends with quit.
void MbpSession() {
    // This must be read before the registration below puts a lambda in the handler's place.
    MbpRun.wiredMirror = ReliefWorkspaceHandlerOf(kMirrorSurfaceCommand) == MirrorSurfaceCommand;
    SwitchCurrentLayer(3, false);
    // Five records close the rectangle by repeating its first corner; the last two are a separate
    // line from (6, 22) to (24, 24).
    std::vector<TVectorRecord> pool = {test::Rec(11, 6.1f, 6.1f), test::Rec(10, 20.1f, 6.1f),
                                       test::Rec(10, 20.1f, 14.1f), test::Rec(10, 6.1f, 14.1f),
                                       test::Rec(10, 6.1f, 6.1f), test::Rec(11, 6, 22), test::Rec(10, 24, 24)};
    // The stream is a temporary and closes at the end of the statement, so the records are on disk
    // before any command reads them.
    std::ofstream(MbpRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(pool);
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(kMirrorSurfaceCommand, kMirrorSurfaceCommand, [] {
        // A second call returns without queuing clicks, but it still raises the counter, so the
        // test's check for exactly one run fails.
        if (++MbpRun.mirrorRuns > 1) return;
        // The frame from (4, 4) to (22, 16) encloses the rectangle, which ends at y = 14.1, and
        // leaves out the line that starts at y = 22.
        test::RunningBackend->AddScript(MbpFrame(4, 4, 22, 16) + MbpEntry(kMirrorSurfEntryDirection) +
                                        MbpEntry(kMirrorSurfEntryPreview) + "wait 1000\npng mirror-preview.png\n" +
                                        MbpEntry(kMirrorSurfEntryApply) + "wait 300\n" + MbpPress(1736));
        MirrorSurfaceCommand();
        MbpRun.afterMirror = MbpFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1736, 1736, [] {
        if (++MbpRun.bandRuns > 1) return;
        // Item 9 has to be chosen before the frame is drawn; the frame from y = 20 to 26 takes the
        // line and not the rectangle.
        test::RunningBackend->AddScript(MbpEntry(9) + MbpFrame(4, 20, 26, 26) + MbpEntry(kBandEntryPreview) +
                                        "wait 2000\npng band-preview.png\n" + MbpEntry(kBandEntryApply) +
                                        "wait 300\n" + MbpPress(1731));
        ReliefPatternMenu();
        MbpRun.afterBand = MbpFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 300\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        // Relief and object store are read after the command returns, so they show the state the
        // rebuild left behind.
        MbpRun.rebuilt = MbpFile("RELAR0.TMR");
        MbpRun.store = MbpFile("EIGENSCH.TMP");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + MbpPress(kMirrorSurfaceCommand)));
}

class MirrorBandProgramRun : public test::ProgramRun {};

TEST_F(MirrorBandProgramRun, TheMirrorAndTheBandAreAppliedFromTheWorkspaceAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatWorkspaceReliefBytes());
    // The run directory must be set before Run, because the session writes the contour pool
    // through it.
    MbpRun = MbpSeen{};
    MbpRun.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = MbpSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(MbpRun.wiredMirror);
    ASSERT_EQ(MbpRun.mirrorRuns, 1) << log;
    ASSERT_EQ(MbpRun.bandRuns, 1) << log;
    EXPECT_GT(test::ReliefHeaderOf(MbpRun.afterMirror).zmax, 50);
    EXPECT_NE(MbpRun.afterBand, MbpRun.afterMirror);
    // No value is typed in this run, so the line holds the tool's untouched settings, apart from
    // the 1 before the final 4, which is the direction set to rows.
    EXPECT_NE(MbpRun.store.find("SURFA2 1 0 0 0 1 1 0 2 1 4"), std::string::npos) << MbpRun.store;
    EXPECT_NE(MbpRun.store.find("DREHBA 0 1 1 18 0.2 0 4 0"), std::string::npos) << MbpRun.store;
    ASSERT_FALSE(MbpRun.rebuilt.empty()) << log;
    EXPECT_EQ(MbpRun.rebuilt, MbpRun.afterBand);
    for (const char* png : {"mirror-preview.png", "band-preview.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

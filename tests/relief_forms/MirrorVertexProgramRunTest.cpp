// The mirror-vertex roof (1770) in a scripted run of the whole program: in
// the relief workspace the user frames a square of the contour pool, picks
// the vertex curve across it, gives the curve a linear course of factors
// from 1 to 0.5, previews and applies; the rebuild (1731) from the stored
// object (area, mark, curve) gives the applied relief byte for byte; the
// re-edit (1730) changes the column step and the next rebuild computes it.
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
#include "relief_forms/MirrorVertexFormMenu.h"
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

// Checks that a mirror-vertex roof can be applied, rebuilt, re-edited and rebuilt again within one
// scripted program run. MvSession replaces the start window and wraps three icon handlers, which
// queue their script, call the real command and copy the resulting files into the global MvRun.
// Control goes from the roof tool to the rebuild, from there to the re-edit and back to the
// rebuild, whose second pass quits the program. The test body then compares the copies, so each
// has to be taken before the next icon is handled.
struct MvSeen {
    std::string runDir;
    bool wired = false;
    int runs = 0, rebuilds = 0;
    std::string applied, storeApplied, objects, rebuiltOnce, storeReEdited, rebuiltAgain;
};
MvSeen MvRun;

// Gives an empty string when the file cannot be opened.
std::string MvFile(const std::string& name) {
    std::ifstream f(MvRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The area, and the vertex curve across it (reaching out of the frame).
std::vector<TVectorRecord> MvPool() {
    // The square spans 8 to 20 and the curve runs from x = 4 to 24 at y = 14, so both its ends lie
    // outside the frame from 6 to 22. The script picks it at (5, 14), a point on the curve clear
    // of the square.
    std::vector<TVectorRecord> pool = test::Square(8, 8, 12);
    pool.push_back(test::Rec(11, 4, 14));
    pool.push_back(test::Rec(10, 24, 14));
    return pool;
}

void MvSession() {
    // Looked up before the wrapper below takes the handler's place.
    MvRun.wired = ReliefWorkspaceHandlerOf(kMirrorVertexCommand) == NewMirrorVertex;
    SwitchCurrentLayer(3, false);
    std::ofstream(MvRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(MvPool());
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(kMirrorVertexCommand, kMirrorVertexCommand, [] {
        if (++MvRun.runs > 1) return;
        // The two typed factors, 1 and 0.5, belong to the two points of the curve; the test finds
        // them again in the stored records.
        test::RunningBackend->AddScript(RsrFrame(6, 6, 22, 22) + "wait 300\n" + RsrPoint(5, 14) + "wait 300\n" +
                                        "png curve-picked.png\n" + RsrEntry(kMirrorEntryCourse) +
                                        "wait 300\ntext 1\nkey Enter\nwait 100\ntext 0.5\nkey Enter\nwait 300\n" +
                                        RsrEntry(kMirrorEntryPreview) + "png roof-preview.png\n" +
                                        RsrEntry(kMirrorEntryApply) + "wait 300\n" + RsrPress(1731));
        NewMirrorVertex();
        MvRun.applied = MvFile("RELAR0.TMR");
        MvRun.storeApplied = MvFile("EIGENSCH.TMP");
        MvRun.objects = MvFile("Layer3.TMP");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        // The step entry is pressed once with no number typed, and the stored step must read 5
        // afterwards.
        test::RunningBackend->AddScript(RsrEntry(kMirrorEntryStep) + RsrEntry(kMirrorEntryApply) + "wait 300\n" +
                                        RsrPress(1731));
        // Reading starts at position 0, the front of the layer's objects. The object must be read
        // first, because OpenReliefToolByOp is given no argument to tell it which one to open.
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        MvRun.storeReEdited = MvFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        // The same icon serves both rebuilds, told apart by this count: the first leads on to the
        // re-edit, the second ends the run.
        if (++MvRun.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 300\n" + RsrPress(1730));
            // With this file gone, the first rebuild cannot take the roof from it and has to work
            // from the stored object.
            std::filesystem::remove(MvRun.runDir + "RO000001.TMR");
            RebuildReliefCommand();
            MvRun.rebuiltOnce = MvFile("RELAR0.TMR");
            return;
        }
        test::RunningBackend->AddScript("wait 300\npng roof-rebuilt.png\nquit\n");
        RebuildReliefCommand();
        MvRun.rebuiltAgain = MvFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + RsrPress(kMirrorVertexCommand)));
}

class MirrorVertexRun : public test::ProgramRun {};

TEST_F(MirrorVertexRun, CurvePickedCourseGivenAppliedRebuiltReEditedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    // Reset before the directory is set and the run starts, since the counters decide which way
    // the wrappers go.
    MvRun = MvSeen{};
    MvRun.runDir = RunDir();
    EXPECT_EQ(Run(
                  "", [] { ShellServices.startWindow = MvSession; }, false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(MvRun.wired);
    ASSERT_EQ(MvRun.runs, 1) << log;
    EXPECT_NE(MvRun.storeApplied.find("SURFA3 1 0 0 0 2 2 4"), std::string::npos) << MvRun.storeApplied;
    // The object: the square, the mark, the curve with its course 1 -> 0.5.
    const std::vector<TVectorRecord> stored = test::RecordsOf(MvRun.objects);
    // Five records for the closed square, then one for the mark and two for the curve. The size is
    // asserted because the lines below index up to 7.
    ASSERT_EQ(stored.size(), 5u + 3u) << log;
    EXPECT_EQ(f32(stored[5].value), -10001.0f);
    EXPECT_EQ(f32(stored[6].value), 1.0f);
    EXPECT_EQ(f32(stored[7].value), 0.5f);
    // Shows that the roof really rose; on a flat relief the equality below would prove nothing.
    EXPECT_GT(test::ReliefHeaderOf(MvRun.applied).zmax, 50);
    EXPECT_EQ(MvRun.rebuiltOnce, MvRun.applied);
    EXPECT_NE(MvRun.storeReEdited.find("SURFA3 1 0 0 0 2 2 4 \".pli\" 5"), std::string::npos) << MvRun.storeReEdited;
    // An empty string would also differ from the applied relief, so a missing file has to be ruled
    // out first.
    ASSERT_FALSE(MvRun.rebuiltAgain.empty()) << log;
    EXPECT_NE(MvRun.rebuiltAgain, MvRun.applied);
    for (const char* png : {"curve-picked.png", "roof-preview.png", "roof-rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

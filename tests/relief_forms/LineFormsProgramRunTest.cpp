// The cylinder contour (1729), the line gradient (1717), the gradient (1728)
// and the layer insert (1804) in a scripted run of the whole program, from
// the relief workspace's icons: the user frames a square of the contour
// pool, draws the axis by two typed points, previews and applies; frames a
// segment for the line gradient, previews and applies; frames a square for
// the gradient, picks a path of two edges as its reference and applies;
// inserts layer 2's relief (a cylinder contour object there) into layer 3;
// the rebuild (1731) gives the same relief byte for byte. The cylinder's
// relief is the numpy model of its cells with the profile the run used.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "relief_forms/CylinderContourFormMenu.h"
#include "relief_forms/LineGradientFormMenu.h"
#include "relief_forms/GradientFormMenu.h"
#include "relief_forms/LayerInsertMenu.h"
#include "relief/NewReliefDialog.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "support/PanelClicks.h"
#include "toolpath/ReliefObjectProps.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// Drives four relief tools and a rebuild through one scripted program run and checks what they
// left on disk. LrSession takes the place of the start window, lays down the layers and puts
// wrappers over the icon handlers 1729, 1717, 1728, 1804 and 1731. A wrapper queues the script for
// its tool, calls the real command and copies the relief file into Lr once the command has
// returned. Its script ends with the press of the next icon, so the tools run as a chain, and the
// rebuild's script quits the program. The test body then judges the copies in Lr.
std::string LrFrame(f32 x1, f32 y1, f32 x2, f32 y2) { return test::WorkspaceFrame(x1, y1, x2, y2); }
std::string LrEntry(int n) { return test::WorkspaceEntry(n); }
std::string LrPress(TCommandCode code) { return test::PressPanelIcon(code, {45, 46, 48, 44}); }

// What the session saw, kept for the test body. The wrappers are lambdas without captures, so they
// can pass their results on only through a global.
struct LrSeen {
    std::string runDir;
    bool wiredCylinder = false, wiredLine = false;
    int cylinderRuns = 0;
    bool wiredGradient = false, wiredInsert = false;
    std::string afterCylinder, profile, afterLine, afterGradient, afterInsert, rebuilt, store;
};
LrSeen Lr;

// Reads a whole file of the run directory. A file that cannot be opened gives an empty string, not
// an error, so the checks have to rule out an empty result themselves.
std::string LrFile(const std::string& name) {
    std::ifstream f(Lr.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The three shapes lie apart, so that a frame can take one without the others: this square spans 5
// to 35 both ways, the next 38 to 48 by 2 to 12, and the segment runs at y = 43. Moving one means
// moving its frame, typed points and model arguments too.
const std::vector<TVectorRecord> kLrSquare = test::Square(5, 5, 30);
const std::vector<TVectorRecord> kLrGradientSquare = test::Square(38, 2, 10);
const std::vector<TVectorRecord> kLrSegment = {test::Rec(11, 8, 43), test::Rec(10, 40, 43)};

void LrSession() {
    // The handlers have to be looked up before the registrations below, which put the wrappers in
    // their place.
    Lr.wiredCylinder = ReliefWorkspaceHandlerOf(1729) == CylinderContourCommand;
    Lr.wiredLine = ReliefWorkspaceHandlerOf(1717) == LineGradientCommand;
    Lr.wiredGradient = ReliefWorkspaceHandlerOf(1728) == GradientCommand;
    Lr.wiredInsert = ReliefWorkspaceHandlerOf(1804) == LayerInsertCommand;
    // Layer 2 holds a cylinder contour object.
    SwitchCurrentLayer(2, false);
    // Layer 2 gets a square from 20 to 30 with the axis from (22, 25) to (28, 25) inside it and
    // arc.TMP as its profile. This is what the layer insert later brings into layer 3, so it must
    // be stored before the switch to that layer.
    const std::vector<TVectorRecord> other = test::Square(20, 20, 10);
    std::ofstream(Lr.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(other);
    WriteKozyliProps(kObjectSelectionFile, Lr.runDir + "arc.TMP", 0, 22, 25, 28, 25, cmAdd);
    TransferVectorFile(kObjectSelectionFile, ReliefObjectLayerFile, 0, -1);
    SwitchCurrentLayer(3, false);
    // Sets the gradient's values beforehand, as its script types none of them; they come back in
    // the store as "VERLAU 3 0 4". No reference is given here, since the script picks the path.
    StoreGradientParams({3, 0, cmAdd}, kGradientNoReference);
    std::vector<TVectorRecord> pool = kLrSquare;
    pool.insert(pool.end(), kLrGradientSquare.begin(), kLrGradientSquare.end());
    pool.insert(pool.end(), kLrSegment.begin(), kLrSegment.end());
    // Truncates the file, so layer 2's square does not stay in the pool the frames choose from.
    std::ofstream(Lr.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(pool);
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(1729, 1729, [] {
        // A second press does nothing but count, and the test then fails on the count instead of
        // running the chain again.
        if (++Lr.cylinderRuns > 1) return;
        // Queued before the command is called, because the command returns only after its menu was
        // left, and the menu needs these inputs to get there. The frame from 3 to 37 encloses the
        // square from 5 to 35 and neither of the other shapes.
        test::RunningBackend->AddScript(
            LrFrame(3, 3, 37, 37) + LrEntry(kCylinderEntryDrawAxis) + "wait 100\ntext 10 20\nkey Enter\nwait 200\n" +
            "text 30 20\nkey Enter\nwait 300\n" + LrEntry(kCylinderEntryPreview) + "png cylinder-preview.png\n" +
            LrEntry(kCylinderEntryApply) + "wait 300\n" + LrPress(1717));
        CylinderContourCommand();
        Lr.afterCylinder = LrFile("RELAR0.TMR");
        // The profile is copied right after the run that used it, so the model is fed the same
        // points whatever the later tools write.
        Lr.profile = LrFile("SPVERL.TMP");
    });
    RegisterReliefWorkspaceCommand(1717, 1717, [] {
        test::RunningBackend->AddScript(LrFrame(6, 41, 42, 45) + LrEntry(kLineGradientEntryPreview) +
                                        "png line-preview.png\n" + LrEntry(kLineGradientEntryApply) + "wait 300\n" +
                                        LrPress(1728));
        LineGradientCommand();
        Lr.afterLine = LrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1728, 1728, [] {
        // The two typed points, (48, 12) and (38, 12), are corners of the framed square and make
        // up the reference path.
        test::RunningBackend->AddScript(LrFrame(36, 0.5f, 49, 14) + LrEntry(kGradientEntryPath) +
                                        "wait 100\ntext 48 12\nkey Enter\nwait 300\ntext 38 12\nkey Enter\nwait 300\n" +
                                        "png gradient-path.png\n" + LrEntry(kGradientEntryApply) + "wait 300\n" +
                                        LrPress(1804));
        GradientCommand();
        Lr.afterGradient = LrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1804, 1804, [] {
        test::RunningBackend->AddScript(LrEntry(kLayerInsertEntryApply) + "wait 500\n" + LrPress(1731));
        LayerInsertCommand();
        Lr.afterInsert = LrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        // The last script presses no further icon; its quit ends the program run and lets Run
        // return to the test.
        test::RunningBackend->AddScript("wait 300\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        Lr.rebuilt = LrFile("RELAR0.TMR");
        // Read at the end of the chain, so this one copy has to hold the entries of all four
        // tools.
        Lr.store = LrFile("EIGENSCH.TMP");
    });
    // The first press comes after all the registrations; pressed earlier, the icon would start the
    // command without its script.
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + LrPress(1729)));
}

class LineFormsRun : public test::ProgramRun {};

TEST_F(LineFormsRun, FourToolsAreAppliedFromTheirIconsAndTheRebuildMatches) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::FormReliefSpec();
    // The grid is made 100 by 100 to match the 10000 zero heights written below.
    spec.rows = spec.columns = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    // Clears what an earlier run in this process left; the directory is set after that and before
    // Run, as the session already builds paths from it.
    Lr = LrSeen{};
    Lr.runDir = RunDir();
    std::vector<TVectorRecord> arc;
    // A quarter circle of radius 3 as distance and height, the profile of layer 2's object: k = 0
    // gives (0, 3), k = 10 gives (1.5, 2.598) and k = 20 gives (3, 0).
    for (int k = 0; k <= 20; ++k) {
        const f32 d = 3.0f * f32(k) / 20;
        arc.push_back(test::Rec(10, d, std::sqrt(9.0f - d * d)));
    }
    WriteAll(RunPath("arc.TMP"), test::RecordBytes(arc));
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = LrSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Lr.wiredCylinder);
    EXPECT_TRUE(Lr.wiredLine);
    ASSERT_EQ(Lr.cylinderRuns, 1) << log;
    EXPECT_NE(Lr.store.find("KOZYLI \""), std::string::npos) << Lr.store;
    // Base height 0, the axis from (10, 20) to (30, 20) as typed, and 4 for the ADD mode.
    EXPECT_NE(Lr.store.find(" 0 10 20 30 20 4\r\n"), std::string::npos) << Lr.store;
    EXPECT_NE(Lr.store.find("LINVER \""), std::string::npos) << Lr.store;
    // The cylinder against the model of its cells, with the profile the run
    // read (relief rows from the top, unset cells 0 after ADD on 0).
    std::string points;
    for (const TVectorRecord& r : test::RecordsOf(Lr.profile))
        points += test::ExactReal(f32(r.x)) + " " + test::ExactReal(f32(r.y)) + " ";
    ASSERT_FALSE(points.empty());
    const std::string grid = "100 100 " + test::ExactReal(spec.dx) + " " + test::ExactReal(spec.dy) + " " +
                             test::ExactReal(spec.dz) + " 0 0";
    // The model gets the base 0, the profile, the axis and the closed outline of the square. It
    // writes the expected heights and a mask of the cells to compare.
    ASSERT_TRUE(test::RunFormOracle("line_forms.py", "cylinder '" + grid + "' 0 '" + points + "' '10 20 30 20' '5 5 35 5 "
                                                     "35 35 5 35 5 5' '" + RunPath("want.raw") + "' '" +
                                                     RunPath("care.raw") + "'"));
    const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
    const std::string care = ReadAll(RunPath("care.raw"));
    const std::vector<i16> got = test::ReliefHeights(Lr.afterCylinder);
    ASSERT_EQ(got.size(), want.size());
    int compared = 0, raised = 0;
    for (i32 j = 0; j < 100; ++j)
        for (i32 i = 0; i < 100; ++i) {
            // The model counts rows from the bottom, the relief from the top: for j = 40, i = 30
            // the model's cell is 4030 and the relief's is 59 * 100 + 30 = 5930.
            const std::size_t k = std::size_t(j * 100 + i);
            if (care[k] == 0) continue;
            ++compared;
            const i16 w = want[k] == -32767 ? 0 : want[k];
            const i16 g = got[std::size_t((99 - j) * 100 + i)];
            raised += g > 0 ? 1 : 0;
            // One height step either way is allowed for rounding.
            ASSERT_NEAR(g, w, 1) << i << " " << j;
        }
    // Makes sure the mask did not skip so many cells that the comparison proves little.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(raised, 30);  // the standard profile: an arc of radius 1
    EXPECT_NE(Lr.afterLine, Lr.afterCylinder);
    EXPECT_TRUE(Lr.wiredGradient);
    EXPECT_TRUE(Lr.wiredInsert);
    EXPECT_NE(Lr.store.find("VERLAU 3 0 4"), std::string::npos) << Lr.store;
    EXPECT_NE(Lr.store.find("\r\nEINF"), std::string::npos) << Lr.store;
    // The gradient raised its square; the insert added layer 2's relief.
    const std::vector<i16> line = test::ReliefHeights(Lr.afterLine), gradient = test::ReliefHeights(Lr.afterGradient),
                           inserted = test::ReliefHeights(Lr.afterInsert);
    ASSERT_EQ(gradient.size(), line.size());
    ASSERT_EQ(inserted.size(), line.size());
    int byGradient = 0, byInsert = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        byGradient += gradient[k] > line[k] ? 1 : 0;
        // Adding layer 2's relief may raise a cell or leave it, but never lower it; the count
        // below shows that some cells did rise.
        EXPECT_GE(inserted[k], gradient[k]) << k;
        byInsert += inserted[k] > gradient[k] ? 1 : 0;
    }
    EXPECT_GT(byGradient, 200) << log;
    EXPECT_GT(byInsert, 20) << log;
    // A missing relief file would have been read as empty, so that is ruled out before the heights
    // are compared.
    ASSERT_FALSE(Lr.rebuilt.empty()) << log;
    EXPECT_EQ(test::ReliefHeights(Lr.rebuilt), inserted);
    for (const char* png : {"cylinder-preview.png", "line-preview.png", "gradient-path.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

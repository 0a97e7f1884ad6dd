// The guide curves (1820) and the hammer blows (item 4 of the pattern
// menu 1736) in a scripted run of the program: two guide curves and a
// centre curve picked in the view, the profile dialog edited, a preview
// and the apply; every item of the hammer's menu used, a preview and the
// apply with seed 5; the hammer object re-edited through the op-code
// dispatch; the relief rebuilt from the objects, then the drawing saved,
// opened again and the relief rebuilt with every stored layer gone, to the
// bytes of the applied relief. Beside it
// the profile dialog on its own: OK writes the typed values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RandomGenerator.h"
#include "drawing/DocumentCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "foundation/view/View.h"
#include "relief/ProjectNames.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/SurfaceRunScripts.h"
#include "relief_tools/GuideCurves.h"
#include "relief_tools/GuideCurvesMenu.h"
#include "relief_tools/GuideHammerTestSupport.h"
#include "relief_tools/GuideProfileDialog.h"
#include "relief_tools/HammerBlowsMenu.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::Rec;
using test::RsrEntry;
using test::RsrPoint;
using test::RsrPress;

std::string GhTyped(int entry, const char* value) {
    return RsrEntry(entry) + "wait 200\ntext " + value + "\nkey Enter\nwait 300\n";
}

struct GhSeen {
    std::string runDir;
    bool guideWired = false, hammerWired = false, saved = false, reopened = false;
    std::string storeReopened, flat;
    int guideRuns = 0, patternRuns = 0, rebuilds = 0;
    std::string guideApplied, storeApplied, objectsApplied, reliefApplied, storeReEdited, rebuilt, rebuiltAfresh;
};
GhSeen GhState;

std::string GhFile(const std::string& name) {
    std::ifstream f(GhState.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void GhPool(const std::vector<TVectorRecord>& contours) {
    std::ofstream f(GhState.runDir + kContourPoolFile, std::ios::binary | std::ios::trunc);
    f << test::RecordBytes(contours);
}

void GhSession() {
    GhState.guideWired = ReliefWorkspaceHandlerOf(kGuideCurvesCommand) == GuideCurvesCommand;
    GhState.hammerWired = ReliefWorkspaceHandlerOf(kHammerCommand) == HammerBlowsCommand;
    SwitchCurrentLayer(3, false);
    ToolInputFromPool = 1;
    RegisterReliefWorkspaceCommand(kGuideCurvesCommand, kGuideCurvesCommand, [] {
        if (++GhState.guideRuns > 1) return;
        GhPool({Rec(11, 2, 6), Rec(10, 30, 6), Rec(11, 2, 14), Rec(10, 30, 14), Rec(11, 8, 8), Rec(10, 20, 12)});
        // The picks, the profile (HL 0.5 typed, OK), a preview, the apply.
        const std::string dialog = "wait 300\ntext 0.5\nkey Enter\nwait 200\npng guide-profile-dialog.png\n" +
                                   test::ClickCentre(GuideProfileDialogArea(kGuideProfileAreaOk));
        test::RunningBackend->AddScript(RsrPoint(15, 6) + RsrPoint(15, 14) + RsrPoint(14, 10) + RsrEntry(1) +
                                        dialog + "wait 300\n" + RsrEntry(7) + "wait 2000\npng guide-preview.png\n" +
                                        RsrEntry(8) + "wait 2000\n" + RsrPress(1736));
        GuideCurvesCommand();
        GhState.guideApplied = GhFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1736, 1736, [] {
        if (++GhState.patternRuns > 1) return;
        GhPool(test::Square(4, 20, 10));
        // Item 4; every entry of the hammer's menu.
        const std::string hammer =
            RsrEntry(4) + "wait 500\n" + GhTyped(1, "3") + GhTyped(2, "2.5") + GhTyped(3, "0.5") + GhTyped(4, "0.5") +
            GhTyped(5, "5") + RsrEntry(6) + RsrEntry(3) + GhTyped(7, "4") + GhTyped(8, "4") + GhTyped(9, "1.5") +
            GhTyped(10, "0.1") + RsrEntry(11) + RsrEntry(11) + RsrEntry(12) + "wait 200\nkey Esc\nwait 300\n" +
            RsrEntry(13) + "wait 2000\npng hammer-preview.png\n" + RsrEntry(14) + "wait 2000\n";
        test::RunningBackend->AddScript(hammer + RsrPress(1730));
        ReliefPatternMenu();
        GhState.storeApplied = GhFile("EIGENSCH.TMP");
        GhState.objectsApplied = GhFile("Layer3.TMP");
        GhState.reliefApplied = GhFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        // The hammer object (the second) through the op-code dispatch.
        test::RunningBackend->AddScript(RsrEntry(14) + "wait 1000\n" + RsrPress(1731));
        i32 pos = 0, n = 0;
        do ReadNextLayerObject(pos, n);
        while (n != 2 && n != 0);
        OpenReliefToolByOp();
        GhState.storeReEdited = GhFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        if (++GhState.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 3000\npng guide-hammer-rebuilt.png\n" + RsrPress(1731));
            RebuildReliefCommand();
            GhState.rebuilt = GhFile("RELAR0.TMR");
            for (int n = 1; n <= 2; ++n) std::filesystem::remove(GhState.runDir + "RO00000" + std::to_string(n) + ".TMR");
            return;
        }
        test::RunningBackend->AddScript("wait 3000\nquit\n");
        // The drawing saved and opened again: the objects come back from
        // the document.
        const std::string doc = sys::FromOsPath(GhState.runDir) + "GUIDE.SLD";
        ShortString<255> name(doc);
        WriteParamRecord(kDocumentNameRecord, &name, 256);
        GhState.saved = SaveDocument(0);
        CreateEmptyFile(ReliefObjectsFile());
        GhState.reopened = OpenDocumentByName(doc, 0);
        SwitchCurrentLayer(3, false);
        GhState.storeReopened = GhFile("EIGENSCH.TMP");
        // The document keeps no relief: a flat one of the same grid again.
        std::ofstream(GhState.runDir + "RELAR0.TMR", std::ios::binary | std::ios::trunc) << GhState.flat;
        RebuildReliefCommand();
        GhState.rebuiltAfresh = GhFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + RsrPress(kGuideCurvesCommand)));
}

class GuideHammerRun : public test::ProgramRun {};

TEST_F(GuideHammerRun, BothToolsFromTheMenusReEditedAndRebuiltToTheAppliedBytes) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    const std::string flat = test::FlatFormRelief64Bytes();
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GhState = GhSeen{};
    GhState.runDir = RunDir();
    GhState.flat = flat;
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = GhSession; }, false), kExitQuitMessage);
    ReleaseRandomSeed();
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(GhState.guideWired);
    EXPECT_TRUE(GhState.hammerWired);
    ASSERT_EQ(GhState.guideRuns, 1) << log;
    // The guide curves: one joined object with two markers, its profile.
    EXPECT_TRUE(GhState.guideApplied != flat);
    const std::string& store = GhState.storeApplied;
    EXPECT_NE(store.find("#000001\r\nLEITKU 2 0 0 1 1 \"LEITK0001.PLI\""), std::string::npos) << store << log;
    EXPECT_NE(store.find("#000002\r\nHAMMER 1.5 0 0.1 3 2.5 0.5 0.5 5 4 4 4 "), std::string::npos) << store << log;
    int markers = 0, moves = 0;
    for (const TVectorRecord& r : test::RecordsOf(GhState.objectsApplied)) {
        markers += r.kind == 10 && r.value == kGuideCurveMarker;
        moves += r.kind == 11;
    }
    EXPECT_EQ(markers, 2);
    EXPECT_EQ(moves, 2);
    TGuideProfileValues v = GuideProfileDefaults();
    ASSERT_TRUE(ReadGuideProfileHeader(v, RunPath("PROJECT/LEITK0001.PLI")));
    EXPECT_FLOAT_EQ(v[kGpHL], 0.5f);
    // The hammer raised the relief beyond the guide surface.
    EXPECT_TRUE(GhState.reliefApplied != GhState.guideApplied);
    EXPECT_EQ(GhState.storeReEdited, GhState.storeApplied);
    // Rebuilt from the stored layers and computed afresh: the same bytes.
    ASSERT_EQ(GhState.rebuilds, 2) << log;
    EXPECT_EQ(test::ReliefHeights(GhState.rebuilt), test::ReliefHeights(GhState.reliefApplied));
    EXPECT_TRUE(GhState.saved);
    EXPECT_TRUE(GhState.reopened);
    EXPECT_NE(GhState.storeReopened.find("LEITKU 2 0 0 1 1"), std::string::npos) << GhState.storeReopened;
    EXPECT_NE(GhState.storeReopened.find("HAMMER 1.5 0 0.1 3 2.5 0.5 0.5 5 4 4 4 "), std::string::npos);
    EXPECT_TRUE(GhState.rebuiltAfresh == GhState.reliefApplied) << GhState.rebuiltAfresh.size();
    for (const char* png : {"guide-profile-dialog.png", "guide-preview.png", "hammer-preview.png",
                            "guide-hammer-rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

class GuideProfileDialogRun : public test::GuideHammerTest {};

TEST_F(GuideProfileDialogRun, OkWritesTheTypedValuesAndCancelLeavesTheFile) {
    EnsureFolderExists(ReliefProjectFolder());
    std::string name;
    TScreenWindow none{};
    // HL 1, EWL 30 typed row by row, OK.
    Script("wait 200\ntext 1\nkey Enter\nwait 100\ntext 30\nkey Enter\nwait 100\n" +
           test::ClickCentre(GuideProfileDialogArea(kGuideProfileAreaOk)));
    EditGuideProfile(name, none);
    test::Drain(Backend());
    EXPECT_EQ(name, ReliefProjectFolder() + "LEITK0001.PLI");
    TGuideProfileValues v = GuideProfileDefaults();
    ASSERT_TRUE(ReadGuideProfileHeader(v, name));
    EXPECT_FLOAT_EQ(v[kGpHL], 1.0f);
    EXPECT_FLOAT_EQ(v[kGpEWL], 30.0f);
    EXPECT_FLOAT_EQ(v[kGpHS], 2.0f);
    // A value outside its row's limits is refused; Esc cancels, the file
    // stays as it was.
    const std::string before = ReadAll(RunPath("PROJECT/LEITK0001.PLI"));
    Script("wait 200\ntext 5\nkey Enter\nwait 100\ntext 95\nkey Enter\nwait 100\nkey Esc\nwait 100\nkey Esc\n");
    EXPECT_EQ(GuideProfileDialog(name), 3);
    test::Drain(Backend());
    EXPECT_EQ(ReadAll(RunPath("PROJECT/LEITK0001.PLI")), before);
}

}  // namespace
}  // namespace quor

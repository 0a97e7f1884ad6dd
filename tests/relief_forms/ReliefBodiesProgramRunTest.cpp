// The 3D form (1805), the poly radius (1807) and the polyline equalisation
// (1809) in a scripted run of the whole program: in the relief workspace the
// user frames a square and applies a levelled 3D form, frames a line and
// applies a poly radius with the standard profile (taken in its dialog)
// scaled to 2.5 mm, frames a rectangle, draws two ridge curves, types a
// height of -1, drags a control point (pressed, moved, let go, Enter) and
// applies a polyline equalisation; the object list's
// re-edit (1730) turns the 3D form to -20 degrees in the angle dialog (the
// turn typed as 0, then stepped down by presses that one read of the input
// sees and by Enter over the minus box; its turned preview redrawn at
// every step) and applies; the rebuild (1731)
// computes it anew, and a rebuild of every object from its line alone gives
// that relief byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "relief/ProfileFileDialog.h"
#include "relief_forms/Body3DFormMenu.h"
#include "relief_forms/PolyEqualiseFormMenu.h"
#include "relief_forms/PolyRadiusFormMenu.h"
#include "relief_forms/RidgeCurveEditor.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/SurfaceRunScripts.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/OwnButtons.h"
#include "ui/StepperGroup.h"

namespace quor {
namespace {

using test::RsrEntry;
using test::RsrFrame;
using test::RsrPress;

struct RbSeen {
    std::string runDir;
    bool wired = false;
    int runs = 0;
    std::string afterForm, afterRadius, afterEqualise, storeApplied, storeReEdited, rebuilt, recomputed;
    std::size_t curves = 0;
    f32 typedHeight = 0;
    f32 draggedX = 0, draggedY = 0, pixel = 0;
    i16 heldX = 0, heldY = 0;
};
RbSeen RbRun;

std::string RbFile(const std::string& name) {
    std::ifstream f(RbRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string RbTyped(const std::string& xy) { return "wait 100\ntext " + xy + "\nkey Enter\nwait 300\n"; }

void RbSession() {
    RbRun.wired = ReliefWorkspaceHandlerOf(k3DFormCommand) == New3DForm &&
                  ReliefWorkspaceHandlerOf(kPolyRadiusCommand) == NewPolyRadius &&
                  ReliefWorkspaceHandlerOf(kPolyEqualiseCommand) == NewPolyEqualise;
    SwitchCurrentLayer(3, false);
    std::vector<TVectorRecord> contours = test::Square(3, 3, 8);
    for (const TVectorRecord& r : {test::Rec(11, 16, 6), test::Rec(10, 28, 6)}) contours.push_back(r);
    for (const TVectorRecord& r : test::Square(5, 14, 20)) contours.push_back(r);
    std::ofstream(RbRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(contours);
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(k3DFormCommand, k3DFormCommand, [] {
        if (++RbRun.runs > 1) return;
        test::RunningBackend->AddScript(RsrFrame(2, 2, 12, 12) + "wait 300\npng form3d-menu.png\n" +
                                        RsrEntry(k3DFormEntryLevel) +
                                        RsrEntry(k3DFormEntryPreview) + "png form3d-preview.png\n" +
                                        RsrEntry(k3DFormEntryApply) + "wait 300\n" + RsrPress(kPolyRadiusCommand));
        New3DForm();
        RbRun.afterForm = RbFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(kPolyRadiusCommand, kPolyRadiusCommand, [] {
        // The profile chosen in its dialog (taken with OK as it opens).
        ProfileDialogState dialog;
        LayOutProfileDialog(dialog, i16(ViewTop + 15));
        test::RunningBackend->AddScript(RsrFrame(15, 4, 29, 8) + "wait 300\npng polyradius-menu.png\n" +
                                        RsrEntry(kPolyRadiusEntryProfile) + "wait 300\npng polyradius-profile.png\n" +
                                        test::ClickCentre(dialog.buttons[kPdOk]) +
                                        RsrEntry(kPolyRadiusEntryTarget) + "wait 200\ntext 2.5\nkey Enter\nwait 300\n" +
                                        RsrEntry(kPolyRadiusEntryPreview) + "png polyradius-preview.png\n" +
                                        RsrEntry(kPolyRadiusEntryApply) + "wait 300\n" +
                                        RsrPress(kPolyEqualiseCommand));
        NewPolyRadius();
        RbRun.afterRadius = RbFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(kPolyEqualiseCommand, kPolyEqualiseCommand, [] {
        test::RunningBackend->AddScript(
            RsrFrame(4, 13, 26, 35) + RsrEntry(kPolyEqEntryAdd) + RbTyped("8 20") + RbTyped("22 28") +
            RbTyped("12 22") + RbTyped("18 26") + RbTyped("8 30") + RbTyped("22 18") + RbTyped("12 27") +
            RbTyped("18 21") + test::RsrRight() + RsrEntry(kPolyEqEntryType) + RbTyped("8 20") +
            "wait 100\ntext -1\nkey Enter\nwait 300\n" + test::RsrRight() + RsrEntry(kPolyEqEntryMove) +
            "wait 100\npng polyequalise-before-drag.png\n" + test::RsrDrag(18, 26, 19, 24, "polyequalise-held.png") +
            "png polyequalise-dragged.png\nkey Enter\nwait 300\n" + test::RsrRight() +
            "png polyequalise-curves.png\n" +
            RsrEntry(kPolyEqEntryPreview) +
            "png polyequalise-preview.png\n" + RsrEntry(kPolyEqEntryApply) + "wait 300\n" + RsrPress(1730));
        NewPolyEqualise();
        RbRun.afterEqualise = RbFile("RELAR0.TMR");
        RbRun.storeApplied = RbFile("EIGENSCH.TMP");
        RbRun.curves = RidgeCurveBuffer.size();
        RbRun.typedHeight = RidgeCurveBuffer.empty() ? 0.0f : f32(RidgeCurveBuffer[0][0].value);
        if (!RidgeCurveBuffer.empty()) {
            RbRun.draggedX = RidgeCurveBuffer[0][2].x;
            RbRun.draggedY = RidgeCurveBuffer[0][2].y;
        }
        RbRun.pixel = ViewScaleX > 0 ? 1.5f / f32(ViewScaleX) : 1.0f;
        WorldToScreen(19, 24, RbRun.heldX, RbRun.heldY);
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        // The angle dialog's buttons where the tool lays it out.
        TStepperGroupItem items[3];
        for (TStepperGroupItem& it : items) {
            it.minimum = -180;
            it.maximum = 180;
            it.step = 5;
        }
        TScreenWindow w;
        LayoutStepperGroup(i16(RightColumnLeft / 8), 0, k3DFormAngleRow, 3, items, w, "");
        // The turn typed as 0, then four steps down: two by a press that
        // one read of the input sees, two by Enter over the minus box.
        const TStepperField& turn = items[1].stepper;
        std::string s = RsrEntry(k3DFormEntryAngles) + test::QuickTapCentre(turn.valueBox) +
                        "text 0\nkey Enter\nwait 300\n";
        for (int k = 0; k < 2; ++k) s += test::QuickTapCentre(turn.minusBox) + "wait 300\n";
        for (int k = 0; k < 2; ++k) s += test::EnterOver(turn.minusBox) + "wait 300\n";
        s += "png form3d-turned.png\n" + test::ClickCentre(items[0].stepper.ok) + RsrEntry(k3DFormEntryApply) + "wait 300\n" +
             RsrPress(1731);
        test::RunningBackend->AddScript(s);
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        RbRun.storeReEdited = RbFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 300\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        RbRun.rebuilt = RbFile("RELAR0.TMR");
        // Every object from its line alone.
        for (const char* name : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"}) EraseIfExists(RbRun.runDir + name);
        RebuildReliefFromObjects(1);
        RbRun.recomputed = RbFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + RsrPress(k3DFormCommand)));
}

class ReliefBodiesRun : public test::ProgramRun {};

TEST_F(ReliefBodiesRun, AppliedFromTheMenusReEditedWithANegativeTurnAndRebuiltByteForByte) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    RbRun = RbSeen{};
    RbRun.runDir = RunDir();
    EXPECT_EQ(Run(
                  "", [] { ShellServices.startWindow = RbSession; }, false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(RbRun.wired);
    ASSERT_EQ(RbRun.runs, 1) << log;
    // Each tool raised the relief.
    EXPECT_GT(test::ReliefHeaderOf(RbRun.afterForm).zmax, 0);
    EXPECT_NE(RbRun.afterRadius, RbRun.afterForm);
    EXPECT_NE(RbRun.afterEqualise, RbRun.afterRadius);
    EXPECT_EQ(RbRun.curves, 2u);
    // P0 of the first curve typed to -1 (a square in the picture).
    EXPECT_EQ(RbRun.typedHeight, -1.0f);
    // P2 of the first curve dragged from (18, 26) and let go at (19, 24).
    EXPECT_NEAR(RbRun.draggedX, 19, RbRun.pixel);
    EXPECT_NEAR(RbRun.draggedY, 24, RbRun.pixel);
    // While the button was held the point (and its curve) followed the
    // cursor: the picture there changed before the release.
    Image before, held;
    ASSERT_TRUE(LoadPng(RunPath("polyequalise-before-drag.png"), before));
    ASSERT_TRUE(LoadPng(RunPath("polyequalise-held.png"), held));
    int changed = 0;
    for (int y = RbRun.heldY - 6; y <= RbRun.heldY + 6; ++y)
        for (int x = RbRun.heldX - 6; x <= RbRun.heldX + 6; ++x) changed += before.At(x, y) != held.At(x, y);
    EXPECT_GT(changed, 4);
    // Three lines: the 3D form's defaults, the poly radius, the equalisation.
    EXPECT_NE(RbRun.storeApplied.find("FLAE3D 0.2 0 0 1 10 35 0 1"), std::string::npos) << RbRun.storeApplied;
    EXPECT_NE(RbRun.storeApplied.find("POLYRA \""), std::string::npos) << RbRun.storeApplied;
    EXPECT_NE(RbRun.storeApplied.find("\" 0 4 2.5"), std::string::npos) << RbRun.storeApplied;
    EXPECT_NE(RbRun.storeApplied.find("POLYLA 0 1 1 3 1 2"), std::string::npos) << RbRun.storeApplied;
    EXPECT_NE(RbRun.storeReEdited.find("FLAE3D 0.2 0 0 1 -20 35 0 1"), std::string::npos) << RbRun.storeReEdited;
    ASSERT_FALSE(RbRun.rebuilt.empty()) << log;
    EXPECT_NE(RbRun.rebuilt, RbRun.afterEqualise);
    EXPECT_EQ(RbRun.recomputed, RbRun.rebuilt);
    for (const char* png : {"form3d-menu.png", "form3d-preview.png", "polyradius-menu.png", "polyradius-profile.png",
                            "polyradius-preview.png", "polyequalise-held.png", "polyequalise-dragged.png", "polyequalise-curves.png",
                            "polyequalise-preview.png", "form3d-turned.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

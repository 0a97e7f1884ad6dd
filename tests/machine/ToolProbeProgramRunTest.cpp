// Tool-length probing, job repeats and point recording from the menus in a
// scripted run of the whole program, with the ZRK simulator on the port
// map: the wizard (3214) through all seven steps (the probe switches at
// Z 37.5), 5 repeats in the fixture menu's job-repeat dialog (3211, button
// 2) and two points recorded by jogging into layer 14 (button 5), shown in
// the drawing afterwards. PNGs of step 5's result box and of the view.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "support/ZrkSim.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/ButtonPanel.h"

namespace quor {
namespace {

std::string gWizardShots;
const std::string kWizNext = "wait 100\nkey F1\nwait 100\n";
// Virtual time runs ahead of the controller's real answers: a click that
// moves or ends a jog waits long (an idle wait costs nothing).
const std::string kWizardAfterClick = "wait 30000\n";

std::string WizardJogButton(int k) {
    const TButtonRec r = JogButtonRect(k);
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// Clicks on jog buttons (9 +X, 5 +Y, 20 Z down, 23-25 take X, Y, Z, 22 OK),
// after the connection and the pause have had their time.
std::string WizardClicks(std::initializer_list<int> buttons) {
    std::string s = "wait 5000\n";
    for (int k : buttons) s += "click left " + WizardJogButton(k) + "\n" + kWizardAfterClick;
    return s;
}

std::string WizardDowns(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key Down\nwait 20\n";
    return s;
}

void StartToolProbeRun() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
    CreateEmptyFile(LayerTmpName(14));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    layers[14] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kMachineWindowCommand, ax, ay) +
                         "wait 800\n";
    // The wizard: reference tool 1 of 20 mm, mode 1 kept, the probe position
    // jogged 2 mm right and up, the height probed, the first zero 2 mm down.
    script += test::MenuListEntry(kMachineMenuSet, 3214) + "wait 300\n";
    script += kWizNext + kWizNext + test::TypedField("1") + test::TypedField("20") + kWizNext + kWizNext;
    script += kWizNext + WizardClicks({9, 23, 5, 24, 22});
    script += kWizNext + "wait 5000\nclick left " + WizardJogButton(27) + "\n" + kWizardAfterClick + WizardClicks({25, 22});
    script += "png " + gWizardShots + "wizard-step5-result.png\n" + kWizNext;
    script += kWizNext + WizardClicks({20, 25, 22}) + "answer ok\nwait 300\n";
    // The fixture and options menu: 5 repeats, then two points into layer 14.
    script += test::MenuListEntry(kMachineMenuSet, 3211) + "wait 300\n";
    const std::array<std::string, kButtonPanelButtons> captions = {
        MessageText(kMsgFixtureMenuClamping, -kMessageTextLength), MessageText(kMsgFixtureMenuRepeats, -kMessageTextLength),
        MessageText(kMsgFixtureMenuDisplay, -kMessageTextLength), MessageText(kMsgFixtureMenuOptions, -kMessageTextLength),
        MessageText(kMsgFixtureMenuRecording, -kMessageTextLength), ""};
    script += test::TapCentre(ButtonPanelButtonRect(captions, 1)) + "wait 300\n";
    script += WizardDowns(7) + test::TypedField("5") + "wait 300\n";  // Enter on the last field confirms
    script += test::TapCentre(ButtonPanelButtonRect(captions, 4)) + "wait 300\nkey F1\nwait 300\n";
    script += WizardClicks({9, 23, 22});
    script += WizardClicks({5, 5, 24, 22});
    script += "wait 5000\nclick left " + WizardJogButton(21) + "\nanswer yes\n" + kWizardAfterClick + "answer no\n" + kWizardAfterClick;
    const TButtonRec first = ButtonPanelButtonRect(captions, 0);
    script += test::ScriptClick(first.left - 40, first.top + 10, "right") + "wait 200\n";
    // Back to the drawing: the recorded points in layer 14.
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\n";
    script += "wait 500\npng " + gWizardShots + "recorded-points.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class ToolProbeProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        sim.Attach(peer);
        sim.SetProbeCount(3750);
        WriteParams(1, 0);
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [](TMachineSetup& s) {
            test::PeerController(s, kMachineZrk);
            s.ToolPlaces = 4;
            s.Travel[0] = 300;
            s.Travel[1] = 250;
            s.Travel[2] = 200;
            s.ZeroAtConnect = 'N';
            s.ProbeMonitor = 'N';
            s.ProbeMode = 1;
            s.ProbePosX = 30;
            s.ProbePosY = 40;
            s.ParkPosX = s.ParkPosY = s.ParkPosZ = 0;
            s.CurrentPosX = 100;
            s.CurrentPosY = 80;
            s.CurrentClampingEntry = 1;
            s.ArrayMode = 'N';
            s.RepeatCount = 0;
        });
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }

    test::PtyPeer peer;
    test::ZrkSim sim;
};

TEST_F(ToolProbeProgram, WizardRepeatsAndRecordedPoints) {
    gWizardShots = RunDir();
    ShellServices.startWindow = StartToolProbeRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* shot : {"wizard-step5-result.png", "recorded-points.png"})
        EXPECT_TRUE(Exists(RunPath(shot))) << shot << "\n" << log;
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    EXPECT_EQ(+s.MeasureStation, 1) << log;
    EXPECT_EQ(+s.SpindleStation, 1);
    EXPECT_FLOAT_EQ(+s.Stations[0].Length, 20);
    EXPECT_EQ(+s.ProbeMode, 1);
    EXPECT_FLOAT_EQ(+s.ProbePosX, 32);
    EXPECT_FLOAT_EQ(+s.ProbePosY, 42);
    // The simulator's switching point plus the reference length.
    EXPECT_NEAR(+s.ProbeHeight, 37.5f + 20, 1e-4);
    EXPECT_NEAR(+s.ClampingEntries[0].Z, 2 + 20, 1e-4);
    EXPECT_EQ(+s.RepeatCount, 5);
    EXPECT_EQ(+s.ArrayMode, 'N');
    // Two points, two records each, relative to the first fixture zero.
    // The recording starts where the wizard's last jog left the machine (the
    // first zero's X, Y): 2 mm right, then 4 mm up.
    const auto r = test::ReadRecordFile(RunPath("Layer14.TMP"));
    ASSERT_EQ(r.size(), 4u) << log;
    EXPECT_FLOAT_EQ(r[0].x, 2);
    EXPECT_FLOAT_EQ(r[0].y, 0);
    EXPECT_FLOAT_EQ(r[2].x, 2);
    EXPECT_FLOAT_EQ(r[2].y, 4);
    EXPECT_EQ(r[1].kind, 10);
    EXPECT_EQ(r[3].kind, 10);
}

}  // namespace
}  // namespace quor

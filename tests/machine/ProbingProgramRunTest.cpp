// The probing cycles from the menus in a scripted run of the whole program:
// the machine window (export menu), its fixture menu, the first button's
// list of cycles. The rectangle's four edges are probed on the ZRK
// simulator and accepted: the current clamping entry of record 22 holds the
// simulator's centre. The bore is probed from inside and left with Esc:
// nothing changes. PNGs of both dialogs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineSetupRecord.h"
#include "machine/ClampingTableDialog.h"
#include "machine/MachineWindow.h"
#include "machine/ProbeCycleDialog.h"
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
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gProbingShots;
// The simulator's rectangle and bore (mm; 0.001 mm a step).
constexpr f64 kRunBlockX = 120.0, kRunBlockY = 80.0, kRunBlockHalfX = 30.1234, kRunBlockHalfY = 20.4321;
constexpr f64 kRunBoreX = 230.2468, kRunBoreY = 160.1357, kRunBoreR = 10.5;
// Probing runs take virtual time that grows with the controller's real
// latency; an idle wait costs nothing.
const std::string kRunAfterProbe = "wait 600000\n";

std::string ProbingTap(const TButtonRec& r) { return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The fixture menu's first button (the clamping-device table).
TButtonRec ClampingButton() {
    const std::array<std::string, kButtonPanelButtons> captions = {
        MessageText(kMsgFixtureMenuClamping, -kMessageTextLength), MessageText(kMsgFixtureMenuRepeats, -kMessageTextLength),
        MessageText(kMsgFixtureMenuDisplay, -kMessageTextLength), MessageText(kMsgFixtureMenuOptions, -kMessageTextLength),
        MessageText(kMsgFixtureMenuRecording, -kMessageTextLength), ""};
    return ButtonPanelButtonRect(captions, 0);
}

// F2 in the table with the mouse at a fixed spot, then entry `entry` of the
// probing menu (automatic probing on).
std::string OpenCycle(int entry) {
    const i16 mx = 600, my = 400;
    TMachineSetup shown{};
    shown.AutoProbing = 'J';
    TMenuList list = ProbingMenuList(shown, mx, my);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    return "move 600 400\nwait 50\nkey F2\nwait 300\n" + ProbingTap(lay.entries[std::size_t(entry - 1)]) + "wait 300\n";
}

void StartProbingFromWindow() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::string script = test::MachineWindowScript();
    script += test::MenuListEntry(kMachineMenuSet, 3211) + "wait 300\n";
    const TProbeDialogFrame f = ProbeDialogFrame();
    // The rectangle: all four edges, then accept.
    const auto rect = TProbeCycleKind::Rectangle;
    script += ProbingTap(ClampingButton()) + "wait 300\n";
    script += OpenCycle(2);
    for (int d = 1; d <= 4; ++d) {
        script += ProbingTap(ProbeDialogRecord(f, rect, kProbeRecordFirstSquare + d - 1));
        script += ProbingTap(ProbeDialogRecord(f, rect, kProbeRecordProbe)) + kRunAfterProbe;
    }
    script += "png " + gProbingShots + "rectangle-dialog.png\n";
    script += ProbingTap(ProbeDialogRecord(f, rect, kProbeRecordAccept)) + "answer ok\nwait 300\n";
    // The bore from inside, shown and left with Esc.
    const auto bore = TProbeCycleKind::CircleInside;
    script += OpenCycle(5);
    script += ProbingTap(ProbeDialogRecord(f, bore, kProbeRecordProbe)) + kRunAfterProbe;
    script += "png " + gProbingShots + "inside-circle-dialog.png\nkey Esc\nwait 300\n";
    // The table shown and left with OK: record 22 takes the measured entry.
    script += "png " + gProbingShots + "clamping-table.png\n";
    const TClampingFrame table = ClampingFrame();
    const TClampingRect ok = ClampingOkRect(table);
    script += test::MoveTap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) + "wait 300\n";
    // The panel closed with the right button, then Back.
    script += test::ScriptClick(f.left - 40, f.top + 10, "right") + "wait 200\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class ProbingProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        sim.Attach(peer);
        test::ZrkSimWorkpiece block;
        block.kind = test::ZrkSimWorkpiece::Block;
        block.x0 = (kRunBlockX - kRunBlockHalfX) * 1000;
        block.x1 = (kRunBlockX + kRunBlockHalfX) * 1000;
        block.y0 = (kRunBlockY - kRunBlockHalfY) * 1000;
        block.y1 = (kRunBlockY + kRunBlockHalfY) * 1000;
        block.topZ = 2000;
        sim.AddWorkpiece(block);
        test::ZrkSimWorkpiece bore;
        bore.kind = test::ZrkSimWorkpiece::Bore;
        bore.cx = kRunBoreX * 1000;
        bore.cy = kRunBoreY * 1000;
        bore.r = kRunBoreR * 1000;
        bore.topZ = 2000;
        sim.AddWorkpiece(bore);
        WriteParams(1, 0);
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [](TMachineSetup& s) {
            test::ProbingController(s);
            s.AutoProbing = 'J';
            s.ProbeTravel = 30;
            s.ProbeTipDiameter = 0;
            s.RectStart[0] = TProbeStart{80, 80, 5};
            s.RectStart[1] = TProbeStart{120, 50, 5};
            s.RectStart[2] = TProbeStart{160, 80, 5};
            s.RectStart[3] = TProbeStart{120, 110, 5};
            s.InnerStart = TProbeStart{229, 161, 5};
            s.ZeroPointIndex = 1;
            s.ClampingEntries[0].X = 0;
            s.ClampingEntries[0].Y = 0;
        });
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }

    test::PtyPeer peer;
    test::ZrkSim sim;
};

TEST_F(ProbingProgram, RectangleCentreBecomesTheClampingZero) {
    gProbingShots = RunDir();
    ShellServices.startWindow = StartProbingFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* shot : {"rectangle-dialog.png", "inside-circle-dialog.png", "clamping-table.png"})
        EXPECT_TRUE(Exists(RunPath(shot))) << shot << "\n" << log;
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    EXPECT_NEAR(f32(s.ClampingEntries[0].X), kRunBlockX, 0.002) << log;
    EXPECT_NEAR(f32(s.ClampingEntries[0].Y), kRunBlockY, 0.002) << log;
    // The last connection's end reaches the controller (bounded wait).
    for (int i = 0; i < 300 && sim.Transmitting(); ++i) peer.AwaitReceived(peer.Received().size() + 1, 10);
    EXPECT_FALSE(sim.Transmitting());
    EXPECT_EQ(sim.Position()[2], 0);
}

}  // namespace
}  // namespace quor

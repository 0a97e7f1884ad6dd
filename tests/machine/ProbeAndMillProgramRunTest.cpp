// Probe and mill from the menus in a scripted run of the whole program, the
// ZRK simulator on the port map with a tilted plane as the workpiece: the
// machine window, the clamping table from the fixture menu, entry 3
// measured by a Z-level touch and kept with OK; then "Probe surface" (3228)
// with "Probe + mill" on an engraving job: the surface is probed under the
// strokes and the projected job milled, every cut following the plane at
// the engraving depth. A second visit mills "Repeat milling" from
// MaschPro.TMP without probing. The window's job is the original again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "machine/ClampingTableDialog.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/ProbeAndMillMenu.h"
#include "machine/ProbeCycleDialog.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/ProjectionStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "support/ZrkSim.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/PathBlocks.h"
#include "ui/ButtonPanel.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gPamShots;
// The plane: 2 mm deep at the machine's origin, rising 5 degrees along X.
constexpr f64 kPamPlaneDepth = 2.0, kPamPlaneAngle = 5.0;
constexpr f64 kPamProbeLength = 5.0, kPamEngraveDepth = 0.3;
// Clamping entry 3, the one in use.
constexpr f32 kPamEntryX = 10, kPamEntryY = 5;
const std::string kPamLongWait = "wait 600000\n";

f64 PamSurface(f64 xMm) { return kPamPlaneDepth + std::tan(kPamPlaneAngle * 3.14159265358979323846 / 180) * xMm; }

// Where the last tapped entry was: the next list menu opens there.
std::array<i32, 2> gPamMouse{0, 0};

void PamMouseOnWindowEntry(TCommandCode code) {
    const auto lines = ReadMenuRecord(kMachineMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            gPamMouse = {(MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * i32(k + 1) + 8};
}

std::string PamEntry(int entry) {
    TMenuList list = ProbeAndMillMenuList(i16(gPamMouse[0]), i16(gPamMouse[1]));
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec& r = lay.entries[std::size_t(entry - 1)];
    gPamMouse = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return test::Tap(gPamMouse[0], gPamMouse[1]) + "wait 300\n";
}

std::string PamTap(const TButtonRec& r) { return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

TButtonRec PamClampingButton() {
    const std::array<std::string, kButtonPanelButtons> captions = {
        MessageText(kMsgFixtureMenuClamping, -kMessageTextLength), MessageText(kMsgFixtureMenuRepeats, -kMessageTextLength),
        MessageText(kMsgFixtureMenuDisplay, -kMessageTextLength), MessageText(kMsgFixtureMenuOptions, -kMessageTextLength),
        MessageText(kMsgFixtureMenuRecording, -kMessageTextLength), ""};
    return ButtonPanelButtonRect(captions, 0);
}

// The engraving: a "T" of two strokes on station 99 (the probe's station,
// so the run needs no tool change), 0.3 mm deep.
std::vector<TVectorRecord> PamEngraving() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = f32(kPamEngraveDepth);
    t.FrS = 0.5f;
    t.WSt = 99;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    std::vector<TVectorRecord> r(&h[0], &h[0] + kPathHeaderRecords);
    for (const auto& stroke : {std::array<f32, 4>{0, 20, 16, 20}, std::array<f32, 4>{8, 20, 8, 4}}) {
        r.push_back(MakeRecord(11, stroke[0], stroke[1]));
        r.push_back(MakeRecord(10, stroke[2], stroke[3]));
    }
    r.push_back(h[12]);
    return r;
}

void StartProbeAndMill() {
    test::WriteRecordFile("Layer0.TMP", PamEngraving());
    CountAllLayerRecords();
    std::string script = test::MachineWindowScript();
    // The clamping table on entry 3: F2, the Z-level touch, OK.
    script += test::MenuListEntry(kMachineMenuSet, 3211) + "wait 300\n";
    script += PamTap(PamClampingButton()) + "wait 300\n";
    TMachineSetup shown{};
    shown.AutoProbing = 'J';
    TMenuList probing = ProbingMenuList(shown, 600, 400);
    const TMenuListLayout lay = LayoutMenuList(probing, 21, 2, 0);
    script += "move 600 400\nwait 50\nkey F2\nwait 300\n" + PamTap(lay.entries[5]) + "wait 300\n";
    script += "wait 200\nkey F1\n" + kPamLongWait;
    script += "png " + gPamShots + "clamping-table-zlevel.png\n";
    const TClampingRect ok = ClampingOkRect(ClampingFrame());
    script += test::MoveTap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) + "wait 300\n";
    const TProbeDialogFrame f = ProbeDialogFrame();
    script += test::ScriptClick(f.left - 40, f.top + 10, "right") + "wait 200\n";
    // First visit: probe and mill (the probe's notice answered), then Esc.
    const std::string first = test::MenuListEntry(kMachineMenuSet, 3228) + "wait 500\n";
    PamMouseOnWindowEntry(3228);
    script += first + "png " + gPamShots + "probe-and-mill-menu.png\n";
    script += PamEntry(4) + "wait 500\nanswer ok\n" + kPamLongWait;
    script += "key Esc\nwait 500\n";
    // Second visit: the stored projection milled again, no tool change.
    const std::string second = test::MenuListEntry(kMachineMenuSet, 3228) + "wait 500\n";
    PamMouseOnWindowEntry(3228);
    script += second + PamEntry(5) + "wait 300\nanswer yes\nwait 300\nanswer no\n" + kPamLongWait;
    script += "key Esc\nwait 500\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class ProbeAndMillProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        sim.Attach(peer);
        sim.SetSurface(test::ZrkSimSurface::TiltedPlane(kPamPlaneDepth, kPamPlaneAngle, 0), {0.001, 0.001, 0.001});
        WriteParams(1, 0);
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [](TMachineSetup& s) {
            test::ProbingController(s);
            s.AutoProbing = 'J';
            // The fixed safety height: cuts start at the zero plane (no
            // clearance of the tool added), as probe and mill needs.
            s.FixedSafetyHeight = 'J';
            s.SafetyDistance = 2;
            s.ToolLengthMode = 3;
            s.SendSpindleSpeeds = 'J';
            s.SpindleStation = 99;
            s.Stations[98].Length = f32(kPamProbeLength);
            s.ZeroPointIndex = 3;
            for (auto& e : s.ClampingEntries) {
                e.X = 0;
                e.Y = 0;
                e.Z = 0;
                e.CentreOnX = 'N';
                e.CentreOnY = 'N';
            }
            s.ClampingEntries[2].X = kPamEntryX;
            s.ClampingEntries[2].Y = kPamEntryY;
        });
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        TProbeLimits l{};
        std::memcpy(&l, par.data() + std::size_t(ParamRecordOffset(16)), sizeof l);
        l.FollowValue = f32(kPamProbeLength);
        l.ResolutionX = 2;
        l.MinPath = 1;
        l.MaxPath = 4;
        std::memcpy(par.data() + std::size_t(ParamRecordOffset(16)), &l, sizeof l);
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }
    // Where the controller stood after each move, in mm, with the index of
    // the command.
    std::vector<std::array<f64, 4>> Trace() {
        std::vector<std::array<f64, 4>> at;
        const auto commands = sim.Commands();
        const auto trace = sim.PositionTrace();
        for (std::size_t k = 0; k < commands.size() && k < trace.size(); ++k)
            if (commands[k].rfind("abs", 0) == 0 || commands[k].rfind("rel", 0) == 0)
                at.push_back({trace[k][0] * 0.001, trace[k][1] * 0.001, trace[k][2] * 0.001, f64(k)});
        return at;
    }

    test::PtyPeer peer;
    test::ZrkSim sim;
};

TEST_F(ProbeAndMillProgram, ProbedSurfaceMilledAndRepeatedFromTheStore) {
    gPamShots = RunDir();
    ShellServices.startWindow = StartProbeAndMill;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* shot : {"clamping-table-zlevel.png", "probe-and-mill-menu.png"})
        EXPECT_TRUE(Exists(RunPath(shot))) << shot << "\n" << log;
    // Entry 3 holds the surface under it plus the probe length.
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    const f64 entryZ = PamSurface(kPamEntryX) + kPamProbeLength;
    EXPECT_NEAR(f32(s.ClampingEntries[2].Z), entryZ, 0.0011) << log;
    // The store: the note, then whole records.
    const std::string store = ReadAll(RunPath(kProjectionStoreName));
    ASSERT_GT(store.size(), 104u) << log;
    EXPECT_EQ((store.size() - 104) % 13, 0u);
    EXPECT_EQ(store.substr(0, 24), "TARM ZRK tasten & fr\xE4sen");
    // After the last probe (the surface under the job) every position in
    // the material is the engraving depth below the plane, in two runs.
    const int probes = sim.Probes();
    EXPECT_GT(probes, 10) << log;
    std::size_t lastProbe = 0;
    const auto commands = sim.Commands();
    for (std::size_t k = 0; k < commands.size(); ++k)
        if (commands[k] == "7") lastProbe = k;
    // Runs counted by their plunges: a position in the material after one
    // above it.
    int cuts = 0, plunges = 0;
    bool inMaterial = false;
    for (const auto& p : Trace()) {
        if (p[3] <= f64(lastProbe)) continue;
        const f64 surface = PamSurface(p[0]);
        const bool below = p[2] > surface + 0.05;
        if (below) {
            EXPECT_NEAR(p[2], surface + kPamEngraveDepth, 0.01) << p[0] << " " << p[1];
            ++cuts;
            if (!inMaterial) ++plunges;
        }
        inMaterial = below;
    }
    // Two strokes, milled twice.
    EXPECT_EQ(plunges, 4) << log;
    EXPECT_GE(cuts, 8) << log;
    // The controller ended parked and lifted.
    for (int i = 0; i < 300 && sim.Transmitting(); ++i) peer.AwaitReceived(peer.Received().size() + 1, 10);
    EXPECT_FALSE(sim.Transmitting());
    EXPECT_EQ(sim.Position()[2], 0);
}

}  // namespace
}  // namespace quor

// The tool-length probing wizard from scripted keys on the headless screen:
// walks through the step boxes as a table of button sequences (F1 next,
// F2 back, Esc cancel), and the jogs of steps 4-6 against the ZRK simulator
// on a pseudo-terminal (the probe's switching point, a cancelled jog, the
// short Z axis).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOptionsDialog.h"
#include "machine/ToolProbeWizardDialog.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

const std::string kNext = "wait 50\nkey F1\n", kBack = "wait 50\nkey F2\n", kCancel = "wait 50\nkey Esc\n";
// The reference tool dialog with a station and a length typed in (the
// Enter after the last field ends it).
std::string Reference(const std::string& station, const std::string& length) {
    return "wait 50\n" + TypedField(station) + TypedField(length);
}
// A dialog left as it is (F1).
const std::string kKeep = "wait 50\nkey F1\n";

class ToolProbeWizardScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        peer.MapPort(kPeerPort);
        peer.PauseAfterCatchUp();
        sim.Attach(peer);
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = ZrkTestSetup();
        setup.Travel[0] = 300;
        setup.Travel[1] = 200;
        setup.Travel[2] = 200;
        setup.ZeroAtConnect = 'N';
        setup.ToolPlaces = 4;
        setup.ProbeMonitor = 'N';
        setup.ProbePosX = 10;
        setup.ProbePosY = 20;
        setup.ProbePosZ = 5;
        setup.ProbeHeight = 2;
        setup.ParkPosX = 50;
        setup.ParkPosY = 60;
        setup.ParkPosZ = 0;
        WriteMachineSetup(setup);
        MachineErrorState = 0;
        CamError = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ZrkFreeState();
        CloseComPort();
        MachineErrorState = 0;
        HeadlessTest::TearDown();
    }
    void Run(const std::string& keys) {
        Script("polls 20\n" + keys);
        ToolProbeWizard(setup);
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
    static std::string At(int k) {
        const TButtonRec r = JogButtonRect(k);
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    }
    int Visits(std::array<i32, 3> steps) const {
        const auto t = sim.PositionTrace();
        return int(std::count(t.begin(), t.end(), steps));
    }

    PtyPeer peer;
    ZrkSim sim;
    TMachineSetup setup;
};

// Walks without a jog: each row a button sequence and what record 22 holds
// afterwards (the wizard writes it also after a cancel).
TEST_F(ToolProbeWizardScreen, ButtonSequences) {
    const struct {
        const char* what;
        u8 mode;
        std::string keys;
        i16 station;
        f32 length, height;
        std::size_t infoBoxes;
    } cases[] = {
        // Mode 3: step 4 passes on, back in step 5 shows step 5 again, the
        // height is typed in; cancel in step 6 keeps tool, mode and height.
        {"mode 3", 3,
         kNext + kNext + Reference("5", "20") + kNext + kKeep + kBack + kNext + "wait 50\n" + TypedField("12.5") +
             kCancel,
         5, 20, 12.5f, 0},
        // Esc in step 5's height dialog lands in step 4, which passes on.
        {"mode 3, Esc in the height", 3,
         kNext + kNext + Reference("6", "21") + kNext + kKeep + kNext + "wait 50\nkey Esc\n" + kNext + "wait 50\n" +
             TypedField("9") + kCancel,
         6, 21, 9, 0},
        // Esc in step 2's dialog returns to step 1's box.
        {"Esc in the reference dialog", 3,
         kNext + kNext + "wait 50\nkey Esc\n" + kNext + kNext + Reference("7", "30") + kCancel, 7, 30, 2, 0},
        // A length of 0.001 repeats step 2.
        {"reference too short", 3,
         kNext + kNext + Reference("3", "0.001") + kNext + Reference("3", "25") + kCancel, 3, 25, 2, 1},
        // Back from step 2's box to step 1, and back from step 1 ends.
        {"back to the start", 3, kNext + kBack + kBack, 1, 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup = ReadMachineSetup();
        setup.ProbeMode = c.mode;
        setup.MeasureStation = setup.SpindleStation = 1;
        setup.ProbeHeight = 2;
        for (TToolStation& st : setup.Stations) st.Length = 1;
        WriteMachineSetup(setup);
        BoxRecorder boxes(kIdOk);
        Run(c.keys);
        const TMachineSetup stored = ReadMachineSetup();
        EXPECT_EQ(+stored.MeasureStation, c.station);
        EXPECT_EQ(+stored.SpindleStation, c.station);
        EXPECT_FLOAT_EQ(+stored.Stations[c.station - 1].Length, c.length);
        EXPECT_EQ(+stored.ProbeMode, c.mode);
        EXPECT_FLOAT_EQ(+stored.ProbeHeight, c.height);
        ASSERT_EQ(boxes.Boxes().size(), c.infoBoxes);
        if (c.infoBoxes == 1) {
            EXPECT_EQ(boxes.Texts()[0], MessageText(1238, -kMessageTextLength) + "\r\n" +
                                            MessageText(kMsgWizardLengthTooShort, -kMessageTextLength));
        }
        EXPECT_EQ(sim.Commands().size(), 0u);  // no jog, no connection
    }
}

TEST_F(ToolProbeWizardScreen, WrongTypeChangesNothing) {
    for (u8 type : {kMachineNone, kMachineKuhlmann, kMachineVhf}) {
        setup = ReadMachineSetup();
        setup.MachineType = type;
        setup.ProbeHeight = 9;  // in the copy only
        BoxRecorder boxes(kIdOk);
        ToolProbeWizard(setup);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << int(type);
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgWizardWrongType1, -kMessageTextLength) + "\r\n" +
                                        MessageText(kMsgWizardWrongType2, -kMessageTextLength));
        EXPECT_FLOAT_EQ(+ReadMachineSetup().ProbeHeight, 2.0f);
        EXPECT_EQ(+ReadMachineSetup().MachineType, kMachineZrk);
    }
}

// Mode 1 on the simulator: the probe position jog left with Esc keeps the
// stored Z; step 5's probe button finds the switching point at Z 37.5 and
// the height takes the reference length on top; the result box goes on to
// step 6, where the wizard is cancelled.
TEST_F(ToolProbeWizardScreen, ProbeHeightFromTheSwitchingPoint) {
    setup.ProbeMode = 1;
    WriteMachineSetup(setup);
    sim.SetProbeCount(3750);
    BoxRecorder boxes(kIdYes);
    // Long waits around the jogs: see ShortZAxisLiftsBothJogs.
    const std::string jogCancelled = "wait 20000\nkey Right\nkey X\nwait 100\nkey Esc\nwait 20000\n";
    const std::string jogProbe = "wait 20000\nclick left " + At(27) + "\nwait 30000\nkey Z\nkey E\nwait 20000\n";
    Run(kNext + kNext + Reference("1", "20") + kNext + kKeep + kNext + jogCancelled + kNext + jogProbe + "wait 500\npng " +
        RunPath("wizard-result.png") + "\n" + kNext + kCancel);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(+stored.ProbeMode, 1);
    EXPECT_FLOAT_EQ(+stored.ProbePosZ, 5.0f);
    EXPECT_FLOAT_EQ(+stored.ProbePosX, 10.0f);
    EXPECT_NEAR(+stored.ProbeHeight, 57.5f, 1e-4);
    EXPECT_GE(sim.Probes(), 1);
    Image shot;
    EXPECT_TRUE(LoadPng(RunPath("wizard-result.png"), shot));
}

// A Z travel of 100 mm: the first answer to the short Z axis question lifts
// both jogs to the park position around their pause; it is asked once.
TEST_F(ToolProbeWizardScreen, ShortZAxisLiftsBothJogs) {
    setup.ProbeMode = 2;
    setup.Travel[2] = 100;
    WriteMachineSetup(setup);
    BoxRecorder boxes(kIdYes);
    // The lift to the park position runs before each jog window opens; the
    // simulator answers on its own thread, and every poll while the program
    // waits for it moves the virtual clock on, so under load a short wait can
    // end before the window takes keys (or, after it, before the lift back
    // is done and the next box is open): the keys around a jog come late.
    const std::string jogAccept = "wait 20000\nkey E\nwait 20000\n";
    Run(kNext + kNext + Reference("1", "20") + kNext + kKeep + kNext + kNext + jogAccept + kNext + jogAccept +
        kCancel);
    // 0.01 mm a step: the park position (50, 60) at depth 0, before and
    // after the pause of each jog.
    EXPECT_GE(Visits({5000, 6000, 0}), 4);
    EXPECT_EQ(+ReadMachineSetup().ProbeMode, 2);
}

// Without the short Z answer the jogs stay where they are.
TEST_F(ToolProbeWizardScreen, LongZAxisAsksNothing) {
    setup.ProbeMode = 2;
    WriteMachineSetup(setup);
    BoxRecorder boxes(kIdYes);
    const std::string jogAccept = "wait 20000\nkey E\nwait 20000\n";
    Run(kNext + kNext + Reference("1", "20") + kNext + kKeep + kNext + jogAccept + kNext + jogAccept + kCancel);
    EXPECT_EQ(Visits({5000, 6000, 0}), 0);
}

}  // namespace
}  // namespace quor::test

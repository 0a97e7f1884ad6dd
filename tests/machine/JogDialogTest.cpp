// The jog dialog driven by scripted keys and clicks on the headless screen
// and its virtual clock, against the ZRK simulator on a pseudo-terminal:
// what the dialog returns, what the controller received (golden bytes) and
// a picture of each dialog. Faults of the controller (silence, a hang-up)
// end in one report, a closable dialog and the caller's values untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachinePositions.h"
#include "machine/MachineReport.h"
#include "machine/MachineSetupDialog.h"
#include "machine/MachineWindow.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

constexpr u8 kJogAllAxes = kPositionX | kPositionY | kPositionZ | kPositionA | kPositionEnabled |
                           kPositionNoParkQuestion;

// Scripts wait about 2 s of virtual time before a click: the connection
// (with its zero run) comes first, and a button already held when the
// dialog opens counts only once it was released. After a click that waits
// for the controller (joystick, probe) they wait 30 s: virtual time runs
// ahead of a late answer, and a key typed during such a wait is taken by
// its Esc test.
class JogDialogScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        peer.MapPort(kPeerPort);
        sim.Attach(peer);
        peer.PauseAfterCatchUp();
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = ZrkTestSetup();
        setup.Travel[0] = 300;
        setup.Travel[1] = 200;
        setup.Travel[2] = 80;
        setup.Travel[3] = 360;
        setup.ZeroAtConnect = 'N';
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
    // Where to click button k.
    static std::string At(int k) {
        const TButtonRec r = JogButtonRect(k);
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    }
    // Runs the position input with the script; the values it returned.
    std::array<f32, 4> Input(const std::string& script, std::array<f32, 4> start, u8 flags = kJogAllAxes,
                             u8 mode = kJogModePlain) {
        Script(script);
        MachinePositionInput("Jog", "", flags, mode, start[0], start[1], start[2], start[3], setup, nullptr, 0,
                             false);
        return start;
    }
    int CountCommands(const std::string& prefix) const {
        const auto c = sim.Commands();
        return int(std::count_if(c.begin(), c.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    // Waits (bounded, in real time) until the simulator's thread has seen
    // what pred asks for.
    bool WaitForSim(const std::function<bool()>& pred) { return peer.AwaitTaken(pred); }
    void ExpectPicture(const std::string& name) {
        Image shot;
        EXPECT_TRUE(LoadPng(RunPath(name), shot)) << name;
    }

    PtyPeer peer;
    ZrkSim sim;
    TMachineSetup setup;
};

TEST_F(JogDialogScreen, KeysJogTakeAndAccept) {
    BoxRecorder boxes(kIdYes);
    const auto got = Input(
        "wait 100\nkey Right\nkey +\nkey Right\nkey Up\nkey Tab\nkey Down\nkey Right\n"
        "key X\nkey y\nkey Z\nkey a\nwait 100\npng " + RunPath("jog-keys.png") + "\nkey E\n",
        {10, 20, 1, 0});
    EXPECT_EQ(CamError, 0);
    EXPECT_FLOAT_EQ(got[0], 17);  // +2, then +5 at the larger step
    EXPECT_FLOAT_EQ(got[1], 25);
    EXPECT_FLOAT_EQ(got[2], 3);   // the Z/A pad keeps its own 2 mm step
    EXPECT_FLOAT_EQ(got[3], 2);
    EXPECT_FLOAT_EQ(setup.LastX, 17);
    EXPECT_FLOAT_EQ(setup.LastY, 25);
    EXPECT_TRUE(boxes.Boxes().empty());
    ExpectPicture("jog-keys.png");
    ASSERT_TRUE(peer.AwaitReceived(1));
    ASSERT_TRUE(WaitForSim([&] { return CountCommands("T") >= 1; }));
    // Lifted to depth 0 at the end, over the last X and Y.
    EXPECT_EQ(sim.Position(), (std::array<i32, 3>{1700, 2500, 0}));
    ExpectGolden(peer.Received(), "machine/jog_keys.bin");
}

TEST_F(JogDialogScreen, HeldButtonRepeatsAfterItsDelay) {
    BoxRecorder boxes(kIdYes);
    // Pressed for 925 ms: the step at once, then at 800, 850 and 900 ms.
    const auto got = Input("wait 2000\ndown left " + At(9) + "\nwait 925\nup left " + At(9) +
                               "\nwait 100\npng " + RunPath("jog-held.png") + "\nkey X\nkey E\n",
                           {10, 20, 0, 0}, kPositionX | kPositionY | kPositionEnabled | kPositionNoParkQuestion);
    EXPECT_FLOAT_EQ(got[0], 18);
    EXPECT_FLOAT_EQ(got[1], 20);
    ExpectPicture("jog-held.png");
    ASSERT_TRUE(WaitForSim([&] { return CountCommands("T") >= 1; }));
    ExpectGolden(peer.Received(), "machine/jog_held.bin");
}

TEST_F(JogDialogScreen, StepsStopAtZeroAndTravelAndFollowTheAxisLetters) {
    const struct {
        char xLetter, aLetter;
        f32 x, a;
        const char* keys;
        f32 wantX, wantA;
    } cases[] = {
        {'X', 'A', 1.0f, 0, "key Left\n", 0, 0},
        {'X', 'A', 0, 0, "key Left\n", 0, 0},
        {'X', 'A', 299, 0, "key Right\n", 300, 0},
        {'X', 'A', 300, 0, "key Right\n", 300, 0},
        {'x', 'A', 10, 0, "key Right\n", 8, 0},     // a reversed X axis
        {'X', 'a', 10, 10, "key Tab\nkey Right\n", 10, 8},
        {'X', 'A', 10, 10, "key Tab\nkey Right\n", 10, 12},
        // The step buttons stop at the ends of the table.
        {'X', 'A', 0, 0, "key -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey Right\n", 0.01f, 0},
    };
    for (const auto& c : cases) {
        BoxRecorder boxes(kIdYes);  // "accept without a take?" is answered yes
        setup.AxisAssign[0] = c.xLetter;
        setup.FourthAxisLetter = c.aLetter;
        CamError = 0;
        const std::string picture = "jog-steps-" + std::to_string(&c - cases) + ".png";
        const auto got = Input(std::string("wait 50\n") + c.keys + "wait 100\npng " + RunPath(picture) +
                                   "\nkey X\nkey A\nkey E\n",
                               {c.x, 20, 0, c.a});
        ExpectPicture(picture);
        EXPECT_FLOAT_EQ(got[0], c.wantX) << c.keys << c.xLetter << c.x;
        EXPECT_FLOAT_EQ(got[3], c.wantA) << c.keys << c.aLetter << c.a;
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(JogDialogScreen, AxisWithoutTravelRefusesEveryJog) {
    BoxRecorder boxes(kIdYes);
    setup.Travel[0] = 0;
    const auto got = Input("wait 50\nkey Right\nkey Left\nkey Up\nkey X\nkey Y\nkey E\n", {10, 20, 0, 0});
    EXPECT_FLOAT_EQ(got[0], 10);
    EXPECT_FLOAT_EQ(got[1], 22);  // Y has its travel
    ASSERT_TRUE(WaitForSim([&] { return CountCommands("T") >= 1; }));
    for (const auto& c : sim.Commands()) {
        if (c.rfind("abs", 0) == 0) {
            EXPECT_EQ(c.substr(0, 9), "abs 1000 ") << c;
        }
    }
}

TEST_F(JogDialogScreen, ProbeButtonTakesOnlyAMeasuredLength) {
    setup.ToolLengthMode = 1;
    // A count the Z travel allows is a length; one beyond it is a failed
    // probe (-1) that changes nothing.
    const struct {
        u16 count;
        f32 wantZ;
    } cases[] = {{1234, 12.34f}, {9000, 1.0f}};
    for (const auto& c : cases) {
        BoxRecorder boxes(kIdYes);
        sim.SetProbeCount(c.count);
        const auto got = Input("wait 2000\nclick left " + At(27) + "\nwait 30000\nkey Z\nkey E\n", {10, 20, 1, 0},
                               kJogAllAxes, kJogModeProbe);
        EXPECT_NEAR(got[2], c.wantZ, 1e-4) << c.count;
        EXPECT_TRUE(boxes.Boxes().size() <= 1u) << c.count;  // at most the "nothing taken" question
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(JogDialogScreen, CancelLeavesTheValues) {
    for (const std::string& how : std::vector<std::string>{"key Esc\n", "wait 2000\nclick right 100 500\n", "wait 2000\nclick left " + At(21) + "\n"}) {
        BoxRecorder boxes(kIdYes);
        CamError = 0;
        const auto got = Input("wait 50\nkey Right\nkey X\nwait 100\npng " + RunPath("jog-cancel.png") + "\n" + how,
                               {10, 20, 1, 2});
        ExpectPicture("jog-cancel.png");
        EXPECT_EQ(got, (std::array<f32, 4>{10, 20, 1, 2})) << how;
        EXPECT_EQ(CamError, 1) << how;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << how;
        EXPECT_EQ(boxes.Boxes()[0].text, MessageText(29, -kMessageTextLength));
    }
}

// Without a machine that can jog (none, or a DIN/ISO program writer) the
// input says so in the user's language and takes nothing.
TEST_F(JogDialogScreen, NoJoggingMachineTypeTakesNothing) {
    for (const u8 type : {u8(kMachineNone), u8(kMachineDinIso)}) {
        BoxRecorder boxes(kIdYes);
        CamError = 0;
        setup.MachineType = type;
        const auto got = Input("", {10, 20, 1, 2});
        EXPECT_EQ(got, (std::array<f32, 4>{10, 20, 1, 2})) << int(type);
        EXPECT_EQ(CamError, 1) << int(type);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << int(type);
        EXPECT_EQ(boxes.Boxes()[0].text, MessageText(27363, -kMessageTextLength));
    }
    EXPECT_TRUE(peer.Received().empty());
}

TEST_F(JogDialogScreen, AcceptWithoutTakeAsksFirst) {
    BoxRecorder boxes(kIdNo);
    // No: the dialog stays; after a take the accept needs no question.
    const auto got = Input("wait 50\nkey E\nkey Right\nkey X\nkey E\n", {10, 20, 1, 2});
    EXPECT_FLOAT_EQ(got[0], 12);
    EXPECT_EQ(CamError, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              MessageText(15, -kMessageTextLength) + "\r\n" + MessageText(855, -kMessageTextLength));
}

TEST_F(JogDialogScreen, JoystickReadsPositionsAndLeavesAfterThreeFailedReadouts) {
    BoxRecorder boxes(kIdYes);
    sim.SetJoystickPosition({4000, 6000, 0});
    // The controller answers three read-outs in joystick mode, then falls
    // silent; the read-outs it leaves unanswered are counted.
    int silentReadouts = 0;
    peer.SetResponder([this, &silentReadouts](u8 b) {
        const bool silent = b == '5' && !sim.InCommand() && sim.Joystick();
        std::string reply = sim.Feed(b);
        const auto c = sim.Commands();
        const auto on = std::find(c.rbegin(), c.rend(), "D");
        if (on != c.rend() && std::count(c.rbegin(), on, "5") > 4 && silent) ++silentReadouts;
        if (on != c.rend() && std::count(c.rbegin(), on, "5") >= 4) sim.SetSilent(true);
        return reply;
    });
    // A generous last real wait, so that a busy machine's late answer is
    // not taken for silence (the three silent read-outs each wait it out).
    // Virtual time runs ahead of a late answer, so the keys come long after.
    ComTimeoutGrace = 1000;
    const auto got = Input("wait 2000\nclick left " + At(27) + "\nwait 30000\npng " + RunPath("jog-joystick.png") +
                               "\nkey X\nkey Y\nkey E\n",
                           {10, 20, 0, 0}, kPositionX | kPositionY | kPositionEnabled | kPositionNoParkQuestion,
                           kJogModeJoystick);
    EXPECT_FLOAT_EQ(got[0], 40);
    EXPECT_FLOAT_EQ(got[1], 60);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(boxes.Boxes().empty());  // a failed read-out is no machine error
    ExpectPicture("jog-joystick.png");
    ASSERT_TRUE(WaitForSim([&] { return CountCommands("T") >= 1; }));
    const auto c = sim.Commands();
    const auto on = std::find(c.begin(), c.end(), "D");
    ASSERT_NE(on, c.end());
    // Joystick mode ends after three failed read-outs (fewer when a late
    // answer of a busy test machine already counted as one).
    EXPECT_GE(silentReadouts, 1);
    EXPECT_LE(silentReadouts, 3);
    EXPECT_NE(std::find(on, c.end(), "E"), c.end());
    EXPECT_FALSE(sim.Joystick());
}

TEST_F(JogDialogScreen, GarbledReadoutsStayOnTheTable) {
    BoxRecorder boxes(kIdYes);
    // In joystick mode the controller answers with noise.
    peer.SetResponder([this](u8 b) {
        std::string reply = sim.Feed(b);
        const auto c = sim.Commands();
        if (std::find(c.begin(), c.end(), "D") != c.end()) sim.SetGarbage(true, 7);
        return reply;
    });
    const auto got = Input("wait 2000\nclick left " + At(27) + "\nwait 30000\nkey X\nkey Y\nkey E\n", {10, 20, 0, 0},
                           kPositionX | kPositionY | kPositionEnabled | kPositionNoParkQuestion, kJogModeJoystick);
    EXPECT_GE(got[0], 0.0f);
    EXPECT_LE(got[0], 300.0f);
    EXPECT_GE(got[1], 0.0f);
    EXPECT_LE(got[1], 200.0f);
    EXPECT_EQ(CamError, 0);
}

TEST_F(JogDialogScreen, VisitThenParkAndCloseWithTheReport) {
    BoxRecorder boxes(kIdOk);
    setup.ParkX = 5;
    setup.ParkY = 6;
    ReconnectZrk(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineErrorState = 0x0903;  // a stale error does not stop the visit
    MachineVisitThenPark(setup, 50, 60);
    MachineCloseAndReport(setup);
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(WaitForSim([&] { return CountCommands("T") >= 1; }));
    std::vector<std::string> moves;
    for (const auto& c : sim.Commands())
        if (c.rfind("abs", 0) == 0) moves.push_back(c);
    EXPECT_EQ(moves, (std::vector<std::string>{"abs 5000 6000 0", "abs 500 600 0"}));
    // A machine that is not a ZRK is not opened.
    TMachineSetup other = setup;
    other.MachineType = kMachineMimaki;
    EXPECT_FALSE(IsZrkMachine(other));
    EXPECT_TRUE(IsZrkMachine(setup));
}

// The park dialog's F2 on the park X: the jogged position becomes the park
// position (setup and record 22), and the closing park question visits
// that position, not the one before the jog.
TEST_F(JogDialogScreen, ParkPositionTaughtByJoggingIsTheOneVisited) {
    if (!ParamBlock) NewParamBlock();
    DefaultMachineSetupParams();
    BoxRecorder boxes(kIdYes);
    setup.ParkX = 40;
    setup.ParkY = 30;
    setup.SafetyHeight = 5;
    setup.SpindleStation = setup.MeasureStation;
    WriteMachineSetup(setup);
    TMachineWindow w;
    w.setup = setup;
    w.type = kMachineZrk;
    Script("polls 20\nkey Down\nwait 20\nkey F2\nwait 100\nkey Right\nkey X\nkey Y\nkey Z\nwait 100\nkey E\n");
    MachineParkDialog(w);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_FLOAT_EQ(f32(w.setup.ParkX), 42);
    EXPECT_FLOAT_EQ(f32(w.setup.ParkY), 30);
    EXPECT_FLOAT_EQ(f32(w.setup.SafetyHeight), 5);
    EXPECT_FLOAT_EQ(f32(ReadMachineSetup().ParkX), 42);
    ASSERT_TRUE(WaitForSim([&] { return CountCommands("T") >= 1; }));
    std::vector<std::string> moves;
    for (const auto& c : sim.Commands())
        if (c.rfind("abs", 0) == 0) moves.push_back(c);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[moves.size() - 2], "abs 4200 3000 0");
    EXPECT_EQ(moves.back(), "abs 4200 3000 500");
}

// The ZRK driver with a line that goes dead just before a chosen move: the
// hang-up happens on the test's own thread, so the move after it fails
// for certain.
PtyPeer* gJogHangUpPeer = nullptr;
int gJogMovesBeforeHangUp = 0;
TMachineDriver gJogHangUpDriver;

void JogHangUpMove(TMachineSetup& s, bool rapid, f32 x, f32 y, f32 depth) {
    if (gJogMovesBeforeHangUp-- == 0 && gJogHangUpPeer) gJogHangUpPeer->HangUp();
    ZrkDriver().moveTo(s, rapid, x, y, depth);
}

TEST_F(JogDialogScreen, HangUpWhileJoggingEndsWithOneReport) {
    BoxRecorder boxes(kIdYes);
    gJogHangUpDriver = ZrkDriver();
    gJogHangUpDriver.moveTo = JogHangUpMove;
    gJogHangUpPeer = &peer;
    // The lift, the X/Y and the Z/A moves of the start and the first jog
    // reach the controller; the second jog finds the line dead.
    gJogMovesBeforeHangUp = 4;
    SetMachineDriver(kMachineZrk, &gJogHangUpDriver);
    const auto got = Input("wait 50\nkey Right\nkey Right\nkey Right\nkey X\nkey E\nwait 100\npng " +
                               RunPath("jog-hangup.png") + "\nkey Esc\n",
                           {10, 20, 1, 2});
    gJogHangUpPeer = nullptr;
    EXPECT_EQ(got, (std::array<f32, 4>{10, 20, 1, 2}));
    EXPECT_EQ(CamError, 1);
    // The dialog asked nothing; the one message is the report at the end.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].text, MessageText(835, -kMessageTextLength) + " 8");
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_FALSE(sim.Output(kZrkOutSpindleA));
    EXPECT_FALSE(sim.Output(kZrkOutSpindleB));
    ExpectPicture("jog-hangup.png");
}

}  // namespace
}  // namespace quor::test

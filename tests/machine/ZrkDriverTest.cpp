// The ZRK driver against the controller simulator on a pseudo-terminal, on
// the serial layer's test clock: the bytes of each operation, a whole job,
// pause and resume, probing, and the faults (silence, garbage, hang-up, Esc,
// a handshake held off) ending with the machine switched off wherever the
// line still works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/DeviceDefaults.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/SerialLine.h"
#include "machine/ZrkDriver.h"
#include "support/PtyPeer.h"
#include "support/ZrkSim.h"
#include "ZrkTestSupport.h"

namespace quor::test {
namespace {

// ---- Golden bytes of single operations ----------------------------------------

struct ZrkByteCase {
    const char* name;
    void (*run)(TMachineSetup& s);
    std::string expected;
};

std::string ZrkBytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += char(b);
    return s;
}

TEST_F(ZrkTest, EachOperationSendsItsBytes) {
    const std::vector<ZrkByteCase> cases = {
        {"feed 100000/10 steps: two long chunks",
         [](TMachineSetup& s) { MachineMoveTo(s, false, 1000.0f, 0.1f, 0.0f); },
         ZrkBytes({0x28, 0xC3, 0x50, 0x00, 0x05, 0x00, 0x00, 0x28, 0xC3, 0x50, 0x00, 0x05, 0x00, 0x00})},
        {"feed (300, 0, -1): one long chunk 0x29",
         [](TMachineSetup& s) { MachineMoveTo(s, false, 3.0f, 0.0f, -0.01f); },
         ZrkBytes({0x29, 0x01, 0x2C, 0x00, 0x00, 0x00, 0x01})},
        {"feed (-5, 7, 0): short form with the X sign",
         [](TMachineSetup& s) { MachineMoveTo(s, false, -0.05f, 0.07f, 0.0f); }, ZrkBytes({0x1C, 5, 7, 0})},
        {"rapid 9 000 000 steps is clamped",
         [](TMachineSetup& s) { MachineMoveTo(s, true, 90000.0f, -90000.0f, 0.0f); },
         ZrkBytes({'0', 0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x01, 0, 0, 0})},
        {"feed XY twice: the second sends nothing",
         [](TMachineSetup& s) {
             MachineSetFeedXY(s, 10.0f);
             MachineSetFeedXY(s, 10.0f);
         },
         ZrkBytes({'f', '2', 0x60, 5})},
        {"feed Z selects potentiometer 0",
         [](TMachineSetup& s) {
             MachineSetFeedZ(s, 1000.0f);  // 127 is what the connect set
             MachineSetFeedZ(s, 2.0f);
         },
         ZrkBytes({'f', '0', 0x60, 1})},
        {"output mode 3, output 6: nothing; output 5: '{' 7",
         [](TMachineSetup& s) {
             MachineSetOutput(s, 3.0f, 6.0f);
             MachineSetOutput(s, 3.0f, 5.0f);
             MachineSetOutput(s, 1.0f, 3.0f);
             MachineSetOutput(s, 2.0f, 3.4f);
             MachineSetOutput(s, 1.0f, 17.0f);
         },
         ZrkBytes({'{', 7, 'h', '5', 'g', '5'})},
        {"spindle on while released: nothing",
         [](TMachineSetup& s) {
             MachineReleaseTool(s);
             MachineSpindleOn(s);
         },
         ZrkBytes({'h', '1', 't', 255, 't', 255, 't', 255, 't', 235})},
        {"spindle on and off with the run-down wait",
         [](TMachineSetup& s) {
             MachineSpindleOn(s);
             MachineSpindleOff(s);
         },
         ZrkBytes({'h', '<', 'h', '=', 'g', '<', 'g', '=', 't', 255, 't', 255, 't', 255, 't', 235})},
        {"spindle speed without a channel: only the wait",
         [](TMachineSetup& s) { MachineSetSpindleSpeed(s, 12000.0f); },
         ZrkBytes({'t', 255, 't', 255, 't', 255, 't', 235})},
        {"spindle speed on channel 1: clamped to 60000 then 50000",
         [](TMachineSetup& s) {
             s.SpindleSpeedChannel = 1;
             s.SpindleRampTime = 0.0f;
             MachineSetSpindleSpeed(s, 99999.0f);
             MachineSetSpindleSpeed(s, 12345.0f);
         },
         ZrkBytes({0x80, 0x01, 0xF4, 0x80, 0x00, 0x7B})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZrkFreeState();
        Connect();
        const std::size_t before = peer.Received().size();
        c.run(setup);
        EXPECT_EQ(MachineErrorState, 0);
        ZrkWait(1);  // a marker: everything before it has arrived
        const std::string want = c.expected + ZrkBytes({'t', 1});
        ASSERT_TRUE(peer.AwaitReceived(before + want.size()));
        EXPECT_EQ(peer.Received().substr(before), want);
        Disconnect();
    }
}

TEST_F(ZrkTest, RemembersOnlyWhatWasSentWhole) {
    Connect();
    MachineMoveTo(setup, true, 90000.0f, 0.0f, 0.0f);
    ASSERT_NE(ZrkCurrentState(), nullptr);
    EXPECT_EQ(ZrkCurrentState()->position[0], kZrkMaxSteps);
    // A feed back to 0 is measured from the clamped position.
    MachineMoveTo(setup, false, 0.0f, 0.0f, 0.0f);
    Disconnect();
    EXPECT_EQ(sim.Position()[0], 0);
}

TEST(ZrkSpeedByteTest, ScalesToTheTopSpeed) {
    EXPECT_EQ(ZrkSpeedByte(1000.0f, 0.01f), 127);
    EXPECT_EQ(ZrkSpeedByte(0.0f, 0.01f), 1);
    EXPECT_EQ(ZrkSpeedByte(140.0f, 0.01f), 64);  // half the top speed, 63.5 rounds up
    EXPECT_EQ(ZrkSpeedByte(NAN, 0.01f), 1);
}

TEST_F(ZrkTest, ConnectSendsTheStartSequenceAndZerosOnlyOnce) {
    setup.SprayAtOpen = 'J';
    setup.SuctionAtOpen = 'J';
    Connect();
    const std::string first = ZrkBytes({'U', 'a', 1, 'b', 6, 0x60, 127, 'f', '1', 'A', '0', 't', 100, 'h', '0', 'h',
                                        '8', 't', 255});
    ASSERT_TRUE(peer.AwaitReceived(first.size()));
    EXPECT_EQ(peer.Received(), first);
    EXPECT_EQ(ZrkCurrentState()->flags & (kZrkSprayOn | kZrkSuctionOn | kZrkTransmission),
              kZrkSprayOn | kZrkSuctionOn | kZrkTransmission);
    Disconnect();
    EXPECT_FALSE(sim.Output(0));
    EXPECT_FALSE(sim.Output(8));
    // Zero pending is spent: the second connect does not zero, unless the
    // setup asks for it at every connect.
    Connect();
    Disconnect();
    EXPECT_EQ(sim.Zeroings(), 1);
    setup.ZeroAtConnect = 'J';
    Connect();
    Disconnect();
    EXPECT_EQ(sim.Zeroings(), 2);
}

// ---- A whole job ------------------------------------------------------------------

TEST_F(ZrkTest, WholeJobMatchesTheGoldenBytes) {
    for (char zeroEveryTime : {'N', 'J'}) {
        SCOPED_TRACE(zeroEveryTime);
        ZrkFreeState();
        setup.ZeroAtConnect = zeroEveryTime;
        const std::size_t before = peer.Received().size();
        const auto last = RunZrkTestJob(setup);
        EXPECT_EQ(MachineErrorState, 0);
        AwaitDisconnect();
        const std::string got = peer.Received().substr(before);
        ExpectGolden(got, "machine/zrk_job.bin");
        const auto pos = sim.Position();
        EXPECT_EQ(pos[0], std::lround(last[0] / 0.01));
        EXPECT_EQ(pos[1], std::lround(last[1] / 0.01));
        EXPECT_EQ(pos[2], std::lround(last[2] / 0.01));
        EXPECT_EQ(sim.Outputs(), 0);
        EXPECT_FALSE(sim.Transmitting());
        EXPECT_FALSE(sim.InCommand());
    }
}

// ---- Faults ---------------------------------------------------------------------------

// The safe end every fault must leave behind while the line works.
void ExpectSafeEnd(const std::vector<std::string>& commands) {
    ASSERT_GE(commands.size(), 5u);
    const std::vector<std::string> tail(commands.end() - 5, commands.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"g 12", "g 13", "g 0", "g 8", "T"}));
}

TEST_F(ZrkTest, SilentControllerTimesOutAndIsSwitchedOff) {
    setup.SprayAtOpen = 'J';
    Connect();
    MachineSpindleOn(setup);
    ComTimeoutGrace = 300;  // real ms: a reply comes well within it, silence costs it once
    sim.SetSilent(true);
    const u32 start = ComTestNow();
    EXPECT_FALSE(ZrkWaitReady());
    EXPECT_EQ(MachineErrorState, 0x0903);
    EXPECT_GE(ComTestNow() - start, kZrkStatusLimitMs);
    MachineClose(setup);
    AwaitDisconnect();
    ExpectSafeEnd(sim.Commands());
    EXPECT_EQ(sim.Outputs(), 0);
    EXPECT_EQ(MachineErrorState, 0x0903);  // the first fault stays visible
    EXPECT_FALSE(ComPortIsOpen());
}

TEST_F(ZrkTest, StatusRepliesOtherThanReadyKeepPolling) {
    Connect();
    sim.SetBusyPolls(5);
    EXPECT_TRUE(ZrkWaitReady());
    sim.SetReadyByte('$');
    EXPECT_TRUE(ZrkWaitReady());
    Disconnect();
    int polls = 0;
    for (const auto& c : sim.Commands()) polls += c == "l";
    EXPECT_EQ(polls, 7);
    // Busy for ever: the limit ends it, the machine is switched off.
    Connect();
    sim.SetBusyPolls(1 << 30);
    EXPECT_FALSE(ZrkWaitReady());
    EXPECT_EQ(MachineErrorState, 0x0903);
    MachineClose(setup);
    AwaitDisconnect();
    ExpectSafeEnd(sim.Commands());
}

TEST_F(ZrkTest, GarbageRepliesEndReadyOrTimedOutAndSwitchedOff) {
    for (u32 seed : {1u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        ZrkFreeState();
        Connect();
        MachineSpindleOn(setup);
        sim.SetGarbage(true, seed);
        const bool ready = ZrkWaitReady();
        EXPECT_EQ(ready, MachineErrorState == 0);
        if (!ready) {
            EXPECT_EQ(MachineErrorState, 0x0903);
        }
        sim.SetGarbage(false);
        MachineClose(setup);
        AwaitDisconnect();
        EXPECT_EQ(sim.Outputs(), 0);
        EXPECT_FALSE(sim.Transmitting());
    }
}

TEST_F(ZrkTest, HangUpInAMoveLeavesThePositionAndRezeroesNextTime) {
    Connect();
    const std::size_t before = peer.Received().size();
    sim.HangUpAfter(before + 3);  // in the middle of the first chunk
    MachineMoveTo(setup, false, 1000.0f, 0.0f, 0.0f);
    // The peer hangs up on its own thread: moves go on until the line fails.
    int step = 0;
    RealWaitUntil([&] {
        MachineMoveTo(setup, false, 0.01f * f32(++step % 2), 0.0f, 0.0f);
        return MachineErrorState != 0;
    });
    EXPECT_EQ(MachineErrorState, 0x0803);
    ASSERT_NE(ZrkCurrentState(), nullptr);
    EXPECT_EQ(ZrkCurrentState()->zeroPending, 1);
    MachineClose(setup);
    EXPECT_FALSE(ComPortIsOpen());

    ZrkSim sim2;  // declared first: the peer's thread ends before the simulator goes
    PtyPeer second;
    second.MapPort(kPeerPort);
    sim2.Attach(second);
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    MachineClose(setup);
    ASSERT_TRUE(second.AwaitReceived(1));
    RealWaitUntil([&] { return sim2.Commands().size() > 0 && sim2.Commands().back() == "T"; });
    EXPECT_EQ(sim2.Zeroings(), 1);
}

// The panel says the line is lost as soon as a command finds it gone (drawn
// before the caller reports the error) and keeps the spindle as last known,
// also after the close; a connection that works again clears it, one that
// does not keeps the panel as it is.
TEST_F(ZrkTest, LostLineKeepsTheSpindleFlag) {
    Connect();
    MachineSpindleOn(setup);
    peer.HangUp();
    MachineMoveTo(setup, false, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(MachineErrorState, 0x0803);
    ZrkState* st = ZrkCurrentState();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->flags & (kZrkLineLost | kZrkSpindleOn), kZrkLineLost | kZrkSpindleOn);
    EXPECT_EQ(st->drawnFlags, st->flags);
    MachineClose(setup);
    EXPECT_EQ(st->flags & (kZrkLineLost | kZrkSpindleOn | kZrkTransmission), kZrkLineLost | kZrkSpindleOn);
    EXPECT_EQ(st->drawnFlags, st->flags);
    EXPECT_TRUE(gZrkScreenLog.panelShown);
    EXPECT_FALSE(ComPortIsOpen());

    // The port's controller hung up: still lost. The kernel gives the freed
    // pty number to the next pty opened anywhere on the machine; here one
    // with a controller of its own takes it (as another test process's
    // peer did), and the map still names a device that is gone.
    PtyPeer gone;
    gone.MapPort(kPeerPort);
    const std::string gonePath = gone.DevicePath();
    gone.HangUp();
    ZrkSim strangerSim;
    std::vector<std::unique_ptr<PtyPeer>> strangers;
    while (strangers.size() < 8 && (strangers.empty() || strangers.back()->DevicePath() != gonePath))
        strangers.push_back(std::make_unique<PtyPeer>());
    strangerSim.Attach(*strangers.back());
    MachineOpen(setup);
    EXPECT_NE(MachineErrorState, 0);
    EXPECT_EQ(st->flags & (kZrkLineLost | kZrkSpindleOn), kZrkLineLost | kZrkSpindleOn);
    EXPECT_TRUE(gZrkScreenLog.panelShown);
    strangers.clear();

    // A controller on the line again: transmission on, the loss forgotten.
    ZrkSim sim2;  // declared first: the peer's thread ends before the simulator goes
    PtyPeer second;
    second.MapPort(kPeerPort);
    sim2.Attach(second);
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_EQ(st->flags & (kZrkLineLost | kZrkTransmission), kZrkTransmission);
    MachineClose(setup);
    EXPECT_EQ(st->flags, 0);
    EXPECT_FALSE(gZrkScreenLog.panelShown);
}

TEST_F(ZrkTest, EscDuringAWaitLeavesNoHalfCommand) {
    Connect();
    MachineSpindleOn(setup);
    sim.SetBusyPolls(1 << 30);
    ScheduleComEsc(ComTestNow() + 500);
    EXPECT_FALSE(ZrkWaitReady());
    EXPECT_EQ(MachineErrorState, 0x6803);
    MachineMoveTo(setup, false, 5.0f, 0.0f, 0.0f);  // refused: nothing starts after the Esc
    ScheduleComEsc(0);
    MachineClose(setup);
    AwaitDisconnect();
    ExpectSafeEnd(sim.Commands());
    EXPECT_FALSE(sim.InCommand());
    for (const auto& c : sim.Commands()) EXPECT_EQ(c.rfind("rel", 0), std::string::npos) << c;
}

TEST_F(ZrkTest, HandshakeHeldOffAsksToGiveUp) {
    setup.Com.Handshake = 1;  // CTS
    SetComLineScript([](u32 now) { return now < 700000 ? u32(kSerialLineDsr) : u32(kSerialLineCts | kSerialLineDsr); });
    InstallComQuestionAnswers({false});
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_EQ(ComQuestions().askedAt.size(), 1u);
    MachineClose(setup);
    AwaitDisconnect();
    EXPECT_EQ(sim.Commands().front(), "U");

    // "Yes" gives up: nothing was connected, nothing sent.
    ZrkFreeState();
    SetComLineScript([](u32) { return u32(kSerialLineDsr); });
    InstallComQuestionAnswers({true});
    const std::size_t before = peer.Received().size();
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0x0603);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_EQ(peer.Received().size(), before);
}

// ---- Pause and resume --------------------------------------------------------------

TEST_F(ZrkTest, PauseSwitchesOffAndResumeRestores) {
    setup.SprayAtOpen = 'J';
    setup.SuctionAtOpen = 'J';
    setup.SpindleRampTime = 0.0f;
    Connect();
    MachineSpindleOn(setup);
    Settle();
    const std::size_t before = sim.Commands().size();
    MachinePause(setup);
    AwaitCommandCount(before + 9);
    auto cmds = sim.Commands();
    EXPECT_EQ(std::vector<std::string>(cmds.begin() + std::ptrdiff_t(before), cmds.end()),
              (std::vector<std::string>{"l", "g 12", "g 13", "g 0", "h 2", "h 7", "t 255", "t 245", "g 8"}));
    EXPECT_EQ(ZrkCurrentState()->flags & (kZrkSpindleOn | kZrkSprayOn | kZrkSuctionOn | kZrkFlapOpen), kZrkFlapOpen);
    EXPECT_TRUE(shownErrors.empty());
    const std::size_t mid = sim.Commands().size();
    MachineResume(setup);
    AwaitCommandCount(mid + 6);
    cmds = sim.Commands();
    EXPECT_EQ(std::vector<std::string>(cmds.begin() + std::ptrdiff_t(mid), cmds.end()),
              (std::vector<std::string>{"h 12", "h 13", "g 2", "g 7", "h 0", "h 8"}));
    EXPECT_EQ(ZrkCurrentState()->flags & (kZrkSpindleOn | kZrkSprayOn | kZrkSuctionOn | kZrkFlapOpen),
              kZrkSpindleOn | kZrkSprayOn | kZrkSuctionOn);
    // With the tool released the pause warns.
    MachineReleaseTool(setup);
    MachinePause(setup);
    EXPECT_EQ(shownErrors, std::vector<u16>{58});
    Disconnect();
}

// ---- Position and probing -----------------------------------------------------------

TEST_F(ZrkTest, ReadPositionCountsFailures) {
    Connect();
    MachineMoveTo(setup, true, 12.34f, -5.0f, 1.0f);
    f32 x = 9, y = 9;
    i16 failures = 2;
    EXPECT_TRUE(MachineReadPosition(setup, x, y, failures));
    EXPECT_NEAR(x, 12.34f, 1e-4);
    EXPECT_NEAR(y, -5.0f, 1e-4);
    EXPECT_EQ(failures, 1);
    // Cut after 4 of 9 bytes, then silent: zeros, counted, no machine error.
    const u32 grace = ComTimeoutGrace;
    ComTimeoutGrace = 300;  // real ms: a reply comes well within it, silence costs it once
    sim.CutNextPosition(4, false);
    EXPECT_FALSE(MachineReadPosition(setup, x, y, failures));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(MachineErrorState, 0);
    sim.SetSilent(false);
    ComTimeoutGrace = grace;
    EXPECT_TRUE(MachineReadPosition(setup, x, y, failures));
    EXPECT_EQ(failures, 1);
    // Cut and hung up: the same outcome, and the port is closed.
    sim.CutNextPosition(4, true);
    EXPECT_FALSE(MachineReadPosition(setup, x, y, failures));
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(ComPortIsOpen());
}

TEST_F(ZrkTest, ToolLengthProbing) {
    setup.SensorX = 10.0f;
    setup.SensorY = 20.0f;
    setup.SensorDepth = 5.0f;
    Connect();
    sim.SetProbeCount(1234);
    EXPECT_NEAR(MachineProbeZ(setup), 12.34f, 1e-4);
    EXPECT_EQ(MachineErrorState, 0);
    Settle();
    const auto pos = sim.Position();
    EXPECT_EQ(pos[0], 1000);
    EXPECT_EQ(pos[1], 2000);
    EXPECT_EQ(pos[2], 0);
    // A count beyond the Z travel (60 mm) is no length.
    sim.SetProbeCount(0xFFFF);
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
    // No answer to '7': -1 after the travel time plus 10 s.
    sim.SetProbeSilent(true);
    ComTimeoutGrace = 300;  // real ms: a reply comes well within it, silence costs it once
    const u32 start = ComTestNow();
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
    EXPECT_EQ(MachineErrorState, 0x0903);
    const u32 spent = ComTestNow() - start;
    EXPECT_GE(spent, 13600u);
    EXPECT_LT(spent, 40000u);
    EXPECT_EQ(MachineProbeAt(setup, 1, 2, 0), -1.0f);
    MachineClose(setup);
    AwaitDisconnect();
    ExpectSafeEnd(sim.Commands());
}

TEST_F(ZrkTest, ProbingRunFindsTheContactOrReportsWhy) {
    struct Case {
        const char* name;
        f32 limit;
        bool touched;
        i16 message;
    };
    const Case cases[] = {{"contact at 2.5 mm", 10.0f, true, 0}, {"limit 1 mm passed", 1.0f, false, kMsgZrkProbeLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        sim.SetContactDepth(250);
        f32 ox = -1, oy = -1, od = -1;
        const bool touched = ZrkProbingRun(1, 2, setup, 3.0f, 4.0f, 0.0f, 0.0f, c.limit, ox, oy, od);
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(ox, 3.0f);
        EXPECT_EQ(oy, 4.0f);
        if (c.touched) {
            EXPECT_NEAR(od, 2.5f, 0.0101f);  // within one motor step
        } else {
            EXPECT_EQ(od, 0.0f);
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.back(), MessageText(c.message, -kMessageTextLength));
        }
        AwaitDisconnect();
        EXPECT_EQ(sim.Position()[2], 0);  // back at the start
    }
}

TEST_F(ZrkTest, ProbingRunSidewaysAndOnFault) {
    sim.SetContactX(300 + 123);  // 1.23 mm to the right of x = 3
    f32 ox = 0, oy = 0, od = 0;
    EXPECT_TRUE(ZrkProbingRun(0, 0, setup, 3.0f, 4.0f, 1.0f, 0.0f, 5.0f, ox, oy, od));
    EXPECT_NEAR(ox, 4.23f, 0.0101f);  // within one motor step
    EXPECT_NEAR(oy, 4.0f, 1e-5);
    AwaitDisconnect();
    // A controller that falls silent: no touch, the start point, the machine off.
    ComTimeoutGrace = 300;  // real ms: a reply comes well within it, silence costs it once
    sim.SetContactX(INT32_MAX);
    const std::size_t before = sim.Commands().size();
    sim.SilenceAfterCommands(30);  // connect, ready, approach and a few contact moves
    EXPECT_FALSE(ZrkProbingRun(0, 0, setup, 3.0f, 4.0f, 1.0f, 0.0f, 50.0f, ox, oy, od));
    EXPECT_EQ(ox, 3.0f);
    EXPECT_NE(MachineErrorState, 0);
    AwaitDisconnect();
    EXPECT_GT(sim.Commands().size(), before);
    ExpectSafeEnd(sim.Commands());
}

// A downward search with nothing below ends at the Z travel, whatever path
// it was given; noise on the one-byte inputs reply is no contact: the
// search stops on the line fault and the machine is switched off where it
// stands.
TEST_F(ZrkTest, ProbingRunStopsAtTheTravelAndOnANoisyLine) {
    setup.Travel[2] = 20.0f;
    const struct {
        const char* name;
        f32 startDepth;
        int noiseFrom;  // input query the noise starts at, 0 none
        u32 seed;
        TZrkProbeOutcome outcome;
    } cases[] = {
        {"nothing within the travel", 0.0f, 0, 0, TZrkProbeOutcome::LimitPassed},
        {"started below the travel", 25.0f, 0, 0, TZrkProbeOutcome::LimitPassed},
        {"noise from the first reply", 0.0f, 1, 1, TZrkProbeOutcome::MachineFault},
        {"noise later in the search", 0.0f, 6, 7, TZrkProbeOutcome::MachineFault},
        {"noise after a few more steps", 0.0f, 12, 42, TZrkProbeOutcome::MachineFault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        MachineErrorState = 0;
        sim.SetContactDepth(INT32_MAX);
        sim.SetInputsNoise(c.noiseFrom, c.seed);
        const std::size_t before = sim.Commands().size();
        f32 ox = -1, oy = -1, od = -1;
        EXPECT_FALSE(ZrkProbingRun(1, 0, setup, 3.0f, 4.0f, c.startDepth, 0.0f, 999.0f, ox, oy, od));
        EXPECT_EQ(ZrkLastProbeOutcome(), c.outcome);
        EXPECT_EQ(od, c.startDepth);
        AwaitDisconnect();
        const auto commands = sim.Commands();
        const auto trace = sim.PositionTrace();
        i32 deepest = 0;
        for (std::size_t k = before; k < trace.size(); ++k) deepest = std::max(deepest, trace[k][2]);
        // Steps of 0.01 mm: never below the travel, or below a start beneath it.
        EXPECT_LE(deepest, i32(std::max(20.0f, c.startDepth) * 100));
        ASSERT_FALSE(prompts.empty());
        if (c.outcome == TZrkProbeOutcome::LimitPassed) {
            EXPECT_EQ(MachineErrorState, 0);
            EXPECT_EQ(prompts.back(), MessageText(kMsgZrkProbeLimit, -kMessageTextLength));
            if (c.startDepth == 0.0f) {
                EXPECT_GE(deepest, 1900);
            }
            EXPECT_EQ(sim.Position()[2], 0);  // back up
        } else {
            EXPECT_EQ(MachineErrorState, u16((kComBadReply << 8) | kMachineErrorTransport));
            EXPECT_EQ(prompts.back(), MessageText(kMsgZrkProbeFault, -kMessageTextLength));
            ExpectSafeEnd(commands);
        }
    }
    sim.SetInputsNoise(0);
    MachineErrorState = 0;
}

TEST_F(ZrkTest, JoystickAndInputTest) {
    MachineJoystickOn(setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_TRUE(ZrkCurrentState()->flags & kZrkJoystick);
    ASSERT_TRUE(RealWaitUntil([&] { return sim.Joystick(); }));
    MachineJoystickOff(setup);
    EXPECT_FALSE(ZrkCurrentState()->flags & kZrkJoystick);
    Disconnect();
    EXPECT_FALSE(sim.Joystick());

    sim.SetInputs(0xFF);
    // The operator presses Esc once three readings were shown.
    ZrkScreen.showInputs = [](const std::string& text) {
        gZrkScreenLog.inputs.push_back(text);
        if (gZrkScreenLog.inputs.size() == 3) ScheduleComEsc(ComTestNow());
    };
    ZrkInputTest(setup);
    ScheduleComEsc(0);
    ASSERT_EQ(inputLines.size(), 3u);
    EXPECT_EQ(inputLines.front().substr(0, 11), "(11111111)B");
    AwaitDisconnect();
    EXPECT_FALSE(sim.Transmitting());
}

TEST_F(ZrkTest, ReleaseAtExitSwitchesOffAndFreesTheState) {
    Connect();
    MachineSpindleOn(setup);
    CloseMachineDriver();
    EXPECT_EQ(ZrkCurrentState(), nullptr);
    EXPECT_EQ(MachineDriverState, nullptr);
    AwaitDisconnect();
    ExpectSafeEnd(sim.Commands());
}

}  // namespace
}  // namespace quor::test

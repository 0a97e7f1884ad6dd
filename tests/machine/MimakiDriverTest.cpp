// The Mimaki driver (machine type 0) through the machine operations,
// against the recorder on a pseudo-terminal as port 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MimakiSim.h"
#include "TextDriverTestSupport.h"
#include "machine/ComPort.h"
#include "machine/DinStreamDriver.h"
#include "machine/MachineOps.h"
#include "machine/MimakiDriver.h"

namespace quor::test {
namespace {

class MimakiDriverTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        setup = TextDriverSetup(kMachineMimaki);
        SetMachineDriver(kMachineMimaki, &MimakiDriver());
        MachineErrorState = 0;
    }
    void TearDown() override {
        CloseComPort();
        SetMachineDriver(kMachineMimaki, nullptr);
        MachineErrorState = 0;
        PtyPortTest::TearDown();
    }
    std::vector<std::string> LogEndingWith(const std::string& last) {
        RealWaitUntil([&] {
            const auto log = MimakiSimLog(peer);
            return !log.empty() && log.back() == last;
        });
        return MimakiSimLog(peer);
    }
    // For a log whose last line also comes earlier: waits for its length.
    std::vector<std::string> LogOfLines(size_t lines) {
        RealWaitUntil([&] { return MimakiSimLog(peer).size() >= lines; });
        return MimakiSimLog(peer);
    }
    TMachineSetup setup;
};

// The operations' lines: the initialisation at open, moves in whole steps
// (rapid and feed alike), the feeds, the spindle, pause and resume.
TEST_F(MimakiDriverTest, OperationsOnTheWire) {
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineMoveTo(setup, false, 10, 20, 1.5f);
    MachineMoveTo(setup, true, -0.124f, 0.006f, 0);
    MachineSetFeedZ(setup, 2.5f);
    MachineSetFeedXY(setup, 2.5f);
    MachineSetFeedXY(setup, 12.6f);
    MachineSetFeedXY(setup, 3.5f);
    MachineSpindleOn(setup);
    MachinePause(setup);
    MachineResume(setup);
    MachineSpindleOff(setup);
    MachineToolChange(3, setup);   // nothing for this type
    MachineProgramStop(setup);     // nothing
    MachineClose(setup);
    EXPECT_EQ(MachineErrorState, 0);
    const std::vector<std::string> want = {kMimakiInit, "ZM1000,2000,150;", "ZM-12,1,0;", "!VZ2.50;", "VS2;",
                                           "VS13;",     "VS4;",             "!MC1;",      "!MC0;",    "!MC1;",
                                           "!MC0;"};
    EXPECT_EQ(LogOfLines(want.size()), want);
    for (const MimakiLine& l : MimakiSimLines(peer.Received())) EXPECT_TRUE(l.wellFormed);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_FALSE(MachineHasFeature(setup, 1));
    EXPECT_FALSE(MachineHasFeature(setup, 2));
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
}

// Halves go to the even step, in "ZM" as in "VS".
TEST(MimakiRounding, HalvesToEven) {
    const struct {
        f64 v;
        i64 want;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e300, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(MimakiRound(c.v), c.want) << c.v;
    TMachineSetup s{};
    s.MmPerStep[0] = s.MmPerStep[1] = s.MmPerStep[2] = 0.5f;
    EXPECT_EQ(MimakiMoveText(s, 1.25f, 0.75f, -0.25f), "ZM2,2,0;");
    EXPECT_EQ(MimakiFeedXYText(0.5f), "VS0;");
}

// A port that cannot open: nothing sent, transport kind with detail 8; a
// resolution of 0 is refused before the port opens.
TEST_F(MimakiDriverTest, RefusedOpens) {
    setup.Com.Port = 7;  // not mapped
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0x0803);
    MachineMoveTo(setup, false, 1, 1, 1);
    MachineClose(setup);
    EXPECT_EQ(peer.Received(), "");

    setup = TextDriverSetup(kMachineMimaki);
    for (const f32 bad : {0.0f, -0.01f}) {
        setup.MmPerStep[2] = bad;
        MachineOpen(setup);
        EXPECT_EQ(MachineErrorState, u16(kMimakiBadStep << 8 | kMachineErrorNcFile));
        EXPECT_FALSE(ComPortIsOpen());
    }
    EXPECT_EQ(peer.Received(), "");
}

// A hang-up in the middle: the transport kind, and the layer writes nothing
// after it.
TEST_F(MimakiDriverTest, HangUpStopsTheStream) {
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineMoveTo(setup, false, 1, 1, 0);
    ASSERT_EQ(LogEndingWith("ZM100,100,0;").size(), 2u);
    peer.HangUp();
    for (int k = 0; k < 50 && MachineErrorState == 0; ++k) MachineMoveTo(setup, false, f32(k), 1, 0);
    EXPECT_EQ(MachineErrorState & 0xFF, kMachineErrorTransport);
    EXPECT_EQ(MachineErrorState >> 8, kComNotOpen);
    MachineClose(setup);
}

// A recorder that stops taking bytes (clear to send off): the layer waits,
// asks after its limit on the test clock, and the answer yes ends the wait
// as a transport error. With the line clear again the safe end (lift and
// spindle off) goes out as the job run sends it.
TEST_F(MimakiDriverTest, BlockedHandshakeEndsWithATransportError) {
    setup.Com.Handshake = 1;
    SetComLines(true, true);
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineMoveTo(setup, false, 1, 1, 1);
    SetComLines(false, true);
    InstallComQuestionAnswers({true});
    MachineMoveTo(setup, false, 2, 2, 1);
    EXPECT_EQ(MachineErrorState & 0xFF, kMachineErrorTransport);
    EXPECT_EQ(MachineErrorState >> 8, kComHandshakeGiveUp);
    EXPECT_EQ(ComQuestions().askedAt.size(), 1u);
    const std::vector<std::string> before = LogEndingWith("ZM100,100,100;");
    EXPECT_EQ(before.size(), 2u);
    // The safe end once the line is clear again.
    SetComLines(true, true);
    ComError = 0;
    MachineErrorState = 0;
    MachineMoveTo(setup, true, 1, 1, 0);
    MachineSpindleOff(setup);
    MachineClose(setup);
    const std::vector<std::string> log = LogEndingWith("!MC0;");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "ZM100,100,0;");
    EXPECT_EQ(MachineErrorState, 0);
}

}  // namespace
}  // namespace quor::test

// The PC-NC driver (machine type 6) through the machine operations against
// the controller simulator on a pseudo-terminal as port 3, the homing
// reply's faults, the reply reader under fuzzed replies, and the isel type
// (7) that sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "TextDriverTestSupport.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/PcncDriver.h"
#include "support/EngraverSims.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

const std::string kPcncOpenBytes = "@M0\r#G0,83\r#G9,17\r#C7,1\r@M1\r$Hzxy\r@M2\r";

class PcncDriverTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        sim.Attach(peer);
        setup = TextDriverSetup(kMachinePcNc);
        setup.Com.Handshake = 3;  // the type's XON/XOFF
        setup.RapidSpeedKuhlPcNc = 5.0f;
        SetMachineDriver(kMachinePcNc, &PcncDriver());
        SetMachineDriver(kMachineIsel, &IselDriver());
        MachineErrorState = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        PcncFreeState();
        CloseComPort();
        SetMachineDriver(kMachinePcNc, nullptr);
        SetMachineDriver(kMachineIsel, nullptr);
        MachineErrorState = 0;
        PtyPortTest::TearDown();
    }
    std::string ReceivedEndingWith(const std::string& tail) {
        RealWaitUntil([&] {
            const std::string r = peer.Received();
            return r.size() >= tail.size() && r.compare(r.size() - tail.size(), tail.size(), tail) == 0;
        });
        return peer.Received();
    }
    PcncSim sim;
    TMachineSetup setup;
};

// The open and a run of moves: absolute rapid and first feed moves, then
// relative lower-case pieces where shorter, "V9," once per block.
TEST_F(PcncDriverTest, OpenAndMoves) {
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    EXPECT_EQ(ReceivedEndingWith("@M2\r"), kPcncOpenBytes);
    struct Step {
        bool rapid;
        f32 x, y, depth;
        const char* sent;  // "" nothing
    };
    const Step steps[] = {
        {true, 100, 0, 0, "V0,X100000Y0Z0"},
        {false, 100, 0, 1.5f, "V9,X100000Y0Z1500"},  // the first feed move: absolute, depth positive
        {false, 100.5f, 0, 1.5f, "x500"},            // relative and shorter, no "V9," inside the block
        {false, 100.5f, 0, 1.5f, ""},                // all steps 0
        {false, 100.5f, 0.002f, 1.5f, "Y2"},         // equal length: the absolute form
        {false, 0, 50, 1.0f, "X0Y50000Z1000"},       // shorter absolute texts, ties absolute
    };
    std::string want = kPcncOpenBytes;
    for (const Step& s : steps) {
        MachineMoveTo(setup, s.rapid, s.x, s.y, s.depth);
        if (*s.sent) want += std::string(s.sent) + "\r";
    }
    MachineSetFeedXY(setup, 20.0f);  // a new block
    MachineMoveTo(setup, false, 0, 50.5f, 1.0f);
    MachineMoveTo(setup, false, 0, 51, 1.0f);
    want += "G9,20000\rV9,y500\ry500\r";
    MachineClose(setup);
    want += "@M0\r";
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_EQ(ReceivedEndingWith("@M0\r"), want);
    EXPECT_FALSE(ComPortIsOpen());
}

// No probing command exists: no probe input, no measured length.
TEST_F(PcncDriverTest, NoProbeInputAndNoLength) {
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    EXPECT_FALSE(MachineHasFeature(setup, 2));
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
    MachineClose(setup);
}

// The homing reply: silence, endless garbage and a hang-up each end the
// open with one transport error; the commands after it are not sent, the
// close's "@M0" still leaves while the line works.
TEST_F(PcncDriverTest, HomingReplyFaults) {
    struct Case {
        PcncSim::Fault fault;
        u16 state;
        bool lineWorks;
    };
    // Silence last: it takes the real grace wait away.
    const Case cases[] = {{PcncSim::Fault::Garbage, u16((kComNoReply << 8) + 3), true},
                          {PcncSim::Fault::HangUp, u16((kComNotOpen << 8) + 3), false},
                          {PcncSim::Fault::Silent, u16((kComNoReply << 8) + 3), true}};
    for (const Case& c : cases) {
        PtyPeer local;
        local.MapPort(kPeerPort);
        PcncSim localSim;
        localSim.Attach(local);
        localSim.SetFault(c.fault);
        if (c.fault == PcncSim::Fault::Silent) ComTimeoutGrace = 0;
        MachineErrorState = 0;
        MachineOpen(setup);
        EXPECT_EQ(MachineErrorState, c.state) << int(c.fault);
        MachineClose(setup);
        const std::string got = local.Received();
        EXPECT_EQ(got.find("@M2"), std::string::npos);
        // The close's "@M0" may still be on the line or already in got:
        // wait for it at the end of what arrived, not for bytes after got.
        if (c.lineWorks) {
            EXPECT_TRUE(RealWaitUntil([&] {
                const std::string r = local.Received();
                return r.size() >= 4 && r.compare(r.size() - 4, 4, "@M0\r") == 0;
            })) << int(c.fault);
        }
        EXPECT_FALSE(ComPortIsOpen());
        local.SetResponder(nullptr);
    }
}

// XOFF from the controller holds the line until XON; the open completes.
TEST_F(PcncDriverTest, FlowControlHoldsAndReleases) {
    sim.SetFlowPause(true);
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_EQ(ReceivedEndingWith("@M2\r"), kPcncOpenBytes);
    MachineClose(setup);
}

TEST_F(PcncDriverTest, UnusableRapidSpeedIsRefused) {
    setup.RapidSpeedKuhlPcNc = 0;
    BoxRecorder boxes(kIdOk);
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 5);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FALSE(ComPortIsOpen());
    MachineClose(setup);
    EXPECT_TRUE(peer.Received().empty());
}

// isel CPM: the operations do nothing, no port opens.
TEST_F(PcncDriverTest, IselSendsNothing) {
    setup.MachineType = kMachineIsel;
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    MachineSetFeedXY(setup, 10);
    MachineSpindleOn(setup);
    MachineMoveTo(setup, false, 10, 10, 1);
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
    EXPECT_FALSE(MachineHasFeature(setup, 2));
    MachineClose(setup);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_TRUE(peer.Received().empty());
}

// The reply reader under mutated replies: it ends at the first CR within
// 255 bytes with that text, or fails with the transport kind; never more.
TEST_F(PcncDriverTest, ReplyReaderFuzz) {
    peer.SetResponder(nullptr);
    Open(9600, 'N', 1, 8, 255, 0);
    const char* env = std::getenv("QUOR_PCNC_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 200;
    std::mt19937 rng(118);
    for (int k = 0; k < cases; ++k) {
        std::string reply;
        const int len = int(rng() % 600);
        for (int i = 0; i < len; ++i) {
            const u32 r = rng() % 100;
            reply += r < 2 ? '\r' : r < 4 ? char(0x13) : r < 6 ? char(0x11) : char(rng() % 256);
        }
        reply += '\r';
        // What the reader sees: the line layer keeps XON/XOFF off with
        // handshake none, so every byte counts.
        const std::size_t cr = reply.find('\r');
        peer.Send(reply);
        ASSERT_TRUE(peer.AwaitSent());
        RealWaitUntil([&] { return ComBytesWaiting() >= i16(std::min<std::size_t>(reply.size(), 700)); }, 2000);
        MachineErrorState = 0;
        ComError = 0;
        std::string got;
        const bool ok = PcncReadReply(got);
        ASSERT_LE(got.size(), 255u);
        if (cr < 255) {
            EXPECT_TRUE(ok) << k;
            EXPECT_EQ(got, reply.substr(0, cr + 1)) << k;
        } else {
            EXPECT_FALSE(ok) << k;
            EXPECT_EQ(MachineErrorState, u16((kComNoReply << 8) + 3)) << k;
        }
        ComPurgeInput();
    }
    MachineErrorState = 0;
}

}  // namespace
}  // namespace quor::test

// The Kuhlmann driver (machine type 5) through the machine operations,
// against the controller simulator on a pseudo-terminal as port 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TextDriverTestSupport.h"
#include "machine/ComPort.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineOps.h"

namespace quor::test {
namespace {

const std::string kKuhlTestConnectHead = std::string(30, '\x04') + " GN ZD " +
                                         "100.00000 100.00000 100.00000 100.00000\r\n" +
                                         "300.000 200.000 80.000 300.000\r\n" + "\x03 OS";
const std::string kKuhlTestConnectTail = "OEKD 100.00000 100.00000 100.00000 100.00000 3 1000\r\n"
                                         "KS FK9A FK8A KB 0 0 R 0\r\nVV\r\n";

class KuhlmannTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        sim.Attach(peer);
        setup = TextDriverSetup(kMachineKuhlmann);
        SetArcTolerance(0.0f);
        SetMachineDriver(kMachineKuhlmann, &KuhlmannDriver());
        MachineErrorState = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        KuhlFreeState();
        CloseComPort();
        SetMachineDriver(kMachineKuhlmann, nullptr);
        MachineErrorState = 0;
        PtyPortTest::TearDown();
    }
    // What the controller received once it ends with tail.
    std::string ReceivedEndingWith(const std::string& tail, std::size_t minSize = 0) {
        RealWaitUntil([&] {
            const std::string r = sim.Received();
            return r.size() >= std::max(minSize, tail.size()) &&
                   r.compare(r.size() - tail.size(), tail.size(), tail) == 0;
        });
        return sim.Received();
    }
    // The depths of the "Z" moves before each probe query.
    std::vector<f64> ProbedDepths() {
        std::vector<f64> out;
        const std::string r = sim.Received();
        std::size_t at = 0;
        while ((at = r.find("LI 5 ", at)) != std::string::npos) {
            std::size_t z = r.rfind("Z ", at);
            while (z != std::string::npos && z > 0 && r[z - 1] != ' ' && r[z - 1] != '\n') z = r.rfind("Z ", z - 1);
            z -= 1;
            const std::size_t end = r.find("\r\n", z + 1);
            const std::vector<std::string> words = [&] {
                std::vector<std::string> w;
                std::string cur;
                for (char ch : r.substr(z + 3, end - z - 3)) {
                    if (ch == ' ') {
                        w.push_back(cur);
                        cur.clear();
                    } else {
                        cur += ch;
                    }
                }
                w.push_back(cur);
                return w;
            }();
            out.push_back(-std::stod(words.at(2)));
            at += 5;
        }
        return out;
    }
    KuhlSim sim;
    TMachineSetup setup;
};

// The status reply decides whether the reference handshake runs: "B" CR LF
// at its end skips it; otherwise the controller's number divided by 3 and
// the reference text go back.
TEST_F(KuhlmannTest, ConnectWithAndWithoutReference) {
    for (bool referenced : {true, false}) {
        sim.SetReferenced(referenced);
        const std::size_t before = sim.Received().size();
        MachineOpen(setup);
        EXPECT_EQ(MachineErrorState, 0);
        EXPECT_EQ(ComNoticeDelay, 2000);
        MachineClose(setup);
        const std::string handshake = referenced ? "" : "OX 411.50\r\n111111111111111  1\r\n";
        const std::string want = kKuhlTestConnectHead + handshake + kKuhlTestConnectTail + "FK8A FK9A ";
        EXPECT_EQ(ReceivedEndingWith("FK8A FK9A ", before + want.size()).substr(before), want) << referenced;
    }
}

TEST(KuhlSpeedCode, TableAsGiven) {
    const std::vector<std::pair<f64, int>> cases = {
        {0, 0},       {7200, 0},     {7201, 1},     {18000, 85},   {18200, 85},   {18201, 86},
        {44700, 121}, {44701, 123},  {45000, 123},  {48700, 123},  {48701, 124},  {58500, 126},
        {58501, 127}, {100000, 127}, {16600, 80},   {16801, 81}};
    for (const auto& [rpm, code] : cases) EXPECT_EQ(KuhlSpeedCode(rpm), code) << rpm;
}

TEST(KuhlTexts, NumbersOutputsAndWaits) {
    const std::vector<std::pair<f64, std::string>> numbers = {
        {12.5, "12.5"}, {12.0, "12"}, {-0.5, "-0.5"}, {0.0, "0"}, {-0.0, "0"}, {-0.0004, "0"},
        {1.23456, "1.235"}, {300, "300"}, {-12345.675, "-12345.675"}};
    for (const auto& [v, t] : numbers) EXPECT_EQ(KuhlNumberText(v), t) << v;
    EXPECT_EQ(KuhlOutputText(8, true), "FK8E ");
    EXPECT_EQ(KuhlOutputText(9, false), "FK9A ");
    EXPECT_EQ(KuhlWaitText(1), "FT 1.00 ");
    EXPECT_EQ(KuhlWaitText(0.5), "FT 0.50 ");
    EXPECT_EQ(KuhlWaitText(12.25), "FT 12.25 ");
}

// Speeds, spindle, feeds, moves, tool changes and the close.
TEST_F(KuhlmannTest, JobCommands) {
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    const std::size_t before = ReceivedEndingWith("VV\r\n").size();
    MachineSetSpindleSpeed(setup, 100.0f);
    MachineSetSpindleSpeed(setup, 18000.0f);
    MachineSetSpindleSpeed(setup, 45000.0f);
    MachineSetSpindleSpeed(setup, 60000.0f);
    MachineSpindleOn(setup);
    MachineMoveTo(setup, true, 1.0f, 2.0f, 0.0f);
    MachineMoveTo(setup, true, 1.005f, 2.0f, 0.0f);  // below one step: nothing, not even a feed
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 1.0f, 2.0f, 0.5f);
    MachineMoveTo(setup, false, 11.25f, 2.0f, 0.5f);
    MachineToolChange(3, setup);
    setup.ToolChangerPresent = 'J';
    MachineToolChange(4, setup);
    MachineSpindleOff(setup);
    setup.KuhlStopAtClose = 'J';
    MachineClose(setup);
    const std::string want = "FD 100\r\nFD 85\r\nFD 123\r\nFD 127\r\nFKT 11 E 3.00 0.00 FKSE\r\n"
                             "V 5\r\nZ 1 2 0\r\nV 1.2\r\nZ 1 2 -0.5\r\nZ 11.25 2 -0.5\r\nWZ 3\nFKSA\r\n"
                             "FK8A FK9A STOP";
    EXPECT_EQ(ReceivedEndingWith("STOP").substr(before), want);
}

// Pause and resume, tool release and clamp.
TEST_F(KuhlmannTest, PauseResumeAndToolHolder) {
    setup.SprayAtOpen = 'J';
    setup.KuhlPauseWaitsForInput = 'J';
    setup.SpindleRampTime = 2.5f;
    MachineOpen(setup);
    const std::size_t before = ReceivedEndingWith("VV\r\nFK8E ").size();
    MachinePause(setup);
    MachineResume(setup);
    MachineReleaseTool(setup);
    MachineClampTool(setup);
    MachineClose(setup);
    const std::string want = "FKSA\r\nFK8A FK9A FK7E FT 2.50 LW 1 0 3 "
                             "FKT 11 E 3.00 0.00 FKSE\r\nFK7A FK8E FT 2.50 LW 2 0 3 "
                             "FKSA\r\nFK6E FT 0.50 FK6A FT 0.50 FK8A FK9A ";
    EXPECT_EQ(ReceivedEndingWith("FK6A FT 0.50 FK8A FK9A ").substr(before), want);
}

// A quarter circle leaves as one "AB" arc with a positive (counter-
// clockwise) sweep; the path the controller rebuilds stays on the circle.
TEST_F(KuhlmannTest, ArcsLeaveAsAB) {
    SetArcTolerance(0.01f);
    MachineOpen(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 20.0f, 0.0f, 0.5f);
    for (int i = 1; i <= 32; ++i) {
        const f64 a = 3.14159265358979 / 2 * i / 32;
        MachineMoveTo(setup, false, f32(20 * std::cos(a)), f32(20 * std::sin(a)), 0.5f);
    }
    MachineSpindleOff(setup);
    MachineClose(setup);
    const std::vector<std::string> lines = KuhlSimLines(ReceivedEndingWith("FKSA\r\nFK8A FK9A "));
    int arcs = 0;
    for (const auto& l : lines) arcs += l.rfind("AB ", 0) == 0;
    EXPECT_EQ(arcs, 1);
    const SimCuts cuts = KuhlSimRebuild(lines);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(cuts[0].back().x, 0.0, 0.01);
    EXPECT_NEAR(cuts[0].back().y, 20.0, 0.01);
    for (const SimPoint& p : cuts[0]) EXPECT_NEAR(std::hypot(p.x, p.y), 20.0, 0.011);
}

// Tool-length probing: steps of 2, 0.5, 0.1, 0.02 and 0.005 mm; contact at
// 3.3 mm gives 3.3 within 0.005; no contact within the travel is -1 with
// kind 8; a silent controller is -1 with the transport kind.
TEST_F(KuhlmannTest, Probing) {
    setup.SensorDepth = 0;
    sim.SetSurfaceDepth(3.3);
    MachineOpen(setup);
    const f32 length = MachineProbeZ(setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_NEAR(length, 3.3, 0.005);
    const std::vector<f64> depths = ProbedDepths();
    const std::vector<f64> head = {2, 4, 2.5, 3, 3.5, 3.1, 3.2, 3.3};
    ASSERT_GE(depths.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_NEAR(depths[i], head[i], 1e-9) << i;
    EXPECT_TRUE(RealWaitUntil([&] { return sim.Depth() == 0.0; }));  // back up at the end
    EXPECT_NE(sim.Received().find("V 1\r\nZ 100 50 -2\r\nLI 5 "), std::string::npos);  // the probing feed
    MachineClose(setup);

    sim.SetSurfaceDepth(1e9);
    MachineOpen(setup);
    const std::size_t queriesBefore = sim.Queries();
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
    EXPECT_EQ(MachineErrorState, 8);
    EXPECT_EQ(sim.Queries() - queriesBefore, 25);  // 25 steps of 2 mm up to 50 mm
    MachineErrorState = 0;
    MachineClose(setup);

    MachineOpen(setup);
    ComTimeoutGrace = 300;  // a real wait before silence counts, short for the silent cases
    sim.SetFault(KuhlSim::Fault::Silent);
    EXPECT_EQ(MachineProbeZ(setup), -1.0f);
    EXPECT_EQ(MachineErrorState, u16((kComNoReply << 8) + kMachineErrorTransport));
    MachineClose(setup);
}

// Every way a controller can fail to answer ends the connect with one
// transport error, no hang, and the safe end while the line works.
TEST_F(KuhlmannTest, FaultsAtConnect) {
    struct Case {
        KuhlSim::Fault fault;
        u16 state;
        bool lineWorks;
    };
    const std::vector<Case> cases = {
        {KuhlSim::Fault::Silent, u16((kComNoReply << 8) + 3), true},
        {KuhlSim::Fault::Garbage, u16((kComNoReply << 8) + 3), true},
        {KuhlSim::Fault::LongReply, u16((kComNoReply << 8) + 3), true},
        {KuhlSim::Fault::HangUp, u16((kComNotOpen << 8) + 3), false},
    };
    ComTimeoutGrace = 300;  // a real wait before silence counts, short for the silent cases
    for (const Case& c : cases) {
        PtyPeer p2;
        KuhlSim s2;
        p2.MapPort(kPeerPort);
        s2.Attach(p2);
        s2.SetFault(c.fault);
        MachineOpen(setup);
        EXPECT_EQ(MachineErrorState, c.state) << int(c.fault);
        // Nothing after the failed query: no handshake, no step data.
        EXPECT_EQ(s2.Received().find("KD "), std::string::npos);
        MachineClose(setup);
        EXPECT_EQ(MachineErrorState, c.state);
        MachineErrorState = 0;
        if (c.lineWorks) {
            EXPECT_TRUE(RealWaitUntil([&] {
                const std::string r = s2.Received();
                return r.size() > 16 && r.substr(r.size() - 16) == "FKSA\r\nFK8A FK9A ";
            })) << ::testing::PrintToString(s2.Received());
        }
        EXPECT_FALSE(ComPortIsOpen());
        p2.SetResponder(nullptr);
    }
    // Esc during the wait for a silent controller.
    peer.MapPort(kPeerPort);
    sim.SetFault(KuhlSim::Fault::Silent);
    ScheduleComEsc(1000);
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, u16((104 << 8) + 3));
    ScheduleComEsc(0);
    MachineClose(setup);
}

// Abort sends its own end, drops the collected run and the state; the
// close after it only switches the outputs off and closes the port.
TEST_F(KuhlmannTest, AbortThenClose) {
    SetArcTolerance(0.01f);
    MachineOpen(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 0.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 5.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 10.0f, 0.0f, 0.5f);
    const std::size_t before = ReceivedEndingWith("Z 0 0 -0.5\r\n").size();
    MachineAbort(setup);
    EXPECT_EQ(KuhlCurrentState(), nullptr);
    EXPECT_EQ(MachineDriverState, nullptr);
    MachineClose(setup);
    EXPECT_EQ(ReceivedEndingWith("\x1b O*A\nFK8A FK9A ").substr(before), "\x1b O*H\nFK8A FK9A \x1b O*A\nFK8A FK9A ");
    EXPECT_FALSE(ComPortIsOpen());
}

// The point read-out: three numbers make the point; fewer, or a reply
// that never ends, give an error and leave the record as it was.
TEST_F(KuhlmannTest, ReadPoint) {
    MachineOpen(setup);
    TVectorRecord r{};
    MachineReadPoint(r, setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_EQ(r.kind, 10);
    EXPECT_FLOAT_EQ(r.x, 1.5f);
    EXPECT_FLOAT_EQ(r.y, 2.5f);
    EXPECT_FLOAT_EQ(r.value, -3.25f);
    for (const char* reply : {"OT 1.5 2.5", "OT x y z"}) {
        sim.SetPoint(reply);
        TVectorRecord q{};
        q.kind = 77;
        MachineReadPoint(q, setup);
        EXPECT_EQ(MachineErrorState, u16((kComNoReply << 8) + 3)) << reply;
        EXPECT_EQ(q.kind, 77);
        MachineErrorState = 0;
    }
    sim.SetFault(KuhlSim::Fault::LongReply);
    TVectorRecord q{};
    MachineReadPoint(q, setup);
    EXPECT_EQ(MachineErrorState, u16((kComNoReply << 8) + 3));
    EXPECT_EQ(q.kind, 0);
    MachineErrorState = 0;
    MachineClose(setup);
}

}  // namespace
}  // namespace quor::test

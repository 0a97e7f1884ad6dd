// The vhf driver (machine type 4) through the machine operations, against
// the recorder on a pseudo-terminal as port 3, and in export mode into
// MKontr_vhf.DAT.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TextDriverTestSupport.h"
#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/VhfDriver.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

class VhfDriverTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        sim.Attach(peer);
        setup = TextDriverSetup(kMachineVhf);
        SetArcTolerance(0.01f);
        SetMachineDriver(kMachineVhf, &VhfDriver());
        MachineErrorState = 0;
        VhfInitPending = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        VhfFreeState();
        CloseComPort();
        SetMachineDriver(kMachineVhf, nullptr);
        MachineErrorState = 0;
        PtyPortTest::TearDown();
    }
    // The commands the recorder holds once the last one has arrived (and
    // at least count of them).
    std::vector<std::string> CommandsEndingWith(const std::string& last, std::size_t count = 0) {
        RealWaitUntil([&] {
            const auto c = sim.Commands();
            return !c.empty() && c.back() == last && c.size() >= count;
        });
        return sim.Commands();
    }
    VhfSim sim;
    TMachineSetup setup;
};

// A quarter circle milled after a rapid: feeds as "VS" (rapid "VS-"), the
// plunge as a Z move, the collected run as one "AA" whose angle is the
// negated sweep, and the run leaves before the spindle stops.
TEST_F(VhfDriverTest, QuarterCircleJobOnTheWire) {
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineSetFeedXY(setup, 20.0f);
    MachineSetSpindleSpeed(setup, 18000.0f);
    MachineSpindleOn(setup);
    MachineMoveTo(setup, true, 20.0f, 0.0f, 0.0f);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 20.0f, 0.0f, 0.5f);
    for (int i = 0; i <= 32; ++i) {
        const f64 a = 3.14159265358979 / 2 * i / 32;
        MachineMoveTo(setup, false, f32(20 * std::cos(a)), f32(20 * std::sin(a)), 0.5f);
    }
    MachineSpindleOff(setup);
    MachineClose(setup);
    EXPECT_EQ(MachineErrorState, 0);
    const std::vector<std::string> want = {"RV18000", "RM1",  "VS-100000",  "A32000,0,0",
                                           "VS20000", "ZA50", "AA0,0,-90", "RM0"};
    EXPECT_EQ(CommandsEndingWith("RM0", want.size()), want);
    const SimCuts cuts = VhfSimRebuild(sim.Commands(), 0.01, 0.01, 0.01);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(cuts[0].back().x, 0.0, 1e-6);
    EXPECT_NEAR(cuts[0].back().y, 20.0, 1e-6);
    for (const SimPoint& p : cuts[0]) EXPECT_NEAR(std::hypot(p.x, p.y), 20.0, 1e-6);
}

// Tool changes, repeated rapids and the thresholds of a straight move.
TEST_F(VhfDriverTest, ToolChangeRapidsAndThresholds) {
    SetArcTolerance(0.0f);  // every move straight to the wire
    MachineOpen(setup);
    MachineSetSpindleSpeed(setup, 12000.0f);
    MachineToolChange(1, setup);
    MachineToolChange(0, setup);
    MachineMoveTo(setup, true, 1.0f, 2.0f, 0.0f);
    MachineMoveTo(setup, true, 5.0f, 2.0f, 0.0f);  // unchanged rapid speed: no second "VS-"
    MachineSetFeedXY(setup, 10.0f);
    MachineMoveTo(setup, false, 5.0f, 7.0f, 0.0f);
    MachineMoveTo(setup, false, 5.004f, 7.0f, 0.0f);  // within the minimum move: nothing
    MachineMoveTo(setup, false, 5.008f, 7.0f, 0.0f);  // beyond it, but less than a step in X
    MachineMoveTo(setup, false, 6.0f, 8.0f, 1.0f);
    MachineSpindleOff(setup);
    MachineClose(setup);
    const std::vector<std::string> want = {
        "RV12000", "RM0", "SP0,1", "!H0", "!H0", "RM1", "RV12000", "RM0", "SP", "!H0", "!H0", "RM1", "RV12000",
        "VS-100000", "A3100,200,0", "XA500", "VS10000", "YA700", "ZA0", "A3600,800,100", "RM0"};
    EXPECT_EQ(CommandsEndingWith("RM0", want.size()), want) << ::testing::PrintToString(sim.Commands());
}

// After an arc the threshold of a straight move is one motor step per axis,
// not the minimum move.
TEST_F(VhfDriverTest, ThresholdAfterAnArcIsOneStep) {
    MachineOpen(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 20.0f, 0.0f, 0.5f);
    for (int i = 1; i <= 16; ++i) {
        const f64 a = 3.14159265358979 / 4 * i / 16;
        MachineMoveTo(setup, false, f32(20 * std::cos(a)), f32(20 * std::sin(a)), 0.5f);
    }
    MachineSetFeedXY(setup, 30.0f);  // a feed change sends the run
    const f32 ex = f32(20 * std::cos(3.14159265358979 / 4)), ey = f32(20 * std::sin(3.14159265358979 / 4));
    MachineMoveTo(setup, false, ex + 0.008f, ey, 0.5f);  // below one step after the arc: nothing
    MachineMoveTo(setup, false, ex + 0.02f, ey, 0.5f);
    MachineSpindleOff(setup);
    MachineClose(setup);
    const auto c = CommandsEndingWith("RM0");
    ASSERT_GE(c.size(), 4u) << ::testing::PrintToString(c);
    EXPECT_EQ(c[c.size() - 4].substr(0, 2), "AA");
    EXPECT_EQ(c[c.size() - 3], "VS30000");
    EXPECT_EQ(c[c.size() - 2], "XA" + std::to_string(std::lround((f64(ex) + 0.02) / 0.01)));
}

// The angle text of "AA": width 9, 4 decimals, zeros cut at the fixed places.
TEST(VhfAngleText, Table) {
    const f64 deg = 0.017453292519943295;
    const std::vector<std::pair<f64, std::string>> cases = {
        {-90 * deg, "90"}, {-45.5 * deg, "45.5"}, {90 * deg, "-90"}, {-123.4567 * deg, "123.4567"},
        {-0.25 * deg, "0.25"}, {-359.9999 * deg, "359.9999"}, {-100 * deg, "100"}, {-12.3 * deg, "12.3"}};
    for (const auto& [sweep, text] : cases) EXPECT_EQ(VhfAngleText(sweep), text) << sweep / deg;
}

// Pause and resume around an operator's action: the run leaves first, the
// spindle stops, and starts again on resume only when it ran.
TEST_F(VhfDriverTest, PauseStopsTheSpindle) {
    MachineOpen(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineSpindleOn(setup);
    MachineMoveTo(setup, false, 0.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 10.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 20.0f, 0.0f, 0.5f);
    MachinePause(setup);
    MachineResume(setup);
    MachineSpindleOff(setup);
    MachinePause(setup);
    MachineResume(setup);
    MachineClose(setup);
    const std::vector<std::string> want = {"RM1", "VS20000", "A30,0,50", "XA2000", "RM0", "RM1", "RM0", "RM0"};
    EXPECT_EQ(CommandsEndingWith("RM0", want.size()), want);
}

// The last contour's run is milled at close, with the outputs switched off
// after it.
TEST_F(VhfDriverTest, CloseSendsThePendingRun) {
    setup.SprayAtOpen = 'J';
    setup.SuctionAtOpen = 'J';
    MachineOpen(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 0.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 10.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 10.0f, 10.0f, 0.5f);
    MachineClose(setup);
    const std::vector<std::string> want = {"!O3,1", "!O1,1", "VS20000", "A30,0,50", "XA1000", "YA1000",
                                           "!O3,0", "!O1,0"};
    EXPECT_EQ(CommandsEndingWith("!O1,0", want.size()), want);
}

// A stop set by the caller (kind 5) blocks the moves, but the safe end at
// close still stops the spindle and switches the outputs off.
TEST_F(VhfDriverTest, SafeEndAfterAStop) {
    setup.SprayAtOpen = 'J';
    MachineOpen(setup);
    MachineSpindleOn(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 0.0f, 0.0f, 0.5f);
    MachineMoveTo(setup, false, 10.0f, 0.0f, 0.5f);
    MachineErrorState = 5;
    MachineMoveTo(setup, false, 10.0f, 10.0f, 0.5f);
    MachineClose(setup);
    EXPECT_EQ(MachineErrorState, 5);
    const std::vector<std::string> want = {"!O3,1", "RM1", "VS20000", "A30,0,50", "RM0", "!O3,0"};
    EXPECT_EQ(CommandsEndingWith("!O3,0", want.size()), want);
    EXPECT_FALSE(ComPortIsOpen());
}

// A lost line ends the job with the transport kind (detail 8) and nothing
// more is tried; no hang, no crash at close.
TEST_F(VhfDriverTest, HangUpEndsWithTransportError) {
    SetArcTolerance(0.0f);
    MachineOpen(setup);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 0.0f, 0.0f, 0.5f);
    ASSERT_TRUE(RealWaitUntil([&] { return sim.Commands().size() >= 2; }));
    peer.HangUp();
    for (int i = 0; i < 50 && MachineErrorState == 0; ++i) MachineMoveTo(setup, false, f32(i), 5.0f, 0.5f);
    EXPECT_EQ(MachineErrorState, u16((kComNotOpen << 8) + kMachineErrorTransport));
    MachineClose(setup);
    EXPECT_EQ(VhfCurrentState(), nullptr);
}

// Port 0: the same commands as lines of MKontr_vhf.DAT, after the
// initialisation line.
TEST_F(VhfDriverTest, ExportModeWritesTheCommandFile) {
    setup.Com.Port = 0;
    VhfInitPending = 1;
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, true, 20.0f, 0.0f, 0.0f);
    MachineSetFeedXY(setup, 20.0f);
    MachineMoveTo(setup, false, 20.0f, 0.0f, 0.5f);
    for (int i = 0; i <= 32; ++i) {
        const f64 a = 3.14159265358979 / 2 * i / 32;
        MachineMoveTo(setup, false, f32(20 * std::cos(a)), f32(20 * std::sin(a)), 0.5f);
    }
    MachineClose(setup);
    EXPECT_EQ(VhfInitPending, 0);
    EXPECT_EQ(ReadAll(RunPath("MKontr_vhf.DAT")),
              "Steuerungs-Initialisierung\r\nVS-100000;\r\nA32000,0,0;\r\nVS20000;\r\nZA50;\r\nAA0,0,-90;\r\n");
    EXPECT_TRUE(peer.Received().empty());
}

// VHF.DEV: comments in braces (ended by "}", CR or LF) and blanks are not
// sent; other bytes go as they are; a file above 1 MB is refused; a missing
// file is reported and the connect goes on.
TEST_F(VhfDriverTest, InitialisationFile) {
    BoxRecorder boxes;
    struct Case {
        std::string file;
        std::string sent;
        bool sendsAll;
    };
    const std::vector<Case> cases = {
        {"{vhf set-up}\r\nVS 1000;\r\n{speed}RV 0 ;\r\n", "\r\nVS1000;\r\nRV0;\r\n", true},
        {"{a}}X {b\rY\n", "}XY\n", true},
        {std::string("A\x01\xff\x00;", 5) + "{open comment\x01", std::string("A\x01\xff\x00;", 5), true},
        {"", "", true},
        {"{only a comment", "", true},
        {std::string(2500, 'X') + ";", std::string(2500, 'X') + ";", true},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("VHF.DEV"), c.file);
        VhfInitPending = 1;
        const std::size_t before = peer.Received().size();
        MachineOpen(setup);
        EXPECT_EQ(MachineErrorState, 0);
        MachineSpindleOff(setup);  // a marker after the file
        MachineClose(setup);
        ASSERT_TRUE(RealWaitUntil([&] { return peer.Received().size() == before + c.sent.size() + 4; }))
            << ::testing::PrintToString(peer.Received().substr(before));
        EXPECT_EQ(peer.Received().substr(before), c.sent + "RM0;");
        EXPECT_EQ(VhfInitPending, 0);
    }
    // Above the limit: refused with a message, sent at the next connect
    // when the file is mended.
    WriteAll(RunPath("VHF.DEV"), std::string(kVhfInitFileLimit + 1, 'Y'));
    VhfInitPending = 1;
    boxes.Clear();
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    MachineClose(setup);
    EXPECT_EQ(VhfInitPending, 1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgVhfInitFileName, -39) + " " + MessageText(kMsgVhfInitTooLarge, -39));
    // Missing: the box names the file, the connect goes on.
    std::remove(RunPath("VHF.DEV").c_str());
    boxes.Clear();
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    MachineClose(setup);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Init file VHF.DEV ", 0), 0u) << boxes.Texts()[0];
    // Sent at every connect only when the setup asks for it.
    WriteAll(RunPath("VHF.DEV"), "IN;");
    VhfInitPending = 0;
    const std::size_t before = peer.Received().size();
    MachineOpen(setup);
    MachineClose(setup);
    setup.ZeroAtConnect = 'J';
    MachineOpen(setup);
    MachineSpindleOn(setup);
    MachineClose(setup);
    ASSERT_TRUE(RealWaitUntil([&] { return peer.Received().size() == before + 7; }));
    EXPECT_EQ(peer.Received().substr(before), "IN;RM1;");
}

// The notes of the machine type: 3159..3168 joined by blanks, an empty
// line, 3169, then 3170..3176 joined by blanks.
TEST_F(VhfDriverTest, SetupNotesLayout) {
    BoxRecorder boxes;
    const std::string notes = VhfSetupNotes();
    auto t = [](i16 n) {
        std::string s = MessageText(n, -39);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    std::string want;
    for (i16 n = 3159; n <= 3167; ++n) want += t(n) + " ";
    want += t(3168) + "\r\n\r\n" + t(3169) + "\r\n";
    for (i16 n = 3170; n <= 3175; ++n) want += t(n) + " ";
    want += t(3176);
    EXPECT_EQ(notes, want);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], want);
    EXPECT_LT(notes.size(), 1024u);
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

using VhfGeoContour = std::vector<std::array<f64, 2>>;

void VhfGeoArc(VhfGeoContour& c, f64 cx, f64 cy, f64 r, f64 fromDeg, f64 toDeg, f64 stepDeg) {
    const int n = std::max(1, int(std::lround(std::fabs(toDeg - fromDeg) / stepDeg)));
    for (int i = 0; i <= n; ++i) {
        const f64 a = (fromDeg + (toDeg - fromDeg) * i / n) * 3.14159265358979323846 / 180;
        if (i == 0 && !c.empty()) continue;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

// The job's contours: a 72-gon circle, a rounded rectangle and text strokes
// (an "S" of two arcs and an "L").
std::vector<VhfGeoContour> VhfGeoJob() {
    std::vector<VhfGeoContour> job(4);
    VhfGeoArc(job[0], 50, 50, 20, 0, 360, 5);
    VhfGeoContour& r = job[1];
    r.push_back({15, 100});
    VhfGeoArc(r, 65, 105, 5, -90, 0, 10);
    VhfGeoArc(r, 65, 125, 5, 0, 90, 10);
    VhfGeoArc(r, 15, 125, 5, 90, 180, 10);
    VhfGeoArc(r, 15, 105, 5, 180, 270, 10);
    VhfGeoArc(job[2], 120, 58, 8, 0, 270, 5);
    VhfGeoArc(job[2], 120, 42, 8, 90, -180, 5);
    job[3] = {{140, 66}, {140, 34}, {156, 34}};
    return job;
}

// The path the recorder rebuilds stays within the arc tolerance of the
// job's points, and within 1.5 times it (the radius factor of the segment
// midpoint test for radii 5..50 mm) of the job's polyline, both measured
// by shapely; at least the circle's and the "S"'s arcs left as "AA".
TEST_F(VhfDriverTest, RebuiltPathMatchesTheJob) {
    const f32 tol = 0.02f;
    SetArcTolerance(tol);
    for (int a = 0; a < 3; ++a) setup.MmPerStep[a] = 0.001f;
    const std::vector<VhfGeoContour> job = VhfGeoJob();
    MachineOpen(setup);
    for (const auto& c : job) {
        MachineMoveTo(setup, true, f32(c[0][0]), f32(c[0][1]), 0.0f);
        MachineSetFeedXY(setup, 20.0f);
        for (const auto& p : c) MachineMoveTo(setup, false, f32(p[0]), f32(p[1]), 0.5f);
        MachineMoveTo(setup, true, f32(c.back()[0]), f32(c.back()[1]), 0.0f);
    }
    MachineSpindleOff(setup);
    MachineClose(setup);
    const std::vector<std::string> commands = CommandsEndingWith("RM0");
    int arcs = 0;
    for (const auto& c : commands) arcs += c.rfind("AA", 0) == 0;
    EXPECT_GE(arcs, 4);
    EXPECT_LT(commands.size(), 60u);
    const SimCuts cuts = VhfSimRebuild(commands, 0.001, 0.001, 0.001);
    ASSERT_EQ(cuts.size(), job.size());
    std::string text;
    for (std::size_t k = 0; k < job.size(); ++k) {
        text += "job ";
        for (const auto& p : job[k]) text += std::to_string(p[0]) + " " + std::to_string(p[1]) + ";";
        text += "\npath ";
        for (const auto& p : cuts[k]) text += std::to_string(p.x) + " " + std::to_string(p.y) + ";";
        text += "\n";
    }
    WriteAll(RunPath("paths.txt"), text);
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/machine/path_hausdorff.py' '" +
                            RunPath("paths.txt") + "'";
    std::vector<std::pair<f64, f64>> d;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        f64 a = 0, b = 0;
        while (std::fscanf(p, "%lf %lf", &a, &b) == 2) d.emplace_back(a, b);
        EXPECT_EQ(pclose(p), 0);
    }
    ASSERT_EQ(d.size(), job.size());
    for (std::size_t k = 0; k < d.size(); ++k) {
        EXPECT_LE(d[k].first, tol + 0.002) << k;
        EXPECT_LE(d[k].second, 1.5 * tol + 0.002) << k;
    }
}

}  // namespace
}  // namespace quor::test

// The laser engraver output: golden command streams into a command file, the
// same bytes to a recorder on a pseudo-terminal, the safe end after Esc,
// a laser that falls silent, answers garbage or hangs up, and points outside
// the working area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PlotterOutputSupport.h"
#include "exchange/LaserOutputCommands.h"
#include "foundation/files/FileChannels.h"
#include "support/PtyPeer.h"
#include "support/Recorders.h"

namespace quor {
namespace {

// Runs LaserOutput on small hand-built record files and checks the exact bytes that come out.
// SetUp stores two laser stations, limits the area to 600 by 300 and selects the file route. A
// test then writes its records with Job and sends them through FileBytes into a file or, after
// UseSerial, to the pseudo-terminal peer. The file bytes are the reference for the serial runs, so
// a test takes them before it switches the route or installs an Esc hook that fires. Hook, limits
// and stored settings outlive a call, which is why SetUp sets them again for every test.
TLaserStation LaserTestStation(f32 speed, f32 lc) {
    TLaserStation s{};
    s.SpeedVL = speed;
    s.SpeedVS = 0.25f;
    s.AV = 2;
    s.AC = 3;
    s.CA = 12.5f;
    s.CM = 1;
    s.LC = lc;
    s.LF = 1000;
    s.LP = 55.5f;
    s.TA = 100;
    s.TB = 2000;
    s.TC = 1.5f;
    s.ED3 = 1;
    s.ED14 = 1;
    return s;
}

// Splits the stream at CR LF and drops the separators. A last piece without its CR LF is kept with
// a marker in front that no command matches, so a stream cut off in mid-line fails the comparison
// instead of passing unnoticed.
std::vector<std::string> LaserLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back("<unterminated>" + text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Every line is one two-letter command with an integer argument list.
void ExpectLaserCommands(const std::vector<std::string>& lines) {
    // The argument list is optional, which lets PU and CM through, while a decimal point, a blank
    // or a word such as nan fails the match.
    static const std::regex cmd("[A-Z]{2}(-?[0-9]+(,-?[0-9]+)*)?");
    for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, cmd)) << l;
}

std::vector<std::string> BlockLines(const TLaserStation& s, i16 type) {
    return LaserLines(SendLaserStationBlock(s, type));
}

class LaserOutputTest : public test::PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        test::ResetPlotterTestState();
        LaserEscPressed = [] { return false; };
        // The upper y limit also sets the flip of the axis: the machine gets 300 minus y. At the
        // Speedy's 200 steps a unit, y 0 becomes 60000 and y 10 becomes 58000.
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 600, 300};
        TLaserSettings s{};
        ReadLaserSettings(s);
        s.Stations[0] = LaserTestStation(0.5f, 12.34f);
        // Entry 0 is in force when a job starts; entry 2 is the one a 128 record with the value 2
        // selects. Their speeds and LC values differ, so the change of station shows in the
        // stream.
        s.Stations[2] = LaserTestStation(0.1f, 50.0f);
        WriteLaserSettings(s);
        test::EditPlotterSettings([](TPlotterSettings& p) { p.Route = 'J'; });
    }
    void TearDown() override {
        // The hook is global. Without this line a lambda that has counted up to Esc would go on
        // stopping the jobs of later tests.
        LaserEscPressed = EscPressed;
        test::RestorePlotterHooks();
        PtyPortTest::TearDown();
    }
    void Job(const std::vector<TVectorRecord>& recs) { test::WritePlotterJobFile(RunPath("VekAR1.TMP"), recs); }
    // Needs the file route J, so a test that has called UseSerial stores J again first. A failed
    // run is reported here but does not end the test.
    std::string FileBytes(i16 type) {
        EXPECT_TRUE(LaserOutput("VekAR1.TMP", type, "OUT.LAS"));
        return ReadAll(RunPath("OUT.LAS"));
    }
    void UseSerial() {
        test::EditPlotterSettings([](TPlotterSettings& p) {
            p.Route = 'N';
            p.ComPort = u8(test::kPeerPort);
            p.Handshake = 4;
        });
        test::SetComLines(false, false);
    }
};

TEST_F(LaserOutputTest, StationBlockValuesAndMachineDifferences) {
    const TLaserStation s = LaserTestStation(0.5f, 12.34f);
    const std::vector<std::string> speedy = BlockLines(s, kLaserSpeedy);
    // The speed is scaled for the machine, 0.5 giving VL100000. CA, LC, LP and TC go out in
    // hundredths, so 12.34 becomes 1234 and 1.5 becomes 150, while LF, TA and TB keep their values
    // and CM takes no argument.
    const std::vector<std::string> speedyWant = {"VL100000", "VS50000", "AX9", "AY4", "AV2", "AC3", "CA1250", "CM",
                                                 "LC1234",  "LF1000",  "LP5550", "TA100", "TB2000", "TC150", "ED3",
                                                 "EO4"};
    EXPECT_EQ(speedy, speedyWant);
    const std::vector<std::string> pro = BlockLines(s, kLaserProfessional);
    ASSERT_EQ(pro.size(), 18u);
    EXPECT_EQ(pro[0], "VL477555");
    EXPECT_EQ(pro[2], "AX3");
    EXPECT_EQ(pro[3], "AY3");
    EXPECT_EQ(pro[16], "EO13");
    EXPECT_EQ(pro[17], "ED14");
    // Speeds beyond the ceiling are held at it.
    EXPECT_EQ(BlockLines(LaserTestStation(1.0f, 0), kLaserSpeedy)[0], "VL200000");
    // This is the case that really meets the ceiling: 0.5 gave VL477555, so 1.0 would come to
    // about 955110 and is cut to 955000. The Speedy's 200000 is just twice its value for 0.5.
    EXPECT_EQ(BlockLines(LaserTestStation(1.0f, 0), kLaserProfessional)[0], "VL955000");
    EXPECT_EQ(LaserMachineName(1), "Trotec Speedy");
    EXPECT_EQ(LaserMachineName(2), "Trotec Professional");
    EXPECT_EQ(LaserMachineName(0), "unknown");
}

TEST_F(LaserOutputTest, CommandFileHoldsTheGoldenStream) {
    // The third record adds no PA: 10.002 * 200 is 2000.4 and 299.999 * 200 is 59999.8, which
    // round to the step already reached. The second 128 record names the station already in force
    // and adds no block, and the 157 record sends nothing.
    Job({test::PlotterRec(11, 0, 0), test::PlotterRec(10, 10, 0), test::PlotterRec(10, 10.002f, 0.001f),
         test::PlotterRec(128, 2, 0), test::PlotterRec(10, 10, 10), test::PlotterRec(128, 2, 0),
         test::PlotterRec(157, 0, 0, 3), test::PlotterRec(11, 20, 10), test::PlotterRec(12, 30, 10, 0.5f)});
    const std::vector<std::string> lines = LaserLines(FileBytes(kLaserSpeedy));
    ExpectLaserCommands(lines);
    std::vector<std::string> want = {"IN", "AP"};
    // The values inside a block are pinned by the station block test; what counts here is the
    // place. The first block follows IN and AP, the second stands before the first stroke drawn
    // with the new station.
    for (const std::string& l : BlockLines(LaserTestStation(0.5f, 12.34f), kLaserSpeedy)) want.push_back(l);
    want.insert(want.end(), {"PU", "PA0,60000", "PD", "PA2000,60000"});
    for (const std::string& l : BlockLines(LaserTestStation(0.1f, 50.0f), kLaserSpeedy)) want.push_back(l);
    want.insert(want.end(), {"PA2000,58000", "PU", "PA4000,58000", "PD", "PA6000,58000", "PU", "VS200000", "PA0,0",
                             "EO3", "EO4", "EC"});
    EXPECT_EQ(lines, want);
    TLaserSettings s{};
    ReadLaserSettings(s);
    EXPECT_EQ(s.MachineType, kLaserSpeedy);
}

TEST_F(LaserOutputTest, ClampingOffsetAndArcCommand) {
    TLaserSettings s{};
    ReadLaserSettings(s);
    s.ClampX = 5;
    s.ClampY = 10;
    WriteLaserSettings(s);
    // A half circle about (10, 300) after the move, from (15, 300).
    Job({test::PlotterRec(11, 10, 10), test::PlotterRec(19, 10, 300, 3.14159265f), test::PlotterRec(10, 0, 10)});
    // The arc record is already in machine coordinates; only the points move.
    const std::vector<std::string> lines = LaserLines(FileBytes(kLaserProfessional));
    ExpectLaserCommands(lines);
    // The Professional has 955.11 steps a unit. With the clamp offset, x is (10 + 5) * 955.11 =
    // 14326.65, rounded to 14327, and y is (300 - 10 + 10) * 955.11 = 286533.
    const auto at = std::find(lines.begin(), lines.end(), "PA14327,286533");
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(at[1], "PD");
    // The centre takes no clamp offset, so x 10 gives 9551. The angle is in hundredths of a
    // degree, pi becoming 18000. The arc ends at (5, 300), exactly where the offset puts the last
    // record's (0, 10).
    EXPECT_EQ(at[2], "AA9551,286533,18000");
    // The end point lies on the arc's end within a step: no extra PA.
    EXPECT_EQ(at[3], "PU");
}

TEST_F(LaserOutputTest, PointsOutsideTheWorkingAreaSendNothing) {
    // Besides a step past each edge there are two values that a careless range check misses: NaN,
    // for which both "below" and "above" are false, and 1e30, whose step count fits no integer
    // type.
    const struct {
        f32 x, y;
    } cases[] = {{-0.5f, 10}, {10, 300.5f}, {600.5f, 10}, {10, -1}, {std::numeric_limits<f32>::quiet_NaN(), 1},
                 {1e30f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // A file left by an earlier case would spoil the check for a missing one. The bad point
        // comes second, after a valid one, so that check also covers a partly written job.
        EraseIfExists(RunPath("OUT.LAS"));
        Job({test::PlotterRec(11, 0, 0), test::PlotterRec(10, c.x, c.y)});
        test::BoxRecorder boxes;
        EXPECT_FALSE(LaserOutput("VekAR1.TMP", kLaserSpeedy, "OUT.LAS"));
        EXPECT_EQ(CamError, 1);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0],
                  MessageText(2955, -kMessageTextLength) + " " + MessageText(1170, -kMessageTextLength));
        EXPECT_FALSE(std::filesystem::exists(RunPath("OUT.LAS")));
    }
}

TEST_F(LaserOutputTest, SerialLineGetsTheFileBytes) {
    Job({test::PlotterRec(11, 0, 0), test::PlotterRec(10, 10, 0), test::PlotterRec(128, 2, 0),
         test::PlotterRec(10, 10, 10)});
    for (i16 type : {kLaserSpeedy, kLaserProfessional}) {
        SCOPED_TRACE(type);
        test::EditPlotterSettings([](TPlotterSettings& p) { p.Route = 'J'; });
        const std::string ref = FileBytes(type);
        // The peer keeps everything it has received, so the second machine's stream starts at this
        // offset and the wait below asks for the total, not for the new bytes alone.
        const std::size_t before = peer.Received().size();
        UseSerial();
        ASSERT_TRUE(LaserOutput("VekAR1.TMP", type));
        ASSERT_TRUE(peer.AwaitReceived(before + ref.size(), 2000)) << peer.Received().size() << " of " << ref.size();
        EXPECT_EQ(peer.Received().substr(before), ref);
        ExpectLaserCommands(LaserLines(peer.Received().substr(before)));
    }
    EXPECT_FALSE(ComPortIsOpen());
}

TEST_F(LaserOutputTest, EscLiftsTheHeadAndSwitchesTheBeamOff) {
    std::vector<TVectorRecord> recs{test::PlotterRec(11, 0, 0)};
    // The y values alternate between 0 and 1 and x grows by one, so no two neighbours fall on the
    // same step and each record gives its own PA.
    for (int i = 1; i <= 300; ++i) recs.push_back(test::PlotterRec(10, f32(i), f32(i % 2)));
    Job(recs);
    const std::string ref = FileBytes(kLaserSpeedy);
    UseSerial();
    static int polls = 0;
    // The lambda captures nothing, so the counter has to be static, and a static is initialised
    // only once. This reset starts it at 0 again when the test is repeated in one process.
    polls = 0;
    LaserEscPressed = [] { return ++polls >= 100; };
    EXPECT_FALSE(LaserOutput("VekAR1.TMP", kLaserSpeedy));
    EXPECT_EQ(CamError, 1);
    const std::string tail = "PU\r\nVS200000\r\nPA0,0\r\nEO3\r\nEO4\r\nEC\r\n";
    ASSERT_TRUE(RealWaitUntil([&] { return peer.Received().ends_with(tail); }));
    const std::string got = peer.Received();
    EXPECT_LT(got.size(), ref.size());
    const std::string sent = got.substr(0, got.size() - tail.size());
    // What came before the end block must be a prefix of the complete job: Esc may shorten the
    // stream but not alter it.
    EXPECT_EQ(ref.substr(0, sent.size()), sent);
    EXPECT_FALSE(ComPortIsOpen());
}

// A laser that falls silent, answers garbage or hangs up 300 bytes into the
// output. The output waits for no reply, so silence and garbage change
// nothing: the whole stream arrives, the end block last. A hang-up stops
// it with the serial error box, once, and the port closed; nothing hangs.
TEST_F(LaserOutputTest, SilentErringOrLostLaser) {
    std::vector<TVectorRecord> recs{test::PlotterRec(11, 0, 0)};
    for (int i = 1; i <= 300; ++i) recs.push_back(test::PlotterRec(10, f32(i), f32(i % 2)));
    Job(recs);
    const std::string ref = FileBytes(kLaserSpeedy);
    UseSerial();
    enum class Fault { Silent, Garbage, HangUp };
    // The hang-up has to come last, since no later run could use the line.
    for (Fault f : {Fault::Silent, Fault::Garbage, Fault::HangUp}) {
        SCOPED_TRACE(int(f));
        const std::size_t before = peer.Received().size();
        // Shared because the responder outlives this statement and is copied into the peer; a new
        // counter for each fault makes the 300 bytes count from the start of that run.
        auto count = std::make_shared<std::size_t>(0);
        test::PtyPeer* line = &peer;
        peer.SetResponder([count, f, line](u8) -> std::string {
            if (f == Fault::Silent || ++*count < 300) return "";
            if (f == Fault::Garbage) return "\x07\xF3";
            line->RequestHangUp();
            return "";
        });
        test::BoxRecorder boxes;
        const bool done = LaserOutput("VekAR1.TMP", kLaserSpeedy);
        EXPECT_FALSE(ComPortIsOpen());
        if (f == Fault::HangUp) {
            EXPECT_FALSE(done);
            EXPECT_EQ(CamError, 1);
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{MessageText(1612, -kMessageTextLength)});
            break;  // the line is gone
        }
        EXPECT_TRUE(done);
        EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
        ASSERT_TRUE(peer.AwaitReceived(before + ref.size(), 5000)) << peer.Received().size() - before << " of " << ref.size();
        EXPECT_EQ(peer.Received().substr(before), ref);
    }
}

// Esc on the file route: the command file of an earlier run stays whole and
// nothing is left beside it.
TEST_F(LaserOutputTest, EscIntoAFileKeepsTheEarlierFile) {
    std::vector<TVectorRecord> recs{test::PlotterRec(11, 0, 0)};
    for (int i = 1; i <= 300; ++i) recs.push_back(test::PlotterRec(10, f32(i), f32(i % 2)));
    Job(recs);
    const std::string earlier = FileBytes(kLaserSpeedy);
    static int filePolls = 0;
    filePolls = 0;
    LaserEscPressed = [] { return ++filePolls >= 100; };
    EXPECT_FALSE(LaserOutput("VekAR1.TMP", kLaserSpeedy, "OUT.LAS"));
    EXPECT_EQ(CamError, 1);
    // The job is the same as before, so a stopped run that replaced the file would show up as a
    // shorter one.
    EXPECT_EQ(ReadAll(RunPath("OUT.LAS")), earlier);
    EXPECT_FALSE(std::filesystem::exists(RunPath("OUT.LAS.part")));
}

TEST_F(LaserOutputTest, PortThatDoesNotOpenSendsNothing) {
    // The line is appended, so the peer's own entry stays valid and the last check can show that
    // nothing was sent there instead.
    WriteAll(RunPath("ComPorts.txt"), ReadAll(RunPath("ComPorts.txt")) + "7=/dev/quor-no-such-port\n");
    Job({test::PlotterRec(11, 0, 0), test::PlotterRec(10, 10, 0)});
    test::EditPlotterSettings([](TPlotterSettings& p) {
        p.Route = 'N';
        p.ComPort = 7;
    });
    test::BoxRecorder boxes;
    EXPECT_FALSE(LaserOutput("VekAR1.TMP", kLaserSpeedy));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{MessageText(1612, -kMessageTextLength)});
    EXPECT_EQ(peer.Received(), "");
}

}  // namespace
}  // namespace quor

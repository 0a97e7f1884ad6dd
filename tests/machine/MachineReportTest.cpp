// The report of machine failures, the jog steps, the time estimate of a run
// and the mapping of drawing points onto the machine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineOps.h"
#include "machine/MachinePositions.h"
#include "machine/MachineReport.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

using MachineReport = RunDirTest;

std::string ReportText(i16 n) { return MessageText(n, -kMessageTextLength); }

TEST_F(MachineReport, EachStateGivesItsBoxOnceAndIsCleared) {
    const std::string travel = MessageText(877, -29);
    const struct {
        u16 state;
        const char* box;  // "error", "info" or "" for none
        std::string text;
    } cases[] = {
        {0x0303, "error", ReportText(835) + " 3"},
        // A controller that stopped answering is said, not swallowed.
        {0x0903, "error", ReportText(835) + " 9"},
        {0x0803, "error", ReportText(835) + " 8"},
        {0x6803, "", ""},  // the user's own Esc
        {0x0504, "info", ReportText(836) + "\r\nYMax > " + travel + "!"},
        {0x0104, "info", ReportText(836) + "\r\nXMin < 0!"},
        {0x0704, "info", ReportText(836)},
        {0x0001, "error", ReportText(28)},
        {0x0002, "error", ReportText(42)},
        {0x0005, "", ""},
        {0x0008, "error", ReportText(839)},
        {0x000A, "error", ReportText(1102)},
        {0x000B, "", ""},
        {0x0014, "error", ReportText(58)},
    };
    for (const auto& c : cases) {
        BoxRecorder boxes;
        MachineErrorState = c.state;
        ReportMachineError();
        EXPECT_EQ(MachineErrorState, 0) << std::hex << c.state;
        if (std::string(c.box).empty()) {
            EXPECT_TRUE(boxes.Boxes().empty()) << std::hex << c.state;
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u) << std::hex << c.state;
        EXPECT_EQ(boxes.Boxes()[0].text, c.text) << std::hex << c.state;
        EXPECT_EQ(boxes.Boxes()[0].caption == "Error", std::string(c.box) == "error") << std::hex << c.state;
    }
    // Every text of the report exists in the message file.
    for (i16 n : {28, 42, 58, 835, 836, 839, 877, 1102}) EXPECT_FALSE(ReportText(n).empty()) << n;
}

TEST_F(MachineReport, JogStepTable) {
    const f32 steps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    for (u8 k = 0; k < 16; ++k) EXPECT_EQ(JogStepSize(k), steps[k]) << int(k);
    EXPECT_EQ(JogStepSize(200), 1000.0f);
    EXPECT_EQ(JogStepSize(255), 1000.0f);
}

TEST_F(MachineReport, TimeEstimate) {
    TRunTimes t;
    // 10 % after 60 s: the early fraction is lengthened to about 0.1669.
    ASSERT_TRUE(EstimateRunTimes(10, 100, 60000, t));
    EXPECT_EQ(FormatRunTime(t.totalMs), "00:05:59");
    EXPECT_EQ(FormatRunTime(t.remainingMs), "00:04:59");
    EXPECT_EQ(FormatRunTime(t.elapsedMs), "00:01:00");
    // Past the middle the fraction is taken as it is.
    ASSERT_TRUE(EstimateRunTimes(75, 100, 3600000, t));
    EXPECT_EQ(FormatRunTime(t.totalMs), "01:20:00");
    // Done beyond the total is all done, never a negative remaining time.
    ASSERT_TRUE(EstimateRunTimes(130, 100, 60000, t));
    EXPECT_EQ(t.totalMs, 60000u);
    EXPECT_EQ(t.remainingMs, 0u);
    // Nothing to say at the very start, for no total and for broken values.
    EXPECT_FALSE(EstimateRunTimes(0.05f, 100, 60000, t));
    EXPECT_FALSE(EstimateRunTimes(10, 0, 60000, t));
    EXPECT_FALSE(EstimateRunTimes(std::numeric_limits<f32>::quiet_NaN(), 100, 60000, t));
    EXPECT_EQ(FormatRunTime(100u * 3600000u + 61000u), "100:01:01");
}

class MachineMapping : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultMachineSetupParams();
        setup = ReadMachineSetup();
        setup.ZeroPointIndex = 3;
        setup.ClampingEntries[2].X = 100;
        setup.ClampingEntries[2].Y = 50;
        setup.ClampingEntries[2].Z = 2;
        setup.ClampingEntries[2].CentreOnX = 'N';
        setup.ClampingEntries[2].CentreOnY = 'N';
        setup.Stations[4].Length = 30;  // station 5
        setup.ToolChangerLength = 77;      // what station 0 must not read
    }
    TMachineSetup setup;
};

TEST_F(MachineMapping, DrawingToMachine) {
    const struct {
        const char* letters;
        i16 station;
        u8 zeroPoint;
        char centre;
        f32 x, y, z;  // expected for the drawing point (1, 2, 3)
    } cases[] = {
        {"XYZ", 0, 3, 'N', 101, 52, 5},
        {"XYZ", 5, 3, 'N', 101, 52, 5 - 30},
        {"xyz", 0, 3, 'N', 99, 48, -1},
        {"YXZ", 0, 3, 'N', 102, 51, 5},
        {"yZx", 0, 3, 'N', 98, 53, 1},
        // Another letter leaves the variable as it was.
        {"X?Z", 0, 3, 'N', 101, 52, 5},
        // The centre options are the placement's business, not the mapping's.
        {"XYZ", 0, 3, 'J', 101, 52, 5},
        // A zero point index outside 1..20 uses entry 1 (all zero here).
        {"XYZ", 0, 0, 'N', 1, 2, 3},
        {"XYZ", 0, 21, 'N', 1, 2, 3},
    };
    for (const auto& c : cases) {
        TMachineSetup s = setup;
        for (int k = 0; k < 3; ++k) s.AxisAssign[k] = c.letters[k];
        s.SpindleStation = c.station;
        s.ZeroPointIndex = c.zeroPoint;
        s.ClampingEntries[2].CentreOnX = s.ClampingEntries[2].CentreOnY = c.centre;
        s.ClampingEntries[0] = TZeroPoint{};
        f32 x = 1, y = 2, z = 3;
        DrawingToMachine(s, x, y, z);
        EXPECT_FLOAT_EQ(x, c.x) << c.letters << " station " << c.station << " zero " << int(c.zeroPoint);
        EXPECT_FLOAT_EQ(y, c.y) << c.letters << " station " << c.station << " zero " << int(c.zeroPoint);
        EXPECT_FLOAT_EQ(z, c.z) << c.letters << " station " << c.station << " zero " << int(c.zeroPoint);
    }
    StoreLastPosition(setup, 1, 2);
    EXPECT_FLOAT_EQ(setup.LastX, 101);
    EXPECT_FLOAT_EQ(setup.LastY, 52);
}

TEST_F(MachineMapping, PlacementCentresTheJobWhenAsked) {
    TExtent2D job{};
    job.min = TQ2RRecord{1, 10, 20};
    job.max = TQ2RRecord{5, 50, 40};
    f32 dx = 0, dy = 0;
    JobPlacementOffset(setup, job, dx, dy);
    EXPECT_FLOAT_EQ(dx, 100);
    EXPECT_FLOAT_EQ(dy, 50);
    setup.ClampingEntries[2].CentreOnX = setup.ClampingEntries[2].CentreOnY = 'J';
    JobPlacementOffset(setup, job, dx, dy);
    // The middle of the job (30, 30) lands on the zero point (100, 50).
    EXPECT_FLOAT_EQ(30 + dx, 100);
    EXPECT_FLOAT_EQ(30 + dy, 50);
}

}  // namespace
}  // namespace quor::test

// The meter and day-log charts: field splitting with its limit, the
// consumption per day with its noon points and result lines, the two day
// logs with kept values and their fault boxes, and the commands writing
// the layer files and the result file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "utilities/DayLogGraphs.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilityToolCommands.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

// Checks the chart code in two steps: first the functions that turn lines of text into records,
// result lines and fault texts in memory, then the commands that read the logs from the run
// directory and write files. Expected positions go through Day and XOf: local midnight plus
// seconds, then the distance from the sensor origin divided by the scale. CamError is shared by
// the whole program, so the test that provokes an error also clears it.
constexpr f32 kScale = 43200.0f;  // 2 mm a day

// Subtracts before narrowing, so only the distance from the origin has to fit an i32, not the time
// itself.
f32 XOf(i64 t) { return f32(i32(t - kSensorTimeOrigin)) / kScale; }
i64 Day(int y, int m, int d) { return LocalDateToSeconds(i16(y), i16(m), i16(d)); }

TEST(DayLogFields, SplitsCollapsesAndLimitsTheFields) {
    CamError = 0;
    std::vector<std::string> f;
    EXPECT_TRUE(DayLogFields("120301  1000   5,5 x", f));
    EXPECT_EQ(f, (std::vector<std::string>{"120301", "1000", "5,5", "x"}));
    EXPECT_FALSE(DayLogFields("x20301 1000", f));
    EXPECT_FALSE(DayLogFields("1", f));
    EXPECT_EQ(CamError, 0);
    std::string many = "12";
    // With the leading 12 this makes 26 fields. 20 are kept and the call still returns true, so
    // CamError is what tells of the cut.
    for (int k = 0; k < 25; ++k) many += " " + std::to_string(k);
    EXPECT_TRUE(DayLogFields(many, f));
    EXPECT_EQ(f.size(), 20u);
    EXPECT_EQ(CamError, kErrTooManyFields);
    CamError = 0;
    // Short fields read as 0, never past their end.
    EXPECT_EQ(DayLogTime("12", "1"), DayLogTime("120000", "0100"));
    // The comma is taken as the decimal sign, and -1 marks text that is no number.
    EXPECT_DOUBLE_EQ(DayLogReading("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(DayLogReading("abc"), -1.0);
}

TEST(ConsumptionGraph, NoonPointsRatesAndResultLines) {
    // The third and fourth fields are two counters that are added: from 100 + 50 to 130 + 50 is 30
    // in three days, thus 10 a day.
    const std::vector<std::string> log = {
        "Zaehlerstand Datum Zeit",          // no data line
        "120301 1000 100,0 50 HT+NT",        // first: 0.00
        "120304 1000 130 50 drei Tage",      // three days: two noon points
        "120305 0800 131 50 next day",       // consecutive days: none
        "120305 0900 999 0",                 // 4 fields: ignored
        "120305 0800 140 50 same time",      // same time as before: left out
        "120306 0800 141 51 text",
    };
    const TConsumptionGraph g = ConsumptionGraphOf(log, kScale);
    ASSERT_EQ(g.resultLines.size(), 4u);
    const i64 t1 = Day(2012, 3, 1) + 36000, t2 = Day(2012, 3, 4) + 36000, t3 = Day(2012, 3, 5) + 28800;
    EXPECT_EQ(g.resultLines[0], std::to_string(t1) + ";01.03.2012;10:00;;S;99;;; 0.00");
    EXPECT_EQ(g.resultLines[1], std::to_string(t2) + ";04.03.2012;10:00;;S;99;;;10.0000000");
    // 1 unit in 22 hours (79200 seconds) gives about 1.0909091 a day.
    const f64 rate3 = 1.0 / f64(t3 - t2) * 86400.0;
    char r3[32];
    // Width 10 puts a blank before 1.0909091, while 10.0000000 fills the field and follows its
    // semicolon directly.
    std::snprintf(r3, sizeof r3, "%10.7f", rate3);
    EXPECT_EQ(g.resultLines[2], std::to_string(t3) + ";05.03.2012;08:00;;S;99;;;" + r3);
    // One record for the first reading, two noon points plus the reading of 4 March, then one for
    // each of the two later readings used.
    ASSERT_EQ(g.records.size(), 1u + 3u + 1u + 1u);
    EXPECT_EQ(g.records[0].kind, 11);
    EXPECT_FLOAT_EQ(+g.records[0].x, XOf(t1));
    EXPECT_FLOAT_EQ(+g.records[1].x, XOf(Day(2012, 3, 2) + 43200));
    EXPECT_FLOAT_EQ(+g.records[2].x, XOf(Day(2012, 3, 3) + 43200));
    for (int k : {1, 2, 3}) {
        EXPECT_EQ(g.records[size_t(k)].kind, 10);
        EXPECT_FLOAT_EQ(+g.records[size_t(k)].y, 10.0f);
    }
    EXPECT_FLOAT_EQ(+g.records[3].x, XOf(t2));
    EXPECT_FLOAT_EQ(+g.records[4].x, XOf(t3));
    // The line after the left-out one counts from the last line used.
    const i64 t5 = Day(2012, 3, 6) + 28800;
    // Both counters moved: (141 + 51) - (131 + 50) = 11 in exactly 24 hours. Counting from the
    // left-out line with 140 would give 2.
    EXPECT_FLOAT_EQ(+g.records[5].y, f32(11.0 / f64(t5 - t3) * 86400.0));
}

TEST(DayLogGraphs, BdValuesAndDailyValuesKeepAndReport) {
    const std::vector<std::string> bd = {
        "BD 120301 Montag", "0800 S120 D080 P060", "0700 S130 D085 P050",  // out of order
        "0900 S1 D", "BD", "1000 S1 D2 P3",  // a header too short: day 0, skipped
        "BD 120302", "0800 S-10 D070 P060",  // a negative product
    };
    const TDayLogGraphs g = BdValueGraphsOf(bd, kScale, "Fehler: ");
    ASSERT_EQ(g.layers[0].size(), 3u);
    EXPECT_FLOAT_EQ(+g.layers[0][0].x, XOf(Day(2012, 3, 1) + 8 * 3600));
    EXPECT_FLOAT_EQ(+g.layers[0][0].y, 120.0f);
    EXPECT_FLOAT_EQ(+g.layers[1][0].y, 80.0f);
    // The third layer is S times P in percent: 120 * 60 / 100 = 72.
    EXPECT_FLOAT_EQ(+g.layers[2][0].y, 72.0f);
    EXPECT_EQ(g.layers[2][1].kind, 10);
    ASSERT_EQ(g.faults.size(), 2u);
    // The fault text puts the day header above the reading, since the reading itself holds only a
    // time.
    EXPECT_EQ(g.faults[0], "Fehler: \r\nBD 120301 Montag\r\n0700 S130 D085 P050");
    EXPECT_NE(g.faults[1].find("S-10"), std::string::npos);

    // In the second and third fields the number starts after three leading characters; the fourth
    // is read whole. Unlike in DayLogReading, a comma makes the value unreadable here.
    const std::vector<std::string> daily = {"120301 xxx05 xxx1,5 12.5", "120302 xxx07 xxx2", "120303", "0"};
    const TDayLogGraphs d = DailyValueGraphsOf(daily, kScale, "Fehler: ");
    ASSERT_EQ(d.layers[0].size(), 3u);
    // The values of a day stand at 23:59 of that day.
    EXPECT_FLOAT_EQ(+d.layers[0][0].x, XOf(Day(2012, 3, 1) + 23 * 3600 + 59 * 60));
    EXPECT_FLOAT_EQ(+d.layers[0][0].y, 5.0f);
    EXPECT_FLOAT_EQ(+d.layers[1][0].y, 0.0f) << "1,5 is no number";
    EXPECT_FLOAT_EQ(+d.layers[2][0].y, 12.5f);
    EXPECT_FLOAT_EQ(+d.layers[0][1].y, 7.0f);
    // The second value is drawn ten times as large: xxx2 gives 20.
    EXPECT_FLOAT_EQ(+d.layers[1][1].y, 20.0f);
    EXPECT_FLOAT_EQ(+d.layers[2][1].y, 12.5f) << "three fields keep the value before";
    // With the date alone, the first value falls to 0 while the second keeps its 20.
    EXPECT_FLOAT_EQ(+d.layers[0][2].y, 0.0f);
    EXPECT_FLOAT_EQ(+d.layers[1][2].y, 20.0f);
    EXPECT_TRUE(d.faults.empty());
}

class DayLogCommands : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::WriteToolFolders(RunDir());
    }
};

TEST_F(DayLogCommands, WriteLayersAndTheResultFile) {
    test::WriteFileBytes(RunPath("meter/Stromverbrauch2012.txt"),
                         "120301 1000 100 50 a\r\n120304 1000 130 50 b\r\n");
    test::WriteFileBytes(RunPath("daylog/BD-DatenQ.txt"), "BD 120301\r\n0800 S120 D080 P060\r\n");
    test::WriteFileBytes(RunPath("daylog/TagesWerte.txt"), "120301 xxx05 xxx2 12.5\r\n");
    BuildConsumptionGraph(kScale);
    BuildBdValueGraphs(kScale);
    BuildDailyValueGraphs(kScale);
    // The two readings and the noon points of 2 and 3 March between them.
    EXPECT_EQ(test::LayerRecords(RunPath("Layer18.TMP")).size(), 4u);
    EXPECT_EQ(LayerRecordCounts[18], 4);
    // The two day logs fill three layers each, and each log has one usable line, hence one record
    // per layer.
    for (int n = 44; n <= 49; ++n) EXPECT_EQ(test::LayerRecords(RunPath("Layer" + std::to_string(n) + ".TMP")).size(), 1u);
    const std::string result = ReadAll(RunPath("meter/StromErg2012.txt"));
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 2);
    EXPECT_NE(result.find(";04.03.2012;10:00;;S;99;;;10.0000000\r\n"), std::string::npos);
}

TEST_F(DayLogCommands, AFolderNotSetIsSaid) {
    // Replaces the settings SetUp wrote, so the command finds no meter folder.
    test::WriteFileBytes(RunPath("QUORWEB.TXT"), "");
    test::BoxRecorder boxes;
    BuildConsumptionGraph(kScale);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("MeterLogFolder"), std::string::npos);
    EXPECT_FALSE(test::FileBytes(RunPath("Layer18.TMP")).size() > 0);
}

}  // namespace
}  // namespace quor

// The gateway's sensor files: loaded into layers record for record as
// Python's csv reading of the same files gives them, damaged lines skipped
// one by one, the empty-file question, daily exports appended block by
// block, the automatic choice of yesterday's export, the day before, the
// measurement folder and the layer names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilitySettings.h"
#include "SensorTestFiles.h"

namespace quor {
namespace {

class SensorFiles : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::WriteSensorFolders(RunDir());
    }
    void TearDown() override {
        ClearFixedClock();
        RunDirTest::TearDown();
    }
    std::string Folder() { return UtilityFolder(kMeasurementFolderSetting); }
};

TEST_F(SensorFiles, LayersMatchPythonCsvReading) {
    test::RunSensorOracle("files '" + RunPath("nubo") + "'", RunPath("files.out"));
    test::RunSensorOracle("expect '" + RunPath("nubo") + "' '" + RunDir() + "'", RunPath("expect.out"));
    LoadSensorFile(Folder() + "Temp1_St2DurchgZi.txt", LayerTmpName(1), false);
    LoadSensorFile(Folder() + "Schalter_2.txt", LayerTmpName(27), true);
    LoadPowerFile(Folder() + kPowerSensorFile, LayerTmpName(35), LayerTmpName(36));
    EXPECT_EQ(CamError, 0);
    for (int layer : {1, 27, 35, 36}) {
        SCOPED_TRACE(layer);
        const std::string want = ReadAll(RunPath("Layer" + std::to_string(layer) + ".exp"));
        ASSERT_GT(want.size(), 13u * 100);
        EXPECT_EQ(ReadAll(RunPath("Layer" + std::to_string(layer) + ".TMP")), want);
    }
    // The kWh curve starts again at the second block's first sample.
    const auto kwh = test::LayerRecords(RunPath("Layer36.TMP"));
    const auto kw = test::LayerRecords(RunPath("Layer35.TMP"));
    ASSERT_EQ(kwh.size(), 400u);
    EXPECT_FLOAT_EQ(+kwh[200].y, f32(f64(kw[200].y) / 12.0));
    EXPECT_LT(+kwh[200].y, +kwh[199].y);
}

// A file of at most 100 bytes holds no data: the question, the layer left
// as it was, and yes stops the loading.
TEST_F(SensorFiles, EmptyFileAsksAndKeepsTheLayer) {
    const std::string line = "1700000000;14.11.2023;22:13:20;a;b;c;d;e;5,5\r\n";  // 46 bytes
    struct Case {
        std::string filler;
        i32 answer;
        i32 camError;
        size_t records;  // of the layer after
    };
    const Case cases[] = {{"xxxxxx\r\n", kIdYes, kSensorAbort, 1},
                           {"xxxxxx\r\n", kIdNo, 0, 1},
                           {"xxxxxxx\r\n", kIdYes, 0, 2}};
    for (const Case& c : cases) {
        const std::string bytes = line + line + c.filler;
        SCOPED_TRACE(bytes.size());
        WriteAll(RunPath("nubo/Temp2_St2Bad.txt"), bytes);
        WriteAll(RunPath("Layer2.TMP"), std::string(13, '\x0B'));
        test::BoxRecorder boxes(c.answer);
        LoadSensorFile(Folder() + "Temp2_St2Bad.txt", LayerTmpName(2), false);
        EXPECT_EQ(CamError, c.camError);
        EXPECT_EQ(boxes.Boxes().size(), bytes.size() <= 100 ? 1u : 0u);
        if (!boxes.Boxes().empty()) {
            EXPECT_NE(boxes.Boxes()[0].text.find("Temp2_St2Bad.txt"), std::string::npos);
        }
        EXPECT_EQ(test::LayerRecords(RunPath("Layer2.TMP")).size(), c.records);
    }
}

// Each damaged line is skipped alone (or read with the value 0); the lines
// around it are read.
TEST_F(SensorFiles, DamagedLinesAreSkippedOneByOne) {
    struct Case {
        std::string line;
        bool taken;
        f32 y;
    };
    const std::string tail = ";14.11.2023;22:13:20;a;b;c;d;e;";
    const Case cases[] = {
        {"1700000000" + tail + "5,5", true, 5.5f},
        {std::string("17000\0" "00000", 11) + tail + "1", false, 0},      // NUL inside the time
        {"no separator anywhere in this line at all", false, 0},
        {"1700000100" + tail + "6;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x", true, 6.0f},  // 30 fields
        {"99999999999" + tail + "7", false, 0},                            // a time past 32 bits
        {"1700000200" + tail + "1e999", true, 0.0f},                       // no float holds it
        {"1700000300" + tail + "-12345678901234567890", true, -1.2345679e19f},
        {"17000003x0" + tail + "8", false, 0},
        {"1700000400" + tail + std::string("9\0", 2), true, 0.0f},           // NUL after the value
        {"1700000500;only two fields but long", true, 0.0f},
        {"Name: T02_St2_Bad 1700000600;;;;;;;;99", false, 0},
        {std::string(300, '1') + tail + "3", false, 0},                    // cut at 255: no number
        {"1700000700" + tail + "10,25", true, 10.25f},
    };
    std::string file;
    for (const Case& c : cases) file += c.line + "\r\n";
    file += "1700000800" + tail + "11";  // the last line without its end
    WriteAll(RunPath("nubo/Temp2_St2Bad.txt"), file);
    LoadSensorFile(Folder() + "Temp2_St2Bad.txt", LayerTmpName(2), false);
    std::vector<f32> want;
    for (const Case& c : cases)
        if (c.taken) want.push_back(c.y);
    want.push_back(11.0f);
    const auto got = test::LayerRecords(RunPath("Layer2.TMP"));
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(got[k].kind, k == 0 ? 11 : 10);
        EXPECT_FLOAT_EQ(+got[k].y, want[k]);
        EXPECT_EQ(+got[k].value, 0.0f);
    }
}

// The blocks of known sensors go to their files; an unknown name, a missing
// file and a file of at most 10 bytes skip their block; a "Name:" line
// without a blank changes nothing; short lines are dropped.
TEST_F(SensorFiles, DailyExportAppendsOnlyKnownBlocks) {
    const std::string before = "Name: T01_St2_DurchgZi x\r\n1700000000;14.11.2023;22:13:20;a;b;c;d;e;5,5\r\n";
    WriteAll(RunPath("nubo/Temp1_St2DurchgZi.txt"), before);
    WriteAll(RunPath("nubo/Temp3_St2Aussen.txt"), "Name: x\r\n");
    const std::string a = "1761951600;31.10.2025;23:00:00;a;b;c;d;e;20,75";
    const std::string b = "1761958800;01.11.2025;01:00:00;a;b;c;d;e;21.11";
    const std::string c = "1761966000;01.11.2025;03:00:00;a;b;c;d;e;21.59";
    const std::string exportText = "Name: T01_St2_DurchgZi Ger\xE4t 12 (Funk)\r\n" + a + "\r\nshort\r\n" + b +
                                   "\r\nName: NoBlankHere\r\n" + c + "\r\nName: Unknown_Sensor 1\r\n" + a +
                                   "\r\nName: T02_St2_Bad 2\r\n" + b + "\r\nName: T03_St2_Hof 3\r\n" + c + "\n" + a;
    WriteAll(RunPath("export/SensAkt251215.txt"), exportText);
    AppendDailyExport(UtilityFolder(kDailyExportFolderSetting) + "SensAkt251215.txt");
    EXPECT_EQ(ReadAll(RunPath("nubo/Temp1_St2DurchgZi.txt")),
              before + "Name: T01_St2_DurchgZi Ger\xE4t 12 (Funk)\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\n\r\n");
    EXPECT_EQ(ReadAll(RunPath("nubo/Temp3_St2Aussen.txt")), "Name: x\r\n");
    EXPECT_FALSE(Exists(RunPath("nubo/Temp2_St2Bad.txt")));
}

TEST_F(SensorFiles, NextDailyExportFollowsTheDayBefore) {
    SetFixedClock(2025, 3, 1, 9, 0, 0);
    WriteAll(RunPath("export/SensAkt250228_1.txt"), "x");
    struct Case {
        std::string lastRead;
        bool yesterdayPresent;
        std::string want;
    };
    const std::string folder = UtilityFolder(kDailyExportFolderSetting);
    const Case cases[] = {
        {folder + "SensAkt250227_1.TXT", true, folder + "SensAkt250228_1.txt"},
        {folder + "SensAkt250226_1.TXT", true, ""},
        {"leer", true, ""},
        {folder + "SensAkt250227_1.TXT", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastRead);
        if (!c.yesterdayPresent) std::filesystem::remove(RunPath("export/SensAkt250228_1.txt"));
        TUtilitySettings s = ReadUtilitySettings();
        s.LastDailyExport = c.lastRead;
        WriteUtilitySettings(s);
        EXPECT_EQ(NextDailyExport(), c.want);
    }
}

// Every day from 2051 back to 2008: the calendar's day before, except that
// February has 29 days only in the ten listed years (2008 has 28).
TEST_F(SensorFiles, PreviousDayKeepsTheListedLeapYears) {
    using namespace std::chrono;
    i16 d = 1, m = 1, y = 2051;
    int leapDays = 0;
    while (y >= 2008) {
        const year_month_day was{year(y), month(unsigned(m)), day(unsigned(d))};
        year_month_day want{sys_days(was) - days(1)};
        const bool listed = int(want.year()) >= 2012 && int(want.year()) <= 2048;
        if (want.month() == February && want.day() == day(29) && !listed)
            want = year_month_day{sys_days(want) - days(1)};
        PreviousDay(d, m, y);
        ASSERT_EQ(year_month_day(year(y), month(unsigned(m)), day(unsigned(d))), want);
        leapDays += m == 2 && d == 29;
    }
    EXPECT_EQ(leapDays, 10);
}

TEST_F(SensorFiles, MissingMeasurementFolderSaysSoAndStops) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        if (!named) WriteAll(RunPath("QUORWEB.TXT"), "PatternServer=\r\n");
        else test::WriteSensorFolders(RunDir());
        test::BoxRecorder boxes;
        FindMeasurementFolder();
        EXPECT_EQ(CamError, kSensorAbort);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find("Nubo - folder not found!"), std::string::npos);
    }
    WriteAll(RunPath("nubo/Temp1_St2DurchgZi.txt"), "x");
    test::BoxRecorder boxes;
    EXPECT_EQ(FindMeasurementFolder(), sys::FromOsPath(RunPath("nubo/")));
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SensorFiles, SensorNamesAndLayerNames) {
    EXPECT_EQ(SensorFileOfName("T01_St2_DurchgZi"), Folder() + "Temp1_St2DurchgZi.txt");
    EXPECT_EQ(SensorFileOfName("Wirkleistung"), Folder() + "Wirkleistung.txt");
    EXPECT_EQ(SensorFileOfName("t01_st2_durchgzi"), "");
    EXPECT_EQ(SensorFileOfName("T01_St2_DurchgZi "), "");
    TToolRecord kept{};
    GetTool(kept, 10);
    TToolRecord t{};
    GetTool(t, 17);
    t.Nam = "old";
    PutTool(t, 17);
    WriteSensorLayerNames();
    const std::pair<int, std::string> names[] = {{6, "T06_K\xFC" "che"}, {17, ""}, {23, "T14_St2Stra\xDF" "e"},
                                                 {36, "Verbrauch  Keller [kWh]"}, {37, "Trennlinien"}, {49, "kg"}};
    for (const auto& [slot, name] : names) {
        GetTool(t, slot);
        EXPECT_EQ(t.Nam.Str(), name) << slot;
    }
    GetTool(t, 10);
    EXPECT_EQ(std::memcmp(&t, &kept, sizeof t), 0);
    // Every loading step names a file; step 33 is the power file.
    for (int step = 1; step < kPowerStep; ++step) ASSERT_NE(SensorRowOfStep(step), nullptr) << step;
}

}  // namespace
}  // namespace quor

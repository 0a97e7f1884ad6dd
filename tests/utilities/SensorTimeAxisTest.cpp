// The time axis of the sensor charts: calendar dates against Python's
// calendar, the day and month lines of layer 37 (any number of days), the
// month labels of the text store byte for byte, and the layout limits that
// follow today.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "fonts/TextStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "support/Fixture.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilitySettings.h"
#include "SensorTestFiles.h"

namespace quor {
namespace {

class SensorTimeAxis : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
    }
    void TearDown() override {
        ClearFixedClock();
        RunDirTest::TearDown();
    }
    void Settings(i16 mmPerDay, i16 dayLines) {
        TUtilitySettings s = ReadUtilitySettings();
        s.MmPerDay = mmPerDay;
        s.DayLines = dayLines;
        WriteUtilitySettings(s);
    }
};

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST_F(SensorTimeAxis, LocalDateToSecondsMatchesPythonCalendar) {
    std::istringstream in(test::RunSensorOracle("localdate", RunPath("dates.txt")));
    int y = 0, m = 0, n = 0;
    long long want = 0;
    while (in >> y >> m >> want) {
        ASSERT_EQ(LocalDateToSeconds(i16(y), i16(m), 1), want) << y << "-" << m;
        ++n;
    }
    EXPECT_EQ(n, 13 * 12);
    // A century year that is no leap year still gets the day from March on.
    EXPECT_EQ(LocalDateToSeconds(2100, 2, 1), 4105119600LL);
    EXPECT_EQ(LocalDateToSeconds(2100, 3, 1), 4107538800LL + 86400);
    EXPECT_EQ(DaysBeforeMonth(12), 334);
}

TEST_F(SensorTimeAxis, DayAndMonthLines) {
    const f32 x0 = f32(f64(kSensorDataStart - kSensorTimeOrigin) / 43200.0);
    struct Case {
        int year, month, day;
        i16 mmPerDay, dayLines;
        size_t records, labels;
        f32 labelHeight;
    };
    const Case cases[] = {
        {2018, 9, 1, 2, 1, 4, 1, 4.0f},                   // N = 0: one day line at the data start
        {2025, 6, 15, 2, 0, 26, 13, 4.0f},                // month lines only
        {2025, 6, 15, 1, 0, 26, 13, 2.0f},                // 1 mm a day: low labels
        {2026, 12, 16, 2, 1, 2 * 2501 + 26, 13, 4.0f},    // past the 5001 records of the shared buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " mm " << c.mmPerDay);
        SetFixedClock(c.year, c.month, c.day, 12, 0, 0);
        Settings(c.mmPerDay, c.dayLines);
        BuildTimeAxis();
        const auto recs = test::LayerRecords(RunPath("Layer37.TMP"));
        ASSERT_EQ(recs.size(), c.records);
        EXPECT_EQ(LayerRecordCounts[37], i64(c.records));
        for (size_t k = 0; k < recs.size(); ++k) {
            ASSERT_EQ(recs[k].kind, k % 2 == 0 ? 11 : 10);
            ASSERT_EQ(+recs[k].x, +recs[k - k % 2].x);
        }
        if (c.dayLines) {
            EXPECT_FLOAT_EQ(+recs[0].x, x0);
            EXPECT_FLOAT_EQ(+recs[1].y, 40.0f);
            const size_t last = recs.size() - 26 - 2;
            if (c.records > 26) {
                EXPECT_NEAR(+recs[last].x, x0 + 2.0 * 2500, 1e-3);
            }
        }
        // The month line of the current month and its label.
        const size_t m = c.dayLines ? recs.size() - 2 * c.labels : 0;
        const f32 monthX = f32(f64(LocalDateToSeconds(i16(c.year), i16(c.month), 1) - kSensorTimeOrigin) / 43200.0);
        EXPECT_FLOAT_EQ(+recs[m].x, monthX);
        EXPECT_FLOAT_EQ(+recs[m].y, -10.0f);
        EXPECT_FLOAT_EQ(+recs[m + 1].y, 100.0f);
        const std::string store = ReadAll(RunPath(kTextStoreName));
        ASSERT_EQ(store.size(), size_t(kTextHeaderSize + kTextSlotSize * c.labels));
        EXPECT_EQ(At<i16>(store, 35), i16(c.labels));
        EXPECT_EQ(+TextBlockHeader.lineCount, i16(c.labels));
        const std::string line = store.substr(kTextHeaderSize, kTextSlotSize);
        EXPECT_FLOAT_EQ(At<f32>(line, 0), monthX + 2.0f);
        EXPECT_FLOAT_EQ(At<f32>(line, 4), 100.0f);
        EXPECT_EQ(line.substr(8, 13), std::string("\x0CG1500010.QZE"));
        EXPECT_EQ(u8(line[21]), 75);
        EXPECT_FLOAT_EQ(At<f32>(line, 22), c.labelHeight);
        EXPECT_EQ(line[26], 'V');
        EXPECT_FLOAT_EQ(At<f32>(line, 27), 1.0f);
        EXPECT_FLOAT_EQ(At<f32>(line, 31), 1.0f);
        EXPECT_FLOAT_EQ(At<f32>(line, 35), 0.0f);
        EXPECT_FLOAT_EQ(At<f32>(line, 39), 2.5f);
        EXPECT_EQ(u8(line[43]), 140);
        EXPECT_FLOAT_EQ(At<f32>(line, 44), 0.0f);
        EXPECT_FLOAT_EQ(At<f32>(line, 48), 0.0f);
        EXPECT_EQ(line[52], 'P');
        EXPECT_FLOAT_EQ(At<f32>(line, 53), 15.0f);
        const std::string name = std::string(kSensorMonthNames[c.month - 1]) + " " + std::to_string(c.year);
        EXPECT_EQ(line.substr(57, 1 + name.size()), char(name.size()) + name);
        EXPECT_EQ(At<u16>(line, 158), 37);
        EXPECT_EQ(line.substr(160), std::string(kTextExtraSize, '\0'));
    }
}

// Today plus one day at or past the right layout limit moves both x limits
// 10 mm right; before it they stay.
TEST_F(SensorTimeAxis, LayoutLimitsFollowToday) {
    SetFixedClock(2025, 6, 15, 12, 0, 0);
    const f32 tomorrow = f32(f64(LocalDateToSeconds(2025, 6, 15) + 86400 - kSensorTimeOrigin) / 43200.0);
    for (f32 right : {tomorrow - 1.0f, tomorrow + 1.0f}) {
        SCOPED_TRACE(right);
        LayoutLimits = MakeBox(100, 0, right, 200);
        BuildTimeAxis();
        const f32 shift = right <= tomorrow ? 10.0f : 0.0f;
        EXPECT_FLOAT_EQ(+LayoutLimits.min.x, 100 + shift);
        EXPECT_FLOAT_EQ(+LayoutLimits.max.x, right + shift);
    }
}

}  // namespace
}  // namespace quor

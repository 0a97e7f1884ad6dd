/*
 * Builds the time axis of the sensor charts. TimeAxisOf turns a date into vertical line records
 * and month labels, and BuildTimeAxis stores those of today as a chart layer and a new text store.
 * LocalDateToSeconds supplies the times; x is the distance from kSensorTimeOrigin divided by
 * SensorScale. That scale is shared and can change, so a stored axis keeps its old spacing until
 * BuildTimeAxis runs again.
 */
#include "utilities/SensorTimeAxis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fonts/ByteFile.h"
#include "fonts/TextStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "utilities/SensorFiles.h"
#include "utilities/UtilitySettings.h"

namespace quor {

f32 SensorScale = kStartSensorScale;

const char* const kSensorMonthNames[12] = {"Januar", "Februar", "Maerz",     "April",   "Mai",      "Juni",
                                           "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

namespace {

constexpr i32 kSecondsPerDay = 86400;
constexpr i32 kMaxAxisDays = 2500;
constexpr int kAxisMonths = 13;
constexpr f32 kDayLineTop = 40.0f;
constexpr f32 kMonthLineBottom = -10.0f, kMonthLineTop = 100.0f;
constexpr f32 kLayoutStep = 10.0f;
// The day after today on the axis: the origin less one day.
constexpr i64 kOriginLessOneDay = i64(kSensorTimeOrigin) - kSecondsPerDay;

constexpr i32 kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// SensorScale is the divisor and must not be 0.
f32 AxisX(i64 seconds) { return f32(f64(seconds - kSensorTimeOrigin) / f64(SensorScale)); }

// Each line takes two records, so the layer's record count is twice its number of lines.
void AddLine(std::vector<TVectorRecord>& out, f32 x, f32 y1, f32 y2) {
    out.push_back(MakeRecord(11, x, y1, 0.0f));
    out.push_back(MakeRecord(10, x, y2, 0.0f));
}

// A label line of the month lines.
TTextLine MonthLabelLine(f32 x, const std::string& text, i16 mmPerDay) {
    TTextLine line{};
    line.x = x + 2.0f;
    line.y = kMonthLineTop;
    line.font = "G1500010.QZE";
    line.caseMode = 'K';
    line.height = mmPerDay >= 2 ? 4.0f : 2.0f;
    line.widthMode = 'V';
    line.widthFactor = 1.0f;
    line.lineWidth = 1.0f;
    line.slant = 0.0f;
    line.spacing = 2.5f;
    line.alignment = 140;
    line.radius = 0.0f;
    line.angle = 0.0f;
    line.direction = 'P';
    line.lineGap = 15.0f;
    line.text = text;
    line.layer = kTimeAxisLayer;
    return line;
}

}  // namespace

void InitSensorTimeAxis() { SensorScale = kStartSensorScale; }

i32 DaysBeforeMonth(i32 month) { return month >= 1 && month <= 12 ? kDaysBeforeMonth[month - 1] : 0; }

i64 LocalDateToSeconds(i16 year, i16 month, i16 day) {
    const i32 y = year;
    // Leap days of the years from 1970 to the one before y: for 2024 this is 13 - 1 + 1 = 13. The
    // year's own leap day is added below.
    const i32 leapDays = (y - 1969) / 4 - (y - 1901) / 100 + (y - 1601) / 400;
    const i32 days = (y - 1970) * 365 + leapDays + DaysBeforeMonth(month) + day - 1;
    // Widened to i64 before multiplying, as 32 bits run out after 24855 days, in 2038. For
    // 2024-01-01 days is 19723 and the result 1704063600.
    i64 seconds = i64(days) * kSecondsPerDay - 3600;
    if (month > 2 && y % 4 == 0) seconds += kSecondsPerDay;
    return seconds;
}

TTimeAxis TimeAxisOf(i16 year, i16 month, i16 day, bool dayLines) {
    TTimeAxis axis;
    const i64 today = LocalDateToSeconds(year, month, day);
    // The cap of 2500 days gives up to 2501 lines, since the loop counts both ends.
    const i64 n = std::min<i64>((today - kSensorDataStart) / kSecondsPerDay, kMaxAxisDays);
    const f64 perDay = f64(kSecondsPerDay) / f64(SensorScale);
    if (dayLines && n >= 0) {
        const f64 x0 = f64(kSensorDataStart - kSensorTimeOrigin) / f64(SensorScale);
        // Each position is computed from x0, not from the line before, so rounding errors do not
        // add up.
        for (i64 k = 0; k <= n; ++k) AddLine(axis.records, f32(x0 + f64(k) * perDay), 0.0f, kDayLineTop);
    }
    // Today's month and the twelve before it.
    for (int k = 0; k < kAxisMonths; ++k) {
        // This loop steps month and year back, which is why today was computed first. January 2024
        // is followed by December 2023; months starting before the data are left out.
        const i64 t = LocalDateToSeconds(year, month, 1);
        if (t >= kSensorDataStart) {
            const f32 x = AxisX(t);
            AddLine(axis.records, x, kMonthLineBottom, kMonthLineTop);
            axis.labels.emplace_back(x, std::string(kSensorMonthNames[month - 1]) + " " + std::to_string(year));
        }
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return axis;
}

void BuildTimeAxis() {
    const TUtilitySettings s = ReadUtilitySettings();
    u16 y = 0, m = 0, d = 0, dow = 0;
    GetDateParts(y, m, d, dow);
    const i64 today = LocalDateToSeconds(i16(y), i16(m), i16(d));
    const TTimeAxis axis = TimeAxisOf(i16(y), i16(m), i16(d), s.DayLines == 1);
    // The text store anew: a fresh header, then one label line per month.
    TTextBlockHeader header{};
    InitTextBlockHeader(header);
    header.lineCount = 0;
    bytefile::Create(kTextStoreName, &header, kTextHeaderSize);
    const u8 extra[kTextExtraSize] = {};
    const i16 mmPerDay = StoredMmPerDay(s);
    for (const auto& [x, text] : axis.labels) {
        TTextLine line = MonthLabelLine(x, text, mmPerDay);
        // lineCount is both the index of the next slot and, in the end, the number of labels, so
        // the header is written once more after the loop.
        const i64 at = kTextHeaderSize + i64(kTextSlotSize) * header.lineCount;
        bytefile::WriteAt(kTextStoreName, at, &line, kTextLineSize);
        bytefile::WriteAt(kTextStoreName, at + kTextLineSize, extra, kTextExtraSize);
        header.lineCount = i16(header.lineCount + 1);
    }
    bytefile::WriteAt(kTextStoreName, 0, &header, kTextHeaderSize);
    LoadTextBlockHeader();
    WriteChartLayer(LayerTmpName(kTimeAxisLayer), axis.records);
    LayerRecordCounts[kTimeAxisLayer] = i64(axis.records.size());
    // Measured from the origin less one day, this is the x one day past today. Both limits move,
    // which keeps the width, and one call moves them a single step.
    if (f64(today - kOriginLessOneDay) / f64(SensorScale) >= f64(LayoutLimits.max.x)) {
        LayoutLimits.min.x += kLayoutStep;
        LayoutLimits.max.x += kLayoutStep;
    }
}

}  // namespace quor

// Time on the x axis of the sensor charts: the scale, calendar dates as
// the sensor files' seconds, the axis of day and month lines in layer 37
// with month labels in the text store.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Seconds of time per millimetre of x; 43200 (2 mm a day) at start.
extern f32 SensorScale;
constexpr f32 kStartSensorScale = 43200.0f;
void InitSensorTimeAxis();

// Days before the month (1..12) in a common year.
i32 DaysBeforeMonth(i32 month);
// Seconds since 1970-01-01 UTC of the day's midnight at UTC+1; years
// divisible by 4 count as leap years from March on, centuries included.
i64 LocalDateToSeconds(i16 year, i16 month, i16 day);

// The month names of the labels.
extern const char* const kSensorMonthNames[12];

// The axis records of a day: day lines (when asked and N >= 0) and the
// month lines, and the month labels as (x, text) pairs. Any number of days
// fits: the records are collected in a buffer of their own.
struct TTimeAxis {
    std::vector<TVectorRecord> records;
    std::vector<std::pair<f32, std::string>> labels;  // month line x, label text
};
TTimeAxis TimeAxisOf(i16 year, i16 month, i16 day, bool dayLines);

// Rewrites layer 37 and the whole text store for today's date; moves the
// layout limits right by 10 mm when today reaches their right edge.
void BuildTimeAxis();

}  // namespace quor

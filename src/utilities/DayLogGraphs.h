// Hand-kept text logs on the sensor charts' time axis: the electricity
// meter log becomes a curve of consumption per day (layer 18) and a result
// file in the gateway's line format; the two day logs become the curves of
// layers 44-46 and 47-49. x = (t - 1278885600) / scale as for the sensor
// layers.
//
// Data lines begin with two digits; runs of blanks count as one blank and
// the blanks split the fields. A date field is YYMMDD, a time field HHMM;
// characters missing from a short field read as 0.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kMaxLineFields = 20;
// CamError of a line with more than 20 fields (its first 20 are used).
constexpr i32 kErrTooManyFields = 901;

// The files: in the meter-log folder and in the day-log folder.
constexpr const char* kMeterLogFile = "Stromverbrauch2012.txt";
constexpr const char* kMeterResultFile = "StromErg2012.txt";
constexpr const char* kBdDayLogFile = "BD-DatenQ.txt";
constexpr const char* kDailyValuesFile = "TagesWerte.txt";
constexpr int kConsumptionLayer = 18;

// The fields of a line split at the separator (at most 20; a final
// separator starts no field). More than 20 sets CamError 901.
std::vector<std::string> SplitFields(const std::string& line, char separator);
// A data line (two digits first) with its blank runs collapsed, split.
bool DayLogFields(const std::string& line, std::vector<std::string>& fields);

// Seconds of date field YYMMDD at time field HHMM (either may be short).
i64 DayLogTime(const std::string& date, const std::string& time);
// A number with the first "," taken as "."; -1 when it is none.
f64 DayLogReading(const std::string& text);

struct TConsumptionGraph {
    std::vector<std::string> resultLines;  // one per meter line used
    std::vector<TVectorRecord> records;    // layer 18
};
TConsumptionGraph ConsumptionGraphOf(const std::vector<std::string>& lines, f32 scale);

// Three curves and the texts of the information boxes about lines out of
// time order or negative products.
struct TDayLogGraphs {
    std::array<std::vector<TVectorRecord>, 3> layers;
    std::vector<std::string> faults;
};
// faultPrefix starts each box text ("Fehler: ").
TDayLogGraphs BdValueGraphsOf(const std::vector<std::string>& lines, f32 scale, const std::string& faultPrefix);
TDayLogGraphs DailyValueGraphsOf(const std::vector<std::string>& lines, f32 scale, const std::string& faultPrefix);

// The lines of a text file (any line length); false when it cannot be read.
bool ReadDayLogLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace quor

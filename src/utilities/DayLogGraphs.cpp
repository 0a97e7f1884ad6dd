#include "utilities/DayLogGraphs.h"

#include <cmath>
#include <cstdio>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorTimeAxis.h"

namespace quor {

namespace {

constexpr i64 kDayLogDay = 86400;
constexpr i64 kDayLogNoon = 43200;

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Characters first..last (from 1) of a text, as far as it holds them.
std::string CharsOf(const std::string& s, std::size_t first, std::size_t last) {
    if (first < 1 || first > s.size() || last < first) return std::string();
    return s.substr(first - 1, std::min(last, s.size()) - first + 1);
}

// An integer of the characters; 0 when they are none.
i64 DayLogInt(const std::string& s) {
    i32 err = 0;
    const i64 v = ValInt64(s, err);
    return err == 0 ? v : 0;
}

// A number of the characters; 0 when they are none.
f64 DayLogNumber(const std::string& s) {
    i32 err = 0;
    const f64 v = ValFloat(s, err);
    return err == 0 && std::isfinite(v) ? v : 0.0;
}

f32 DayLogX(i64 t, f32 scale) { return f32(i32(t - kSensorTimeOrigin)) / scale; }

// A value no float holds (a reading like 1e300) is drawn as 0.
void PutDayLogRecord(std::vector<TVectorRecord>& out, f32 x, f64 y) {
    const bool fits = std::isfinite(y) && std::fabs(y) < 3.0e38;
    out.push_back(MakeRecord(out.empty() ? 11 : 10, x, fits ? f32(y) : 0.0f, 0.0f));
}

// The result line of a meter line: the gateway's sensor-file layout.
std::string MeterResultLine(i64 t, const std::string& date, const std::string& time, const std::string& value) {
    char head[32];
    std::snprintf(head, sizeof head, "%10lld", static_cast<long long>(t));
    const std::string yy = CharsOf(date, 1, 2), mm = CharsOf(date, 3, 4), dd = CharsOf(date, 5, 6);
    return std::string(head) + ";" + dd + "." + mm + ".20" + yy + ";" + CharsOf(time, 1, 2) + ":" +
           CharsOf(time, 3, 4) + ";;S;99;;;" + value;
}

}  // namespace

std::vector<std::string> SplitFields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    i32 count = 0;
    SplitAtChar(line, separator, fields, count);
    if (count > kMaxLineFields) {
        CamError = kErrTooManyFields;
        fields.resize(kMaxLineFields);
    }
    for (std::string& f : fields)
        if (f.size() > 255) f.resize(255);
    return fields;
}

bool DayLogFields(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    if (line.size() < 2 || !IsDigitChar(line[0]) || !IsDigitChar(line[1])) return false;
    std::string collapsed;
    collapsed.reserve(line.size());
    for (char c : line)
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
    fields = SplitFields(collapsed, ' ');
    return true;
}

i64 DayLogTime(const std::string& date, const std::string& time) {
    const i64 yy = DayLogInt(CharsOf(date, 1, 2)), mo = DayLogInt(CharsOf(date, 3, 4)),
              dd = DayLogInt(CharsOf(date, 5, 6));
    const i64 hh = DayLogInt(CharsOf(time, 1, 2)), mi = DayLogInt(CharsOf(time, 3, 4));
    return LocalDateToSeconds(i16(2000 + yy), i16(mo), i16(dd)) + hh * 3600 + mi * 60;
}

f64 DayLogReading(const std::string& text) {
    std::string s = text;
    const std::size_t comma = s.find(',');
    if (comma != std::string::npos) s[comma] = '.';
    i32 err = 0;
    const f64 v = ValFloat(s, err);
    return err == 0 && std::isfinite(v) ? v : -1.0;
}

TConsumptionGraph ConsumptionGraphOf(const std::vector<std::string>& lines, f32 scale) {
    TConsumptionGraph g;
    f64 previous = -9999, previousTime = 0;
    i64 previousDayStart = 0;
    std::vector<std::string> f;
    for (const std::string& line : lines) {
        if (!DayLogFields(line, f) || f.size() < 5) continue;
        const i64 t = DayLogTime(f[0], f[1]);
        const i64 dayStart = DayLogTime(f[0], std::string());
        const f64 reading = DayLogReading(f[2]) + DayLogReading(f[3]);
        if (previous < 0) {
            previous = reading;
            previousTime = f64(t);
            g.resultLines.push_back(MeterResultLine(t, f[0], f[1], " 0.00"));
            if (t >= kSensorTimeOrigin) PutDayLogRecord(g.records, DayLogX(t, scale), 0.0);
        } else {
            // Two readings at one time give no rate: the later is left out.
            if (f64(t) == previousTime) continue;
            const f64 rate = (reading - previous) / (f64(t) - previousTime) * 86400.0;
            char value[64];
            std::snprintf(value, sizeof value, "%10.7f", rate);
            g.resultLines.push_back(MeterResultLine(t, f[0], f[1], value));
            if (t >= kSensorTimeOrigin) {
                i64 d = previousDayStart;
                while (d + 2 * kDayLogDay < t) {
                    d += kDayLogDay;
                    PutDayLogRecord(g.records, DayLogX(d + kDayLogNoon, scale), rate);
                }
                PutDayLogRecord(g.records, DayLogX(t, scale), rate);
            }
            previous = reading;
            previousTime = f64(t);
        }
        previousDayStart = dayStart;
    }
    return g;
}

TDayLogGraphs BdValueGraphsOf(const std::vector<std::string>& lines, f32 scale, const std::string& faultPrefix) {
    TDayLogGraphs g;
    std::string header;
    i64 dayStart = 0;
    f32 previousX = 0;
    std::vector<std::string> f;
    for (const std::string& line : lines) {
        if (line.compare(0, 2, "BD") == 0) {
            header = line;
            dayStart = DayLogTime(CharsOf(line, 4, 9), std::string());
            continue;
        }
        if (!DayLogFields(line, f) || f.size() < 4) continue;
        const i64 t = dayStart + DayLogInt(CharsOf(f[0], 1, 2)) * 3600 + DayLogInt(CharsOf(f[0], 3, 4)) * 60;
        if (t < kSensorTimeOrigin) continue;
        const f64 a = f64(DayLogInt(CharsOf(f[1], 2, 4))), b = f64(DayLogInt(CharsOf(f[2], 2, 4))),
                  c = f64(DayLogInt(CharsOf(f[3], 2, 4)));
        const f32 x = DayLogX(t, scale);
        const std::string fault = faultPrefix + "\r\n" + header + "\r\n" + line;
        if (x < previousX) g.faults.push_back(fault);
        PutDayLogRecord(g.layers[0], x, a);
        PutDayLogRecord(g.layers[1], x, b);
        const f64 product = a * c / 100.0;
        if (product < 0) g.faults.push_back(fault);
        PutDayLogRecord(g.layers[2], x, product);
        previousX = x;
    }
    return g;
}

TDayLogGraphs DailyValueGraphsOf(const std::vector<std::string>& lines, f32 scale, const std::string& faultPrefix) {
    TDayLogGraphs g;
    f64 a = 0, b = 0, c = 0;
    f32 previousX = 0;
    std::vector<std::string> f;
    for (const std::string& line : lines) {
        if (!DayLogFields(line, f) || f.empty()) continue;
        const i64 t = DayLogTime(f[0], "2359");
        if (f.size() < 2) {
            a = 0;
        } else {
            a = f64(DayLogInt(CharsOf(f[1], 4, 5)));
            if (f.size() < 3) b = 0;
            else b = DayLogNumber(CharsOf(f[2], 4, 6));
            if (f.size() >= 4) c = DayLogNumber(CharsOf(f[3], 1, 4));
        }
        if (t < kSensorTimeOrigin) continue;
        const f32 x = DayLogX(t, scale);
        if (x < previousX) g.faults.push_back(faultPrefix + "\r\n" + line);
        PutDayLogRecord(g.layers[0], x, a);
        PutDayLogRecord(g.layers[1], x, b * 10.0);
        PutDayLogRecord(g.layers[2], x, c);
        previousX = x;
    }
    return g;
}

bool ReadDayLogLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    CamError = 0;
    TTextFile f;
    Assign(f, path);
    if (!ResetTX(f)) return false;
    std::string line;
    while (!sys::Eof(f)) {
        ReadLnL(f, line);
        if (CamError != 0) break;
        lines.push_back(line);
    }
    Close(f);
    return CamError == 0;
}

}  // namespace quor

#include "exchange/DrillFiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "exchange/PlainTextRuns.h"
#include "foundation/base/KernelSignals.h"

namespace quor {

namespace {

constexpr std::size_t kGerberIntDigits = 3, kGerberFracDigits = 4;
constexpr int kDrillProgressLines = 64;  // lines between two progress updates
constexpr f64 kDrillMmPerInch = 25.4;

bool DrillDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view DrillTrimLeft(std::string_view s) {
    std::size_t k = 0;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    return s.substr(k);
}

void DrillSkipBlanks(std::string_view line, std::size_t& p) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
}

bool DrillHasDigit(std::string_view s) { return std::any_of(s.begin(), s.end(), DrillDigit); }

// A run of digits as a number (very long runs grow to infinity).
f64 DrillDigitsNumber(std::string_view digits) {
    f64 v = 0;
    for (char c : digits) v = v * 10.0 + f64(c - '0');
    return v;
}

void DrillLayerSwitch(TDrillRead& out, int layer) {
    out.records.push_back(MakeRecord(kDrillLayerSwitch, f32(layer), 0.0f, 0.0f));
}

void DrillHole(TDrillRead& out, f64 x, f64 y) {
    out.records.push_back(MakeRecord(11, f32(x), f32(y), 0.0f));
    out.records.push_back(MakeRecord(10, f32(x), f32(y), 0.0f));
    ++out.holes;
}

// The layer of tool t: t - 1, at most layerCount (t 0 and below give 0).
int DrillToolLayer(f64 t, int layerCount) {
    if (!(t >= 1)) return 0;
    return int(std::min<f64>(t - 1, f64(std::max(layerCount, 0))));
}

// A tool number of the fixed-digit file: skip to the first digit or ".",
// take the run of them; 0 when it does not convert (it holds a ".").
f64 GerberToolNumber(std::string_view line, std::size_t p) {
    while (p < line.size() && !DrillDigit(line[p]) && line[p] != '.') ++p;
    const std::size_t start = p;
    while (p < line.size() && (DrillDigit(line[p]) || line[p] == '.')) ++p;
    const std::string_view run = line.substr(start, p - start);
    if (run.empty() || run.find('.') != std::string_view::npos) return 0;
    return DrillDigitsNumber(run);
}

// The coordinate after a letter of the fixed-digit file: blanks, one sign,
// then the digits and points. False when no digit follows.
bool GerberCoordinate(std::string_view line, std::size_t& p, f64& value) {
    DrillSkipBlanks(line, p);
    bool negative = false;
    if (p < line.size() && (line[p] == '-' || line[p] == '+')) {
        negative = line[p] == '-';
        ++p;
    }
    const std::size_t start = p;
    while (p < line.size() && (DrillDigit(line[p]) || line[p] == '.')) ++p;
    const std::string_view s = line.substr(start, p - start);
    if (!DrillHasDigit(s)) return false;
    if (s.find('.') != std::string_view::npos) {
        // Written with its decimal point: the value as written.
        f64 v = 0;
        if (!PlainRunToReal(s, v) || !PlainFitsF32(v)) return false;
        value = negative ? -v : v;
        return true;
    }
    value = GerberDigitsValue(s);
    if (negative) value = -value;
    return true;
}

// The unit line of an Excellon file: mm or inch, the zero suppression and
// the digit format.
struct TExcellonUnits {
    bool inch = false;
    bool leadingZeros = false;  // LZ: the digits fill the format from the left
    int intDigits = 3;
    int fracDigits = 3;
};

void ExcellonUnitLine(std::string_view line, bool inch, TExcellonUnits& u) {
    u.inch = inch;
    u.leadingZeros = false;
    u.intDigits = inch ? 2 : 3;
    u.fracDigits = inch ? 4 : 3;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t comma = line.find(',', at);
        if (comma == std::string_view::npos) comma = line.size();
        const std::string_view token = DrillTrimLeft(line.substr(at, comma - at));
        if (token.substr(0, 2) == "LZ") u.leadingZeros = true;
        else if (token.substr(0, 2) == "TZ") u.leadingZeros = false;
        else if (!token.empty() && token[0] == '0') {
            // An explicit format such as 000.000 or 00.0000.
            std::size_t k = 0;
            while (k < token.size() && token[k] == '0') ++k;
            const std::size_t whole = k;
            if (k < token.size() && token[k] == '.') {
                ++k;
                std::size_t frac = 0;
                while (k < token.size() && token[k] == '0') ++k, ++frac;
                if (whole >= 1 && whole <= 6 && frac >= 1 && frac <= 6) {
                    u.intDigits = int(whole);
                    u.fracDigits = int(frac);
                }
            }
        }
        at = comma + 1;
    }
}

// The coordinate after a letter of an Excellon file, in mm. False when no
// digit follows or the value is beyond a 32-bit float.
bool ExcellonCoordinate(std::string_view line, std::size_t& p, const TExcellonUnits& u, f64& value) {
    DrillSkipBlanks(line, p);
    const std::size_t start = p;
    while (p < line.size() && PlainNumberChar(line[p])) ++p;
    const std::string_view run = line.substr(start, p - start);
    if (!DrillHasDigit(run)) return false;
    const f64 toMm = u.inch ? kDrillMmPerInch : 1.0;
    value = 0;  // a run that does not convert
    if (run.find('.') != std::string_view::npos) {
        f64 v = 0;
        if (PlainRunToReal(run, v)) value = v * toMm;
    } else {
        std::string_view digits = run;
        bool negative = false;
        if (digits[0] == '-' || digits[0] == '+') {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), DrillDigit)) {
            const f64 n = DrillDigitsNumber(digits);
            const int shift = u.leadingZeros ? u.intDigits - int(std::min<std::size_t>(digits.size(), 400))
                                             : -u.fracDigits;
            value = n * std::pow(10.0, shift) * toMm;
            if (negative) value = -value;
        }
    }
    return PlainFitsF32(value);
}

// An Excellon tool number: the run of number characters after the letter
// as an integer; 0 when it does not convert.
f64 ExcellonToolNumber(std::string_view line, std::size_t& p) {
    while (p < line.size() && !PlainNumberChar(line[p])) ++p;
    const std::size_t start = p;
    while (p < line.size() && PlainNumberChar(line[p])) ++p;
    f64 v = 0;
    const std::string_view run = line.substr(start, p - start);
    if (run.find('.') != std::string_view::npos || !PlainRunToReal(run, v)) return 0;
    return v;
}

// Stops a reading at a Gerber line: the read is emptied and marked.
bool DrillRefuseGerber(std::string_view line, TDrillRead& out) {
    if (out.gerber) return true;
    if (!IsGerberLine(line)) return false;
    out = TDrillRead{};
    out.gerber = true;
    return true;
}

// A program end line: M30 (either dialect), M02 or M2 (the fixed-digit
// file), M00 (Excellon), with nothing but blanks after the number.
bool DrillEndLine(std::string_view line, bool excellon) {
    if (line.size() < 2 || line[0] != 'M') return false;
    std::size_t p = 1;
    while (p < line.size() && DrillDigit(line[p])) ++p;
    const std::string_view number = line.substr(1, p - 1);
    for (; p < line.size(); ++p)
        if (line[p] != ' ' && line[p] != '\t') return false;
    if (number == "30") return true;
    return excellon ? number == "00" : number == "02" || number == "2";
}

void DrillProgress(int& lines, std::size_t end) {
    if (++lines % kDrillProgressLines == 0) KernelProgressShow(i32(std::min<std::size_t>(end, 0x7fffffff)));
}

}  // namespace

bool IsGerberLine(std::string_view raw) {
    const std::string_view line = DrillTrimLeft(raw);
    for (const char* head : {"%FS", "%MO", "%AD", "%AM", "%LP", "%TF", "%TA", "%TO", "%SR"})
        if (line.substr(0, 3) == head) return true;
    if (line.find("G36") != std::string_view::npos || line.find("G37") != std::string_view::npos) return true;
    // A draw, move or flash of an aperture after a coordinate.
    if (!line.empty() && (line[0] == 'X' || line[0] == 'Y'))
        for (const char* op : {"D01", "D02", "D03", "D1*", "D2*", "D3*"})
            if (line.find(op) != std::string_view::npos) return true;
    return false;
}

f64 GerberDigitsValue(std::string_view s) {
    if (s.size() <= kGerberIntDigits) return 0;
    const std::string_view whole = s.substr(0, kGerberIntDigits);
    const std::string_view frac = s.substr(kGerberIntDigits, kGerberFracDigits);
    if (!std::all_of(whole.begin(), whole.end(), DrillDigit) || !std::all_of(frac.begin(), frac.end(), DrillDigit))
        return 0;
    return DrillDigitsNumber(whole) + DrillDigitsNumber(frac) * std::pow(10.0, -int(frac.size()));
}

void ReadGerberDrillText(std::string_view text, int layerCount, TDrillRead& out) {
    out = TDrillRead{};
    KernelProgressBeginPart(i32(std::min<std::size_t>(text.size(), 0x7fffffff)));
    DrillLayerSwitch(out, 0);
    bool header = false;
    f64 x = 0, y = 0;
    int lines = 0;
    ForEachPlainLine(text, kDrillLineMax, [&](std::string_view raw, std::size_t end) {
        DrillProgress(lines, end);
        if (DrillRefuseGerber(raw, out)) return;
        const std::string_view line = DrillTrimLeft(raw);
        if (DrillEndLine(line, false)) out.ended = true;
        if (line.empty()) return;
        switch (line[0]) {
        case '%': header = true; return;
        case 'T':
            if (header) DrillLayerSwitch(out, DrillToolLayer(GerberToolNumber(line, 1), layerCount));
            return;
        case 'X':
        case 'Y': {
            f64 nx = x, ny = y;
            for (std::size_t p = 0; p < line.size();) {
                const char c = line[p++];
                if (c != 'X' && c != 'Y') continue;
                f64 v = 0;
                if (!GerberCoordinate(line, p, v)) {
                    ++out.skippedLines;
                    return;
                }
                (c == 'X' ? nx : ny) = v;
            }
            x = nx;
            y = ny;
            DrillHole(out, x, y);
            return;
        }
        default: return;  // "M" numbers and everything else have no effect
        }
    });
    out.lines = lines;
}

void ReadExcellonText(std::string_view text, int layerCount, TDrillRead& out) {
    out = TDrillRead{};
    KernelProgressBeginPart(i32(std::min<std::size_t>(text.size(), 0x7fffffff)));
    bool header = false;
    TExcellonUnits units;
    f64 x = 0, y = 0;
    int lines = 0;
    ForEachPlainLine(text, kDrillLineMax, [&](std::string_view raw, std::size_t end) {
        DrillProgress(lines, end);
        if (DrillRefuseGerber(raw, out)) return;
        const std::string_view line = DrillTrimLeft(raw);
        if (DrillEndLine(line, true)) out.ended = true;
        f64 nx = x, ny = y;
        bool given = false;
        std::size_t p = 0;
        for (bool first = true; first || line.size() - p > 1; first = false) {
            if (p >= line.size()) break;
            const char c = line[p];
            if (c == '%') {
                header = true;
                break;
            }
            if (c == 'I') {
                if (line.substr(p, 4) == "INCH") ExcellonUnitLine(line.substr(p + 4), true, units);
                break;
            }
            if (c == 'M') {
                if (line.substr(p, 6) == "METRIC") ExcellonUnitLine(line.substr(p + 6), false, units);
                break;
            }
            if (c == 'T') {
                if (!header) break;
                ++p;
                const f64 t = ExcellonToolNumber(line, p);
                if (t >= 1) DrillLayerSwitch(out, DrillToolLayer(t, layerCount));
                continue;
            }
            if (c == 'X' || c == 'Y') {
                ++p;
                f64 v = 0;
                if (!ExcellonCoordinate(line, p, units, v)) {
                    ++out.skippedLines;
                    return;
                }
                (c == 'X' ? nx : ny) = v;
                given = true;
                continue;
            }
            break;
        }
        if (!given) return;
        x = nx;
        y = ny;
        DrillHole(out, x, y);
    });
    out.lines = lines;
}

}  // namespace quor

#include "foundation/base/PlatformHelpers.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/Cp1252.h"

namespace quor {

u8 DosTextMode = 1;

namespace {

std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

bool FixedClockOn = false;
std::tm FixedClock{};

std::tm LocalNow(int* hundredths) {
    if (FixedClockOn) {
        if (hundredths) *hundredths = 0;
        return FixedClock;
    }
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    if (hundredths) *hundredths = int(tv.tv_usec / 10000);
    return tm;
}

}  // namespace

u8 AnsiCharToDos(u8 ch) { return AnsiPairToDos(ch); }
u8 DosToAnsiAlways(u8 ch) { return DosPairToAnsi(ch); }

u8 DosCharToAnsi(u8 ch) { return DosTextMode ? DosToAnsiAlways(ch) : ch; }

void DosStrToAnsi(std::string& s) {
    if (!DosTextMode) return;
    for (char& c : s) c = char(DosToAnsiAlways(u8(c)));
}

void DosStrToAnsi(ShortStr& s) {
    if (!DosTextMode) return;
    for (int i = 0; i < s.Length(); ++i) s.chars[i] = char(DosToAnsiAlways(u8(s.chars[i])));
}

void GetTimeHms(u16& hour, u16& minute, u16& second, u16& hundredths) {
    int hs = 0;
    std::tm tm = LocalNow(&hs);
    hour = u16(tm.tm_hour);
    minute = u16(tm.tm_min);
    second = u16(tm.tm_sec);
    hundredths = u16(hs);
}

void GetHundredths(u16& hundredths) {
    int hs = 0;
    LocalNow(&hs);
    hundredths = u16(hs);
}

void GetDateParts(u16& year, u16& month, u16& day, u16& dayOfWeek) {
    std::tm tm = LocalNow(nullptr);
    year = u16(tm.tm_year + 1900);
    month = u16(tm.tm_mon + 1);
    day = u16(tm.tm_mday);
    dayOfWeek = u16(tm.tm_wday);
}

std::string FormatTimeText(int hour, int minute, int second) {
    return Two(hour) + ":" + Two(minute) + ":" + Two(second) + " h ";
}

std::string FormatDateText(int day, int month, int year) {
    return Two(day) + "." + Two(month) + "." + Two(year % 100) + "  ";
}

void SetFixedClock(int year, int month, int day, int hour, int minute, int second) {
    FixedClock = std::tm{};
    FixedClock.tm_year = year - 1900;
    FixedClock.tm_mon = month - 1;
    FixedClock.tm_mday = day;
    FixedClock.tm_hour = hour;
    FixedClock.tm_min = minute;
    FixedClock.tm_sec = second;
    FixedClock.tm_isdst = -1;
    std::tm t = FixedClock;
    std::mktime(&t);  // the day of the week
    FixedClock.tm_wday = t.tm_wday;
    FixedClockOn = true;
}

void ClearFixedClock() { FixedClockOn = false; }

std::string TimeText() {
    std::tm tm = LocalNow(nullptr);
    return FormatTimeText(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string DateText() {
    std::tm tm = LocalNow(nullptr);
    return FormatDateText(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

// ---- C strings -------------------------------------------------------------------

std::string ToCStringDos(std::string_view s) {
    std::string t(s.substr(0, 255));
    DosStrToAnsi(t);
    return t;
}

std::string ToCString(std::string_view s) { return std::string(s.substr(0, 255)); }

ShortStr CStringToShort(const char* p) {
    if (!p) return ShortStr();
    std::size_t n = 0;
    while (n < 255 && p[n]) ++n;
    return ShortStr(std::string_view(p, n));
}

// ---- Short strings -------------------------------------------------------------------

namespace {
TextWidthHook gTextWidthHook = nullptr;

i32 SmallTextWidth(std::string_view s) {
    return gTextWidthHook ? gTextWidthHook(s) : i32(s.size()) * 8;
}
}  // namespace

void SetStrLength(ShortStr& s, int n) { s.SetLength(n); }
std::string CopyStr(std::string_view s, int index, int count) { return PCopy(s, index, count); }
std::string CopyLongStr(std::string_view s, int index, int count) { return PCopy(s, index, count); }
std::string Blanks(int n) { return std::string(std::size_t(n > 0 ? n : 0), ' '); }

std::string PadRight(std::string_view s, int n) {
    std::string t(s);
    if (int(t.size()) < n) t.append(std::size_t(n) - t.size(), ' ');
    return t;
}

std::string PadLeft(std::string_view s, int n) {
    std::string t(s);
    if (int(t.size()) < n) t.insert(0, std::size_t(n) - t.size(), ' ');
    return t;
}

std::string TrimLeftStr(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

void SetSmallTextWidthHook(TextWidthHook hook) { gTextWidthHook = hook; }
TextWidthHook GetSmallTextWidthHook() { return gTextWidthHook; }

void CutToPixelWidth(std::string& s, i32 width) {
    if (width < 0) return;
    while (!s.empty() && SmallTextWidth(s) > width) s.pop_back();
}

void CutToPixelWidthLeft(std::string& s, i32 width) {
    if (width < 0) return;
    while (!s.empty() && SmallTextWidth(s) > width) s.erase(0, 1);
}

void UpperCaseUml(std::string& s) {
    for (char& c : s) {
        u8 b = u8(c);
        if (b == 228) b = 196;
        else if (b == 246) b = 214;
        else if (b == 252) b = 220;
        else if (b >= 'a' && b <= 'z') b = u8(b - 32);
        c = char(b);
    }
}

int LastPosOfChar(char ch, std::string_view s) {
    if (s.empty()) return 0;
    for (int i = int(s.size()); i >= 2; --i)
        if (s[std::size_t(i - 1)] == ch) return i;
    return 1;
}

// ---- Numbers -------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Integer conversion as Val does it: leading blanks, a sign, "$" or "0x" for
// hexadecimal; limit is the largest magnitude allowed for the sign.
i64 ValInteger(std::string_view s, i32& errorPos, i64 maxPos, u64 maxNegMag) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    u64 limit = neg ? maxNegMag : u64(maxPos);
    u64 v = 0;
    std::size_t digits = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (IsDigit(c)) d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        if (v > (limit - u64(d)) / u64(base)) {
            errorPos = i32(i + 1);
            return 0;
        }
        v = v * u64(base) + u64(d);
        ++digits;
    }
    if (i < s.size() || digits == 0) {
        errorPos = i32(i + 1);
        return 0;
    }
    errorPos = 0;
    if (neg) return v == u64(1) << 63 ? INT64_MIN : -i64(v);
    return i64(v);
}

}  // namespace

i32 ValInt(std::string_view s, i32& errorPos) {
    return i32(ValInteger(s, errorPos, INT32_MAX, u64(INT32_MAX) + 1));
}

i64 ValInt64(std::string_view s, i32& errorPos) {
    return ValInteger(s, errorPos, INT64_MAX, u64(1) << 63);
}

double ValFloat(std::string_view s, i32& errorPos) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) {
        errorPos = i32(i + 1);
        return 0.0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) {
            errorPos = i32(i + 1);
            return 0.0;
        }
    }
    if (i < s.size()) {
        errorPos = i32(i + 1);
        return 0.0;
    }
    std::string t(s.substr(start, i - start));
    double v = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(v)) {
        errorPos = i32(i);
        return 0.0;
    }
    errorPos = 0;
    return v;
}

f32 CylinderDiameter = 0.0f;

f32 EvalNumberExpr(std::string_view s, i32& errorCode) {
    enum Op { Add, Sub, Mul, Div };
    double total = 0.0;
    Op pending = Add;
    bool taken = false;
    bool angle = false;
    errorCode = 255;
    std::string number;  // characters collected since the mark
    auto endNumber = [&]() {
        if (!number.empty()) {
            i32 pos = 0;
            double v = ValFloat(number, pos);
            errorCode = pos;
            if (pos == 0) {
                switch (pending) {
                    case Add: total += v; break;
                    case Sub: total -= v; break;
                    case Mul: total = taken ? total * v : v; break;
                    case Div:
                        if (!taken) total = v;
                        else if (v != 0.0) total /= v;
                        else errorCode = 1;  // a zero divisor is refused
                        break;
                }
            }
            if (angle) total = total * std::fabs(double(CylinderDiameter)) * M_PI / 360.0;
            taken = true;
        }
        number.clear();
    };
    for (char c : s) {
        if (IsDigit(c) || c == '.' || c == 'E' || c == 'e') {
            number += c;
        } else if (c == ',') {
            number += '.';
        } else if (c == '+' || c == '-' || c == '*' || c == 'x' || c == '/' || c == ':') {
            endNumber();
            pending = c == '+' ? Add : c == '-' ? Sub : (c == '*' || c == 'x') ? Mul : Div;
        } else if (c == 'W' || c == 'w') {
            endNumber();
            angle = true;
        } else {
            number.clear();  // dropped without being applied
        }
    }
    endNumber();
    return f32(total);
}

i64 MulLong(i32 a, i32 b) { return i64(a) * i64(b); }

u32 ShadeRgb(u32 rgb, i32 delta) {
    u32 out = 0;
    for (int k = 0; k < 3; ++k) {
        i32 c = i32((rgb >> (8 * k)) & 0xFF) + delta;
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= u32(c) << (8 * k);
    }
    return out;
}

// ---- System -------------------------------------------------------------------------
// There is one root: every drive is the file system of the current directory.

i64 DiskSize(u8) { return sys::DiskTotal(); }
i64 DiskFreeBytes(u8) { return sys::DiskFree(); }

i64 DiskFreeBytesAt(std::string_view name) { return sys::DiskFreeAt(name); }

i64 DiskFreeOfLetter(u8 letter) {
    int n = int(letter) - 64;
    if (n < 0) n = 0;
    if (n > 26) n = 26;
    return DiskFreeBytes(u8(n));
}

i32 FreePhysMemory() {
    i64 m = sys::FreeMemory();
    return m > INT32_MAX ? INT32_MAX : i32(m < 0 ? 0 : m);
}

std::string UserName() {
    if (passwd* pw = getpwuid(geteuid())) return Utf8ToCp1252(pw->pw_name);
    const char* u = std::getenv("USER");
    return u ? Utf8ToCp1252(u) : std::string();
}

std::string ComputerName() {
    char b[256] = {};
    if (gethostname(b, sizeof b - 1) != 0) return std::string();
    std::string s = Utf8ToCp1252(b);
    if (s.size() > 15) s.resize(15);
    return s;
}

void InitPlatformHelpers() {
    DosTextMode = 1;
    CylinderDiameter = 0.0f;
}

}  // namespace quor

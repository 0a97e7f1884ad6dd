/*
 * Converts single characters between the DOS and ANSI code pages through a table of pairs, and
 * reads the local clock as numbers or fixed-width text. Characters outside the table pass
 * unchanged. DosTextMode switches the conversions for display, while AnsiCharToDos and
 * DosToAnsiAlways ignore it.
 */
#include "foundation/PlatformHelpers.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace quor {

u8 DosTextMode = 1;

namespace {

// The eleven character pairs of the two code pages (DOS, ANSI).
const u8 kPairs[11][2] = {
    {129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214}, {154, 220},
    {225, 223}, {227, 182}, {241, 177}, {248, 176}, {253, 178},
};

std::string Two(int v) {
    char b[16];
    // The remainder keeps the text at two digits: 7 gives "07" and 123 gives "23".
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::tm LocalNow(int* hundredths) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    // Microseconds run to 999999, so the result stays within 0 to 99.
    if (hundredths) *hundredths = int(tv.tv_usec / 10000);
    return tm;
}

}  // namespace

u8 AnsiCharToDos(u8 ch) {
    for (const auto& p : kPairs)
        if (p[1] == ch) return p[0];
    return ch;
}

// 129 becomes 252. No ANSI value in the table is also a DOS value there, so converting a text
// twice does no further change.
u8 DosToAnsiAlways(u8 ch) {
    for (const auto& p : kPairs)
        if (p[0] == ch) return p[1];
    return ch;
}

u8 DosCharToAnsi(u8 ch) { return DosTextMode ? DosToAnsiAlways(ch) : ch; }

void DosStrToAnsi(std::string& s) {
    if (!DosTextMode) return;
    for (char& c : s) c = char(DosToAnsiAlways(u8(c)));
}

void DosStrToAnsi(ShortStr& s) {
    if (!DosTextMode) return;
    // One byte replaces one byte, so the length stays valid.
    for (int i = 0; i < s.len; ++i) s.chars[i] = char(DosToAnsiAlways(u8(s.chars[i])));
}

void GetTimeHms(u16& hour, u16& minute, u16& second, u16& hundredths) {
    int hs = 0;
    // A single clock reading supplies all four values, so the hundredths belong to the same
    // second.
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

std::string TimeText() {
    std::tm tm = LocalNow(nullptr);
    return FormatTimeText(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string DateText() {
    std::tm tm = LocalNow(nullptr);
    return FormatDateText(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

void InitPlatformHelpers() { DosTextMode = 1; }

}  // namespace quor

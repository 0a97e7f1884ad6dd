/*
 * Turns numbers, bit patterns and clock times into text for fields and labels, and draws two such
 * texts on the screen. Except in FixedText, a width is a minimum filled with leading blanks and
 * does not shorten the digits. StartStopwatch stores the clock in StopwatchStart, from which
 * ElapsedTimeText later measures, so it has to run before an elapsed time means anything.
 */
#include "ui/NumberFormat.h"

#include <algorithm>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"

namespace quor {

TClockTime StopwatchStart;

namespace {

// Cuts from the right end, so in FixedText 123456.78901 becomes 123456.789.
std::string CutTo(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Blanks in front up to width characters.
std::string PadTo(std::string s, i32 width) {
    // A width of zero or less adds nothing; ShowValueAt passes 0 to get the bare digits.
    if (width > 0 && i32(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), ' ');
    return s;
}

// The value label: the small font sized to the label's box.
constexpr i16 kLabelFontWidth = 5, kLabelHeight = 9;

}  // namespace

std::string FixedText(f32 x, i32 width, i32 decimals) { return CutTo(StrReal(x, width, decimals), 10); }

void InitNumberFormat() { StopwatchStart = TClockTime{}; }

// The padding stops at the longest text; the digits always stay whole.
std::string IntToText(i32 value, i32 width) { return PadTo(std::to_string(value), std::min(width, 20)); }

std::string LongToText(i32 value, i32 width) { return PadTo(std::to_string(value), std::min(width, 10)); }

// Pads through LongToText and then turns the blanks into zeros: 7 in width 3 gives 007. The
// padding stops at 10 characters, so the size test is what ends the loop for a larger width.
std::string LongToZeroText(i32 value, i32 width) {
    std::string s = LongToText(value, width);
    for (i32 k = 0; k < width && k < i32(s.size()); ++k)
        if (s[std::size_t(k)] == ' ') s[std::size_t(k)] = '0';
    return s;
}

std::string Int64ToText(i64 value, i32 width) { return PadTo(std::to_string(value), std::min(width, 20)); }

// Highest bit first: 5 gives (00000101)B.
std::string ByteToBinaryText(u8 b) {
    std::string s = "(";
    for (int bit = 7; bit >= 0; --bit) s += (b >> bit) & 1 ? '1' : '0';
    return s + ")B";
}

std::string NibbleToBinaryText(i32 n) {
    // Anything outside 1 to 15 reads as 0000, the same text as zero.
    if (n < 1 || n > 15) return "0000";
    std::string s;
    for (int bit = 3; bit >= 0; --bit) s += (n >> bit) & 1 ? '1' : '0';
    return s;
}

std::string DateTimeText() { return DateText() + TimeText(); }

void StartStopwatch() {
    u16 h, m, s, hs;
    GetTimeHms(h, m, s, hs);
    StopwatchStart = TClockTime{i16(h), i16(m), i16(s), i16(hs)};
}

// Borrows run from hundredths up to hours, because each one may make the next unit negative. From
// 23:59:58.50 to 0:00:01.20 the hundredths go from -30 to 70, the seconds from -58 to 2, and the
// hours from -24 to 0. No date is involved, so whole days are lost.
std::string ElapsedText(const TClockTime& start, const TClockTime& now) {
    i32 hs = now.hundredths - start.hundredths, s = now.second - start.second;
    i32 m = now.minute - start.minute, h = now.hour - start.hour;
    if (hs < 0) {
        hs += 100;
        --s;
    }
    if (s < 0) {
        s += 60;
        --m;
    }
    if (m < 0) {
        m += 60;
        --h;
    }
    if (h < 0) h += 24;
    std::string t = "ArbZeit = ";
    if (h > 0) t += IntToText(h, 2) + ":";
    return t + IntToText(m, 2) + ":" + IntToText(s, 2) + ":" + IntToText(hs, 2);
}

std::string ElapsedTimeText() {
    u16 h, m, s, hs;
    GetTimeHms(h, m, s, hs);
    return ElapsedText(StopwatchStart, TClockTime{i16(h), i16(m), i16(s), i16(hs)});
}

void ShowElapsedTime() { CellText(1, 1, ElapsedTimeText(), 260, 274, false); }

void ShowValueAt(i32 value, f32 x, f32 y) {
    const std::string text = LongToText(value, 0);
    i16 sx, sy;
    WorldToScreen(x, y, sx, sy);
    const i32 w = TextWidthSmallSized(text, kLabelFontWidth, kLabelHeight) + 2;
    i32 left = sx + 2, top = sy;
    // The label moves to the other side of the point when it would cross the view's right edge.
    // With sx 100 and w 20 it spans 102 to 122, or 78 to 98 once moved.
    if (left + w > ViewRight) left = sx - 2 - w;
    if (top + kLabelHeight > ViewBottom) top -= kLabelHeight;
    HideMouseCursor();
    GdiFillRect(left, top, left + w, top + kLabelHeight - 1, ColorCodeToRgb(261));
    // A transparent text background leaves the box just filled visible around the digits.
    SetBkOpaque(false);
    SetDrawMode(kRopCopy, 13);
    // Text routines draw 3 pixels above the given row.
    TextOutSmallSized(left + 1, top + 3, text, kLabelFontWidth, kLabelHeight);
    CopyPenMode();
}

}  // namespace quor

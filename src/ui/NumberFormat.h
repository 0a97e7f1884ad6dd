// Numbers and times as the short texts shown and logged everywhere, the
// stopwatch of long operations and value labels in the view.
#pragma once

#include <string>

#include "foundation/base/RealText.h"
#include "platform/Pascal.h"

namespace quor {

// The decimal text of value, right-aligned with blanks to width characters
// (no blanks for width <= 0); the blanks bring it to at most 20 characters.
// A wider width never pushes digits out of the text.
std::string IntToText(i32 value, i32 width);
// The same for 32-bit values, padded to at most 10 characters (the longest
// 32-bit text has 11 and stays whole).
std::string LongToText(i32 value, i32 width);
// LongToText with the blanks among the first width characters made zeros
// (7 in width 3 gives "007").
std::string LongToZeroText(i32 value, i32 width);
// The same for 64-bit values, padded to at most 20 characters.
std::string Int64ToText(i64 value, i32 width);
// Pascal's Str(x:width:decimals) cut to 10 characters: the value of a
// stepper's box.
std::string FixedText(f32 x, i32 width, i32 decimals);

// "(00000101)B" for 5: the eight bits, most significant first.
std::string ByteToBinaryText(u8 b);
// The four bits of n (1..15), most significant first; "0000" otherwise.
std::string NibbleToBinaryText(i32 n);
// The date text followed by the time text.
std::string DateTimeText();

// Time of day to the hundredth of a second.
struct TClockTime {
    i16 hour = 0, minute = 0, second = 0, hundredths = 0;
};
// Started by StartStopwatch.
extern TClockTime StopwatchStart;
void StartStopwatch();
// "ArbZeit = " and the time since StartStopwatch (hours only when above 0),
// each part blank-padded to two places.
std::string ElapsedTimeText();
// The same text for the time from start to now (now is the later time; a
// negative day difference borrows 24 hours).
std::string ElapsedText(const TClockTime& start, const TClockTime& now);
// ElapsedTimeText at character cell (1, 1), black on light grey.
void ShowElapsedTime();

// A small value label beside the screen image of the world point (x, y),
// kept inside the graphic view at its right and bottom edges.
void ShowValueAt(i32 value, f32 x, f32 y);

void InitNumberFormat();

}  // namespace quor

// The progress bar: a 175-pixel box in the top row of the right column that
// long operations advance by item count, with a percentage; in range mode
// one part of a larger run, redrawn at most every 500 ms.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern u8 ProgressEnabled;
extern i32 ProgressTotal;      // divisor of positions, at least 1
extern i32 ProgressSpanTotal;  // total against which the part's end is drawn
extern u8 ProgressRangeMode;
extern i32 ProgressPartStart, ProgressPartEnd;
extern i32 ProgressOverall;
extern i32 ProgressLastTick;   // tick of the last range-mode redraw
extern i16 ProgressLeft;       // x of the bar's left end
extern i16 ProgressBaseY;      // y of the bar's bottom
extern i16 ProgressPos;        // x up to which the bar is drawn
extern i16 ProgressTickCount;
// 1 from the start of a bar until its place is given back: the loop that
// reads the next command draws the coordinate panel there again once the
// bar's work ended.
extern u8 ProgressShown;

constexpr i32 kProgressWidth = 175;
constexpr u32 kProgressRangeInterval = 500;  // ms between range-mode redraws

void InitProgress();

void ProgressStart(i32 total);
void ProgressBegin(i32 total);
void ClearProgressBox();
void ProgressBar(i32 n);
void ProgressBarPercent(i32 n);
void ProgressShow(i32 n);
void ProgressBeginRange(i32 start, i32 end, i32 overall);
void ProgressBeginPart(i32 count);
void ProgressEndRange();
void ProgressTick();

}  // namespace quor

// The interactive hand edits of the working relief in the relief
// workspace: the height section under the cursor (its row taken into the
// drawing on request), the point editor and the straight height line, the
// corrections menu (height-range replacement, tilting, levelling by two or
// three picked points, row stagger) and the brush. The rules and rewrites
// behind them are ReliefHandEdits'.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefHandEdits.h"

namespace quor {

// Command codes of the relief workspace.
constexpr u16 kReliefSectionCommand = 1710, kReliefPointEditCommand = 1711, kReliefHeightLineCommand = 1712,
              kReliefBrushCommand = 1713, kReliefCorrectionCommand = 1719;

// ---- The height section ---------------------------------------------------------

// The section along the row under the cursor in a window over the top
// strip, a marker at the cursor's column; the middle button offers to
// append the row to the parked contours.
void ShowReliefSection();
// Appends the section of the row (file row, 0 the top) to "VekArZw.TMP";
// the number of records appended.
i32 AppendSectionLine(i32 row);

// ---- Points and lines -----------------------------------------------------------

void ReliefPointEditCommand();
// One editing run: a reference height is picked, then every cell passed
// over with the left button held gets the mode's value, until the right
// button. The header's range is taken from the heights afterwards.
void EditReliefPoints(TPointEditMode mode);
// A straight line of interpolated heights between two picked cells.
void DrawReliefHeightLine();

// ---- Corrections ----------------------------------------------------------------

void ReliefRangeTiltCommand();
// The height range swept with the left button held (until the right
// button); false when nothing was swept.
bool PickReliefHeightRange(i32& lo, i32& hi);
// The range and the new value in mm in a dialog; false when cancelled.
bool EditReliefRange(i32& lo, i32& hi, i32& value);
// Pick, adjust and replace.
void ReplaceReliefRange();
// The rises (raw units) typed in, or from an angle and a direction; false
// when cancelled.
bool InputTiltRise(i32& rx, i32& ry);
bool InputTiltAngle(i32& rx, i32& ry);
// Two or three picks; false when cancelled or the picks give no ramp.
bool LevelReliefByTwoPoints(bool alongX, i32& rx, i32& ry);
bool LevelReliefByThreePoints(i32& rx, i32& ry);
void StaggerReliefRowsCommand();

// ---- The brush --------------------------------------------------------------------

void ReliefBrushCommand();
// The brush menu: mode 1..3 chosen (true), the size stepped 2, 3, 4 by its
// fourth entry.
bool ChooseBrushMode(u8& mode, i32& size);
void ReliefBrush(u8 mode, i32 size);

// Texts of these commands (range 13000-13199 where the numbers the
// commands were given hold other texts).
constexpr i16 kMsgSectionTitle = 1059, kMsgSectionAppend = 2714;
constexpr i16 kMsgPointEditTitle = 1321, kMsgPointEditFirst = 1322;  // 1322..1329
constexpr i16 kMsgPickPointOfLine = 1330;
constexpr i16 kMsgBrushTitle = 13004, kMsgBrushMean = 13005, kMsgBrushMax = 13006, kMsgBrushMin = 13007,
              kMsgBrushSize = 2465;
constexpr i16 kMsgRangeTitle = 13008, kMsgStaggerTitle = 13009, kMsgReliefCorrectionTitle = 13010;
constexpr i16 kMsgCorrectionEntries = 1338;  // 1338..1343
constexpr i16 kMsgRangeLine1 = 451, kMsgRangeLine2 = 452, kMsgRangeLow = 453, kMsgRangeHigh = 454,
              kMsgRangeNew = 455;
constexpr i16 kMsgTiltTitle = 456, kMsgTiltRiseX = 457, kMsgTiltRiseY = 458, kMsgTiltAngle = 459,
              kMsgTiltDirection = 460;
constexpr i16 kMsgThreePoints = 481, kMsgRangePrompt1 = 1469, kMsgRangePrompt2 = 1470;
constexpr i16 kMsgStaggerEven = 13003, kMsgStaggerOdd = 447, kMsgStaggerNote = 448;

}  // namespace quor

// The operations menu: codes 50-80 and 700-799 run through one dispatcher
// over a table of rows (filled by the program's wiring as the operations
// are built; a code without one shows the not-available line), plus the
// small operations that live beside it: the milling-path list, the 3D
// course list, the part import, moving and copying the selection to another
// layer, copying objects from another layer, reversing the selection's
// contours and cutting them at their crossings.
#pragma once

#include <array>
#include <vector>

#include "platform/Pascal.h"
#include "shell/MainLoop.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kFirstOperation = 50, kLastOperation = 799;
constexpr TCommandCode kCmdCopyFromLayer = 81;
// The reference record of an imported part: a move-to at (0, 0) with this value.
constexpr f32 kPartReferenceValue = -3.0f;
constexpr int kPartFolderRecord = 12;
// Code 59's scratch file and the box after too many crossings.
constexpr const char* kSplitScratchFile = "VekAR2.TMP";
constexpr u16 kMsgTooManyCrossings = 20003;

// The row of a code (null: none yet). Only codes 50-80 and 700-799.
void SetOperationRow(TCommandCode code, TCommandHandler operation);
TCommandHandler OperationRow(TCommandCode code);
void ClearOperationRows();
// Rows set again since the last clear (a later row replaced an earlier one).
const std::vector<TCommandCode>& OperationRowsSetTwice();
// The 3D course of the selection at an angle in radians (entries 1 and 2 of
// the course list; null while the toolpath kernel lacks it).
using TCourse3DProc = void (*)(f64 angle);
extern TCourse3DProc Course3DOperation;

// Codes up to 790 but 50, 702, 710, 713 and 714 need a checked selection.
bool OperationNeedsSelection(TCommandCode code);
// Reads CurrentCommand.
void OperationsDispatch();
// Code 69: with a selection the row (delete the selection), without it the
// contour delete at a point.
void DeleteCommand();

// The milling-path list (row 51): its four entries run these rows.
constexpr std::array<TCommandCode, 4> kMillingPathRows = {798, 700, 50, 710};
void BuildMillingPathList(TMenuList& list);
void MillingPathList();
// The 3D course list (row 707): two courses at an angle and the ramp, row 708.
constexpr TCommandCode kCourseRampRow = 708;
// The list's text block lives in lines.
void BuildCourseList3D(TMenuList& list, std::array<ShortString<39>, 11>& lines);
void CourseList3D();
void ImportPartAsSelection();
void MoveSelectionToLayer(u8 copy);
void CopyFromLayer();
// Code 55: the data check of the selection, an undo level, every contour
// reversed and drawn in colour 12.
void ReverseSelectionCommand();
// Code 59 ("Snap points"): every contour of the selection cut at each point
// where it crosses itself or another one (each crossing becomes the end of
// one piece and the start of the next, marked in the view), after an undo
// level; the select command follows. A search stopped by Esc, more
// crossings than the search holds (a box says so) or a file error leave
// the selection as it was, with no undo level and the state pending in
// CamError.
void SplitSelectionAtCrossings();

}  // namespace quor

// Snapped point input: a point given in the view snaps to the data points
// of the snap source (StartupSettings.SnapSquare pixels, 0 off; source
// StartupSettings.SnapLayer: -2 the selection, -1 the current layer, 0..50
// a layer, other values none) and to the help lines; the small input
// routines built on it (picked point, orthogonal point, typed coordinates,
// rubber line, cubic Bezier curve, rectangle) and command 703, which
// centres the selection on another contour.
//
// The kind byte of a point tells the outcome: 10 after a snap, 0 when
// nothing snapped; the input routines use 11, 12, 16 and 0 as stated.
// Button codes: 2 left or Enter, 4 right or Esc, 1 middle.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"

namespace quor {

// Snap sources callers pass.
constexpr i16 kSnapSelection = -2;
constexpr i16 kSnapCurrentLayer = -1;
constexpr i16 kSnapNothing = -3;

// The snap settings by the names the input routines use.
i16 SnapRadius();
i16 SnapSource();

// SnapToDataPoint with r = SnapRadius / ViewScaleX on the source's file;
// nothing when SnapRadius is 0 or the source names no file.
void SnapToSourceData(TQ2RRecord& point, i16 source);
// Kind 0; a copy snapped to the help lines and a copy snapped to the source
// data; the nearer of the two that snapped (the data point on a tie), or
// the point unchanged with kind 0.
void SnapPoint(TQ2RRecord& point, i16 source);
// CursorRec's point snapped with SnapSource.
void SnapMousePoint(TQ2RRecord& point);
// SnapPoint with the selection as source when flags is negative (bit 15),
// else with flags as the source.
void SnapPointFlags(TQ2RRecord& point, i16 flags);
// One event of the input line, then CursorRec snapped in place. Text typed
// and ended with Enter that is not a point (or not a count of numbers in
// typedCounts, as TypedEntryRefused takes them) is refused with its box;
// the line is emptied and the input goes on.
void ReadSnappedPoint(ShortStr& text, u8 typedCounts = kTypedPointCounts);
// The same; with Shift held CursorRec is first made horizontal or vertical
// from the previous point (vertical on equal distances).
void ReadOrthoSnappedPoint(const TQ2RRecord& previous, ShortStr& text);
// CursorRec's point snapped to the data points of the current layer
// (SnapSource negative) or of layer SnapSource.
void SnapCursorToData(TQ2RRecord& point);
// With SnapRadius 0, CursorRec snapped to the help lines: the live cursor
// follows them while data snapping is off.
void SnapCursorToHelpLines();

// A point picked or typed (exactly two numbers). The caller tells an abort
// by ButtonCode 4.
void PromptPickPoint(const std::string& prompt, TQ2RRecord& point);
// Typed coordinates "x y [z]" in an edit field: two numbers give kind 12
// with z 0, three kind 12 with z; other counts leave the point. False only
// on Esc.
bool EnterPointCoordinates(TVectorRecord& point);

void DrawRubberLine(const TVectorRecord& a, const TVectorRecord& b);
void DrawBezierPreview(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                       const TVectorRecord& p4);
// start kind 11 when entered, 0 when aborted; end kind 10.
void InputRubberLine(TVectorRecord& start, TVectorRecord& end);
// p1 kind 16 when entered, 0 when aborted.
void InputBezier(TVectorRecord& p1, TVectorRecord& p2, TVectorRecord& p3, TVectorRecord& p4);
// A rectangle whose corners snap to the help lines.
void InputRectangleSnapped(TExtent2D& extent, bool& ok);

// The question of command 703 at the mouse (32 pixels higher): "X + Y",
// "X", "Y".
void BuildMoveAxesMenu(TMenuList& list);
// Command 703: the selection is moved so that the middle of its extent
// comes onto the middle of the contour clicked (with Ctrl: the nearest
// element of any layer), along the axes the user chooses.
void CentreSelectionOnContour();

}  // namespace quor

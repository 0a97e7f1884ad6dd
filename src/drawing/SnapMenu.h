// The snap menu of a point input: while a command waits for a point, the
// middle button (or Shift with the right button) offers twelve rules that
// make the point from the drawing (end point, midpoint, object centre,
// intersections, perpendicular foot, nearest point, line to an object,
// extreme points, guide directions, midpoint of two points).
//
// Result channel: on success CursorRec holds the point, the caller's input
// text is emptied and ButtonCode is 2 (it acts as a left click); a failed
// rule sets ButtonCode 4 and beeps, leaving CursorRec and the text; the
// plain-input entry and a menu closed without a choice give ButtonCode 0.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Sources of the searched file: the selection, the current layer (this and
// any value above 50), or the layer of that number (0..50).
constexpr u16 kSnapSourceSelection = 65534;
constexpr u16 kSnapSourceCurrentLayer = 65535;

// Command code while the menu and its rule run.
constexpr i16 kSnapMenuCommand = 8502;

// Entries of the menu.
enum TSnapRule : i16 {
    kSnapPlainInput = 1,
    kSnapEndPoint,
    kSnapSegmentMiddle,
    kSnapObjectCentre,
    kSnapLineCrossing,
    kSnapSegmentCrossing,
    kSnapPerpendicularFoot,
    kSnapNearestOnSegment,
    kSnapLineToObject,
    kSnapExtremePoint,
    kSnapGuide,
    kSnapMidpointOfTwo,
};

// Screen tolerances in pixels.
constexpr f32 kSnapVertexPixels = 30;
constexpr f32 kSnapGuidePixels = 20;

void BuildSnapMenu(TMenuList& list);

// The menu at the mouse and the chosen rule. reference is the base point of
// the line-to-object rule; null means CursorRec as it is when the rule
// needs it (the point the contour was picked at).
void InputPointWithSnap(const TQ2RRecord* reference, ShortStr& text, u16 source);

// A point-input step that opens the snap menu on the middle button: one
// step of the input line, then InputPointWithSnap on ButtonCode 1.
void EditInputLineWithSnap(ShortStr& text, u16 source);

}  // namespace quor

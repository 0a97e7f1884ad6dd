// The nine grips around the selection in the graphic view: their layout on
// the screen, drawing them in XOR mode, the hit test of a left press, and
// the drags that scale the selection by a corner or edge grip or move it by
// the centre grip or its box. Everything works on VekAR1.TMP directly.
#pragma once

#include <array>

#include "drawing/SelectionTransform.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
// A screen rectangle with a flag (non-zero: valid); a point hits it when it
// lies inside, edges included.
struct TGripRecord {
    u8 shown;
    i16 left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(TGripRecord) == 9);

// Entries 0..8 are grips 1..9 in reading order (1 top-left, 5 the centre,
// 9 bottom-right); entry 9 is the screen box of the extent, whose flag says
// that the grips are shown.
constexpr int kGripCount = 10;
constexpr int kGripBox = 9;
using TGripArray = std::array<TGripRecord, kGripCount>;

// The grips the menu loop keeps, and the selection extent beside them.
extern TGripArray SelectionGrips;
extern TExtent2D SelectionGripExtent;
// Colour code of the marks drawn in XOR mode (grips, dotted boxes).
extern i16 MarkColor;

void InitGripCommands();

// The screen point of a world point strictly inside the view; (-10, -10)
// for a point outside, so that its grip lies off the view.
void GripScreenPoint(f32 x, f32 y, i32& sx, i32& sy);
// The screen box of an extent, clamped to one pixel outside the view.
TGripRecord ExtentScreenBox(const TExtent2D& extent);
// The ten records for an extent, without drawing.
void ComputeGrips(const TExtent2D& extent, TGripArray& grips);
// ComputeGrips, then grips 1-4 and 6-9 drawn in XOR mode with MarkColor
// while the grips are enabled; twice with one extent leaves the screen as
// it was.
void LayoutGrips(const TExtent2D& extent, TGripArray& grips);

// With a selection: the extent of VekAR1.TMP, the grips laid out and drawn,
// the refresh flag cleared; otherwise every flag cleared.
void ShowGrips(TGripArray& grips, TExtent2D& extent);
// Shown grips drawn once more (XOR erases them), every flag cleared.
void HideGrips(TGripArray& grips, TExtent2D& extent);
// The same for SelectionGrips, rectangle by rectangle, before the shell
// repaints the screen.
void EraseGrips();
// The hit test of a left press and the drag it starts; true when a grip or
// the selection box was hit (also while the grips are disabled, when
// nothing else happens).
bool HandleGripClick(TGripArray& grips, TExtent2D& extent, bool pushUndoOnMove);

// Moves every point record of VekAR1.TMP by (dx, dy) and draws the moved
// selection; with eraseFirst its old drawing is erased first.
void MoveSelectionBy(bool eraseFirst, f32 dy, f32 dx);
// Rewrites VekAR1.TMP with the map applied to its point records (contours
// reversed when the map mirrors) and draws it; with eraseFirst the old
// drawing is erased first. False when the file could not be read or
// written (it is then unchanged or complete; CamError is set).
bool TransformSelectionFile(const TAffine2D& map, bool eraseFirst);

// One horizontal line per row y1..y2, each from x1 to x2 + 1, in the
// current pen; nothing when y2 < y1.
void FillRectByLines(i32 x1, i32 y1, i32 x2, i32 y2);

// The shell's hooks.
void ShowSelectionGrips();
void HideSelectionGrips();
bool DragSelectionGrip();

}  // namespace quor

// The position menu of the relief workspace (command 1739): places the
// working relief in the drawing by its header origin (x0, y0, z0) or fits
// the layout limits: fit the layout to the relief, centre the relief on the
// layout, centre both on the zero point, drag the relief's outline, and
// choose the relief's zero point in a picture of a block.
#pragma once

#include <array>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefPositionMenuCommand = 1739;
// Texts: the title, the entries, the zero-point window.
constexpr i16 kMsgPositionTitle = 1220, kMsgPositionFit = 774, kMsgPositionCentre = 775,
              kMsgPositionCentreBoth = 776, kMsgPositionShift = 777, kMsgZeroPointTitle = 2913;

// x: 0 left edge, 1 centre, 2 right edge; y: 0 bottom, 4 centre, 8 top;
// z: 0 top surface, 16 middle, 32 bottom; 128 a free point.
using TZeroPointCode = u8;
constexpr TZeroPointCode kZeroPointFree = 128;
// The marker positions in the block picture (offsets from its top-left
// corner), in the order a click matches them; the last is the free point.
struct TZeroPointMarker {
    TZeroPointCode code;
    i16 x, y;
};
extern const std::array<TZeroPointMarker, 28> kZeroPointMarkers;
// The picture and its size; where the window puts it.
constexpr i16 kZeroPointPictureWidth = 101, kZeroPointPictureHeight = 85;

void ReliefPositionMenuList(TMenuList& list);
// Without a usable working relief: message 42.
void ReliefPositionMenu();

// x0 moves so that the relief's centre lies on the centre of the layout
// limits (header written in place). Redraws.
void CentreReliefOnLayout();
// The layout limits become symmetric about 0 with their size, the relief's
// origin -width / 2, -height / 2. Redraws.
void CentreLayoutAndRelief();
// The relief's outline dragged to a new place; x0, y0 follow the drag.
void ShiftReliefOrigin();

// The code of an extent (tolerance 0.001 mm).
TZeroPointCode ZeroPointCodeOf(const TExtent3D& extent);
// The marker position of a code (the free point for any other).
TZeroPointMarker ZeroPointMarkerOf(TZeroPointCode code);
// The code whose marker lies within 3 pixels of (x, y) in the picture;
// false for a click elsewhere.
bool ZeroPointCodeAt(i16 x, i16 y, TZeroPointCode& code);
// The header's origin set by a code (not the free point) for the relief's
// extent (z0 not added).
void ApplyZeroPointCode(TReliefHeader& header, const TExtent3D& extent, TZeroPointCode code);
// The picked cell (column, file row from the top, value) made the zero
// point. False, the header unchanged, for a cell outside the grid.
bool ApplyZeroPointCell(TReliefHeader& header, i32 column, i32 row, i32 value);
// The dialog: a window with the block picture at the right screen edge;
// a left click on a marker sets that zero point (the free point asks for a
// pick on the relief); the absolute Z mode is switched on with each change.
void ReliefZeroPointDialog();

}  // namespace quor

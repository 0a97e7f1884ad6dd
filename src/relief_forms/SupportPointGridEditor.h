// The surface tool's support grid: generated over the contours' extent
// (flat, sampled from the relief or random heights), edited point by point
// (moved in x and y, a height typed, a height scrolled with the wheel while
// the row's profile is shown above the view), marked in the view and shown
// as a small wire figure in the side panel. The grid file and its memory
// copy are described in SupportPointSurfaceForm.h.
#pragma once

#include <functional>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief_forms/SupportPointSurfaceForm.h"
#include "ui/PointInput.h"
#include "ui/ScreenWindows.h"

namespace quor {

// The values of the generation dialog.
struct TSupportGridSettings {
    f32 xSpacing = 1, ySpacing = 1;
    i32 xCount = 4, yCount = 4;
    u8 source = 1;  // 0 flat, 1 the relief's heights, 2 random
    f32 randomHeight = 1;
};
enum : u8 { kSupportFlat = 0, kSupportRelief = 1, kSupportRandom = 2 };

// The seed of the random heights; 0 takes the clock.
extern u32 SupportGridSeed;

// The defaults for an extent: both spacings 1.1 width / 4, counts 4,
// heights from the relief, random height 1.
TSupportGridSettings SupportGridDefaults(const TExtent2D& extent);
// The dialog (title 262); Esc leaves the values unchanged. False when
// cancelled.
bool SupportGridDialog(TSupportGridSettings& s);
// The counts of the grid: round(1.1 extent / spacing), at least 3, at most
// the dialog's count.
void SupportGridCounts(const TExtent2D& extent, const TSupportGridSettings& s, i32& nx, i32& ny);
// Writes the grid file for the settings (rows from 5 % below and left of
// the extent over 110 % of it), each point marked. False, nothing written,
// for an extent without width or depth.
bool WriteSupportGrid(const TExtent2D& extent, const TSupportGridSettings& s, i32& nx, i32& ny);
// The dialog and the grid; text 1289 for an extent without width or depth.
bool GenerateSupportGrid(const TExtent2D& extent, i32& nx, i32& ny);

// Record index of the grid into the file and the memory copy; a point's
// row move record takes its x and y.
void WriteSupportPoint(TReliefSupportGrid& grid, std::size_t index, const TVectorRecord& record);
// The point record nearest to (x, y) within the distance (the first of
// equal ones); -1 none.
i32 NearestSupportPoint(const TReliefSupportGrid& grid, f64 x, f64 y, f64 within);

// Marks in the view: the normal mark (a 9-pixel cross width 3 in colour
// 15 under a 7-pixel cross in colour 13) or one colour.
void MarkSupportPoint(const TVectorRecord& r);
void MarkSupportPointColour(const TVectorRecord& r, i16 colour);
void MarkSupportPoints(const TReliefSupportGrid& grid);

// The view angles of the preview: parameter record 5, the turn at byte 91
// and the tilt at byte 87 (degrees).
void SupportPreviewAngles(f32& turn, f32& tilt);
// ViewRotationDialog on them; stored unless cancelled.
void SurfaceViewAngles(f32& turn, f32& tilt);
// The projection of a grid point into the panel (screen pixels) for the
// angles; the grid's box at its lowest and highest z fitted into the panel
// less 4 pixels a side.
struct TSupportProjection {
    f64 cx = 0, cy = 0, cosTurn = 1, sinTurn = 0, cosTilt = 1, sinTilt = 0;
    f64 scale = 1, offsetX = 0, offsetY = 0;
    bool ok = false;
};
TSupportProjection SupportProjection(const TReliefSupportGrid& grid, f32 turn, f32 tilt, i32 left, i32 top, i32 right,
                                     i32 bottom);
void ProjectSupportPoint(const TSupportProjection& p, const TVectorRecord& r, i32& sx, i32& sy);
void DrawSupportGridPreview(const TReliefSupportGrid& grid, const TScreenWindow& panel, f32 turn, f32 tilt);

// The editing loops of the side menu: the picks repeat until none is made.
// changed runs after each change (the preview drawn anew); edited is set
// when a point changed.
using TSupportChanged = std::function<void()>;
void MoveSupportPoints(TReliefSupportGrid& grid, bool& edited, const TSupportChanged& changed);
void TypeSupportPointHeight(TReliefSupportGrid& grid, bool& edited, const TSupportChanged& changed);
void ScrollSupportPointHeight(TReliefSupportGrid& grid, u8 interpolation, bool& edited, const TSupportChanged& changed);
// While the pick's left button is held, track draws the dragged point at
// the cursor in XOR (and erases it at the next move); the input line after
// it starts where the button was let go.
void DragWhileHeld(TPointTrackProc track);
// The value box of a scrolled height next to the screen point (sx, sy):
// 65 x 15 pixels, 4 right of and 20 above it (left or below near the
// view's edges), z with three decimals; each wheel notch steps z to the
// next multiple of step and calls changed, until a button is pressed or
// ";" arrives. The box closes at the end.
void ScrollHeightInBox(i32 sx, i32 sy, f32& z, f32 step, const std::function<void(f32)>& changed);
// The row-profile window: over the working relief's visible screen
// columns (the view's width without a relief), from the screen's top to the
// view's top.
TScreenWindow SupportRowProfileWindow();
// The row profile window's drawing: row j of the grid as x against z.
void DrawSupportRowProfile(const TReliefSupportGrid& grid, i32 row, u8 interpolation, const TScreenWindow& window);

// Texts.
constexpr i16 kMsgSupportGridTitle = 262, kMsgSupportGridXSpacing = 1022, kMsgSupportGridXCount = 1023,
              kMsgSupportGridYSpacing = 1024, kMsgSupportGridYCount = 1025, kMsgSupportGridSource = 1026,
              kMsgSupportGridHeight = 18102, kMsgSupportGridFlat = 101, kMsgSupportPickTypeHeight = 2134,
              kMsgSupportPickMove = 2135, kMsgSupportPickScroll = 2136, kMsgSupportMoveTo = 727,
              kMsgSupportGridReliefHeights = 32134;  // at most 8 characters, as the list shows

}  // namespace quor

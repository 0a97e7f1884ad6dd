// The world-to-screen view: one global transform from millimetres (y up) to
// the pixels of the graphic view (y down), zooming and panning, segment
// clipping against the visible world window and the clipped view pen.
// The view rectangle (ViewLeft .. ViewBottom), ViewKind, RedrawRequest and
// the cursor circle live in ScreenState.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenState.h"

namespace quor {

// The transform: pixels per mm, the world point at the left and bottom
// edges, the world x at the right edge and the world y at the top edge.
extern f32 ViewScaleX, ViewScaleY;
extern f32 ViewOriginX, ViewOriginY;
extern f32 ViewMaxX, ViewMaxY;
// 2 after a view drew a projection (the relief surface view) into the
// view, 0 for the plan view.
extern u8 ViewProjectionState;
extern TExtent2D ViewBox;  // the last box that produced a real transform
extern u8 ViewMargin;      // pixels kept free around a zoomed box
extern f32 ViewAspect;     // pixel aspect factor

// The view pen.
extern f32 ViewPenX, ViewPenY;
extern u8 ViewLastOp;      // 10 line, 11 move, 12 line from a point record
enum : u8 { kOpLine = 10, kOpMove = 11, kOpPointLine = 12 };

extern f32 CursorRadius;  // mm; CursorRadiusPx follows every zoom
extern f32 GridStepX, GridStepY;
extern u8 DotMode;  // non-zero: zero-length segments get a dot marker

extern u8 WheelZoomOn;  // wheel and key zoom allowed; off, a wheel notch is dropped
// 1 between commands, 0 while a command runs that reads the wheel itself: a
// pending notch then stays pending for that command.
extern u8 WheelZoomEnabled;
// Text-line outlines are drawn (and lines too small or outside the view
// left without glyphs) while not 0; the text workspace clears it.
extern u8 ShowTextFrames;

// Redraws the current view; installed at start-up (a hook, not state).
using ViewRedrawProc = void (*)();
extern ViewRedrawProc RedrawHook;

void InitView();
// Takes the view's settings (grid steps, cursor radius, dot mode, view
// options) from the start-up settings of the parameter store.
void ApplyViewSettings();
// CursorRadiusPx and the 40-point cursor circle from CursorRadius at the
// current scale.
void RebuildCursorCircle();

// World to screen with results clamped to -32000..32000 (NaN gives -32000).
// round(product) + offset (offset - round(product) with negate), formed in
// double and clamped to +-32000 before any conversion to an integer: a
// coordinate near 1e30 or an infinity must not overflow. NaN gives -32000.
i32 ClampedSum(f32 product, i32 offset, bool negate);
void WorldToScreen(f32 x, f32 y, i16& sx, i16& sy);
void WorldToScreen32(f32 x, f32 y, i32& sx, i32& sy);
// Round half to even for pixel coordinates, inline for the painters' hot
// loops: adding and removing 1.5 * 2^52 leaves the double rounded to an
// integer in the current (nearest-even) mode; far values (and infinities)
// are held at +-10^9, so sums and differences of two stay in 32 bits; NaN
// gives 0.
inline i32 RoundPixel(f32 v) {
    const f64 d = v;
    if (d > -1073741824.0 && d < 1073741824.0) return i32((d + 6755399441055744.0) - 6755399441055744.0);
    if (d != d) return 0;
    return d > 0 ? 1000000000 : -1000000000;
}

// The plain transform without clamping, for points known to be in the view.
void WorldToScreenPlain(f32 x, f32 y, i32& sx, i32& sy);
void ScreenToWorld(i32 sx, i32 sy, f32& x, f32& y);

void ZoomToBox(const TExtent2D& box);
void ZoomAtCursor(bool zoomIn);
void WheelZoom();
void PanToCursor();

u8 OutCode(f32 x, f32 y);
bool ClipSegment(f32& x0, f32& y0, f32& x1, f32& y1);

void ViewMoveTo(f32 x, f32 y);
void ViewLineTo(f32 x, f32 y);
void ViewDrawTo(f32 x, f32 y);
void ViewLineRecords(const TVectorRecord& a, const TVectorRecord& b);
void ViewDrawBox(const TExtent2D& box);

// A box from its corners (kinds 1 and 5).
TExtent2D MakeBox(f32 minX, f32 minY, f32 maxX, f32 maxY);

}  // namespace quor

/*
 * Holds the single transform between world millimetres and view pixels and draws clipped lines
 * through it. ZoomToBox sets scale, origin and upper limits together; zooming and panning build a
 * new box around CursorRec and hand it over. Points become pixels either through a clamped
 * conversion that fits 16 bits or through a plain one meant for points already clipped. ViewLineTo
 * keeps an unclipped world pen and clips each segment, while ViewPenMoved records that the device
 * pen must be set again before the next line.
 */
#include "foundation/view/View.h"

#include <algorithm>
#include <cmath>

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"

namespace quor {

f32 ViewScaleX = 1.0f, ViewScaleY = 1.0f;
f32 ViewOriginX = 0.0f, ViewOriginY = 0.0f;
u8 ViewProjectionState = 0;
f32 ViewMaxX = 1.0f, ViewMaxY = 1.0f;
TExtent2D ViewBox = {};
u8 ViewMargin = 8;
f32 ViewAspect = 1.0f;
f32 ViewPenX = 0.0f, ViewPenY = 0.0f;
u8 ViewLastOp = kOpMove;
f32 CursorRadius = 0.0f;
f32 GridStepX = 10.0f, GridStepY = 10.0f;
u8 DotMode = 0;
u8 WheelZoomOn = 1;
u8 WheelZoomEnabled = 1;
u8 ShowTextFrames = 1;
ViewRedrawProc RedrawHook = nullptr;

namespace {

// Lies inside the i16 range, so WorldToScreen can narrow its clamped results without loss.
constexpr f32 kClampLimit = 32000.0f;
// Forty steps of this angle close the full circle in RebuildCursorCircle.
constexpr f32 kCircleStep = 0.15707964f;  // pi / 20

// The screen image of the cursor point clamped into the view rectangle,
// moved down by extraY first.
void PointerToCursor(i32 extraY) {
    i16 sx, sy;
    WorldToScreen(CursorRec.x, CursorRec.y, sx, sy);
    i32 x = std::clamp<i32>(sx, ViewLeft, ViewRight);
    i32 y = std::clamp<i32>(i32(sy) + extraY, ViewTop, ViewBottom);
    i16 left, top;
    GetWindowOrigin(left, top);
    SetMousePos(i16(x + left + 2), i16(y + top - 2));
}

}  // namespace

// Rounds before adding the offset, with halves going to the even number: product 100.5 with offset
// 600 and negate gives 600 - 100 = 500. NaN is taken out first because std::clamp would let it
// through to the integer conversion.
i32 ClampedSum(f32 product, i32 offset, bool negate) {
    if (std::isnan(product)) return -32000;
    const f64 r = std::nearbyint(f64(product));
    f64 sum = negate ? f64(offset) - r : r + f64(offset);
    sum = std::clamp(sum, -f64(kClampLimit), f64(kClampLimit));
    return i32(sum);
}

// Points are pixel offsets from the cursor centre, nine degrees apart, starting at (radius, 0). A
// radius of 2 mm at 10 pixels per mm gives 20 pixels. Must run after each change of ViewScaleX or
// CursorRadius.
void RebuildCursorCircle() {
    CursorRadiusPx = ClampI16(Round64(f64(CursorRadius) * f64(ViewScaleX)));
    f64 r = CursorRadiusPx;
    CursorCircle[0][0] = CursorRadiusPx;
    CursorCircle[0][1] = 0;
    f32 a = 0.0f;
    for (int k = 1; k < 40; ++k) {
        a += kCircleStep;
        CursorCircle[k][0] = Round(std::cos(f64(a)) * r);
        CursorCircle[k][1] = Round(std::sin(f64(a)) * r);
    }
}

void InitView() {
    ViewScaleX = ViewScaleY = 1.0f;
    ViewOriginX = ViewOriginY = 0.0f;
    ViewMaxX = ViewMaxY = 1.0f;
    ViewBox = {};
    ViewMargin = 8;
    ViewAspect = 1.0f;
    ViewPenX = ViewPenY = 0.0f;
    ViewPenMoved = true;
    ViewLastOp = kOpMove;
    CursorRadius = 0.0f;
    GridStepX = GridStepY = 10.0f;
    DotMode = 0;
    WheelZoomOn = 1;
    WheelZoomEnabled = 1;
    ShowTextFrames = 1;
    // Comes last because it replaces the grid, radius and dot defaults set above with the stored
    // settings.
    ApplyViewSettings();
}

void ApplyViewSettings() {
    const TStartupSettings& s = StartupSettings;
    GridStepX = s.GridStepX;
    GridStepY = s.GridStepY;
    CursorRadius = s.CursorRadius;
    DotMode = s.DotMode;
    ViewOptions = s.ViewOptions;
    GridShown = s.GridShown;
}

void WorldToScreen32(f32 x, f32 y, i32& sx, i32& sy) {
    sx = ClampedSum((x - ViewOriginX) * ViewScaleX, ViewLeft, false);
    sy = ClampedSum((y - ViewOriginY) * ViewScaleY, ViewBottom, true);
}

void WorldToScreen(f32 x, f32 y, i16& sx, i16& sy) {
    i32 a, b;
    WorldToScreen32(x, y, a, b);
    sx = i16(a);
    sy = i16(b);
}

void WorldToScreenPlain(f32 x, f32 y, i32& sx, i32& sy) {
    sx = RoundPixel((x - ViewOriginX) * ViewScaleX) + ViewLeft;
    sy = ViewBottom - RoundPixel((y - ViewOriginY) * ViewScaleY);
}

// Inverse of WorldToScreenPlain except for the rounding to whole pixels. Both scales must be
// non-zero, and y is counted upwards from ViewBottom.
void ScreenToWorld(i32 sx, i32 sy, f32& x, f32& y) {
    x = f32(sx - ViewLeft) / ViewScaleX + ViewOriginX;
    y = f32(ViewBottom - sy) / ViewScaleY + ViewOriginY;
}

TExtent2D MakeBox(f32 minX, f32 minY, f32 maxX, f32 maxY) {
    TExtent2D b;
    b.min.kind = 1;
    b.min.x = minX;
    b.min.y = minY;
    b.max.kind = 5;
    b.max.x = maxX;
    b.max.y = maxY;
    return b;
}

// Fits the box at one scale for both directions and anchors it at the lower left. With a view of
// 800 by 600, margin 8, aspect 1 and a box of 100 by 50 mm, the width counts as 75 mm of height,
// so the scale is 592 / 75, about 7.89 pixels per mm. The spare room falls to the top and right.
void ZoomToBox(const TExtent2D& box) {
    i32 w = ViewRight - ViewLeft;
    i32 h = ViewBottom - ViewTop;
    if (w < 10 || h < 10) {
        ViewScaleX = ViewScaleY = 1.0f;
        ViewOriginX = ViewOriginY = 0.0f;
        ViewMaxX = ViewMaxY = 1.0f;
    } else {
        // Converts the box width into the height it would need in this view, so that both sides
        // can be compared directly.
        f32 wx = (box.max.x - box.min.x) * f32(h) / f32(w);
        f32 hy = box.max.y - box.min.y;
        f32 m = wx > hy ? wx : hy;
        // Written as a negated comparison so that a NaN size also takes this branch instead of
        // becoming a scale.
        if (!(m > 0.001f)) {
            // A single point (or no box at all): a fixed small window.
            ViewScaleX = ViewScaleY = 1.0f;
            ViewOriginX = ViewOriginY = 0.0f;
            ViewMaxX = 40.0f;
            ViewMaxY = 30.0f;
        } else {
            ViewScaleY = f32(h - ViewMargin) / m;
            ViewScaleX = ViewScaleY / ViewAspect;
            // Shifts the origin by half the margin, turned from pixels into mm, so the box starts
            // 4 pixels in at a margin of 8.
            ViewOriginX = box.min.x - f32(ViewMargin / 2) / ViewScaleX;
            ViewOriginY = box.min.y - f32(ViewMargin / 2) / ViewScaleY;
            ViewMaxX = f32(w) / ViewScaleX + ViewOriginX;
            ViewMaxY = f32(h) / ViewScaleY + ViewOriginY;
            ViewBox = box;
        }
    }
    // The old device position means nothing under the new transform. RebuildCursorCircle also
    // needs the final ViewScaleX, so it must stay below the scale assignments.
    ViewPenX = ViewPenY = 0.0f;
    ViewPenMoved = true;
    RebuildCursorCircle();
    DrawViewBackground();
    DrawGridDots();
}

// Builds a box with half sides divided or multiplied by 1.5 around the cursor: a visible width of
// 90 mm asks for 60 mm when zooming in. ZoomToBox adds its margin each time, so zooming in and out
// again does not restore the exact scale.
void ZoomAtCursor(bool zoomIn) {
    if (!WheelZoomOn) return;
    if (ViewContext == 2 || ViewContext == 4 || ViewContext == 99) return;
    if (ViewKind == 6 || ViewKind == 21) return;
    f32 hx = (ViewMaxX - ViewOriginX) / 2.0f;
    f32 hy = (ViewMaxY - ViewOriginY) / 2.0f;
    if (zoomIn) {
        // The floor keeps the box about 0.002 mm high, above the 0.001 mm at which ZoomToBox
        // treats it as a single point.
        hx = std::max(hx / 1.5f, 0.001f);
        hy = std::max(hy / 1.5f, 0.001f);
    } else {
        hx *= 1.5f;
        hy *= 1.5f;
    }
    const f32 cx = CursorRec.x, cy = CursorRec.y;
    ZoomToBox(MakeBox(cx - hx, cy - hy, cx + hx, cy + hy));
    if (DentalWorkspaceActive) {
        if (MenuGroups == 0) RedrawRequest = 1;
    } else {
        switch (ViewKind) {
        case 0: case 2: case 3: case 5: case 7: case 8: case 14: case 23:
            if (RedrawHook) RedrawHook();
            break;
        case 1: case 4:
            break;
        default:
            return;
        }
    }
    // The cursor's world point now lies at another pixel, so the mouse pointer is moved after it.
    PointerToCursor(ViewMargin / 2 + 1);
    RedrawRequest = 2;
}

void WheelZoom() {
    // While a command reads the wheel itself (a depth stepped by the wheel)
    // the notch stays pending for it; otherwise it is used up here, and with
    // the zoom switched off it is dropped rather than left to zoom later.
    if (WheelDelta == 0 || !WheelZoomEnabled) return;
    // Only the sign is used: a delta of 3 zooms one step, just as 1 does.
    const i16 delta = WheelDelta;
    WheelDelta = 0;
    if (WheelZoomOn) ZoomAtCursor(delta > 0);
}

// Keeps the visible size and makes the cursor point the new centre. The pointer follows it away
// from the edge, and the closing delay limits how fast repeated edge pans from TrackViewCursor can
// run.
void PanToCursor() {
    HideMouseCursor();
    f32 hx = (ViewMaxX - ViewOriginX) / 2.0f;
    f32 hy = (ViewMaxY - ViewOriginY) / 2.0f;
    const f32 cx = CursorRec.x, cy = CursorRec.y;
    ZoomToBox(MakeBox(cx - hx, cy - hy, cx + hx, cy + hy));
    if (DentalWorkspaceActive) {
        if (MenuGroups == 0) RedrawRequest = 1;
    } else if (RedrawHook) {
        RedrawHook();
    }
    PointerToCursor(0);
    Delay(100);
}

// Bits 1, 2, 4 and 8 stand for left, right, below and above; 0 means inside, edges included. A
// point beyond the lower left corner gives 1 + 4 = 5.
u8 OutCode(f32 x, f32 y) {
    u8 c = 0;
    // A NaN fails every comparison and so counts as below the minimum.
    if (!(x >= ViewOriginX)) c |= 1;
    else if (x > ViewMaxX) c |= 2;
    if (!(y >= ViewOriginY)) c |= 4;
    else if (y > ViewMaxY) c |= 8;
    return c;
}

// Changes the endpoints in place, and may have moved them even when it returns false. With a view
// from 0 to 100, the segment (-50, 50) to (50, 50) has codes 1 and 0 and becomes (0, 50) to (50,
// 50).
bool ClipSegment(f32& x0, f32& y0, f32& x1, f32& y1) {
    u8 c0 = OutCode(x0, y0), c1 = OutCode(x1, y1);
    // Each pass moves one endpoint onto an edge; exact arithmetic needs at
    // most four. A NaN coordinate never settles, so the passes are bounded.
    for (int pass = 0; (c0 | c1) != 0; ++pass) {
        // A shared bit puts both ends beyond the same edge, so no part can be visible.
        if ((c0 & c1) != 0 || pass >= 8) return false;
        const bool first = c0 != 0;
        const u8 c = first ? c0 : c1;
        f64 x, y;
        const f64 dx = f64(x1) - f64(x0), dy = f64(y1) - f64(y0);
        if (c & 1) {
            x = ViewOriginX;
            // For finite input dx is not zero here: the other end does not share this bit, so the
            // two x values differ.
            y = f64(y0) + dy * (x - f64(x0)) / dx;
        } else if (c & 2) {
            x = ViewMaxX;
            y = f64(y0) + dy * (x - f64(x0)) / dx;
        } else if (c & 4) {
            y = ViewOriginY;
            x = f64(x0) + dx * (y - f64(y0)) / dy;
        } else {
            y = ViewMaxY;
            x = f64(x0) + dx * (y - f64(y0)) / dy;
        }
        if (first) {
            x0 = f32(x);
            y0 = f32(y);
            c0 = OutCode(x0, y0);
        } else {
            x1 = f32(x);
            y1 = f32(y);
            c1 = OutCode(x1, y1);
        }
    }
    return true;
}

void ViewMoveTo(f32 x, f32 y) {
    ViewPenX = x;
    ViewPenY = y;
    ViewPenMoved = true;
    ViewLastOp = kOpMove;
}

void ViewLineTo(f32 x, f32 y) {
    f32 x0 = ViewPenX, y0 = ViewPenY, x1 = x, y1 = y;
    // The pen takes the unclipped target, so the next segment starts from the true point and not
    // from the view's edge.
    ViewPenX = x;
    ViewPenY = y;
    ViewLastOp = kOpLine;
    // If the start is outside, the device pen was left elsewhere and must be moved to the clipped
    // entry point.
    if (OutCode(x0, y0) != 0) ViewPenMoved = true;
    if (!ClipSegment(x0, y0, x1, y1)) return;
    i32 sx, sy;
    if (ViewPenMoved) {
        WorldToScreenPlain(x0, y0, sx, sy);
        GdiMoveTo(sx, sy);
        ViewPenMoved = false;
    }
    WorldToScreenPlain(x1, y1, sx, sy);
    GdiLineTo(sx, sy);
}

// Catches a zero-length first segment after a move, which would otherwise leave nothing visible,
// and marks it if DotMode asks for it.
void ViewDrawTo(f32 x, f32 y) {
    if (ViewLastOp == kOpMove && x == ViewPenX && y == ViewPenY) {
        if (DotMode != 0) DrawPointMark(PropertyContourBuffered() ? 10 : 7, x, y);
        ViewMoveTo(x, y);
        // Overrides the move just recorded, so a further record at the same point does not set a
        // second mark.
        ViewLastOp = kOpLine;
        return;
    }
    ViewLineTo(x, y);
}

void ViewLineRecords(const TVectorRecord& a, const TVectorRecord& b) {
    ViewMoveTo(a.x, a.y);
    ViewLineTo(b.x, b.y);
}

void ViewDrawBox(const TExtent2D& box) {
    ViewMoveTo(box.min.x, box.min.y);
    ViewLineTo(box.max.x, box.min.y);
    ViewLineTo(box.max.x, box.max.y);
    ViewLineTo(box.min.x, box.max.y);
    ViewLineTo(box.min.x, box.min.y);
}

}  // namespace quor

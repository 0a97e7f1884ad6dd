/*
 * Lays out and paints the view shared by the body modules: the work area, a section strip above
 * it, a section column to its right and a picture box in the corner. LayoutBodyView comes first,
 * because it sets the view scale and the rectangles on which the sections and the shading rely.
 * The shape of the body comes in as a depth function of world x and y, so no body type is known
 * here. Panel drawing sets a viewport, works in pixels relative to the panel and resets the
 * viewport at the end.
 */
#include "projection/ProjectionBodyDisplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "projection/ProjectionSeams.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"
#include "ui/Pictures.h"

namespace quor {

namespace {

constexpr i16 kBodyPanelColour = 12;
constexpr i16 kBodyPanelHatch = 3;
constexpr i32 kBodyPanelHeight = 133;
constexpr i32 kSectionMarginPx = 30;  // pixels from the panel's edge to the top of the work

// The corner box of the body picture: 135 pixels left of the drawing
// area's right edge to that edge, 133 high below the top strip.
void BodyPictureCorner(i32& l, i32& t, i32& r, i32& b) {
    r = ViewRight;
    l = r - kBodyPanelGap;
    t = TopStripHeight + 1;
    b = t + kBodyPictureSize;
}

// Leaves the viewport on the panel so that the caller can go on drawing in it; the caller has to
// reset it. The fill style is put back to 0 for whatever is drawn next.
void FillBodyPanel(const TSketchRect& r) {
    SetSketchViewport(r);
    const i32 w = r.right - r.left, h = r.bottom - r.top;
    GdiFillRect(0, 0, w + 1, h + 1, ViewGradientColor & 0xFFFFFF);
    SetFillStyle(kBodyPanelHatch, kBodyPanelColour);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kBodyPanelColour);
    GdiRectangle(0, 0, w + 1, h + 1);
    SetFillStyle(0, kBodyPanelColour);
}

}  // namespace

// The view's top and right edges are moved inward only while ZoomToBox fits the layout, which
// keeps room for the two panels. They are restored afterwards, but the scale and origin found for
// the smaller area stay in force.
void LayoutBodyView(TSketchRect& work, TSketchRect& panelX, TSketchRect& panelY) {
    DrawViewBackground();
    const i16 top = ViewTop, right = ViewRight;
    ViewTop = i16(top + kBodyPanelGap);
    ViewRight = i16(right - kBodyPanelGap);
    ZoomToBox(LayoutLimits);
    DrawWorkAreaFrame();
    ViewTop = top;
    ViewRight = right;
    i32 l = 0, b = 0, r = 0, t = 0;
    WorldToScreen32(LayoutLimits.min.x, LayoutLimits.min.y, l, b);
    WorldToScreen32(LayoutLimits.max.x, LayoutLimits.max.y, r, t);
    // The values go in as left, bottom, right, top. Screen y grows downward, so bottom is the
    // larger number.
    work = {i16(l), i16(b), i16(r), i16(t)};
    const i16 stripBottom = i16(TopStripHeight + 1);
    // The strip has the left and right edges of the work, and the column its bottom and top. One
    // pixel position thus means the same world coordinate in panel and work, which BodySectionLine
    // needs.
    panelX = {i16(l), i16(stripBottom + kBodyPanelHeight), i16(r), stripBottom};
    panelY = {i16(right - 134), i16(b), i16(right - 2), i16(t)};
}

void SetSketchViewport(const TSketchRect& r) {
    PumpMessages();
    // The rectangle's right and bottom pixels belong to it, so the viewport ends one pixel further
    // on.
    SetViewPort(r.left, r.top, i16(r.right + 1), i16(r.bottom + 1));
}

void DrawSketchPanelX(const TSketchRect& r) {
    FillBodyPanel(r);
    const i32 w = r.right - r.left, h = r.bottom - r.top;
    SetDrawMode(kRopCopy, kBodyPanelColour);
    GdiLine(0, h, 0, 0);
    GdiLine(0, 0, w, 0);
    GdiLine(w, 0, w, h);
    ResetViewPort();
}

void DrawSketchPanelY(const TSketchRect& r) {
    FillBodyPanel(r);
    const i32 w = r.right - r.left, h = r.bottom - r.top;
    SetDrawMode(kRopCopy, kBodyPanelColour);
    GdiLine(0, h, w, h);
    GdiLine(w, h, w, 0);
    GdiLine(w, 0, 0, 0);
    ResetViewPort();
}

void DrawBodyPicture(const char* name) {
    i32 l = 0, t = 0, r = 0, b = 0;
    BodyPictureCorner(l, t, r, b);
    DrawPictureByName(name, r - 134, t, kBodyPictureSize, kBodyPictureSize, 0);
    DrawSunkenFrame(l, t, r, b);
}

// Borrows the global view for the small 3D picture. Scale, origin, extent and box are saved along
// with the four edges, so the main view maps points as before, whatever the 3D drawing does to
// them.
void ShowResultIn3DCorner(TProjectionSettings& s) {
    const f32 sx = ViewScaleX, sy = ViewScaleY, ox = ViewOriginX, oy = ViewOriginY, mx = ViewMaxX, my = ViewMaxY;
    const TExtent2D box = ViewBox;
    const i16 vl = ViewLeft, vt = ViewTop, vr = ViewRight, vb = ViewBottom;
    i32 l = 0, t = 0, r = 0, b = 0;
    BodyPictureCorner(l, t, r, b);
    ViewLeft = i16(l);
    ViewTop = i16(t);
    ViewRight = i16(r);
    ViewBottom = i16(b);
    ProjectionServices.view3DPaths(s, kFixedResultView);
    ResetViewPort();
    ViewLeft = vl;
    ViewTop = vt;
    ViewRight = vr;
    ViewBottom = vb;
    DrawSunkenFrame(l, t, r, b);
    ViewScaleX = sx;
    ViewScaleY = sy;
    ViewOriginX = ox;
    ViewOriginY = oy;
    ViewMaxX = mx;
    ViewMaxY = my;
    ViewBox = box;
}

// x and y are the arc's start point in pixels, not its centre. The start itself is not appended,
// points already in the list are kept, and count covers only this call's points. The sign of
// yFactor sets which way the angle turns on the screen.
void AppendArcPoints(i32 x, i32 y, std::vector<gfx::Point>& points, f32 radius, f64 start, f64 sweep,
                     i32 yFactor, i32& count) {
    count = 0;
    const f64 r = f64(radius) * f64(ViewScaleX);
    // Parts per radian, at most 28. For a radius of 50 pixels h is 10, so a quarter circle gives
    // 16 parts: 15 points 0.1 radian apart, then the exact end.
    const f64 h = std::min(r / 5.0, 28.0);
    const i32 cx = x - Round(r * std::cos(start)), cy = y - Round(yFactor * r * std::sin(start));
    auto add = [&](f64 a) {
        points.push_back({cx + Round(r * std::cos(a)), cy + Round(yFactor * r * std::sin(a))});
        ++count;
    };
    const i32 parts = Round(std::fabs(sweep) * h);
    // A short arc gets just its middle and its end. A zero radius also comes this way, so 1 / h is
    // never formed with h at 0.
    if (parts > 2) {
        const f64 step = sweep < 0 ? -1.0 / h : 1.0 / h;
        for (i32 k = 1; k < parts; ++k) add(start + k * step);
    } else {
        add(start + sweep / 2.0);
    }
    // The end is added from the full sweep, not from the steps, so rounding the number of parts
    // cannot shift it.
    add(start + sweep);
}

void ClearBodySection(const TSketchRect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    SetSketchViewport(r);
    GdiFillRect(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, ViewGradientColor & 0xFFFFFF);
    SetDrawMode(kRopCopy, kBodyPanelColour);
    GdiFrameRect(0, 0, r.right - r.left + 1, r.bottom - r.top + 1);
    ResetViewPort();
}

namespace {

// The section's surface line in the panel's pixels, two pixels a step.
std::vector<gfx::Point> BodySectionLine(const TSketchRect& r, bool column, const TSketchDepth& depth) {
    const i32 w = r.right - r.left, ht = r.bottom - r.top;
    std::vector<gfx::Point> line;
    const f64 scale = ViewScaleX;
    auto at = [&](f64 d) {
        // Depth uses the scale of the work view: at 4 pixels a unit, depth 5 lies at 30 + 20 = 50.
        // The clamp keeps huge depths within what i32 can hold.
        const f64 px = std::clamp(f64(kSectionMarginPx) + d * scale, -1e6, 1e6);
        return i32(std::lround(px));
    };
    if (column) {
        // World y upward, depth to the right.
        for (i32 py = ht; py >= 0; py -= 2) {
            f32 wx = 0, wy = 0;
            // Only wy belongs to the work here; wx comes from the column's own place on the
            // screen, so a depth function for a column should not rely on it.
            ScreenToWorld(r.left, r.top + py, wx, wy);
            line.push_back({at(depth(wx, wy)), py});
        }
    } else {
        // World x to the right, depth downward.
        for (i32 px = 0; px <= w; px += 2) {
            f32 wx = 0, wy = 0;
            ScreenToWorld(r.left + px, r.top, wx, wy);
            line.push_back({px, at(depth(wx, wy))});
        }
    }
    return line;
}

}  // namespace

void DrawBodySection(const TSketchRect& r, bool column, const TSketchDepth& depth) {
    const i32 w = r.right - r.left, ht = r.bottom - r.top;
    if (w <= 0 || ht <= 0) return;
    SetSketchViewport(r);
    GdiFillRect(0, 0, w + 1, ht + 1, ViewGradientColor & 0xFFFFFF);
    std::vector<gfx::Point> poly;
    // The corners before and after the surface line close the polygon along the panel's far side,
    // so the hatch fills the body's material. They also reach the edge when the two-pixel step
    // stops one short of it, as with a width of 101.
    poly.push_back(column ? gfx::Point{w, ht} : gfx::Point{0, ht});
    for (const gfx::Point& p : BodySectionLine(r, column, depth)) poly.push_back(p);
    poly.push_back(column ? gfx::Point{w, 0} : gfx::Point{w, ht});
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kBodyPanelColour);
    SetFillStyle(kBodyPanelHatch, kBodyPanelColour);
    GdiPolygon(i32(poly.size()), poly.data());
    SetFillStyle(0, kBodyPanelColour);
    GdiFrameRect(0, 0, w + 1, ht + 1);
    ResetViewPort();
}

// Does not clear the panel, so the line is laid over whatever section is already there.
void DrawBodySectionOutline(const TSketchRect& r, bool column, const TSketchDepth& depth) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    SetSketchViewport(r);
    const std::vector<gfx::Point> line = BodySectionLine(r, column, depth);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kBodyPanelColour);
    GdiPolyline(i32(line.size()), line.data());
    ResetViewPort();
}

void ShadeBodyDepth(const TSketchRect& work, f32 range, const TSketchDepth& depth) {
    HideMouseCursor();
    const f32 scale = HeightColourScale(0, range);
    const i32 levels = PaletteEntryCount;
    for (i32 py = work.top; py <= work.bottom; ++py) {
        // Runs of one grey in a row are filled at once.
        i32 runStart = work.left, runGrey = -1;
        // Runs one pixel past the right edge. That extra pixel is not sampled and keeps the grey
        // -2, which matches no run and so forces the last run of the row to be filled.
        for (i32 px = work.left; px <= work.right + 1; ++px) {
            i32 g = -2;
            if (px <= work.right) {
                f32 wx = 0, wy = 0;
                ScreenToWorld(px, py, wx, wy);
                const f64 d = depth(wx, wy);
                // The scaled depth is taken away from the number of levels, so with a positive
                // scale deeper points are darker. A depth that is not finite becomes black.
                g = std::isfinite(d) ? std::clamp(levels - i32(std::lround(std::clamp(d * scale, -1e6, 1e6))), 0, 255)
                                     : 0;
            }
            if (g != runGrey) {
                // A run of -1 marks the row's start, where nothing is waiting to be filled. The
                // multiplication copies the grey into all three colour bytes: 128 becomes
                // 0x808080.
                if (runGrey >= 0) GdiFillRect(runStart, py, px, py + 1, runGrey * 0x010101);
                runStart = px;
                runGrey = g;
            }
        }
        // A confirmed Esc between rows ends the picture.
        if (EscPressedKeepClip()) break;
    }
}

}  // namespace quor

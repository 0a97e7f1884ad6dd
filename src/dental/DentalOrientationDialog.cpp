/*
 * Runs the window in which an object's mesh is turned by three angles, shown as a wire model with
 * two section strips. OrientObjectCommand picks the object, reads its meshes and passes them to
 * OrientObjectModel, which gathers triangles, opens five steppers and loops over wheel, keys and
 * clicks until an end is chosen. TOdState carries triangles, extents and the five values, and each
 * change redraws the whole picture from it. Drawing and hit tests share the global view mapping,
 * so that is saved first, replaced by SetUpOrientView and put back at the end. The table is
 * touched only after acceptance.
 */
#include "dental/DentalOrientationDialog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dental/DentalMeshDisplay.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalProject.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalWorkspace.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// Radians in one degree: the dialog keeps its angles in degrees and converts them for each
// rotation.
constexpr f64 kOdDegree = 0.0174532925199433;
// Pixels taken from the top and the right of the view for the section strips.
constexpr i32 kOdStrip = 100;
constexpr i16 kOdBoxColour = 1, kOdAxisColour = 12, kOdMeshColour = 274, kOdSectionColour = 1;
constexpr i32 kOdBackground = 0xFFFFFF, kOdStripBackground = 0xE0E0E0;
// Pixels to each side of a handle, so the target is a square and not a circle.
constexpr i32 kOdHandleReach = 30;

// What one run of the dialog works on. The triangles stay unturned; turned and handles are rebuilt
// by each DrawOrientedModel, so the hit test reads the places last drawn. The indexes of values
// are also those of the steppers.
struct TOdState {
    std::vector<TTriangleRecord> triangles;
    TExtent3D model{};
    f32 values[5] = {0, 0, 0, 0, 0};  // XY, YZ, XZ degrees; ySection, xSection
    TExtent3D turned{};
    TQ2RRecord handles[8]{};
    TSectionGrid grid;
};

f32 OdRad(f32 degrees) { return f32(degrees * kOdDegree); }

// Turns about the origin, not about the middle of the mesh. Box, axes, mesh and handles all pass
// through here, so they stay together.
void OdTurn(const TOdState& s, f32& x, f32& y, f32& z) {
    const TVectorRecord origin{};
    RotatePoint3D(x, y, z, origin, OdRad(s.values[0]), OdRad(s.values[1]), OdRad(s.values[2]));
}

void OdLine(f32 x1, f32 y1, f32 x2, f32 y2) {
    i32 a, b, c, d;
    WorldToScreen32(x1, y1, a, b);
    WorldToScreen32(x2, y2, c, d);
    GdiLine(a, b, c, d);
}

// A straight double arrow or a curved arrow at a handle, turned like the
// mesh; the handle's turned place is stored.
void OdArrowHead(f32 tipX, f32 tipY, f32 dirX, f32 dirY, f32 s) {
    // Without a direction there is no head to draw, and the division below would fail.
    const f32 len = std::hypot(dirX, dirY);
    if (!(len > 0)) return;
    // For a tip at (0,0), direction (1,0) and s = 4 the two barbs end at (-1.8, 1) and (-1.8, -1).
    const f32 ux = dirX / len, uy = dirY / len, back = 0.45f * s, half = 0.25f * s;
    OdLine(tipX, tipY, tipX - ux * back - uy * half, tipY - uy * back + ux * half);
    OdLine(tipX, tipY, tipX - ux * back + uy * half, tipY - uy * back - ux * half);
}

void OdModelArea(i32& left, i32& top, i32& right, i32& bottom) {
    left = ViewLeft;
    top = ViewTop + kOdStrip;
    right = ViewRight - kOdStrip;
    bottom = ViewBottom;
}

// The square of 1.08 times the farthest corner's distance mapped into the
// model area.
}  // namespace

// Fits the view to a radius round the origin instead of to the box. Turning does not change a
// corner's distance from the origin, so one scale serves every angle and need not be set again
// while the dialog runs. Half sizes of 3, 4 and 0 give a distance of 5 and r = 5.4.
void SetUpOrientView(const TExtent3D& e) {
    const f64 fx = std::max(std::fabs(f64(e.min.x)), std::fabs(f64(e.max.x)));
    const f64 fy = std::max(std::fabs(f64(e.min.y)), std::fabs(f64(e.max.y)));
    const f64 fz = std::max(std::fabs(f64(e.min.value)), std::fabs(f64(e.max.value)));
    const f64 r = 1.08 * std::sqrt(fx * fx + fy * fy + fz * fz);
    TExtent2D box{};
    box.min = TQ2RRecord{1, f32(-r), f32(-r)};
    box.max = TQ2RRecord{5, f32(r), f32(r)};
    ViewBox = box;
    i32 left, top, right, bottom;
    OdModelArea(left, top, right, bottom);
    const f64 a = right - left, b = bottom - top;
    // An area this small gets a plain mapping, so nothing below divides by zero.
    if (a < 10 || b < 10) {
        ViewScaleX = ViewScaleY = 1;
        ViewOriginX = ViewOriginY = 0;
        ViewMaxX = ViewMaxY = 1;
        return;
    }
    // The height in world units that lets the square fit both ways. With r = 5 an area of 800 by
    // 600 gives 10; one of 400 by 600 gives 15, as the width is then the limit.
    const f64 size = std::max(2 * r * b / a, 2 * r);
    // Written negated so that a NaN extent also ends in the fixed mapping.
    if (!(size > 0.001)) {
        ViewScaleX = ViewScaleY = 1;
        ViewOriginX = ViewOriginY = 0;
        ViewMaxX = 40;
        ViewMaxY = 30;
        return;
    }
    const f64 m = ViewMargin, scale = (b - m) / size;
    ViewScaleX = ViewScaleY = f32(scale);
    // Starts half the margin, in pixels, before -r, which keeps the square off the edges.
    ViewOriginX = ViewOriginY = f32(-r - (m / 2) / scale);
    ViewMaxX = f32(a / scale + ViewOriginX);
    ViewMaxY = f32(b / scale + ViewOriginY);
}

namespace {

// Short numbers are padded with blanks on the left; a result beyond 63 characters is cut.
std::string OdFixed(f64 v, int width, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

void OdDrawStripsAndSections(TOdState& s) {
    const i32 uL = ViewLeft, uT = ViewTop, uR = ViewRight - kOdStrip, uB = ViewTop + kOdStrip;
    const i32 rL = ViewRight - kOdStrip, rT = ViewTop + kOdStrip, rR = ViewRight, rB = ViewBottom;
    GdiFillRect(uL, uT, uR, uB, kOdStripBackground);
    GdiFillRect(rL, rT, rR, rB, kOdStripBackground);
    DrawRaisedFrame(uL, uT, uR, uB);
    DrawRaisedFrame(rL, rT, rR, rB);
    // The grid gets the view's own origin and scale, one column a pixel, so a place in the upper
    // strip stands straight above the same x in the model, and a place in the right strip level
    // with the same y.
    InitSectionGrid(s.grid, ViewOriginX, ViewOriginY, ViewScaleX, ViewScaleY, uR - uL, rB - rT, s.model.min.value,
                    s.model.max.value);
    ComputeSections(s.triangles.data(), i32(s.triangles.size()), OdRad(s.values[0]), OdRad(s.values[1]),
                    OdRad(s.values[2]), s.values[3], s.values[4], uR > uL, rB > rT, s.grid);
    DrawSections(s.grid, uL, uT, uR, uB, rL, rT, rR, rB);
}

// The order counts: the fill wipes the whole view, the turned extent is reset before the mesh
// widens it, and the prompt reads it afterwards.
void DrawOrientedModel(TOdState& s) {
    GdiFillRect(ViewLeft, ViewTop, ViewRight, ViewBottom, kOdBackground);
    const TExtent3D& e = s.model;
    // The extent box and the two axes.
    TVectorRecord c[8];
    // The bits of k choose the corner: 1 for x, 2 for y, 4 for z. Corner 5 has the largest x and z
    // and the smallest y.
    for (int k = 0; k < 8; ++k) {
        f32 x = (k & 1) ? e.max.x : e.min.x, y = (k & 2) ? e.max.y : e.min.y, z = (k & 4) ? e.max.value : e.min.value;
        OdTurn(s, x, y, z);
        c[k] = TVectorRecord{0, x, y, z};
    }
    SetPenColorCode(kOdBoxColour);
    // Corners that differ in one bit share an edge. Going only from a clear bit to the set one
    // draws each of the 12 edges once.
    for (int k = 0; k < 8; ++k)
        for (int bit = 1; bit <= 4; bit <<= 1)
            if ((k & bit) == 0) OdLine(c[k].x, c[k].y, c[k | bit].x, c[k | bit].y);
    SetPenColorCode(kOdAxisColour);
    f32 ax[4] = {e.min.x, 0, e.max.x, 0}, ay[4] = {0, e.min.y, 0, e.max.y};
    for (int k = 0; k < 2; ++k) {
        f32 x1 = k == 0 ? ax[0] : 0, y1 = k == 0 ? 0 : ay[1], z1 = 0;
        f32 x2 = k == 0 ? ax[2] : 0, y2 = k == 0 ? 0 : ay[3], z2 = 0;
        OdTurn(s, x1, y1, z1);
        OdTurn(s, x2, y2, z2);
        OdLine(x1, y1, x2, y2);
    }
    // The mesh, widening the turned extent.
    InitExtent3D(s.turned);
    SetPenColorCode(kOdMeshColour);
    for (const TTriangleRecord& t : s.triangles) {
        f32 px[3], py[3];
        for (int k = 0; k < 3; ++k) {
            f32 x = t.corners[k].x, y = t.corners[k].y, z = t.corners[k].value;
            OdTurn(s, x, y, z);
            WidenExtent3D(s.turned, x, y, z);
            px[k] = x;
            py[k] = y;
        }
        OdLine(px[0], py[0], px[1], py[1]);
        OdLine(px[1], py[1], px[2], py[2]);
        OdLine(px[2], py[2], px[0], py[0]);
    }
    // The handles.
    const f32 w = e.max.x - e.min.x, h = e.max.y - e.min.y, sz = (w + h) / 30, g = (w + h) / 2 * 0.3f / 2;
    // Handles 0 to 3 sit on the corners, 4 and 5 beyond the x ends, 6 and 7 beyond the y ends; the
    // hit test in OrientObjectModel relies on this order. A width of 60 and a height of 40 give a
    // gap g of 7.5 and an sz of about 3.3.
    const f32 hx[8] = {e.min.x, e.max.x, e.max.x, e.min.x, e.min.x - g, e.max.x + g, 0, 0};
    const f32 hy[8] = {e.min.y, e.min.y, e.max.y, e.max.y, 0, 0, e.min.y - g, e.max.y + g};
    SetPenColorCode(kOdAxisColour);
    for (int k = 0; k < 8; ++k) {
        f32 x = hx[k], y = hy[k], z = 0;
        OdTurn(s, x, y, z);
        s.handles[k] = TQ2RRecord{10, x, y};
        if (k < 4) {
            // A quarter circle of six points at 18-degree steps.
            const f64 base = (k == 0 ? 0 : k == 1 ? 90 : k == 2 ? 180 : -90) + s.values[0] + 180;
            // At angle 0 the arc of corner 0 runs from 180 to 270 degrees, so it bulges away from
            // the box; the other corners follow in quarter turns, and the XY angle is added to all
            // of them.
            f32 px = 0, py = 0;
            for (int j = 0; j < 6; ++j) {
                const f64 a = (base + j * 18) * kOdDegree;
                const f32 qx = x + f32(sz * std::cos(a)), qy = y + f32(sz * std::sin(a));
                if (j > 0) OdLine(px, py, qx, qy);
                px = qx;
                py = qy;
            }
        } else {
            const bool alongY = k < 6;
            // Handles 4 and 5 get an arrow along y, 6 and 7 one along x. Both ends are turned, so
            // the arrow shortens with the tilt, and each end gets a head by passing the direction
            // reversed.
            f32 x1 = hx[k] - (alongY ? 0 : 0.4f * sz), y1 = hy[k] - (alongY ? 0.4f * sz : 0), z1 = 0;
            f32 x2 = hx[k] + (alongY ? 0 : 0.4f * sz), y2 = hy[k] + (alongY ? 0.4f * sz : 0), z2 = 0;
            OdTurn(s, x1, y1, z1);
            OdTurn(s, x2, y2, z2);
            OdLine(x1, y1, x2, y2);
            OdArrowHead(x2, y2, x2 - x1, y2 - y1, sz);
            OdArrowHead(x1, y1, x1 - x2, y1 - y2, sz);
        }
    }
    // The section lines.
    SetPenColorCode(kOdAxisColour);
    // These lines are not turned: the sections cut the turned mesh along the view's own axes. The
    // 105 below is the strip's 100 pixels plus 5, so it has to change along with kOdStrip.
    i32 sx, sy;
    WorldToScreen32(s.values[4], s.values[3], sx, sy);
    GdiLine(ViewLeft + 5, sy, ViewRight - 105, sy);
    GdiLine(sx, ViewBottom - 5, sx, ViewTop + 105);
    ShowPrompt(MessageText(kMsgOrientSize, -39) + " X=" + OdFixed(f64(s.turned.max.x) - s.turned.min.x, 7, 3) +
               "  Y=" + OdFixed(f64(s.turned.max.y) - s.turned.min.y, 7, 3) +
               "  Z=" + OdFixed(f64(s.turned.max.value) - s.turned.min.value, 7, 3));
    // Comes last, so that the strips cover any line that ran out of the model area.
    OdDrawStripsAndSections(s);
}

bool OdFinite(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value);
}

}  // namespace

// OrientObjectModel both draws and tests these boxes, so a click always matches the picture.
void OrientDialogButtons(TButtonRec& cancel, TButtonRec& ok) {
    // Under the title strip: the steppers fill the window below.
    const i32 left = RightColumnLeft, right = ScreenWidth, top = MenuListRect.top + 28;
    // A column 200 wide gives two buttons of 94 with 4 pixels before, between and after them.
    // Below a width of 92 the minimum of 40 takes over.
    const i32 bw = std::max<i32>(40, (right - left - 12) / 2);
    cancel = ButtonRec(1, left + 4, top, left + 4 + bw, top + 24);
    ok = ButtonRec(1, left + 8 + bw, top, left + 8 + 2 * bw, top + 24);
}

namespace {
// The steppers' windows under one another in the dialog's window.
void OdStepperPlace(int stepper, i16& column, i16& row) {
    // Character cells of 8 by 16 pixels, five rows to a stepper: with the list's top at 32 the
    // steppers start at rows 10, 15, 20, 25 and 30.
    column = i16(RightColumnLeft / 8);
    row = i16(MenuListRect.top / 16 + 8 + 5 * stepper);
}
}  // namespace

// Works out the box from the same cells the dialog uses, with a field that is thrown away.
TButtonRec OrientStepperValueBox(int stepper) {
    i16 column = 0, row = 0;
    OdStepperPlace(stepper, column, row);
    TStepperField probe;
    PlaceStepperWindow(column, row, 1, false, probe);
    return probe.valueBox;
}

// With sizeCode -1 the crown alone is taken, with every triangle. Any other code takes all three
// meshes and thins them, each counted from its own first triangle.
void GatherTriangles(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& margin,
                     std::vector<TTriangleRecord>& triangles, i16 sizeCode) {
    triangles.clear();
    i32 step = 1;
    if (sizeCode != -1) {
        // Bits 4 to 7 give the step directly: 0x30 means step 3, so triangles 0, 3, 6 and so on.
        // Zero leaves the choice to SizeClassStep, by the number of triangles in all meshes.
        step = (u16(sizeCode) >> 4) & 0x0F;
        if (step == 0)
            SizeClassStep((std::max(crown.count, 0) + std::max(connectors.count, 0) + std::max(margin.count, 0)) / 3,
                          sizeCode, step);
        step = std::max(step, 1);
    }
    const TRecordBuffer* meshes[3] = {&crown, &connectors, &margin};
    const int n = sizeCode == -1 ? 1 : 3;
    // Rounded up for each mesh, since triangle 0 is always considered: 10 triangles at step 3 make
    // 4.
    std::size_t wanted = 0;
    for (int m = 0; m < n; ++m)
        if (meshes[m]->count >= 3) wanted += std::size_t((meshes[m]->count / 3 + step - 1) / step);
    triangles.reserve(std::min<std::size_t>(wanted, kOrientTrianglesMax));
    for (int m = 0; m < n; ++m) {
        const TRecordBuffer& mesh = *meshes[m];
        if (mesh.count < 3) continue;
        // One or two records left over at the end form no triangle and are skipped.
        for (i32 t = 0; 3 * t <= mesh.count - 3; ++t) {
            if (t % step != 0) continue;
            // The limit holds for all meshes together; as the crown comes first, the others are
            // cut before it.
            if (i32(triangles.size()) >= kOrientTrianglesMax) return;
            TTriangleRecord tri;
            for (int k = 0; k < 3; ++k) tri.corners[k] = mesh.records[3 * t + k];
            // One corner that is not finite would spoil the extent and the screen coordinates, so
            // the whole triangle is dropped.
            if (OdFinite(tri.corners[0]) && OdFinite(tri.corners[1]) && OdFinite(tri.corners[2]))
                triangles.push_back(tri);
        }
    }
}

// A quarter of the XY step, but never above 1 degree: 2 gives 0.5, while 4 and 8 give 1.
f32 OrientFineStep(f32 angleStep) { return angleStep >= 4 ? 1.0f : angleStep / 4; }

// Takes off one full turn at most, which is enough for the dialog's range of +-360: 270 becomes
// -90. Exactly 180 and -180 stay as they are.
f32 WrapOrientAngle(f32 degrees) {
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// The angles are in radians here, unlike the dialog's values. Without triangles the extent stays
// as InitExtent3D leaves it.
TExtent3D TurnedTrianglesExtent(const std::vector<TTriangleRecord>& triangles, f32 angleXY, f32 angleYZ,
                                f32 angleXZ) {
    TExtent3D e;
    InitExtent3D(e);
    const TVectorRecord origin{};
    for (const TTriangleRecord& t : triangles)
        for (const TVectorRecord& p : t.corners) {
            f32 x = p.x, y = p.y, z = p.value;
            RotatePoint3D(x, y, z, origin, angleXY, angleYZ, angleXZ);
            WidenExtent3D(e, x, y, z);
        }
    return e;
}

// The record keeps XY in value, YZ in y and XZ in x. OrientObjectModel reads them back by the same
// mapping, so the two must change together.
void StoreOrientation(TDentalObject& object, const f32 degrees[3], const TExtent3D& turned) {
    TVectorRecord o = object.orientation;
    o.value = OdRad(degrees[0]);
    o.y = OdRad(degrees[1]);
    o.x = OdRad(degrees[2]);
    object.orientation = o;
    object.extent = turned;
}

void DrawSections(const TSectionGrid& g, i32 upperLeft, i32 upperTop, i32 upperRight, i32 upperBottom,
                  i32 rightLeft, i32 rightTop, i32 rightRight, i32 rightBottom) {
    if (g.zmax < g.zmin) return;
    SetPenColorCode(kOdSectionColour);
    const f64 range = f64(g.zmax) - g.zmin;
    const i32 uh = upperBottom - upperTop, rw = rightRight - rightLeft;
    // One pixel stays free at either end. In a strip 100 high a range of 10 gives f = 9.8, so the
    // lowest height lands on bottom - 1 and the highest on top + 1.
    const f64 f = range > 0 ? (uh - 2) / range : 0, f2 = range > 0 ? (rw - 2) / range : 0;
    // One height only: the line at mid-strip. Lines end one pixel past
    // their last point, so a single height draws one.
    auto upperY = [&](i16 v) {
        return range > 0 ? i32(std::lround(upperBottom - 1 - (v - g.zmin) * f)) : upperTop + uh / 2;
    };
    auto rightX = [&](i16 v) {
        return range > 0 ? i32(std::lround(rightLeft + 1 + (v - g.zmin) * f2)) : rightLeft + rw / 2;
    };
    // Bounded by the strip and by the grid, whichever is shorter. A column whose heights miss the
    // range draws nothing.
    for (i32 k = 1; k < std::min<i32>(upperRight - upperLeft, g.columns); ++k) {
        const i16 hi = g.upperHigh[std::size_t(k)], lo = g.upperLow[std::size_t(k)];
        if (hi >= g.zmin && lo <= g.zmax) GdiLine(upperLeft + k, upperY(hi), upperLeft + k, upperY(lo) + 1);
    }
    // Row k lies k pixels above the bottom, because screen y grows downwards and the model's y
    // upwards.
    for (i32 k = 1; k < std::min<i32>(rightBottom - rightTop, g.rows); ++k) {
        const i16 hi = g.rightHigh[std::size_t(k)], lo = g.rightLow[std::size_t(k)];
        if (hi >= g.zmin && lo <= g.zmax) GdiLine(rightX(lo), rightBottom - k, rightX(hi) + 1, rightBottom - k);
    }
}

// Leaves result 0 when the crown has fewer than two records; otherwise result tells accepted or
// cancelled. The object's record is written only on acceptance.
void OrientObjectModel(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& margin,
                       TDentalObject& objectRecord, i16 sizeCode, f32 angleStep, const TDentalJobParams& job,
                       u8& result) {
    (void)job;
    result = 0;
    if (crown.count <= 1) return;
    // Drawing goes through these globals, which belong to the view behind the dialog.
    const TExtent2D savedBox = ViewBox;
    const f32 savedScale[6] = {ViewScaleX, ViewScaleY, ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY};
    TOdState s;
    GatherTriangles(crown, connectors, margin, s.triangles, sizeCode);
    s.model = objectRecord.extent;
    f32 zLow = 1000, zHigh = -1000;
    for (const TTriangleRecord& t : s.triangles)
        for (const TVectorRecord& p : t.corners) {
            const f32 z = p.value;
            zLow = std::min(zLow, z);
            zHigh = std::max(zHigh, z);
        }
    // Only z is taken from the gathered triangles; x and y remain those of the object's extent.
    s.model.min.value = zLow;
    s.model.max.value = zHigh;
    const TVectorRecord o = objectRecord.orientation;
    s.values[0] = f32(o.value / kOdDegree);
    s.values[1] = f32(o.y / kOdDegree);
    s.values[2] = f32(o.x / kOdDegree);
    const f32 fine = OrientFineStep(angleStep);
    // Both section steppers share one range. With a minimum of (-4, -6) and a maximum of (5, 3) it
    // runs from -6 to 5.
    const f32 lo = -std::max(std::fabs(s.model.min.x), std::fabs(s.model.min.y));
    const f32 hi = std::max(std::fabs(s.model.max.x), std::fabs(s.model.max.y));
    const f32 sectionStep = StepForMagnitude(2 * (hi - lo));

    ShowArrowCursor();
    TScreenWindow w;
    w.left = RightColumnLeft;
    w.right = ScreenWidth;
    w.top = i16(MenuListRect.top);
    w.bottom = i16(w.top + 454);
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    HideMouseCursor();
    OpenScreenWindow(w);
    DrawGradientButton(w.left, w.top, w.right, MessageText(kMsgOrientTitle, -39), w.bottom);
    CellTextPlain(w.left / 8 + 1, w.top / 16 + 4, MessageText(kMsgOrientHint, -39), 15, 0);
    TButtonRec cancel, ok;
    OrientDialogButtons(cancel, ok);
    DrawTextButton(MessageText(kMsgCancel, -16), cancel, 0, 0, false);
    DrawTextButton("OK", ok, 0, 0, false);
    TStepperField st[5];
    const std::string captions[5] = {
        MessageText(kMsgOrientAngleXY, -39) + "  (" + OdFixed(angleStep, 0, 1) + "\xB0)",
        MessageText(kMsgOrientAngleYZ, -39) + "  (" + OdFixed(fine, 0, 2) + "\xB0)",
        MessageText(kMsgOrientAngleXZ, -39) + " XZ  (" + OdFixed(fine, 0, 2) + "\xB0)",
        MessageText(kMsgOrientSectionY, -39), MessageText(kMsgOrientSectionX, -39)};
    // XY may go a full turn either way, the two tilts 15 degrees. The same arrays limit wheel,
    // typed and clicked values.
    const f32 mins[5] = {-360, -15, -15, lo, lo}, maxs[5] = {360, 15, 15, hi, hi};
    const f32 steps[5] = {angleStep, fine, fine, sectionStep, sectionStep};
    for (int k = 0; k < 5; ++k) {
        st[k] = TStepperField{};
        st[k].value = s.values[k];
        st[k].minimum = mins[k];
        st[k].maximum = maxs[k];
        st[k].decimals = k < 3 ? 2 : 3;
        i16 column = 0, row = 0;
        OdStepperPlace(k, column, row);
        OpenStepperField(column, row, "|" + captions[k], st[k]);
        st[k].step = steps[k];
        st[k].typing = 0;
    }
    SetUpOrientView(s.model);
    DrawOrientedModel(s);
    // Whatever is still held or queued from before must not act as the first input here.
    WaitMouseRelease();
    ClearKeyBuffer();
    int active = 0;
    u8 end = 0;
    // Remembers angles that were typed, since the view shows them wrapped: a typed 270 appears as
    // -90 but is stored as 270.
    bool typed[3] = {false, false, false};
    f32 typedAngle[3] = {0, 0, 0};
    while (end == 0) {
        bool changed = false;
        if (WheelDelta != 0) {
            const i16 wheel = WheelDelta;
            WheelDelta = 0;
            // One notch of the wheel is 120, so a wheel of -240 at a step of 5 turns by -10. It
            // acts on the stepper used last.
            f32 v = s.values[active] + f32(wheel) / 120 * st[active].step;
            if (v < mins[active] || v > maxs[active]) BeepKind(0);
            v = std::clamp(v, mins[active], maxs[active]);
            // Sections are lengths and must not wrap; an XY of 185 becomes -175.
            if (active < 3) v = WrapOrientAngle(v);
            if (v != s.values[active]) {
                s.values[active] = st[active].value = v;
                ShowStepperValue(st[active]);
                // The wheel has replaced the typed angle, which must not come back on acceptance.
                if (active < 3) typed[active] = false;
                changed = true;
            }
        } else {
            // The input is read once a turn and every stepper is served
            // that event: a click goes to the stepper under the mouse
            // however short it is, and an Enter opens no field by chance.
            ReadStepperEvent();
            // Stops at the first stepper that changes something, so one event changes one value.
            for (int k = 0; k < 5 && !changed && end == 0; ++k) {
                const bool intoBox = ServeStepperEvent(st[k]);
                if (ExtendedKeyFlag == 0 && PendingKey == 27) end = kOrientCancelled;
                else if (st[k].result == 3 && RedrawRequest == 1) {
                    // Result 3 together with a redraw request only asks for a new picture. The
                    // request is cleared here; without one the same result cancels the dialog.
                    RedrawRequest = 0;
                    changed = true;
                } else if (st[k].result == 3) end = kOrientCancelled;
                else if (st[k].value != s.values[k]) {
                    // The wheel now belongs to this stepper.
                    active = k;
                    f32 v = std::clamp(st[k].value, mins[k], maxs[k]);
                    if (v == 0) v = 0;  // "-0" is 0
                    if (k < 3) {
                        // A typed angle is kept as typed (clamped); the
                        // view and the box show it within +-180.
                        typed[k] = intoBox;
                        typedAngle[k] = v;
                        v = WrapOrientAngle(v);
                    }
                    // Written to both places; if they differed, the comparison above would report
                    // a change again on the next turn.
                    s.values[k] = st[k].value = v;
                    ShowStepperValue(st[k]);
                    st[k].result = 0;
                    changed = true;
                }
            }
        }
        // Buttons, handles and the model area get the click only if no stepper made use of it.
        if (!changed && end == 0 && ButtonCode == 2) {
            if (ButtonClicked(ok)) end = kOrientAccepted;
            else if (ButtonClicked(cancel)) end = kOrientCancelled;
            else {
                // On a small mesh the squares overlap, and then the lowest index wins, which
                // favours the corners.
                int hit = -1;
                for (int k = 0; k < 8 && hit < 0; ++k) {
                    i32 hx, hy;
                    WorldToScreen32(s.handles[k].x, s.handles[k].y, hx, hy);
                    if (std::abs(hx - MouseX) <= kOdHandleReach && std::abs(hy - MouseY) <= kOdHandleReach) hit = k;
                }
                i32 l, t, r, b;
                OdModelArea(l, t, r, b);
                if (hit >= 0) {
                    const char* axis = hit < 4 ? " Z" : hit < 6 ? " X" : " Y";
                    ShowPrompt(MessageText(kMsgOrientHandle, -39) + axis);
                    // A handle turns nothing by itself: it chooses the angle that the wheel will
                    // move, 0 for XY, 1 for YZ and 2 for XZ.
                    active = hit < 4 ? 0 : hit < 6 ? 1 : 2;
                } else if (MouseX >= l && MouseX <= r && MouseY >= t && MouseY <= b) {
                    ShowPrompt(MessageText(kMsgOrientSectionClick, -39));
                    active = 3;
                    f32 x, y;
                    ScreenToWorld(MouseX, MouseY, x, y);
                    // The y section comes before the x section in the values, so the clicked x
                    // goes to 4 and y to 3. The wheel then moves the y section.
                    s.values[4] = st[4].value = std::clamp(x, mins[4], maxs[4]);
                    s.values[3] = st[3].value = std::clamp(y, mins[3], maxs[3]);
                    ShowStepperValue(st[4]);
                    ShowStepperValue(st[3]);
                    changed = true;
                    WaitMouseRelease();
                }
            }
        }
        if (changed) DrawOrientedModel(s);
        // Without a window no input can ever come: as cancelled.
        if (end == 0 && !ActiveBackend()) end = kOrientCancelled;
    }
    // In the reverse order of opening, as the steppers lie on the dialog's window.
    for (int k = 4; k >= 0; --k) CloseScreenWindow(st[k].window);
    CloseScreenWindow(w);
    result = end;
    if (end != kOrientCancelled) {
        for (int k = 0; k < 3; ++k)
            if (typed[k]) s.values[k] = typedAngle[k];
        // Computed anew after the typed angles are put back, so that the stored extent belongs to
        // exactly the stored angles.
        s.turned = TurnedTrianglesExtent(s.triangles, OdRad(s.values[0]), OdRad(s.values[1]), OdRad(s.values[2]));
        StoreOrientation(objectRecord, s.values, s.turned);
        result = kOrientAccepted;
    }
    // The loop has no other way out, so the view is restored after accepting and after cancelling
    // alike.
    ViewBox = savedBox;
    ViewScaleX = savedScale[0];
    ViewScaleY = savedScale[1];
    ViewOriginX = savedScale[2];
    ViewOriginY = savedScale[3];
    ViewMaxX = savedScale[4];
    ViewMaxY = savedScale[5];
    ClearPromptArea();
}

void OrientObjectCommand() {
    const i32 index = PickOpenObject(true);
    if (index < 0) return;
    // The dialog works on a copy; cancelling leaves the table's object as it was.
    TDentalObject object = DentalProjectTable->objects[std::size_t(index)];
    TRecordBuffer crown, connectors, margin, outline;
    ReadObjectParts(object, crown, connectors, margin, outline);
    const TVectorRecord before = object.orientation;
    u8 result = 0;
    OrientObjectModel(crown, connectors, margin, object, -1, DentalProjectTable->turnStep, DentalLoop.job, result);
    if (result == kOrientAccepted) {
        CheckModelHeight(DentalLoop.job, object.extent);
        const TVectorRecord after = object.orientation;
        // Compared exactly, so even the smallest turn rebuilds the object, while an OK without a
        // turn only writes the record back.
        if (after.x != before.x || after.y != before.y || after.value != before.value) {
            DeleteRenderCache(object.number);
            TVectorRecord flat = after;
            // The outline gets the two tilts but not the XY angle, because PlaceMesh turns it by
            // that angle when it is placed; with it the outline would be turned twice.
            flat.value = 0;
            TRecordBuffer fresh;
            CrownOutlineFromMesh(DentalLoop.job, flat, crown, fresh);
            const std::string crownName = object.crownName.Str(), connectorName = object.connectorName.Str(),
                              marginName = object.marginName.Str();
            // A new outline of fewer than three records encloses nothing, so the old object then
            // stays in the table.
            if (fresh.count >= 3 && DeleteProjectObject(index)) {
                if (AddProjectObject(crown, connectors, margin, fresh, crownName, connectorName, marginName,
                                     object.position, after)) {
                    // The object now stands at the end of the list and no longer at index, so its
                    // extent is set there and the selection is dropped.
                    DentalProjectTable->objects.back().extent = object.extent;
                    DentalLoop.selected = -1;
                }
            }
            FreeRecordBuffer(fresh);
        } else {
            DentalProjectTable->objects[std::size_t(index)] = object;
        }
        SaveProjectTable();
    }
    // Reached after accepting and after cancelling; the early return above comes before anything
    // is read.
    FreeRecordBuffer(crown);
    FreeRecordBuffer(connectors);
    FreeRecordBuffer(margin);
    FreeRecordBuffer(outline);
    DentalRedraw(false);
}

}  // namespace quor

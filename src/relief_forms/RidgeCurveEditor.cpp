/*
 * Lets the user add, move, delete and set heights on ridge curves, keeping RidgeCurveBuffer and
 * the XOR picture in step. An action picks a point, finds the nearest control point, changes the
 * buffer and redraws. Because XOR drawing erases what it repeats, each change needs the state
 * still on screen: RceKeepCopy saves it first, and RceRedraw then draws the copy to erase and the
 * buffer to show. The actions rely on the buffer's curves being on screen when they start, and
 * apart from deletion they repeat until the prompt returns no point.
 */
#include "relief_forms/RidgeCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cycles/SnapInputCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "relief/ReliefDisplay.h"
#include "relief_forms/SupportPointGridEditor.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

TRidgeCurves RidgeCurveBuffer;
// Must equal what is on screen whenever RceRedraw runs; if it differs, remains of old curves stay
// in the drawing.
TRidgeCurves RidgeCurveCopy;

namespace {

std::string RceText(i16 n) { return MessageText(n, -39); }

// Uses whatever colour, line style and raster mode are set, so callers choose these first.
void RceLine(f32 x1, f32 y1, f32 x2, f32 y2) {
    i32 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen32(x1, y1, a, b);
    WorldToScreen32(x2, y2, c, d);
    GdiLine(a, b, c, d);
}

// A record of kind 11 starts a new path, so no line is drawn to it from the record before. An
// empty list draws nothing.
void RcePolyline(const std::vector<TVectorRecord>& r) {
    for (std::size_t k = 1; k < r.size(); ++k)
        if (r[k].kind != 11) RceLine(r[k - 1].x, r[k - 1].y, r[k].x, r[k].y);
}

void RceMarkPoints(const TRidgeCurve& c) {
    DrawPointMark(kRidgeMarkEnd0, c[0].x, c[0].y);
    DrawPointMark(kRidgeMarkInner, c[1].x, c[1].y);
    DrawPointMark(kRidgeMarkInner, c[2].x, c[2].y);
    DrawPointMark(kRidgeMarkEnd3, c[3].x, c[3].y);
}

// The picked position of a loop's prompt: false when none was given.
bool RcePick(i16 prompt, TPointInput& at) {
    at = TPointInput{};
    InputPoint(RceText(prompt), at);
    return at.kind == 10;
}

// The picked control point marked in colour 12 (or normally again).
void RceMarkPicked(const TVectorRecord& p, bool picked) {
    // The cross is drawn in XOR, so a second call at the same position removes it. Calls must come
    // in pairs with the point's x and y unchanged between them; its height may change.
    i32 sx = 0, sy = 0;
    WorldToScreen32(p.x, p.y, sx, sy);
    SetRop(kRopXor);
    SetDrawColor(kRidgePickedColour);
    GdiLine(sx - 5, sy - 5, sx + 5, sy + 5);
    GdiLine(sx - 5, sy + 5, sx + 5, sy - 5);
    SetRop(kRopCopy);
    (void)picked;
}

// The tracked control point of a move and its curve, redrawn in XOR.
i32 RceTrackedCurve = -1, RceTrackedType = 0;
void RceTrack(f32 x, f32 y) {
    // The index is -1 outside a move, so a call then draws nothing.
    if (RceTrackedCurve < 0) return;
    // Each call draws or erases the curve through the point at (x, y).
    TRidgeCurve c = RidgeCurveBuffer[std::size_t(RceTrackedCurve)];
    // Only the local copy is shifted. The buffer keeps the old position until the move is
    // confirmed, so a cancelled move has nothing to undo. Types run from 1 to 4, array indexes
    // from 0 to 3.
    c[std::size_t(RceTrackedType - 1)].x = x;
    c[std::size_t(RceTrackedType - 1)].y = y;
    DrawRidgeCurve(c);
    DrawPointMark(kRidgeMarkTracked, x, y);
}

// Before a change: the copy of the buffer (to erase the old picture).
void RceKeepCopy() { RidgeCurveCopy = RidgeCurveBuffer; }
// After it: the old picture erased, the new one drawn.
void RceRedraw() {
    // Curves that did not change are drawn once from each buffer, so they are erased and come
    // back.
    DrawRidgeCurvesCopy();
    DrawRidgeCurves();
}

}  // namespace

std::vector<TVectorRecord> RidgeHeightSign(const TVectorRecord& p) {
    std::vector<TVectorRecord> out;
    const f64 z = p.value;
    if (z > 0) {
        for (i32 k = 0; k <= kRidgeCircleCorners; ++k) {
            // The remainder brings the last corner back to angle 0, so the circle closes on
            // exactly its first point. With z 2, corner 10 lies at 90 degrees, 2 above the centre.
            const f64 a = f64(k % kRidgeCircleCorners) * 2 * std::numbers::pi / kRidgeCircleCorners;
            out.push_back(MakeRecord(k == 0 ? 11 : 10, f32(p.x + z * std::cos(a)), f32(p.y + z * std::sin(a))));
        }
    } else if (z < 0) {
        // Half the side: a height of -4 gives h 2 and a square 4 wide, centred on the point.
        const f32 h = f32(-z / 2);
        out = {MakeRecord(11, p.x - h, p.y - h), MakeRecord(10, p.x + h, p.y - h), MakeRecord(10, p.x + h, p.y + h),
               MakeRecord(10, p.x - h, p.y + h), MakeRecord(10, p.x - h, p.y - h)};
    }
    return out;
}

// Lines for the flattened curve, the dashed control polygon and the height signs are all drawn in
// XOR. To erase a curve, call this again with the same points and heights while the view, XorColor
// and CurveSegmentCount are unchanged.
void DrawRidgeCurve(const TRidgeCurve& c) {
    std::vector<TVectorRecord> flat(kCurveRecordsMax);
    i16 count = 0;
    // The segment count is clamped to the size of flat, so the flattening has room for its
    // records, and to at least one segment.
    CubicBezierToRecordsB(c[0], c[1], c[2], c[3], std::clamp<i32>(CurveSegmentCount, 1, kCurveRecordsMax),
                          flat.data(), count);
    RceMarkPoints(c);
    SetRop(kRopXor);
    SetDrawColor(XorColor);
    f32 px = c[0].x, py = c[0].y;
    for (i16 k = 0; k < count; ++k) {
        RceLine(px, py, flat[std::size_t(k)].x, flat[std::size_t(k)].y);
        px = flat[std::size_t(k)].x;
        py = flat[std::size_t(k)].y;
    }
    SetLineStyle(4, kRidgeDashPattern, 1);
    RceLine(c[0].x, c[0].y, c[1].x, c[1].y);
    RceLine(c[1].x, c[1].y, c[2].x, c[2].y);
    RceLine(c[2].x, c[2].y, c[3].x, c[3].y);
    // The solid style has to return before the height signs, or they would be dashed too. The
    // raster mode goes back to copy at the end for later drawing.
    SetLineStyle(0, 0xFFFF, 1);
    for (const TVectorRecord& p : c) RcePolyline(RidgeHeightSign(p));
    SetRop(kRopCopy);
}

void DrawRidgeCurves() {
    for (const TRidgeCurve& c : RidgeCurveBuffer) DrawRidgeCurve(c);
}

void DrawRidgeCurvesCopy() {
    for (const TRidgeCurve& c : RidgeCurveCopy) DrawRidgeCurve(c);
}

bool NearestControlPoint(const TRidgeCurves& curves, f64 x, f64 y, i32& curve, i32& type) {
    f64 best = kRidgePickLimit;
    curve = -1;
    type = 0;
    for (std::size_t i = 0; i < curves.size(); ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            const f64 d = std::hypot(f64(curves[i][j].x) - x, f64(curves[i][j].y) - y);
            // The strict comparison keeps the earlier of two equal distances and leaves out a
            // point at exactly the limit. The curve index counts from 0 but the type from 1, so P2
            // of the first curve is curve 0, type 3.
            if (d < best) {
                best = d;
                curve = i32(i);
                type = i32(j + 1);
            }
        }
    return curve >= 0;
}

TVectorRecord GetControlPoint(const TRidgeCurves& curves, i32 curve, i32 type) {
    if (curve < 0 || curve >= i32(curves.size()) || type < 1 || type > 4) return TVectorRecord{};
    return curves[std::size_t(curve)][std::size_t(type - 1)];
}

void SetControlPoint(TRidgeCurves& curves, i32 curve, i32 type, const TVectorRecord& p) {
    // A failed search gives curve -1 and type 0, which this check turns into no change.
    if (curve < 0 || curve >= i32(curves.size()) || type < 1 || type > 4) return;
    curves[std::size_t(curve)][std::size_t(type - 1)] = p;
}

bool AddRidgeCurves() {
    bool changed = false;
    for (;;) {
        TVectorRecord p[4]{};
        InputBezier(p[0], p[1], p[2], p[3]);
        if (p[0].kind == 0) return changed;
        TRidgeCurve c{};
        // Only the positions are taken from the input; each point gets kind 12 and the common
        // starting height.
        for (int k = 0; k < 4; ++k) c[std::size_t(k)] = MakeRecord(12, p[k].x, p[k].y, kRidgeNewHeight);
        // The copy is taken before push_back, so it lacks the new curve and erases only what was
        // already shown.
        RceKeepCopy();
        RidgeCurveBuffer.push_back(c);
        RceRedraw();
        changed = true;
    }
}

bool MoveControlPoints() {
    if (RidgeCurveBuffer.empty()) return false;
    bool changed = false;
    for (;;) {
        TPointInput at{};
        if (!RcePick(kMsgRidgeMovePick, at)) return changed;
        i32 curve = -1, type = 0;
        // No control point within the limit means picking again, not leaving the loop.
        if (!NearestControlPoint(RidgeCurveBuffer, at.x, at.y, curve, type)) continue;
        const TVectorRecord old = GetControlPoint(RidgeCurveBuffer, curve, type);
        RceTrackedCurve = curve;
        RceTrackedType = type;
        // Held: the point and its curve follow the cursor; let go, Enter
        // takes the position there, or two typed numbers set x and y.
        ShowPrompt(RceText(kMsgRidgeMoveTo));
        DragWhileHeld(RceTrack);
        TPointInput to{};
        InputPointTracked(RceText(kMsgRidgeMoveTo), to, RceTrack);
        // Reset before the result is examined, so every path out of the move leaves tracking off.
        RceTrackedCurve = -1;
        if (to.kind != 10) continue;
        // Starting from the old record keeps its kind and height; only x and y are replaced.
        TVectorRecord moved = old;
        moved.x = to.x;
        moved.y = to.y;
        if (SameRecordPointB(moved, old)) continue;
        RceKeepCopy();
        SetControlPoint(RidgeCurveBuffer, curve, type, moved);
        RceRedraw();
        changed = true;
    }
}

bool DeleteRidgeCurve() {
    if (RidgeCurveBuffer.empty()) return false;
    TPointInput at{};
    if (!RcePick(kMsgRidgeDeletePick, at)) return false;
    i32 curve = -1, type = 0;
    if (!NearestControlPoint(RidgeCurveBuffer, at.x, at.y, curve, type)) return false;
    // This second drawing erases all curves, and the next shows the chosen one alone during the
    // question. After the answer it is erased and the remaining curves are drawn, so the picture
    // is complete whether or not one was deleted. RidgeCurveCopy is not used here.
    DrawRidgeCurves();
    const TRidgeCurve shown = RidgeCurveBuffer[std::size_t(curve)];
    DrawRidgeCurve(shown);
    const bool yes = AskQuestion(RceText(kMsgRidgeDeleteAsk));
    DrawRidgeCurve(shown);
    if (yes) RidgeCurveBuffer.erase(RidgeCurveBuffer.begin() + curve);
    DrawRidgeCurves();
    return yes;
}

bool ScrollControlPointHeight(f32 step) {
    if (RidgeCurveBuffer.empty()) return false;
    bool changed = false;
    // Drops wheel movement left from before, so it cannot change the first point picked.
    WheelDelta = 0;
    for (;;) {
        TPointInput at{};
        if (!RcePick(kMsgRidgeScrollPick, at)) return changed;
        i32 curve = -1, type = 0;
        if (!NearestControlPoint(RidgeCurveBuffer, at.x, at.y, curve, type)) continue;
        TVectorRecord p = GetControlPoint(RidgeCurveBuffer, curve, type);
        const f32 start = p.value;
        RceMarkPicked(p, true);
        // Must come before the scrolling, because the callback writes each new height straight
        // into the buffer and the old picture could then no longer be erased.
        RceKeepCopy();
        i32 sx = 0, sy = 0;
        WorldToScreen32(p.x, p.y, sx, sy);
        f32 z = p.value;
        ScrollHeightInBox(sx, sy, z, step, [&](f32 v) {
            p.value = v;
            SetControlPoint(RidgeCurveBuffer, curve, type, p);
        });
        RceMarkPicked(p, false);
        // Compares the final height with the first, so scrolling away and back does not count as a
        // change.
        if (f32(p.value) != start) changed = true;
        RceRedraw();
    }
}

bool TypeControlPointHeight() {
    if (RidgeCurveBuffer.empty()) return false;
    bool changed = false;
    for (;;) {
        TPointInput at{};
        if (!RcePick(kMsgRidgeTypePick, at)) return changed;
        i32 curve = -1, type = 0;
        if (!NearestControlPoint(RidgeCurveBuffer, at.x, at.y, curve, type)) continue;
        TVectorRecord p = GetControlPoint(RidgeCurveBuffer, curve, type);
        RceMarkPicked(p, true);
        RceKeepCopy();
        i32 sx = 0, sy = 0;
        WorldToScreen32(p.x, p.y, sx, sy);
        const i16 column = i16(std::max(0, sx) / 8 + 1);
        // The inner max keeps the upper limit from falling below 0, which std::clamp does not
        // allow. For a point at screen 100, 200 with ViewBottom 600, column is 100 / 8 + 1 = 13
        // and row is 120 / 16 = 7.
        const i16 row = i16(std::clamp(sy - 80, 0, std::max(0, ViewBottom - 32)) / 16);
        f32 z = p.value;
        u8 result = 0;
        StepperInput(RceText(kMsgRidgeHeight), column, row, 1, z, -9999, 9999, 0.1f, 3, result);
        if (result == 9) PickReliefHeight(true, true, z);
        RceMarkPicked(p, false);
        // Result 3 discards the entry. An unchanged or non-finite height is ignored as well, so
        // the buffer and picture stay as they are.
        if (result != 3 && std::isfinite(z) && z != f32(p.value)) {
            p.value = z;
            SetControlPoint(RidgeCurveBuffer, curve, type, p);
            changed = true;
            RceRedraw();
        }
    }
}

}  // namespace quor

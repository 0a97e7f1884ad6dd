/*
 * Turns typed sizes into closed contours of move-to and line-to records. Each contour routine sets
 * count to 0, computes in f64, appends corner points and flattened arcs through AppendSlotPoint
 * and AppendSlotArc, and ends in CloseAndTurn. The arc slot has more stages: ArcSlotFits must
 * accept the settings before the result of ArcSlotSpan is usable, and ArcSlotOutline then draws
 * from sweep and middle angle. The settings structs hold degrees while the drawing works in
 * radians, so the conversion sits between the two.
 */
#include "cycles/SlotShapes.h"

#include <cmath>

#include "foundation/base/MathConstants.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

// Points beyond kShapeRecordsMax are dropped without a sign, which keeps count within the caller's
// array.
void AppendSlotPoint(TVectorRecord* records, i16& count, u8 kind, f64 x, f64 y) {
    if (count >= kShapeRecordsMax) return;
    records[count++] = MakeRecord(kind, f32(x), f32(y));
}

// Appends the points of an arc (its start point not, its end point yes).
void AppendSlotArc(TVectorRecord* records, i16& count, f64 startX, f64 startY, f64 rx, f64 ry, f64 startAngle,
                   f64 sweep) {
    // No centre is passed: it follows from the start point, the radii and the start angle, so
    // these must agree with each other. A negative sweep runs clockwise.
    TVectorRecord arc[kCurveRecordsMax];
    i16 n = 0;
    ArcToRecords(arc, n, f32(startX), f32(startY), 0.0f, f32(rx), f32(ry), f32(startAngle), f32(sweep));
    for (i16 k = 0; k < n; ++k) AppendSlotPoint(records, count, 10, arc[k].x, arc[k].y);
}

// The last record onto the first, then every record turned about (cx, cy).
void CloseAndTurn(TVectorRecord* records, i16 count, f32 cx, f32 cy, f64 angle) {
    if (count < 2) return;
    // Trigonometry and the narrowing to f32 can leave the last point slightly off the first.
    // Copying before the turn sends both through the same rotation, so they stay exactly equal.
    records[count - 1].x = records[0].x;
    records[count - 1].y = records[0].y;
    if (angle == 0) return;
    const TVectorRecord centre = MakeRecord(11, cx, cy);
    for (i16 k = 0; k < count; ++k) {
        f32 x = records[k].x, y = records[k].y;
        RotateAbout(x, y, centre, angle);
        records[k].x = x;
        records[k].y = y;
    }
}

// Half the angle a cap of this width covers, seen from the arc's centre; the same as asin(h /
// radius). Width 6 and radius 5 give h = 3 and atan(3 / 4), about 36.87 degrees. The radius must
// exceed h, or the root becomes zero or not a number.
f64 HalfWidthAngle(f64 width, f64 radius) {
    const f64 h = width / 2;
    return std::atan(h / std::sqrt(radius * radius - h * h));
}

}  // namespace

TSlotParams ReadSlotParams() {
    TSlotParams p{};
    ReadParamRecord(kSlotParamRecord, &p, sizeof p);
    return p;
}
void WriteSlotParams(const TSlotParams& p) { WriteParamRecord(kSlotParamRecord, &p, sizeof p); }
TRectShapeParams ReadRectShapeParams() {
    TRectShapeParams p{};
    ReadParamRecord(kRectShapeParamRecord, &p, sizeof p);
    return p;
}
void WriteRectShapeParams(const TRectShapeParams& p) { WriteParamRecord(kRectShapeParamRecord, &p, sizeof p); }

void LinearSlotContour(TVectorRecord* records, i16& count, f32 x, f32 y, f32 length, f32 width, f64 angle) {
    count = 0;
    // Written as negated comparisons so that a NaN length or width is refused too.
    if (!(width > 0) || !(length > width) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle))
        return;
    // f is the distance from the slot's centre to each cap centre. Length 100 and width 20 give f
    // = 40 and h = 10: the straight edges are 80 long and the two caps add 10 at each end.
    const f64 f = (f64(length) - width) / 2, h = f64(width) / 2;
    AppendSlotPoint(records, count, 11, x - f, y + h);
    AppendSlotPoint(records, count, 10, x + f, y + h);
    AppendSlotArc(records, count, x + f, y + h, h, h, kPi / 2, -kPi);
    AppendSlotPoint(records, count, 10, x - f, y - h);
    AppendSlotArc(records, count, x - f, y - h, h, h, -kPi / 2, -kPi);
    CloseAndTurn(records, count, x, y, angle);
}

TArcSlotSpan ArcSlotSpan(const TSlotParams& p) {
    TArcSlotSpan s;
    const f64 R = p.radius, W = p.width;
    switch (p.extentMode) {
    case 2: {
        s.middle = p.middleAngle;
        // g is half the chord between the cap centres, so the length counts straight across from
        // cap end to cap end. Radius 50, width 20 and length 100 give g = 40, atan(40 / 30) =
        // 53.13 degrees plus 11.54 for the half cap, and a sweep of about 129.3.
        const f64 g = f64(p.length) / 2 - W / 2;
        s.sweep = 2 * (std::atan(g / std::sqrt(R * R - g * g)) + HalfWidthAngle(W, R)) * 180 / kPi;
        break;
    }
    case 3:
        s.sweep = p.sweep;
        // The slot runs clockwise from the start angle, so the middle lies half a sweep below it.
        s.middle = f64(p.startAngle) - s.sweep / 2;
        break;
    case 4:
        s.sweep = f64(p.startAngle) - p.endAngle;
        // Carries the span across 0 degrees: start 30 and end 300 give -270, hence a sweep of 90
        // and a middle of -15. Equal angles give sweep 0, which ArcSlotFits refuses.
        if (s.sweep < 0) s.sweep += 360;
        s.middle = f64(p.startAngle) - s.sweep / 2;
        break;
    default:
        s.middle = p.middleAngle;
        s.sweep = p.sweep;
        break;
    }
    return s;
}

bool ArcSlotFits(const TSlotParams& p) {
    const f64 R = p.radius, W = p.width;
    // This test and the one on g come first because they keep the roots in HalfWidthAngle and
    // ArcSlotSpan positive.
    if (!(W > 0) || !(R > W / 2) || !std::isfinite(R)) return false;
    if (p.extentMode == 2) {
        const f64 g = f64(p.length) / 2 - W / 2;
        if (!(std::fabs(g) < R)) return false;
    }
    const TArcSlotSpan s = ArcSlotSpan(p);
    // At a sweep of exactly two half cap angles both cap centres coincide. A mode 2 length below
    // the width makes g negative and fails here as well.
    return std::isfinite(s.sweep) && std::isfinite(s.middle) && s.sweep * kPi / 180 > 2 * HalfWidthAngle(W, R);
}

void ArcSlotContour(const TSlotParams& p, TVectorRecord* records, i16& count) {
    count = 0;
    if (!ArcSlotFits(p)) return;
    const TArcSlotSpan s = ArcSlotSpan(p);
    const f64 m = s.middle * kPi / 180;
    f64 cx = p.x, cy = p.y;
    if (p.reference == 2) {
        // The position lies on the centre line at the middle angle, so the centre is one radius
        // back: position (50, 0), radius 50 and middle 0 give (0, 0).
        cx = p.x - p.radius * std::cos(m);
        cy = p.y - p.radius * std::sin(m);
    }
    // The centre is handed over with y before x.
    ArcSlotOutline(records, count, s.sweep * kPi / 180, m, p.width, p.radius, f32(cy), f32(cx));
}

void ArcSlotOutline(TVectorRecord* records, i16& count, f64 sweep, f64 middle, f32 width, f32 radius, f32 centreY,
                    f32 centreX) {
    count = 0;
    const f64 W = width, R = radius;
    if (!(W > 0) || !(R > W / 2)) return;
    const f64 p = HalfWidthAngle(W, R);
    // A and B are the directions of the two cap centres, drawn in by p so that the caps end on the
    // sweep's limits. Sweep 90, middle 0, radius 50 and width 20 put them at about 33.46 and
    // -33.46 degrees.
    const f64 A = middle + sweep / 2 - p, B = middle - sweep / 2 + p;
    const f64 ro = R + W / 2, ri = R - W / 2, cx = centreX, cy = centreY;
    AppendSlotPoint(records, count, 11, cx + ro * std::cos(A), cy + ro * std::sin(A));
    // Outer edge from A to B, cap at B inwards, inner edge back to A, cap at A outwards. Each arc
    // starts where the one before ended.
    AppendSlotArc(records, count, cx + ro * std::cos(A), cy + ro * std::sin(A), ro, ro, A, B - A);
    AppendSlotArc(records, count, cx + ro * std::cos(B), cy + ro * std::sin(B), W / 2, W / 2, B, -kPi);
    AppendSlotArc(records, count, cx + ri * std::cos(B), cy + ri * std::sin(B), ri, ri, B, A - B);
    AppendSlotArc(records, count, cx + ri * std::cos(A), cy + ri * std::sin(A), W / 2, W / 2, A - kPi, -kPi);
    CloseAndTurn(records, count, 0, 0, 0);
}

void ReferenceBoxCorner(u8 position, f32 x, f32 y, f32 w, f32 h, f32& x0, f32& y0) {
    if (position < 1 || position > 9) {
        x0 = y0 = 0;
        return;
    }
    const int column = (position - 1) % 3, row = (position - 1) / 3;  // row 0 top, 2 bottom
    // Position 5 has column 1 and row 1 and goes back half the width and half the height; position
    // 7 is the corner itself.
    x0 = x - f32(column) * w / 2;
    y0 = row == 0 ? y - h : row == 1 ? y - h / 2 : y;
}

bool CornerShapeFits(const TRectShapeParams& p) {
    // Strictly below, so a straight piece remains on every side. CornerShapeContour does not
    // repeat this test.
    return 2 * p.corner < p.width && 2 * p.corner < p.height;
}

void CornerShapeContour(const TRectShapeParams& p, u8 shape, TVectorRecord* records, i16& count) {
    count = 0;
    const f64 w = p.width, h = p.height, C = p.corner;
    f32 bx = 0, by = 0;
    ReferenceBoxCorner(p.position, p.x, p.y, p.width, p.height, bx, by);
    const f64 x0 = bx, y0 = by;
    // Entry and exit point of each corner (top left, top right, bottom
    // right, bottom left), the corner point and the inward direction.
    struct TCorner {
        f64 inX, inY, outX, outY, cornerX, cornerY, dx, dy, roundStart, innerStart;
    };
    const TCorner corners[4] = {
        {x0, y0 + h - C, x0 + C, y0 + h, x0, y0 + h, 1, -1, kPi, -kPi / 2},
        {x0 + w - C, y0 + h, x0 + w, y0 + h - C, x0 + w, y0 + h, -1, -1, kPi / 2, kPi},
        {x0 + w, y0 + C, x0 + w - C, y0, x0 + w, y0, -1, 1, 0, kPi / 2},
        {x0 + C, y0, x0, y0 + C, x0, y0, 1, 1, -kPi / 2, 0},
    };
    // Starts at the exit point of the bottom left corner, which the last pass of the loop reaches
    // again. The straight sides arise from the line to each corner's entry point.
    AppendSlotPoint(records, count, 11, x0, y0 + C);
    for (const TCorner& c : corners) {
        AppendSlotPoint(records, count, 10, c.inX, c.inY);
        switch (shape) {
        // Shape 1 turns about a centre inside the box, clockwise; shape 2 turns about the corner
        // point itself, counter-clockwise. Both run from entry to exit point.
        case 1: AppendSlotArc(records, count, c.inX, c.inY, C, C, c.roundStart, -kPi / 2); break;
        case 2: AppendSlotArc(records, count, c.inX, c.inY, C, C, c.innerStart, kPi / 2); break;
        case 4:
            // With C = 10 and the top left corner at (0, 60), the notch goes from (0, 50) over
            // (10, 50) to (10, 60).
            AppendSlotPoint(records, count, 10, c.cornerX + c.dx * C, c.cornerY + c.dy * C);
            AppendSlotPoint(records, count, 10, c.outX, c.outY);
            break;
        default: AppendSlotPoint(records, count, 10, c.outX, c.outY); break;
        }
    }
    CloseAndTurn(records, count, p.x, p.y, f64(p.angle) * kPi / 180);
}

void EllipseContour(const TRectShapeParams& p, TVectorRecord* records, i16& count) {
    count = 0;
    f32 x0 = 0, y0 = 0;
    ReferenceBoxCorner(p.position, p.x, p.y, p.width, p.height, x0, y0);
    const f64 sx = f64(x0) + p.width, sy = f64(y0) + f64(p.height) / 2;
    // The start is the rightmost point, matching start angle 0 of the full turn.
    AppendSlotPoint(records, count, 11, sx, sy);
    AppendSlotArc(records, count, sx, sy, f64(p.width) / 2, f64(p.height) / 2, 0, 2 * kPi);
    CloseAndTurn(records, count, p.x, p.y, f64(p.angle) * kPi / 180);
}

void RhombusContour(const TRectShapeParams& p, TVectorRecord* records, i16& count) {
    count = 0;
    f32 bx = 0, by = 0;
    ReferenceBoxCorner(p.position, p.x, p.y, p.width, p.height, bx, by);
    const f64 x0 = bx, y0 = by, w = p.width, h = p.height;
    AppendSlotPoint(records, count, 11, x0, y0 + h / 2);
    AppendSlotPoint(records, count, 10, x0 + w / 2, y0 + h);
    AppendSlotPoint(records, count, 10, x0 + w, y0 + h / 2);
    AppendSlotPoint(records, count, 10, x0 + w / 2, y0);
    // Repeats the first point, as CloseAndTurn overwrites the last record rather than adding one.
    AppendSlotPoint(records, count, 10, x0, y0 + h / 2);
    CloseAndTurn(records, count, p.x, p.y, f64(p.angle) * kPi / 180);
}

}  // namespace quor

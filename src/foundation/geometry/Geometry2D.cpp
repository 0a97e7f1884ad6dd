/*
 * Answers plane geometry questions about vector records: distances, angles, rotations, circles and
 * arcs, line crossings, contour direction and plane slopes. The functions share no mutable state;
 * they mostly compute in double and round to f32 at the end. Circumcircle and CircleAngleD feed
 * the arc functions, which choose the direction by OrientationValue and fold the sweep with
 * NormaliseSweep, while the plane functions go through PlaneSlopes. Degenerate input such as
 * coinciding points or parallel lines gives a fixed result, a false return or untouched outputs,
 * depending on the function.
 */
#include "foundation/geometry/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/MathConstants.h"

namespace quor {

namespace {

constexpr double kGeometry2DOneDegree = 0.017453292519943;
constexpr double kMinDirectionDistance = 0.02;

double Dist2D(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

double Geometry2DDist(const TVectorRecord& a, const TVectorRecord& b) { return Dist2D(a.x, a.y, b.x, b.y); }

// The centre and radius of the circle through three points, computed in
// double relative to the first point. False when the points are collinear
// (or coincide), which the inverse-slope form reports as parallel chords.
bool Circumcircle(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, double& cx,
                  double& cy, double& r) {
    const double dx1 = double(p2.x) - p1.x, dy1 = double(p2.y) - p1.y;
    const double dx2 = double(p3.x) - p1.x, dy2 = double(p3.y) - p1.y;
    // Twice the cross product of the two chords from p1, so 0 means no circle. For (0,0), (2,0),
    // (0,2): d = 8, s1 = s2 = 4, ux = uy = 1, giving the centre (1,1) and radius sqrt(2). The
    // outputs are written only on success.
    const double d = 2.0 * (dx1 * dy2 - dy1 * dx2);
    if (d == 0.0 || !std::isfinite(d)) return false;
    const double s1 = dx1 * dx1 + dy1 * dy1, s2 = dx2 * dx2 + dy2 * dy2;
    const double ux = (dy2 * s1 - dy1 * s2) / d;
    const double uy = (dx1 * s2 - dx2 * s1) / d;
    if (!std::isfinite(ux) || !std::isfinite(uy)) return false;
    cx = p1.x + ux;
    cy = p1.y + uy;
    r = std::hypot(ux, uy);
    return true;
}

// Angle of the point seen from the centre, 0 .. 2 pi counter-clockwise from the positive x axis.
// The x offset alone gives the arc cosine, 0 .. pi; a point below the centre is mirrored into the
// lower half. For r = 2 and the offset (0,-2), g = 0 gives pi / 2, mirrored to 3 pi / 2. Note that
// r stands between cx and cy in the parameter list.
double CircleAngleD(double px, double py, double cx, double r, double cy) {
    const double g = (px - cx) / r;
    double a;
    if (std::fabs(g) < 1.0)
        a = kPi / 2 - std::atan(g / std::sqrt(1.0 - g * g));
    else if (g <= -1.0)
        a = kPi;
    else
        a = 0.0;  // g >= 1, and a centre on the point (r = 0)
    if (py < cy) a = 2 * kPi - a;
    return a;
}

// Brings a raw sweep into -2 pi .. 2 pi.
double NormaliseSweep(double s) {
    // One turn is enough: the angles come from CircleAngleD in 0 .. 2 pi, so a raw sweep with its
    // added turn stays within 4 pi. A sweep of exactly 2 pi is kept and not folded to 0.
    if (s > 2 * kPi)
        s -= 2 * kPi;
    else if (s < -2 * kPi)
        s += 2 * kPi;
    return s;
}

// Works through polar coordinates. The centre arrives by value and both offsets are taken before x
// is overwritten, so x and y may be the fields of the centre record itself.
void RotatePoint(f32& x, f32& y, double cx, double cy, double angle) {
    const double dx = double(x) - cx, dy = double(y) - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    double a;
    if (dx != 0.0) {
        // atan covers only the right half plane, so offsets to the left get half a turn added.
        a = std::atan(dy / dx);
        if (dx < 0) a += kPi;
    } else {
        // A point on the centre also lands here, but with r = 0 it stays where it is whatever the
        // angle.
        a = dy > 0 ? kPi / 2 : -kPi / 2;
    }
    // The sum is rounded to single precision before the sine and cosine are taken, so results
    // depend on this cast.
    const f32 na = f32(a + angle);
    x = f32(cx + r * std::cos(double(na)));
    y = f32(cy + r * std::sin(double(na)));
}

// The slopes of the plane through the three points with the values as
// heights: false when two points coincide (0.001) or the inverse slopes of
// the three pairs agree within 0.001.
bool PlaneSlopes(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, double v1, double v2,
                 double v3, double& slopeX, double& slopeY) {
    if (SamePointXY(p1, p2) || SamePointXY(p1, p3) || SamePointXY(p2, p3)) return false;
    const double w12 = InverseSlope(p1, p2), w13 = InverseSlope(p1, p3), w23 = InverseSlope(p2, p3);
    // All three pairs must agree before the points count as collinear. One matching pair proves
    // nothing, because InverseSlope gives 0 for level and for vertical pairs alike: (0,0), (10,0),
    // (0,10) yield 0, 0 and -1.
    if (std::fabs(w12 - w13) < 0.001 && std::fabs(w12 - w23) < 0.001 && std::fabs(w13 - w23) < 0.001)
        return false;
    const double ax = double(p2.x) - p1.x, ay = double(p2.y) - p1.y;
    const double bx = double(p3.x) - p1.x, by = double(p3.y) - p1.y;
    const double det = ax * by - bx * ay;
    if (det == 0.0) return false;
    const double dv2 = v2 - v1, dv3 = v3 - v1;
    // Cramer's rule on the height differences from p1. With values 0, 5 and 2 at (0,0), (10,0),
    // (0,10), det = 100, slopeX = 50 / 100 = 0.5 and slopeY = 20 / 100 = 0.2.
    slopeX = (dv2 * by - dv3 * ay) / det;
    slopeY = (ax * dv3 - bx * dv2) / det;
    return std::isfinite(slopeX) && std::isfinite(slopeY);
}

// Turns the slopes into the change of height over the whole width and height of the box. When ok
// comes back false, xChange and yChange keep their old values. The y result precedes the x result
// in the parameter list.
void PlaneSlope(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, bool& ok,
                f32& yChange, f32& xChange, double xmin, double ymin, double xmax, double ymax, double v1,
                double v2, double v3) {
    double slopeX = 0, slopeY = 0;
    ok = PlaneSlopes(p1, p2, p3, v1, v2, v3, slopeX, slopeY);
    if (!ok) return;
    xChange = f32(slopeX * (xmax - xmin));
    yChange = f32(slopeY * (ymax - ymin));
}

}  // namespace

// Distances and equality ---------------------------------------------------

f32 RecordDistance(const TVectorRecord& a, const TVectorRecord& b) { return f32(Geometry2DDist(a, b)); }
f32 RecordDistanceB(const TVectorRecord& a, const TVectorRecord& b) { return f32(Geometry2DDist(a, b)); }
f32 RecordDistance2(const TVectorRecord& a, const TVectorRecord& b) { return f32(Geometry2DDist(a, b)); }
f32 RecordDistanceQ2R(const TVectorRecord& a, const TQ2RRecord& b) {
    return f32(Dist2D(a.x, a.y, b.x, b.y));
}
// The value field serves as the z coordinate here.
f32 RecordDistance3D(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.value) - a.value;
    return f32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool SameRecordPoint(const TVectorRecord& a, const TVectorRecord& b) { return Geometry2DDist(a, b) < kPointTolerance; }
bool SameRecordPoint2(const TVectorRecord& a, const TVectorRecord& b) { return Geometry2DDist(a, b) < kPointTolerance; }
bool SameRecordPointB(const TVectorRecord& a, const TVectorRecord& b) { return Geometry2DDist(a, b) < kPointTolerance; }
// Compares each axis by itself, so it accepts a square around the point where SameRecordPoint
// accepts a circle. Offsets of 0.8 tolerances on both axes pass here, but their distance of about
// 1.13 tolerances fails there.
bool SamePointXY(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(double(a.x) - b.x) < kPointTolerance && std::fabs(double(a.y) - b.y) < kPointTolerance;
}

// Both coordinates are computed before anything is stored, so out may be a or b. The value field
// of out is left alone.
void MidpointRecord(const TVectorRecord& a, const TVectorRecord& b, TVectorRecord& out) {
    const f32 x = f32((double(a.x) + b.x) / 2), y = f32((double(a.y) + b.y) / 2);
    out.kind = 10;
    out.x = x;
    out.y = y;
}

void RecordToPoint(const TVectorRecord& source, TVectorRecord& out) {
    out = MakeRecord(source.kind, source.x, source.y, 0.0f);
}

// Copies the coordinates and the value; the kind of dest stays as it was.
void CopyPoint12(const TVectorRecord& source, TVectorRecord& dest) {
    const f32 x = source.x, y = source.y, v = source.value;
    dest.x = x;
    dest.y = y;
    dest.value = v;
}

void SwapFloats(f32& a, f32& b) {
    const f32 t = a;
    a = b;
    b = t;
}

void SwapLongs(i32& a, i32& b) {
    const i32 t = a;
    a = b;
    b = t;
}

void AddToFloat(f32& x, double d) { x = f32(double(x) + d); }

// An n outside 1 .. 5 leaves the scale at 1 and rounds to a whole number. In the default rounding
// mode ties go to the even neighbour: 0.125 with n = 2 becomes 12.5, then 12, then 0.12.
void RoundDecimals(f32& x, int n) {
    double scale = 1.0;
    if (n >= 1 && n <= 5)
        for (int i = 0; i < n; ++i) scale *= 10.0;
    x = f32(std::nearbyint(double(x) * scale) / scale);
}

// Angles and trigonometry ----------------------------------------------------

f32 SafeTan(double a) { return a == 0.0 ? 0.0f : f32(std::tan(a)); }
f32 SafeTan2(double a) { return SafeTan(a); }

f32 ArcSinSafe(double x) {
    // The limits are answered first because the quotient below would divide by zero at 1 and -1
    // and take the root of a negative number beyond them.
    if (x >= 1.0) return f32(kPi / 2);
    if (x <= -1.0) return f32(-kPi / 2);
    return f32(std::atan(x / std::sqrt(1.0 - x * x)));
}

f32 ArcSinF(double x) {
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    return f32(std::asin(x));
}

f32 AngleFromCosine(double x) {
    if (x >= 1.0) return 0.0f;
    if (x == 0.0) return f32(kPi / 2);
    if (x < -1.0) x = -1.0;  // rounding beyond -1 would give a NaN
    return f32(std::atan(std::sqrt(1.0 - x * x) / x));
}

// Direction of a vector in radians, above 0 and up to 2 pi. The positive x axis gives 2 pi, not 0
// as CircleAngle does, and a zero vector gives pi. For (1,-1) the result is 3 pi / 2 + pi / 4 = 7
// pi / 4.
f32 AngleOfVector(double dx, double dy) {
    double a;
    if (dy == 0.0)
        a = dx > 0 ? 2 * kPi : kPi;
    else if (dx > 0 && dy > 0)
        a = std::atan(std::fabs(dy / dx));
    else if (dx > 0)  // dy < 0
        a = 3 * kPi / 2 + std::atan(std::fabs(dx / dy));
    else if (dy > 0)  // dx <= 0
        a = kPi / 2 + std::atan(std::fabs(dx / dy));
    else if (dx < 0)  // dy < 0
        a = kPi + std::atan(std::fabs(dy / dx));
    else  // dx = 0, dy < 0
        a = 3 * kPi / 2;
    return f32(a);
}

void CircleAngle(f32& angle, double px, double py, double cx, double r, double cy) {
    angle = f32(CircleAngleD(px, py, cx, r, cy));
}

f32 TurnAngle3D(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3) {
    const double ax = double(p2.x) - p1.x, ay = double(p2.y) - p1.y, az = double(p2.value) - p1.value;
    const double bx = double(p3.x) - p2.x, by = double(p3.y) - p2.y, bz = double(p3.value) - p2.value;
    const double la = std::sqrt(ax * ax + ay * ay + az * az);
    const double lb = std::sqrt(bx * bx + by * by + bz * bz);
    // A step of no length has no direction; returning 0 here also keeps the division below from a
    // zero divisor.
    if (la == 0.0 || lb == 0.0) return 0.0f;
    return AngleFromCosine((ax * bx + ay * by + az * bz) / (la * lb));
}

// Squared length of the sum of two unit vectors that differ in direction by the given degrees: 4
// for 0, 2 for 90, 0 for 180. IsCuspJoint compares this same quantity with its tolerance, so a
// limit angle can be converted here.
f32 ChordFactorSquared(double degrees) {
    const double s = 2.0 * std::sin((kPi - degrees * kPi / 180.0) / 2.0);
    return f32(s * s);
}

f32 RadiusDeviation(const TVectorRecord& record, const TVectorRecord& centre) {
    return f32(std::fabs(double(record.value) - Geometry2DDist(record, centre)));
}

// Rotation -------------------------------------------------------------------

void RotateAbout(f32& x, f32& y, const TVectorRecord& centre, double angle) {
    RotatePoint(x, y, centre.x, centre.y, angle);
}
void RotateAboutB(f32& x, f32& y, const TVectorRecord& centre, double angle) {
    RotatePoint(x, y, centre.x, centre.y, angle);
}
void RotateVector(f32& x, f32& y, double angle) { RotatePoint(x, y, 0.0, 0.0, angle); }

// Circles and arcs -------------------------------------------------------------

void CircleThrough3(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                    TVectorRecord& centre) {
    double cx, cy, r;
    if (!Circumcircle(p1, p2, p3, cx, cy, r)) {
        // Failure shows only in the kind and the value; x and y of centre keep what they held.
        centre.kind = 0;
        centre.value = kNoCircleRadius;
        return;
    }
    centre = MakeRecord(10, f32(cx), f32(cy), f32(r));
}

void ArcThrough3(const TVectorRecord& start, const TVectorRecord& middle, const TVectorRecord& end,
                 f32& radius, f32& startAngle, f32& sweep) {
    double cx, cy, r;
    if (!Circumcircle(start, middle, end, cx, cy, r)) {
        radius = kNoCircleRadius;
        startAngle = 0.0f;
        sweep = 0.0f;
        return;
    }
    // An arc this flat is reported like a straight line: a marker radius with both angles 0.
    // Callers have to test the radius before using the angles.
    if (r > 99999.999) {
        radius = kHugeArcRadius;
        startAngle = 0.0f;
        sweep = 0.0f;
        return;
    }
    const double a0 = CircleAngleD(start.x, start.y, cx, r, cy);
    const double a1 = CircleAngleD(end.x, end.y, cx, r, cy);
    // The middle point decides the direction: a left turn through it means a positive sweep. From
    // angle 0 over pi / 2 to pi the raw sweep is pi + 2 pi = 3 pi, folded to pi; starting at 3 pi
    // / 2 and ending at pi / 2 gives -pi + 2 pi = pi without folding.
    const double s = OrientationValue(start.x, start.y, middle.x, middle.y, end.x, end.y) > 0
                         ? a1 - a0 + 2 * kPi
                         : a1 - a0 - 2 * kPi;
    radius = f32(r);
    startAngle = f32(a0);
    sweep = f32(NormaliseSweep(s));
}

void ShortArcAngles(const TVectorRecord& start, const TVectorRecord& end, const TVectorRecord& centre,
                    f32& radius, f32& startAngle, f32& sweep) {
    // The radius is measured to the start point alone; whether the end point lies on the same
    // circle is not checked.
    double r = Geometry2DDist(centre, start);
    if (r > 99999.999) r = 100000.0;
    radius = f32(r);
    ShortArcAnglesR(start, centre, end, r, startAngle, sweep);
}

void ShortArcAnglesR(const TVectorRecord& start, const TVectorRecord& centre, const TVectorRecord& end,
                     double radius, f32& startAngle, f32& sweep) {
    const double a0 = CircleAngleD(start.x, start.y, centre.x, radius, centre.y);
    const double a1 = CircleAngleD(end.x, end.y, centre.x, radius, centre.y);
    // The signs are opposite to those in ArcThrough3 because the centre, not a point on the arc,
    // is the middle argument. Start (1,0), centre (0,0), end (0,1) give -1, so the sweep is pi / 2
    // + 2 pi, folded to pi / 2. A half circle has the value 0 and comes out positive.
    const double s = OrientationValue(start.x, start.y, centre.x, centre.y, end.x, end.y) > 0
                         ? a1 - a0 - 2 * kPi
                         : a1 - a0 + 2 * kPi;
    startAngle = f32(a0);
    sweep = f32(NormaliseSweep(s));
}

// Moves along the arc by adding the difference of two circle points to the start, so the centre
// need not be known. From (5,0) with r = 5, startAngle 0 and turn pi / 2 the point is ((0 - 1) * 5
// + 5, (1 - 0) * 5) = (0,5).
void ArcPointFromStart(f32& x, f32& y, double startX, double startY, double r, double startAngle,
                       double turn) {
    x = f32((std::cos(startAngle + turn) - std::cos(startAngle)) * r + startX);
    y = f32((std::sin(startAngle + turn) - std::sin(startAngle)) * r + startY);
}

// The same displacement with both angles given directly: b belongs to the start point and a to the
// point wanted. Mind that b comes first.
void ArcPointAt(f32& x, f32& y, double startX, double startY, double r, double b, double a) {
    x = f32((std::cos(a) - std::cos(b)) * r + startX);
    y = f32((std::sin(a) - std::sin(b)) * r + startY);
}

void ArcEndDirectionPoint(const TVectorRecord& start, const TVectorRecord& middle,
                          const TVectorRecord& end, bool atStart, TVectorRecord& out) {
    f32 r, a0, sweep;
    ArcThrough3(start, middle, end, r, a0, sweep);
    f32 x, y;
    const TVectorRecord& base = atStart ? start : end;
    // The step is one degree into the arc from either end: with the sweep at the start, against it
    // at the end, whose angle is startAngle plus sweep.
    if (atStart)
        ArcPointFromStart(x, y, start.x, start.y, r, a0, sweep > 0 ? kGeometry2DOneDegree : -kGeometry2DOneDegree);
    else
        ArcPointFromStart(x, y, end.x, end.y, r, double(a0) + sweep,
                          sweep > 0 ? -kGeometry2DOneDegree : kGeometry2DOneDegree);
    // On a small arc one degree is too short to give a steady direction after rounding: at radius
    // 1 it is only about 0.0175, so the point is pushed out to 0.02.
    ExtendStep(x, y, base.x, base.y, kMinDirectionDistance);
    out.kind = 10;
    out.x = x;
    out.y = y;
}

// Scales the offset from the base until its larger axis component reaches the minimum, keeping the
// direction. With minimum 0.02 the offset (0.01, 0.005) has d = 0.01 and k = 2 and becomes (0.02,
// 0.01). Longer offsets are not shortened.
void ExtendStep(f32& x, f32& y, double bx, double by, double minimum) {
    const double dx = double(x) - bx, dy = double(y) - by;
    const double d = std::fmax(std::fabs(dx), std::fabs(dy));
    if (d < minimum && d > 0.0) {  // a point on the base has no direction to scale
        const double k = minimum / d;
        x = f32(bx + dx * k);
        y = f32(by + dy * k);
    }
}

// Lines and segments -----------------------------------------------------------

void SegmentNormal(f32& nx, f32& ny, double x1, double y1, double x2, double y2, double length) {
    const double l = std::hypot(x2 - x1, y2 - y1);
    if (l == 0.0) {
        nx = 0.0f;
        ny = 0.0f;
        return;
    }
    // The direction turned a quarter turn to the left and scaled to length; a negative length
    // gives the right side. For (0,0) to (3,4) and length 10 the normal is (-8, 6).
    nx = f32(-(y2 - y1) * length / l);
    ny = f32((x2 - x1) * length / l);
}

// Solves for the positions t and u along the two segments. For (0,0)-(4,0) and (1,-1)-(1,3), det =
// 16 and t = u = 0.25, so they meet at (1,0). Touching at an end point counts, while parallel
// segments give false even where they overlap. x and y are written only when the result is true.
bool SegmentIntersect(f32& x, f32& y, double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4) {
    const double ax = x2 - x1, ay = y2 - y1, bx = x4 - x3, by = y4 - y3;
    const double det = ax * by - ay * bx;
    if (det == 0.0) return false;
    const double cx = x3 - x1, cy = y3 - y1;
    const double t = (cx * by - cy * bx) / det;
    const double u = (cx * ay - cy * ax) / det;
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)) return false;
    x = f32(x1 + t * ax);
    y = f32(y1 + t * ay);
    return true;
}

void LineIntersect(f32& x, f32& y, double x1, double y1, double x2, double y2, double x3, double y3,
                   double x4, double y4) {
    const double ax = x2 - x1, ay = y2 - y1, bx = x4 - x3, by = y4 - y3;
    const double det = ax * by - ay * bx;
    // Parallel lines leave x and y as the caller passed them, with no other signal, so preset them
    // to something recognisable. The crossing may lie outside both point pairs, since t is not
    // limited.
    if (det == 0.0) return;
    const double t = ((x3 - x1) * by - (y3 - y1) * bx) / det;
    x = f32(x1 + t * ax);
    y = f32(y1 + t * ay);
}

// Squared distance to the line through p1 and p2, given only when the foot of the perpendicular
// falls on the segment, ends included. Otherwise d2 is left alone, so read it only if inside is
// true. For (0,0)-(10,0) and the point (4,3), t = 0.4 and d2 = 9.
void SegmentFootDist2(const TVectorRecord& p1, const TVectorRecord& p2, f32& d2, double x, double y,
                      bool& inside) {
    const double ax = double(p2.x) - p1.x, ay = double(p2.y) - p1.y;
    const double l2 = ax * ax + ay * ay;
    inside = false;
    if (l2 == 0.0) return;  // no foot on a point
    const double t = ((x - p1.x) * ax + (y - p1.y) * ay) / l2;
    if (t < 0.0 || t > 1.0) return;
    const double fx = p1.x + t * ax - x, fy = p1.y + t * ay - y;
    d2 = f32(fx * fx + fy * fy);
    inside = true;
}

bool SegmentFootPoint(const TVectorRecord& p1, const TVectorRecord& p2, f32& footX, double x, double y,
                      f32& footY) {
    const double ax = double(p2.x) - p1.x, ay = double(p2.y) - p1.y;
    const double l2 = ax * ax + ay * ay;
    if (l2 == 0.0) return false;
    // Unlike SegmentFootDist2, a foot beyond an end is moved to that end, so only a segment of no
    // length fails.
    double t = ((x - p1.x) * ax + (y - p1.y) * ay) / l2;
    if (t < 0.0) {
        footX = p1.x;
        footY = p1.y;
    } else if (t > 1.0) {
        footX = p2.x;
        footY = p2.y;
    } else {
        footX = f32(p1.x + t * ax);
        footY = f32(p1.y + t * ay);
    }
    return true;
}

void HorizontalCrossingX(const TVectorRecord& p1, const TVectorRecord& p2, f32& x, double y0) {
    const double dy = double(p2.y) - p1.y;
    x = kNoCrossingX;
    if (dy == 0.0) return;
    const double t = (y0 - p1.y) / dy;
    // Strictly between the ends: a line at y0 that just touches p1 or p2 is no crossing and leaves
    // kNoCrossingX.
    if (t > 0.0 && t < 1.0) x = f32(p1.x + t * (double(p2.x) - p1.x));
}

// Measures the offset of p from the line along one axis, not at a right angle: in x for steep
// lines, in y for the others. Dividing by the larger component keeps the quotient within 1. For a
// (0,0), b (10,10), p (5,7) the result is 2, while the perpendicular distance is about 1.41. With
// a and b equal it is 0 wherever p lies.
f32 LineDeviation(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    if (std::fabs(dx) < std::fabs(dy)) return f32(std::fabs(a.x + dx / dy * (double(p.y) - a.y) - p.x));
    if (dx != 0.0) return f32(std::fabs(a.y + dy * (double(p.x) - a.x) / dx - p.y));
    return 0.0f;
}

f32 InverseSlope(const TVectorRecord& a, const TVectorRecord& b) {
    const double dy = double(b.y) - a.y;
    if (std::fabs(dy) < 0.0001) return 0.0f;
    return f32((double(b.x) - a.x) / dy);
}

// Twice the signed area of the triangle: positive when the third point lies left of the line from
// the first to the second, with y upwards. For (0,0), (1,0), (0,1) it is 1.
double OrientationValue(double x1, double y1, double x2, double y2, double x3, double y3) {
    return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
}

bool CrossPositive(double x1, double y1, double x2, double y2, double x3, double y3) {
    return OrientationValue(x1, y1, x2, y2, x3, y3) > 0;
}

bool CrossNotPositive(double x1, double y1, double x2, double y2, double x3, double y3) {
    return !CrossPositive(x1, y1, x2, y2, x3, y3);
}

f32 ExtrapolateAlong(const TVectorRecord& b, const TVectorRecord& a, const TVectorRecord& c, double valueB,
                     double valueA) {
    const double ab = Geometry2DDist(a, b);
    if (ab == 0.0) return f32(valueB);  // no direction to extrapolate along
    const double ratio = Geometry2DDist(c, b) / ab;
    const double cx = double(c.x) - b.x, cy = double(c.y) - b.y;
    // The side is judged on the axis where c is further from b. With b at 0 (value 10) and a at 4
    // (value 18), c at 2 has ratio 0.5 and gives 14, c at -2 gives 6. Only the distance of c
    // counts, so a point off the line is treated as if it lay on it.
    const bool sameSide = std::fabs(cx) >= std::fabs(cy) ? cx * (double(a.x) - b.x) >= 0
                                                         : cy * (double(a.y) - b.y) >= 0;
    return f32(sameSide ? valueB + ratio * (valueA - valueB) : valueB - ratio * (valueA - valueB));
}

// Contour tests ----------------------------------------------------------------

bool ContourOrientation(const TVectorRecord* records, int n) {
    if (n <= 3) return false;
    int left = -1;
    f32 minX = kNoCrossingX;
    for (int i = 0; i < n; ++i) {
        const TVectorRecord& r = records[i];
        if ((r.kind == 10 || r.kind == 12) && r.x < minX) {
            minX = r.x;
            left = i;
        }
    }
    // The test needs the record before the leftmost point, so a contour whose first record is the
    // leftmost, or one without records of kind 10 or 12, gives false.
    if (left <= 0) return false;
    // Wraps from the last record to 1, not 0: record 0 serves only as the predecessor of record 1.
    auto next = [n](int i) { return i < n - 1 ? i + 1 : 1; };
    const TVectorRecord& p0 = records[left - 1];
    // Each skip is bounded by one round of the contour: a contour of one
    // repeated point has no direction.
    int i1 = left, steps = 0;
    while (SameRecordPoint(records[i1], p0)) {
        if (++steps >= n) return false;
        i1 = next(i1);
    }
    const TVectorRecord& p1 = records[i1];
    int i2 = next(i1);
    steps = 0;
    while (SameRecordPoint(records[i2], p1)) {
        if (++steps >= n) return false;
        i2 = next(i2);
    }
    const TVectorRecord& p2 = records[i2];
    // Compares the two edges at the middle height of the first. A level first edge is never
    // crossed, so the second one supplies the height: p0 (10,10), p1 (0,10), p2 (0,0) give y0 = 5.
    const double y0 = p1.y != p0.y ? (double(p0.y) + p1.y) / 2 : (double(p1.y) + p2.y) / 2;
    f32 xa, xb;
    HorizontalCrossingX(p0, p1, xa, y0);
    HorizontalCrossingX(p1, p2, xb, y0);
    // The edge with the smaller crossing x decides, the second one on a tie; the result is true
    // when that edge runs towards smaller y.
    return xa >= xb ? p1.y > p2.y : p0.y > p1.y;
}

bool IsCuspJoint(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, double tolerance) {
    const double l1 = Geometry2DDist(p0, p1), l2 = Geometry2DDist(p1, p2);
    if (l1 == 0.0 || l2 == 0.0) return false;
    // Neighbours that differ in length by more than a factor of 10 count as a cusp whatever the
    // angle between them.
    if (l1 > 10 * l2 || l2 > 10 * l1) return true;
    // Sum of the two unit directions: its squared length is 4 for a straight run, 2 for a right
    // angle and 0 for a full reversal, so a larger tolerance reports gentler bends too.
    const double sx = (double(p1.x) - p0.x) / l1 + (double(p2.x) - p1.x) / l2;
    const double sy = (double(p1.y) - p0.y) / l1 + (double(p2.y) - p1.y) / l2;
    return sx * sx + sy * sy < tolerance;
}

bool IsSteepStep(const TVectorRecord& p, const TVectorRecord& q) {
    const double dz = double(p.value) - q.value;
    if (std::fabs(dz) <= 0.001 || p.value <= 0.001f) return false;
    // True when p lies above q by more than five times their distance in the plane: at 0.1 apart
    // the drop must exceed 0.5. A rise from p to q never counts, so the order of the arguments
    // matters.
    return dz > Geometry2DDist(p, q) / 0.2;
}

// Other ------------------------------------------------------------------------

void PlaneSlopeAcrossExtent(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                            bool& ok, f32& yChange, f32& xChange, const TExtent3D& extent, double value1,
                            double value2, double value3) {
    PlaneSlope(p1, p2, p3, ok, yChange, xChange, extent.min.x, extent.min.y, extent.max.x, extent.max.y,
               value1, value2, value3);
}

void PlaneSlopeAcrossExtent(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                            bool& ok, f32& yChange, f32& xChange, const TExtent2D& extent, double value1,
                            double value2, double value3) {
    PlaneSlope(p1, p2, p3, ok, yChange, xChange, extent.min.x, extent.min.y, extent.max.x, extent.max.y,
               value1, value2, value3);
}

// Fits the plane through the points with heights z1 to z3 and returns its rise over the width and
// height of the extent: a slope of 0.5 over a width of 40 gives 20. slopeX and slopeY are optional
// and may be null. On false no output is written.
bool CircleThrough3Alt(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, f64 z1, f64 z2,
                       f64 z3, const TExtent2D& extent, f64& riseX, f64& riseY, f64* slopeX, f64* slopeY) {
    // The point furthest left must lie left of the extent's right edge.
    if (!(std::min({double(p1.x), double(p2.x), double(p3.x)}) < double(extent.max.x))) return false;
    double sx = 0, sy = 0;
    if (!PlaneSlopes(p1, p2, p3, z1, z2, z3, sx, sy)) return false;
    riseX = sx * (double(extent.max.x) - extent.min.x);
    riseY = sy * (double(extent.max.y) - extent.min.y);
    if (slopeX) *slopeX = sx;
    if (slopeY) *slopeY = sy;
    return true;
}

}  // namespace quor

// The computations of the figure commands without any screen: the points of
// an arc or ellipse from its start point (the preview points and the written
// line records), the arc constructions (tangent to a segment, through two
// points with a radius, by radius and height), the corners of rectangles,
// regular polygons and stars, and the spline through clicked points (Akima
// tangents, cubic Hermite spans). Everything is computed in double.
//
// An arc runs from its start point: the start angle a is the direction of
// the start point seen from the centre, the sweep s is positive
// counter-clockwise; the centre is start - (rx cos a, ry sin a).
#pragma once

#include <array>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr double kFigurePi = 3.14159265358979323846;
// Room of the point buffer behind its start point.
constexpr i32 kFigurePointsMax = 1000;

struct TArc {
    double startAngle = 0, sweep = 0, rx = 0, ry = 0;
};

// The centre of an arc that starts at (x0, y0).
void ArcCentre(const TArc& arc, double x0, double y0, double& cx, double& cy);
// The preview points after the start point: density steps per radian (kept
// within the arc-step limits), the last point the end of the arc.
std::vector<TQ2RRecord> ArcPreviewPoints(double x0, double y0, double density, const TArc& arc);
// The line-to records after the start point as they are written: at most
// kFigurePointsMax, points within 0.001 mm of the previous one left out,
// the last exactly `end` (or, for a full turn, exactly the start point).
std::vector<TQ2RRecord> ArcLineRecords(double x0, double y0, const TArc& arc, const TQ2RRecord* end = nullptr);

// Sweep from the start angle a to the end angle e by the turn of the three
// points p0, p1, p2: positive (counter-clockwise) when they turn left.
double SweepByTurn(double a, double e, const TQ2RRecord& p0, const TQ2RRecord& p1, const TQ2RRecord& p2);
// Angle of (x, y) seen from (cx, cy).
double AngleFrom(double cx, double cy, double x, double y);

// The arc from p1 tangent to the segment p0 p1 through p2; false when p2
// lies on the line of the segment (no circle touches it there).
bool TangentArcThrough(const TQ2RRecord& p0, const TQ2RRecord& p1, const TQ2RRecord& p2, TArc& arc);
// The arc of radius r from p0 to p2, variant 1-4 (1, 3: centre left of the
// chord; 1, 2: clockwise). True when the chord is longer than 2r (the
// too-small mark); the centre is then the chord's midpoint.
bool ArcByChordRadius(const TQ2RRecord& p0, const TQ2RRecord& p2, double r, i16 variant, TArc& arc, double& cx,
                      double& cy);
// The arc of radius r and height h over a horizontal chord from its start:
// h >= 0 runs counter-clockwise from the start angle 270 degrees - t (the
// arc below its centre), h < 0 clockwise from 90 degrees + t, where t is
// the half angle of the chord. False when |h| + limit >= r.
bool ArcByRadiusHeight(double r, double h, double limit, TArc& arc);

// Rectangle constructions: 0 centre and corner, 1 centre and size, 2 corner
// and size, 3 two corners. `first` is the centre or the first corner; (a, b)
// the typed or cursor values. Gives the two corners.
void RectangleCorners(i16 construction, const TQ2RRecord& first, double a, double b, bool typed, TQ2RRecord& c1,
                      TQ2RRecord& c2);
// Move-to and four line-tos around the box.
std::vector<TQ2RRecord> RectangleRecords(const TQ2RRecord& c1, const TQ2RRecord& c2);

// Regular polygon, variants 1-4: the start angle (radians) and the corner
// radius for a cursor or typed radius r.
double PolygonStartAngle(i16 variant, i32 n, double angleDegrees);
double PolygonCornerRadius(i16 variant, i32 n, double r);
// Move-to at the first corner, n - 1 line-tos, a line-to back to it.
std::vector<TQ2RRecord> PolygonRecords(double cx, double cy, i32 n, double startAngle, double radius);
// Star of n points: 2n corners alternately on r2 (even) and r1 (odd).
std::vector<TQ2RRecord> StarRecords(double cx, double cy, i32 n, double startAngle, double r1, double r2);
// The count and angle typed for a polygon or star: 3 <= n <= 20 after
// rounding and |angle| < 360 (one number: angle 0).
bool PolygonCountUsable(i16 numbers, double n, double angle, i32& count, double& angleOut);

// ---- Spline -------------------------------------------------------------------------------------

struct TVec2 {
    double x = 0, y = 0;
};

// The point one degree before the first point (atStart) or one degree beyond
// the third point along the circle through the three, at least 0.02 mm from
// that point in its larger offset; on a straight line the line goes on.
TVec2 SplinePhantom(const TVec2& p0, const TVec2& p1, const TVec2& p2, bool atStart);

// Point window and tangents of the spline in progress: w[0] is the phantom
// before the span start, w[1] the span start W0, w[2..4] W1..W3.
struct TSplineWindow {
    std::array<TVec2, 5> w{};
    TVec2 m1, m2, m3;  // unit chord directions before, of and after the span
    TVec2 tA;          // tangent at the span start
};
// The directions and the start tangent once W-1, W0, W1 and W2 stand.
void StartSplineWindow(TSplineWindow& s);
// Shifts the points by one (W-1..W2 := W0..W3).
void ShiftSplineWindow(TSplineWindow& s);
// The span W0 to W1 sampled at k l / segments, k = 1..segments (the last
// exactly W1); the tangents and directions move on by one.
std::vector<TVec2> AdvanceSplineWindow(TSplineWindow& s, i32 segments);
// The last span W1 to W2 with the end tangent m3 (after AdvanceSplineWindow).
std::vector<TVec2> LastSplineSpan(const TSplineWindow& s, i32 segments);
// One Hermite span from a to b (tangents ta, tb, unit length per mm).
std::vector<TVec2> HermiteSpan(const TVec2& a, const TVec2& b, const TVec2& ta, const TVec2& tb, i32 segments);
// The Akima blend of four unit directions, per component.
TVec2 AkimaTangent(const TVec2& m1, const TVec2& m2, const TVec2& m3, const TVec2& m4);

}  // namespace quor

// Small 2D geometry on vector records and plain floats: distances, point
// equality at 0.001 mm, angles, circles and arcs through points, rotation,
// intersections, foot points, orientation tests, a plane through three
// points and the cutting width of a tool at a depth. Everything is computed
// in double precision and stored as f32; angles are radians unless a name
// says degrees. Records passed in are only read unless a routine says so.
#pragma once

#include "foundation/files/VectorRecords.h"

namespace quor {

// Tolerances and sentinels shared by the callers.
constexpr double kPointTolerance = 0.001;
constexpr f32 kNoCircleRadius = 9999.999f;   // parallel chords
constexpr f32 kHugeArcRadius = 100000.0f;    // radius above 99999.999
constexpr f32 kNoCrossingX = 10000.0f;

// Distances and equality ---------------------------------------------------
f32 RecordDistance(const TVectorRecord& a, const TVectorRecord& b);
f32 RecordDistanceB(const TVectorRecord& a, const TVectorRecord& b);
f32 RecordDistance2(const TVectorRecord& a, const TVectorRecord& b);
f32 RecordDistanceQ2R(const TVectorRecord& a, const TQ2RRecord& b);
f32 RecordDistance3D(const TVectorRecord& a, const TVectorRecord& b);
bool SameRecordPoint(const TVectorRecord& a, const TVectorRecord& b);
bool SameRecordPoint2(const TVectorRecord& a, const TVectorRecord& b);
bool SameRecordPointB(const TVectorRecord& a, const TVectorRecord& b);
bool SamePointXY(const TVectorRecord& a, const TVectorRecord& b);
// Kind 10 at the midpoint; the value field of out is left as it is.
void MidpointRecord(const TVectorRecord& a, const TVectorRecord& b, TVectorRecord& out);
// Copies kind, x and y and clears the value.
void RecordToPoint(const TVectorRecord& source, TVectorRecord& out);
// Copies x, y and value (the three 4-byte fields); the kind stays.
void CopyPoint12(const TVectorRecord& source, TVectorRecord& dest);
void SwapFloats(f32& a, f32& b);
void SwapLongs(i32& a, i32& b);
void AddToFloat(f32& x, double d);
// x := round(x * 10^n) / 10^n for n = 1..5 (ties to even), else an integer.
void RoundDecimals(f32& x, int n);

// Angles and trigonometry ----------------------------------------------------
f32 SafeTan(double a);
f32 SafeTan2(double a);
f32 ArcSinSafe(double x);
f32 ArcSinF(double x);
f32 AngleFromCosine(double x);
f32 AngleOfVector(double dx, double dy);
void CircleAngle(f32& angle, double px, double py, double cx, double r, double cy);
f32 TurnAngle3D(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3);
f32 ChordFactorSquared(double degrees);
f32 RadiusDeviation(const TVectorRecord& record, const TVectorRecord& centre);

// Rotation -------------------------------------------------------------------
void RotateAbout(f32& x, f32& y, const TVectorRecord& centre, double angle);
void RotateAboutB(f32& x, f32& y, const TVectorRecord& centre, double angle);
void RotateVector(f32& x, f32& y, double angle);

// Circles and arcs -------------------------------------------------------------
// The circumcircle: kind 10 at the centre with the radius as value; kind 0
// and value 9999.999 (x and y untouched) when the points are collinear.
void CircleThrough3(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                    TVectorRecord& centre);
// The arc from start through middle to end: sweep > 0 counter-clockwise.
// Radius 9999.999 (angles 0) for collinear points, 100000 above 99999.999.
void ArcThrough3(const TVectorRecord& start, const TVectorRecord& middle, const TVectorRecord& end,
                 f32& radius, f32& startAngle, f32& sweep);
void ShortArcAngles(const TVectorRecord& start, const TVectorRecord& end, const TVectorRecord& centre,
                    f32& radius, f32& startAngle, f32& sweep);
void ShortArcAnglesR(const TVectorRecord& start, const TVectorRecord& centre, const TVectorRecord& end,
                     double radius, f32& startAngle, f32& sweep);
void ArcPointFromStart(f32& x, f32& y, double startX, double startY, double r, double startAngle,
                       double turn);
void ArcPointAt(f32& x, f32& y, double startX, double startY, double r, double b, double a);
void ArcEndDirectionPoint(const TVectorRecord& start, const TVectorRecord& middle,
                          const TVectorRecord& end, bool atStart, TVectorRecord& out);
void ExtendStep(f32& x, f32& y, double bx, double by, double minimum);

// Lines and segments -----------------------------------------------------------
void SegmentNormal(f32& nx, f32& ny, double x1, double y1, double x2, double y2, double length);
bool SegmentIntersect(f32& x, f32& y, double x1, double y1, double x2, double y2, double x3,
                      double y3, double x4, double y4);
void LineIntersect(f32& x, f32& y, double x1, double y1, double x2, double y2, double x3, double y3,
                   double x4, double y4);
void SegmentFootDist2(const TVectorRecord& p1, const TVectorRecord& p2, f32& d2, double x, double y,
                      bool& inside);
bool SegmentFootPoint(const TVectorRecord& p1, const TVectorRecord& p2, f32& footX, double x, double y,
                      f32& footY);
void HorizontalCrossingX(const TVectorRecord& p1, const TVectorRecord& p2, f32& x, double y0);
f32 LineDeviation(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b);
f32 InverseSlope(const TVectorRecord& a, const TVectorRecord& b);
// (x2 - x1)(y3 - y1) - (y2 - y1)(x3 - x1): positive turns counter-clockwise.
double OrientationValue(double x1, double y1, double x2, double y2, double x3, double y3);
bool CrossPositive(double x1, double y1, double x2, double y2, double x3, double y3);
bool CrossNotPositive(double x1, double y1, double x2, double y2, double x3, double y3);
f32 ExtrapolateAlong(const TVectorRecord& b, const TVectorRecord& a, const TVectorRecord& c,
                     double valueB, double valueA);

// Contour tests ----------------------------------------------------------------
bool ContourOrientation(const TVectorRecord* records, int n);
bool IsCuspJoint(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                 double tolerance);
bool IsSteepStep(const TVectorRecord& p, const TVectorRecord& q);

// Other ------------------------------------------------------------------------
void PlaneSlopeAcrossExtent(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                            bool& ok, f32& yChange, f32& xChange, const TExtent3D& extent,
                            double value1, double value2, double value3);
void PlaneSlopeAcrossExtent(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                            bool& ok, f32& yChange, f32& xChange, const TExtent2D& extent,
                            double value1, double value2, double value3);

// The plane through three points with the heights z1..z3: false when two
// points lie within 0.001 of each other in x and y, when the inverse slopes
// x/y of the three pairs (0 for a pair whose y differ by less than 0.0001)
// agree within 0.001, or when the point furthest left does not lie left of
// the extent's right edge. Otherwise the plane's rise over the extent's
// width (riseX) and height (riseY), and, where asked, its slopes dz/dx and
// dz/dy themselves (which an extent of no width still gives).
bool CircleThrough3Alt(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, f64 z1, f64 z2,
                       f64 z3, const TExtent2D& extent, f64& riseX, f64& riseY, f64* slopeX = nullptr,
                       f64* slopeY = nullptr);

inline int MinInt(int a, int b) { return a < b ? a : b; }
inline int MaxInt(int a, int b) { return a > b ? a : b; }

}  // namespace quor

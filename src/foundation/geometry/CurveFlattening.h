// Flattening of arcs, ellipses, Bezier curves and free glyph curves into
// line-to records. Arcs take their step count from a rule that grows with
// their size up to a cap, Bezier curves from the caller, glyph curves from
// CurveSteps. Output goes into the caller's array; no routine writes more
// than kCurveRecordsMax records.
#pragma once

#include "foundation/files/VectorRecords.h"

namespace quor {

constexpr int kCurveRecordsMax = 1000;

// Settings; ArcPrecision and CurveSteps are loaded from the parameter store.
extern i16 ArcPrecision;        // steps per radian per 8 mm of radius sum
// The screen-resolution setting of parameter record 3 (byte 8) is this same
// value: arc point densities in segments per radian per 8 mm of radius.
// Commands that change it for a while change ArcPrecision.
inline i16 ScreenResolution() { return ArcPrecision; }
extern u8 CurveSteps;           // segments per glyph curve piece
// The number of segments a Bezier curve is divided into: the same setting.
inline u8& CurveSegmentCount = CurveSteps;
constexpr i16 ArcSizeDivisor = 8;
extern f32 ArcMinStepsPerRad;   // 24 segments per full turn
extern f32 ArcMaxStepsPerRad;   // cap for arcs up to 500 mm radius sum
constexpr u16 ArcBigStepsPerRad = 159;

void InitCurveFlattening();
void SetArcStepLimits();

// Arc of an ellipse with radii rx, ry through (startX, startY) at startAngle,
// over sweep radians (sign = direction). The start point is not emitted; the
// last record is the end point. out needs room for kCurveRecordsMax records.
void ArcToRecords(TVectorRecord* out, i16& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                  f32 startAngle, f32 sweep);
void ArcToRecordsB(TVectorRecord* out, i16& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                   f32 startAngle, f32 sweep);
void ArcToRecordsWide(TVectorRecord* out, i32& count, double startX, double startY, double z, double rx,
                      double ry, double startAngle, double sweep);
// At least 10 segments below the cap; points closer than 0.001 to the last
// emitted one are skipped (never the end point).
void ArcToRecordsFine(TVectorRecord* out, i16& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                      f32 startAngle, f32 sweep);
// The full ellipse inscribed in the extent, closed, opening with a move-to.
void EllipseInBox(const TExtent2D& extent, TVectorRecord* out, i16& count);

// The pieces an arc of radius r over sweep (radians, either sign) needs for
// a chord error of at most tol: 1 for a radius of tol / 2 or less, 1e30
// where no step is fine enough.
f64 ArcStepsForTolerance(f64 r, f64 sweep, f64 tol);

// The pieces a cubic Bezier span needs for a chord error of at most tol:
// the second differences of its control points bound its curvature (1 for
// a straight span, at most kCurveRecordsMax).
int CubicStepsForTolerance(f64 x0, f64 y0, f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, f64 tol);

// Bezier curves sampled at t = k / n, k = 1..n (p0 not emitted); count 0
// for n <= 0, at most kCurveRecordsMax records.
void QuadBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int n,
                         TVectorRecord* out, i16& count);
void QuadBezierToRecordsB(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int n,
                          TVectorRecord* out, i16& count);
void CubicBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                          const TVectorRecord& p3, int n, TVectorRecord* out, i16& count);
void CubicBezierToRecordsB(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                           const TVectorRecord& p3, int n, TVectorRecord* out, i16& count);
// Leaves the value fields of out as they are.
void CubicBezierToRecordsWide(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                              const TVectorRecord& p3, i32 n, TVectorRecord* out, i32& count);
// The same curve as 9-byte line-to records (kind 10), computed in single
// precision throughout; at most kCurveRecordsMax records.
void CubicBezierToQ2R(const TQ2RRecord& p0, const TQ2RRecord& p1, const TQ2RRecord& p2, i32& count,
                      TQ2RRecord* out, int n, const TQ2RRecord& p3);
void QuarticBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                            const TVectorRecord& p3, const TVectorRecord& p4, int n, TVectorRecord* out,
                            i16& count);
// x, y and z (the value field); records of kind 12.
void QuadBezierToRecords3D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int n,
                           TVectorRecord* out, i16& count);

// B-spline of order k over k + 2 control points with the open uniform knot
// vector 0 (k times), 1, 2, 3 (k times): three spans, t from 0 to 3.
constexpr int kSplinePointsMax = 12;
constexpr int kSplineOrderMax = kSplinePointsMax - 2;
constexpr int kSplineStepsMax = 255;
constexpr int kSplineOutMax = 3 * kSplineStepsMax;

struct TBSpline {
    i16 order;
    i16 type;        // evaluation type 1..6 (first t and number of points)
    i16 outCount;
    i16 pushCount;   // streaming state of SplinePushPoint
    i16 stepCount;
    f32 step;        // 1 / stepCount
    TVectorRecord points[kSplinePointsMax];
    TVectorRecord out[kSplineOutMax];
};

// order is kept within 1..10, steps within 1..255.
void SplineInit(TBSpline& spline, int order, int steps);
void SplinePushPoint(const TVectorRecord& point, TBSpline& spline);
void SplineEvaluate(TBSpline& spline);
// The 2k knots of t's span (out: knots[0..2k-1]); returns the span 0..2.
int SplineKnots(int order, double t, double* knots);
// The k basis values at t for the control points span .. span + k - 1.
void SplineBasis(int order, const double* knots, double t, double* basis);
TVectorRecord SplinePoint(const TBSpline& spline, double t);

// State of one glyph decoding run for its free curves.
constexpr int kGlyphControlPointsMax = 10;

struct TGlyphCurveBuilder {
    TBSpline spline;
    TVectorRecord points[kGlyphControlPointsMax + 2];  // [0] current, control points, end
    i16 pointCount = 1;                                 // 1 + control points collected
    TVectorRecord out[kCurveRecordsMax + 1];
    i16 outCount = 0;
};

void PushGlyphPoint(TGlyphCurveBuilder& builder, const TVectorRecord& point);
// Builds the curve from the current point through the collected control
// points to the end point into builder.out and empties the list.
void AddCurvePoint(TGlyphCurveBuilder& builder, const TVectorRecord& current, const TVectorRecord& end);

}  // namespace quor

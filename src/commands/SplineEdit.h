// The support points of a spline edit: a contour's points held as the
// support points 1..N of a smooth cubic curve with two handles (entries 0
// and N + 1, virtual points that set the curve's direction at its ends),
// and the edits on them: delete, insert, move, doubling by corner cutting
// at thirds, the two-pass reduction, and the records written back (the
// support points as a polyline or the curve through them).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Entries of the array (handles included) and the support points a
// contour may bring.
constexpr int kSplineEntries = 5001;
constexpr int kSplineLoadMax = 4997;
// Distance of a handle from its end point (mm) and the closed-contour test.
constexpr f32 kSplineHandleLength = 2.0f;
constexpr f32 kSplineClosedTolerance = 0.001f;
constexpr int kSplineSegmentsMin = 2, kSplineSegmentsMax = 80;

struct TSplinePoint {
    u8 kind = 10;
    f32 x = 0, y = 0;
    f32 depth = 0;  // the value of a kind-12 point
};

struct TSplinePoints {
    std::vector<TSplinePoint> p;  // 0..L, L = N + 1
    f32 startValue = 0;           // the value of the contour's move record
    bool depths = false;          // some support point carried a depth
    int N() const { return int(p.size()) - 2; }
    int L() const { return int(p.size()) - 1; }
};

// Loads the single contour of the records; false for more than one
// contour, more than 4997 points, a point that is no number, fewer than
// three points, or coincident first or last two points.
bool LoadSplinePoints(const std::vector<TVectorRecord>& records, TSplinePoints& s);
// Sets both handles from the end points (closed contours: from the points
// next to the seam).
void SetSplineHandles(TSplinePoints& s);
// The curve's points after support point 1, through every support point,
// segments per span.
std::vector<TSplinePoint> SplineCurve(const TSplinePoints& s, int segments);

// Nearest entry 0..L to (x, y) (first on ties); nearest span a-1..a
// (a = 2..N) by segment distance, returning a.
int NearestSplineEntry(const TSplinePoints& s, f32 x, f32 y);
int NearestSplineSpan(const TSplinePoints& s, f32 x, f32 y);
// Delete support point i (2..N-1, only with more than three); insert a
// point before support point a (not when L exceeds 4999). False when refused.
bool DeleteSplinePoint(TSplinePoints& s, int i);
bool InsertSplinePoint(TSplinePoints& s, int a, f32 x, f32 y);
// Doubling: refused (false) when 2 (L - 3) + 3 reaches 5000.
bool DoubleSplinePoints(TSplinePoints& s);
// Reduction with tolerance t (mm): refused (false) when L <= 6.
bool ReduceSplinePoints(TSplinePoints& s, f32 t);

// Records written back: 657 the support points 1..N, 658 point 1 and the
// curve. The contour's move value is kept; points carry their depth as
// kind 12 where the support points had depths, else kind 10 with value 0.
std::vector<TVectorRecord> SplineSupportRecords(const TSplinePoints& s);
std::vector<TVectorRecord> SplineCurveRecords(const TSplinePoints& s, int segments);

}  // namespace quor

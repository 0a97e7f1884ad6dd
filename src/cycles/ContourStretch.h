// The record work behind replacing one stretch of a contour: the stretch
// between two picked records (the inner one, or the outer one through the
// closing point of a closed contour) is replaced by a straight segment, a
// corner, a circular arc, a smooth curve, or deleted. The routines work on
// a contour held as a record list; the commands move it between the layer
// and the work files.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The modes of ReplaceContourStretch.
constexpr u8 kStretchLine = 1;
constexpr u8 kStretchCorner = 2;
constexpr u8 kStretchArc = 3;
constexpr u8 kStretchDelete = 8;
constexpr u8 kStretchCurve = 13;

// New points between the two ends, at most this many.
constexpr int kStretchPointsMax = 1000;

using TStretchRecords = std::vector<TVectorRecord>;

// The stretch chosen by the three picks: i1 < i2 (sorted), inner when the
// third pick lay on the records i1 .. i2 - 1.
struct TStretchPick {
    i32 i1 = 0, i2 = 0;
    bool inner = true;
};

// Sorts the first two indexes and tells inner from outer by the third.
TStretchPick MakeStretchPick(i32 first, i32 second, i32 third);

// The first and last record lie within 0.001.
bool StretchContourClosed(const TStretchRecords& contour);
// Both end records of the stretch are points with z.
bool StretchIs3D(const TStretchRecords& contour, const TStretchPick& pick);

// False when the stretch cannot be replaced: the same record twice, the
// outer stretch of an open contour, an index outside the contour, or a
// stretch of a single segment.
bool StretchAllowed(const TStretchRecords& contour, const TStretchPick& pick);

// The end records in the order of the new points: from P1 to P2 for the
// inner stretch, from P2 to P1 for the outer one.
void StretchEnds(const TStretchRecords& contour, const TStretchPick& pick, TVectorRecord& start, TVectorRecord& end);

// The edited contour. points: the new points between the two ends (x and y
// used), in the order of the new points. For a 3D stretch each new point
// becomes kind 12 with the height interpolated along the path from the
// start end through the points to the other end. Mode kStretchDelete takes
// no points and may give an empty list (nothing left) or two contours.
TStretchRecords ReplaceStretchRecords(const TStretchRecords& contour, const TStretchPick& pick, u8 mode,
                                      const TStretchRecords& points);

// The circle through S, M and E: radius, start angle (centre to S, 0..2 pi)
// and signed sweep to E passing M. Three points on one line (or M or E on
// S) give sweep 0: the straight segment.
struct TStretchCircle {
    f64 cx = 0, cy = 0, r = 9999.99, start = 0, sweep = 0;
};
TStretchCircle CircleThroughThree(f64 sx, f64 sy, f64 mx, f64 my, f64 ex, f64 ey);

// The arc from S through M to E as new points (E itself left out); empty
// when the arc is the straight segment (M within 0.001 of S or E, or the
// three points on one line).
TStretchRecords StretchArcPoints(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e);
// The arc's preview points for a view of xScale pixels per mm, after S up
// to and including E.
TStretchRecords StretchArcPreview(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e,
                                  f64 xScale);

// The tangent points of the curve: at distance |P2 - P1| / 3 from each end
// towards its neighbour inside the replaced stretch (a reflected neighbour
// where the stretch runs over the contour's end). cs and ce in the order of
// the new points. False when a neighbour lies on its end point.
bool StretchCurveTangents(const TStretchRecords& contour, const TStretchPick& pick, TVectorRecord& cs,
                          TVectorRecord& ce);
// The curve's points after S up to and including E: the quadratic Bezier
// curve S, M, E, or with quartic the curve S, CS, M, CE, E; n points.
TStretchRecords StretchCurvePoints(const TVectorRecord& s, const TVectorRecord& cs, const TVectorRecord& m,
                                   const TVectorRecord& ce, const TVectorRecord& e, bool quartic, int n);

}  // namespace quor

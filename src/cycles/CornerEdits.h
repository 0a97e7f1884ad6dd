// The record work behind four edits of one contour held as a record list:
// a new start of a closed contour, one segment deleted, one corner rounded,
// bevelled or cut round about its point, and points moved perpendicularly
// onto a line. A contour is a move-to record (kind 11, its value the link
// to the contour's machining properties) followed by line-to records
// (kind 10) and points with z (kind 12).
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

using TCornerRecords = std::vector<TVectorRecord>;

// First and last record within 0.001.
bool ContourIsClosed(const TCornerRecords& contour);

// Where the new start of a closed contour goes for a pick at (x, y): the
// nearest record when it lies within snap mm, else the foot of the
// perpendicular on the nearest segment, inserted into the contour as a new
// record (a foot within 0.001 of a segment end is that end). The index of
// the start record; the closing record counts as record 0.
i32 ContourStartIndex(TCornerRecords& contour, f64 x, f64 y, f64 snap);

// The closed contour started at record k (1..N-2): records k..N-1, then
// 1..k. The new move-to carries the contour's link (record 0's value); a
// point with z at k keeps its height in a start pair. False (out empty) for
// an open contour or a k outside 1..N-2.
bool RestartContourAt(const TCornerRecords& contour, i32 k, TCornerRecords& out);

// The contour without the segment from record k-1 to record k (k 1..N-1):
// records 0..k-1 and k..N-1, record k a move-to keeping its value; a part
// of a single record is dropped. The pieces are concatenated.
TCornerRecords DeleteSegmentRecords(const TCornerRecords& contour, i32 k);

// The shapes of a rounded corner.
constexpr u8 kCornerArc = 1;          // an arc tangent to both segments
constexpr u8 kCornerAroundPoint = 2;  // an arc of the size about the corner point
constexpr u8 kCornerBevel = 3;        // a straight cut between the tangent points

// The points replacing corner B (with A before and C after) at size r:
// the first lies on segment A - B. False when the corner cannot take the
// shape (coincident points, a corner that nearly turns back, a tangent
// longer than a segment). Any shape other than 1 and 2 is a bevel.
bool CornerShapePoints(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, f64 r, u8 shape,
                       TCornerRecords& points);

// The contour with its corner at record k rounded. k = N-1 counts as the
// start; the start of an open contour is refused (rounding there would
// close an open stroke). The start of a closed contour closes the contour
// at the first new point, which carries the contour's link. False (out
// empty) when refused.
bool RoundContourCorner(const TCornerRecords& contour, i32 k, f64 r, u8 shape, TCornerRecords& out);

// The foot of the perpendicular from (x, y) on the line through e1 and e2;
// (x, y) itself when the two coincide.
void FootOnLine(f64 e1x, f64 e1y, f64 e2x, f64 e2y, f32& x, f32& y);

// The ends E1, E2 of an alignment line through anchor a and direction
// point b (b nudged first when within 0.01 of a), extended by extend mm
// beyond both.
void AlignmentLineEnds(f64 ax, f64 ay, f64 bx, f64 by, f64 extend, f64& e1x, f64& e1y, f64& e2x, f64& e2y);

// Record k of a layer's records moved onto the line; when k is a contour's
// start and its last record lay exactly on it, that record moves as well.
void AlignRecordToLine(std::vector<TVectorRecord>& layer, i32 k, f64 e1x, f64 e1y, f64 e2x, f64 e2y);

}  // namespace quor

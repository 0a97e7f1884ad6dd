// The record work behind deleting, moving and lifting single points of
// contours: one point of a contour held as a record list, or every point
// inside a window. A contour is a move-to record (kind 11) followed by
// line-to records (kind 10) and points with z (kind 12); a move-to cannot
// carry a height (its value is the contour's property link), so a start
// gets its height from a point record at the same place after it (a 3D
// start pair).
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

using TPointRecords = std::vector<TVectorRecord>;

// min x <= x <= max x and min y <= y <= max y.
bool PointInWindow(const TVectorRecord& r, const TExtent2D& window);

// Deletes record k of the contour (the rules of a click). A contour of
// fewer than three records is dropped whole (the list comes back empty);
// the start of a closed contour moves to the point before its closing
// record so that it stays closed.
void DeletePointInContour(TPointRecords& contour, i32 k);

// Every record inside the window dropped from each contour of the list;
// records of kinds other than 10, 11 and 12 are dropped too. A contour
// whose start was dropped starts at its first surviving record and, when
// it was closed, is closed again there.
TPointRecords DeletePointsInWindow(const TPointRecords& records, const TExtent2D& window);

// The neighbours of record k drawn with it while it moves: the previous
// and next record (the point itself at an open end, record 1 after the
// closing record of a closed contour).
void MovePointNeighbours(const TPointRecords& contour, i32 k, TVectorRecord& previous, TVectorRecord& next);
// Record k moved to the point; the closing record of a closed contour
// takes its start along (the start keeps its own value).
void MovePointInContour(TPointRecords& contour, i32 k, f32 x, f32 y, u8 kind, f32 value);
// Every record inside the window moved by (dx, dy).
void MovePointsInWindow(TPointRecords& records, const TExtent2D& window, f32 dx, f32 dy);

// Record k of the list becomes a point with height z (kind 12); a start
// gets it through a start pair, a first record away from its start gets a
// line back to the start inserted before it, the closing record of a
// closed contour lifts its start too. Gives the number of records inserted
// (all at or before k + 1).
i32 SetPointHeightAt(TPointRecords& records, i32 k, f32 z);
// SetPointHeightAt on every record of kind 10, 11 or 12 inside the window.
void SetPointHeightsInWindow(TPointRecords& records, const TExtent2D& window, f32 z);

}  // namespace quor

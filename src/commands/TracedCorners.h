// Clean-up of contours traced from scanned pictures: the pixel staircase
// with its short zig-zag steps is replaced by the intersections of the
// longer neighbouring segments where that rebuilds a sharp corner, specks
// are dropped, and the remaining points are written through a curve
// smoother that keeps the corners exact. Beside it the two point
// optimisations the tracing pipeline runs before and after.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Marks kept in the value field of a stored point. Below 9999 the mark is
// the distance to the point before it.
constexpr f32 kTracedPlain = 9999.0f;    // examined, stays a plain point
constexpr f32 kTracedDropped = 9999.5f;  // examined, not written
constexpr f32 kTracedCorner = 10000.0f;  // a corner written exactly
constexpr f32 kTracedDeleted = 20000.0f; // removed by a rebuilt corner

// Points of one contour at most.
constexpr i32 kTracedPointsMax = 99000;

// Run and load states.
constexpr u8 kTracedOk = 0, kTracedZPoint = 1, kTracedLineWithoutMove = 2, kTracedTooLarge = 3,
             kTracedCancelled = 4, kTracedFileError = 5;

// Message texts of the failed states.
constexpr u16 kMsgTracedZPoint = 76, kMsgTracedNotUsable = 58;

// One contour: kind 11 for the first point, 10 for the others, the mark in
// the value field.
struct TracedPointStore {
    std::vector<TVectorRecord> points;
    i32 count = 0;
    u8 closed = 0;  // first and last point within 0.001 mm
    u8 keep = 0;    // the contour is written
    u8 status = 0;  // 0 ok, 1 z point, 2 line without move, 3 too large or no number, 4 cancelled
};

// The distances the examination works with, from the mode (0-3; above 3
// counts as 3) and the pixel size p.
struct TTracedThresholds {
    f64 p = 0, t1 = 0, t2 = 0, t3 = 0, k = 0;
};
TTracedThresholds TracedThresholds(u8 mode, f32 pixelSize);

// Loads the contour starting at records[at] (a move followed by line
// records) and leaves at on the record that ended it. An empty store means
// the file is done or the status is set.
void LoadTracedContour(const std::vector<TVectorRecord>& records, std::size_t& at, TracedPointStore& store);
// Marks the short steps of the store: corners rebuilt, plain points,
// dropped and deleted points; clears keep for a closed contour that is too
// small.
void ExamineTracedContour(TracedPointStore& store, const TTracedThresholds& t);
// The records written for an examined store: a move, then line records.
std::vector<TVectorRecord> WriteTracedContour(const TracedPointStore& store, const TTracedThresholds& t);

// Rewrites every contour of source into destination (created new). Returns
// the status; 1-3 show their message, 4 (Esc) sets CamError 1, 5 is a file
// that could not be read or written (CamError set). On a status other than
// 0 the destination holds the contours written before it.
u8 RestoreTracedCorners(const std::string& source, const std::string& destination, u8 mode, f32 pixelSize,
                        u8 leastCount);

// One of the four smoothing modes of traced contours from source into
// target (created new), the tolerance taken as the pixel size: the corner
// restoration above with the mode's working distances (mode 0: 4 and 1/2
// tolerances, 1 and 2: 2 and 3, 3: 1 and 3) and contours of fewer than
// leastCount points dropped. Esc gives CamError 1; a run that ends early
// leaves CamError set (a file failure keeps its own code, a refused
// contour file 1). Returns the status as RestoreTracedCorners does.
u8 SmoothContourFile(const std::string& source, const std::string& target, u8 mode, u8 leastCount, f32 tolerance);

// The point optimisation after tracing: tolerances from the pixel size x
// (x / 20 for modes 0-2, x / 15 for mode 3, x for other modes), silent.
void OptimiseAfterTracing(const std::string& file, u8 mode, f32 x);
// The optimisation in both directions of the contours (the selection file
// only forwards). False when Esc was confirmed (CamError 1).
bool OptimiseTwoWays(const std::string& file, f32 x);

}  // namespace quor

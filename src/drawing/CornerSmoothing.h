// Corner smoothing of polylines: each corner is replaced by a quadratic
// Bezier arc between a point A before and a point B after it (in place on a
// file, file to file, one turning direction of a record array), or cut by a
// chord excursion A, B, A before the corner. Also the point reduction with
// arc fitting that the exporters run.
//
// The walk keeps everything that is no plain polyline point: arcs, headers
// and attributes are copied and break the smoothing; a contour start (a
// move, or a pen-up link: a line record with value -10000 or less) keeps
// its value, so property links, part references and group links survive.
// A line record's own value is written as 0, a 3D point keeps its z.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Destination arrays of the array variants hold at most this many records;
// a full array sets CamError to kSmoothArrayFull and drops the rest.
constexpr i32 kSmoothArrayMax = 200000;
constexpr i32 kSmoothArrayFull = 300;
// Records per block of the file variants.
constexpr i32 kSmoothBlock = 5000;

// The whole file is smoothed in memory and written back. Segment mode: 0 or
// 1 by the segment lengths, 2..8 fixed (above 8 counts as 8), negative three
// points per corner.
void SmoothCornersInPlace(const std::string& file, i16 mode, f32 length);
// Source to a newly created destination; the first corner after a contour
// start is not rounded.
void SmoothCorners(const std::string& source, const std::string& target, i16 mode, f32 length);
// Only the corners that turn the given way are rounded. The source's line
// records take the depth of the last path header as their value.
void SmoothCornersOneSided(TVectorRecord* source, i32 count, std::vector<TVectorRecord>& target, i16 mode,
                           f32 length, bool rightTurnsOnly, i32& written);
// A chord excursion A, B, A before every corner that turns the given way;
// contours count as closed (the corner at the start is treated too).
void PreCutCorners(TVectorRecord* source, i32 count, std::vector<TVectorRecord>& target, f32 length,
                   bool rightTurnsOnly, i32& written);

// Snaps the source's points to 0.001 in place, then fits arcs from the
// source into the target (FitArcsToFile with the flags and values as given).
void ReduceAndFitArcs(const std::string& source, const std::string& target, u8 flags, f32 maxRadius,
                      f32 tolerance, f32 maxSweep);

// Parameter record 23: the smoothing length (f32 at byte 21).
constexpr i16 kSmoothingRecord = 23;
constexpr i32 kSmoothingLengthAt = 21;
f32 StoredSmoothingLength();
void StoreSmoothingLength(f32 length);

}  // namespace quor

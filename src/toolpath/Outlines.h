// The plain geometric offset of polylines: every segment shifted by d along
// its left normal (a negative d shifts right), neighbouring segments joined
// at the crossing of their lines, no cutter-radius correction. Only move and
// line records take part; every output record has value 0. Also the filter
// that removes the pieces of an offset that come too close to the source
// contours, and the band outline of a width around contours.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Flags of OffsetContours and OutlineVectorFile.
constexpr u8 kOffsetDraw = 1;         // draw the written records (colour 12)
constexpr u8 kOffsetCountFails = 2;   // count failed corners, mark them, report, filter
constexpr u8 kOffsetQuiet = 4;        // with 2: no marks, no report
constexpr u8 kOffsetPointSquare = 8;  // a one-point contour becomes a square

// The result of the last OffsetContours run: failed corners and records
// that did not fit.
extern i32 LastOffsetFailures;

using TOffsetList = std::vector<TVectorRecord>;

// The core: out is replaced; it holds at most 2n + 10 records for n input
// records (what does not fit is counted as failed).
void OffsetContours(const TOffsetList& in, TOffsetList& out, u8 flags, f32 d);
// One open polyline (a move and its lines) offset by d the same way: the
// ends are shifted along their segments' normals, nothing wraps round.
void OffsetPolyline(const TOffsetList& in, TOffsetList& out, u8 flags, f32 d);
// Loads the source, thins it (points within 0.001 go), offsets it and
// writes the destination (replaced). A short write shows message 8.
void OutlineVectorFile(const std::string& source, const std::string& target, u8 flags, f32 d);
// Five offsets of d / 5, each on the previous result thinned by d / 5; the
// flags only on the last one.
void StepwiseOutline(const TOffsetList& in, TOffsetList& out, u8 flags, f32 d);

// P lies at least t from every segment and point of the reference.
bool PointClearOfContours(f64 x, f64 y, const TOffsetList& reference, f64 t);
// The segments of the offset whose midpoint is closer than t to the
// reference go; the kept pieces start with moves.
TOffsetList RemoveNearSegments(const TOffsetList& offset, const TOffsetList& reference, f64 t);
// RemoveNearSegments from file to file; an empty input gives an empty
// output, an empty reference writes nothing.
void FilterByDistance(const std::string& input, const std::string& output, const std::string& reference, f32 t);

// Drops the points where a contour turns straight back on itself (the
// next point lies on the line of the last segment, behind its end), until
// none is left: the spurs failed corners leave on an inner offset.
void DropReversals(TOffsetList& records);

// 0.01, 0.05 above 500 mm and 0.5 above 5000 mm from the origin.
f32 OutlineTolerance(const std::string& file);

// The outline of a band of width w around the contours of the source: both
// offsets at w / 2, split at their crossings, the pieces closer than about
// w / 2 to the source left out, the rest joined. Open lines give two
// parallels without end caps, a single point a square of side w. A failed
// split leaves the destination as it was.
void OutlineStroke(const std::string& source, const std::string& target, f32 w);

}  // namespace quor

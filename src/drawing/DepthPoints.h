// Depth points for 3D engraving: a picked vertex (or every vertex in a
// dragged window) gets a typed depth, every crossing of contours with
// picked kink lines becomes a vertex with a typed depth, and contours are
// trimmed at picked lines. A vertex with a depth is a kind-12 record whose
// value holds the depth; the other vertices get the depth of the current
// layer's tool.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Values of line records that are not cuts: pen-up links and construction
// marks. Records carrying them keep their kind and value.
bool IsNonCutValue(f32 value);

// One contour (a start record and what follows) with vertex index given
// depth z, every other line-to at the tool depth.
std::vector<TVectorRecord> VertexDepthRecords(const std::vector<TVectorRecord>& contour, i32 index, f32 z,
                                              f32 toolDepth);
// The contours of a selection with every vertex inside the window (borders
// included) at depth z, the others at the tool depth.
std::vector<TVectorRecord> WindowDepthRecords(const std::vector<TVectorRecord>& selection, const TExtent2D& window,
                                              f32 z, f32 toolDepth);
// The contours with a depth vertex z at every crossing with a kink-line
// segment, nearest first along each segment; line-to records at the tool
// depth. A crossing within 0.001 of the point written last gives that point
// the depth z instead. stop is asked every 8 records; false when it ended
// the walk.
bool KinkDepthRecords(const std::vector<TVectorRecord>& contours, const std::vector<TVectorRecord>& kinks,
                      f32 toolDepth, f32 z, std::vector<TVectorRecord>& out, bool (*stop)() = nullptr);
}  // namespace quor

// The depths of a path file's points and the segments that lie at a depth:
// the deepest parts of a path (within 0.001 of its largest depth) or the
// parts at a chosen level. A line-to (kind 10) lies at the cutting depth of
// its block's tool (kind-156 y), a 3D point (kind 12) at its own value, a
// move-to (kinds 11 and 27) at the surface (0). Depths count downward.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TPathDepthPoint {
    u8 kind = 0;
    f32 x = 0, y = 0, depth = 0;
};
struct TPathDepthSegment {
    f32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    f32 depth0 = 0, depth1 = 0;
};

// Every point-carrying record (kinds 10, 11, 12, 27) with its depth.
std::vector<TPathDepthPoint> PathDepthPoints(const std::vector<TVectorRecord>& recs);
// The cutting segments (ending in kind 10 or 12; the first after a move-to
// starts at the move-to's place at the segment's own depth, the plunge).
std::vector<TPathDepthSegment> PathDepthSegments(const std::vector<TVectorRecord>& recs);
// The largest depth of the cutting points; 0 without any.
f32 PathLargestDepth(const std::vector<TVectorRecord>& recs);
// The segments whose both ends lie within tolerance of level.
std::vector<TPathDepthSegment> SegmentsAtDepth(const std::vector<TPathDepthSegment>& segments, f32 level, f32 tolerance);
// The segments whose both ends lie deeper than the largest depth minus
// tolerance.
std::vector<TPathDepthSegment> DeepestSegments(const std::vector<TVectorRecord>& recs, f32 tolerance);

}  // namespace quor

// Clipping of 13-byte vector files to an axis-parallel rectangle: line
// segments are cut at the rectangle's edges, a path that comes back in
// starts with a pen-up move, path-header records pass unchanged and the kept
// points can be shifted. Curve records (arcs, Bezier spans, splines) are
// flattened on the way and clipped as lines. No window is needed: with the
// draw flag the records written go to the transfer view hooks, which do
// nothing without a view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The clip rectangle; a point is inside when min <= p <= max on both axes.
struct TClipRect {
    f32 xMin, yMin, xMax, yMax;
};

// Outcode of a point: 1 left of x min, 2 right of x max, 4 below y min,
// 8 above y max.
u8 ClipOutcode(const TClipRect& rect, f64 x, f64 y);

// A point of the clip in double precision (z from the record's value).
struct TClipPoint {
    f64 x, y, z;
};
// Cuts the segment p0-p1 to the rectangle (Cohen-Sutherland, z carried
// along); false when nothing is left, or when the numbers went astray.
// startOutside tells whether p0 lay outside.
bool ClipSegmentToRect(const TClipRect& rect, TClipPoint& p0, TClipPoint& p1, bool& startOutside);

// The record-by-record clipper: every record taken that survives goes to
// the sink (already shifted by the offset) in the order of the file.
class TRectClipper {
public:
    using TSink = std::function<void(const TVectorRecord& shifted, const TVectorRecord& unshifted)>;
    TRectClipper(const TClipRect& rect, f32 xOffset, f32 yOffset, TSink sink);
    ~TRectClipper();
    TRectClipper(const TRectClipper&) = delete;
    TRectClipper& operator=(const TRectClipper&) = delete;
    void Take(const TVectorRecord& r);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Clips source into target (created anew; empty when the source does not
// open), then removes the path blocks left empty. With draw non-zero every
// record written is also drawn in colour 12 at its place before the shift.
// True when the source was read whole and the target written whole (a
// missing source counts as empty); callers replace a file only then.
bool ClipVectorFile(const std::string& source, const std::string& target, u8 draw, f32 xMin, f32 yMin, f32 xMax,
                    f32 yMax, f32 xOffset, f32 yOffset);

// Drops every path block (a kind-1 record up to its kind-9 record) that
// holds no record of kind 10, 11 or 12. A kind-9 record that closes no
// block is kept and changes nothing. Returns the new count; the records
// kept are at the front.
i32 RemoveEmptyPathBlocksIn(TVectorRecord* records, i32 count);
// The same on a file; a file that cannot be read whole stays as it is.
void RemoveEmptyPathBlocks(const std::string& fileName);

}  // namespace quor

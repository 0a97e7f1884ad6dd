// Where the objects of the dental project lie in the blank: an outline at
// its place (turned by the object's XY angle about its position, then moved
// there), whether a point lies inside an outline, and the first object whose
// placed outline holds a point.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// A copy of the mesh turned about the origin by the orientation's XY angle
// (its z, radians) and moved by the position's x and y.
void PlaceMesh(const TRecordBuffer& mesh, const TVectorRecord& orientation, const TVectorRecord& position,
               std::vector<TVectorRecord>& placed);
// Inside by the parity of the crossings of the horizontal line through the
// point with the outline's segments (a kind-10 record with the one before
// it); a point on a crossing counts as inside. A line through a record is
// moved 0.0001 down and walked again, 11 walks at most.
bool PointInsideOutline(f32 x, f32 y, const TVectorRecord* outline, i32 count);
// The same test for the milling stages: crossings strictly left of the
// point, the line moved 0.00002 down (in double, so that it moves at any
// y), 11 walks at most.
bool PointInOutline(f32 x, f32 y, const TVectorRecord* outline, i32 count);
// An outline prepared for many PointInOutline tests and crossing searches
// (the stage clipping): its segments sorted into horizontal bands, the y of
// its records sorted. Answers as PointInOutline does. The outline's records
// must outlive it.
class TOutlineBands {
public:
    TOutlineBands(const TVectorRecord* outline, i32 count);
    bool Inside(f32 x, f32 y) const;
    // The segments (the index of their kind-10 record) whose y range may
    // meet y0..y1, each once.
    void SegmentsMeeting(f64 y0, f64 y1, std::vector<i32>& out) const;

private:
    i32 Band(f64 y) const;

    const TVectorRecord* outline_;
    i32 count_;
    i32 bands_ = 0;
    f64 y0_ = 0, height_ = 1;
    std::vector<std::vector<i32>> band_;
    std::vector<f64> ys_;
    mutable std::vector<u32> seen_;
    mutable u32 stamp_ = 0;
};

// Where the segment p-r first cuts the outline, in the outline's order of
// segments: kind 12 at the crossing with r's z; kind 0 for none.
TVectorRecord FirstOutlineCrossing(const TVectorRecord& p, const TVectorRecord& r, const TVectorRecord* outline,
                                   i32 count);
// The index of the first project object whose placed outline holds the
// point; -1 for none (and for no project).
i32 FindObjectAtPoint(f32 x, f32 y);

}  // namespace quor

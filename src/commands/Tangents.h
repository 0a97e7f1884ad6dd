// Tangents to contours, approximated on their vertices: the tangent from a
// point touches the vertex that is angularly outermost, seen from the
// point, on the side the user picked; a common tangent of two contours is
// found by looking from one touching vertex to the other contour and back
// until both stay. A touched contour is split at its touching vertex so
// that the tangent meets a contour start.
#pragma once

#include <functional>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

using TTangentContour = std::vector<TVectorRecord>;

// The most rounds of the common-tangent search.
constexpr int kTangentRounds = 10;

// A move record (kind 11, value 0) at the centre of the bounding box of the
// contour's records of kinds 10-12 (kind 0 when there are none).
TVectorRecord TangentContourCentre(const TTangentContour& contour);

// The touching vertex of the tangent from `from` to the contour whose
// centre is `centre`, on the side of the directed line from -> centre
// where `side` lies: the record of kind 10-12 with the largest (left) or
// smallest (right) angle from that line, the first of equal ones. False,
// with index -1 and a vertex of kind 0, when no vertex lies strictly on
// that side, when from lies inside the closed contour or on its centre:
// there is no tangent then.
bool FindTangentVertex(const TTangentContour& contour, const TVectorRecord& from, const TVectorRecord& side,
                       const TVectorRecord& centre, i32& index, TVectorRecord& vertex);

// Records 0..k, record k again as a move (kind 11, value 0), records k+1 to
// the end; the contour unchanged for k <= 0 or beyond its last record.
TTangentContour SplitContourAtVertex(const TTangentContour& contour, i32 k);

// The common tangent of two contours as picked at pick1 and pick2: the
// touching indices and vertices on both and the rounds run. stop (may be
// empty) is asked before each round and ends the search when true. False
// when either side has no tangent.
struct TCommonTangent {
    i32 index1 = -1, index2 = -1;
    TVectorRecord vertex1{}, vertex2{};
    int rounds = 0;
};
bool FindCommonTangent(const TTangentContour& c1, const TTangentContour& c2, const TVectorRecord& pick1,
                       const TVectorRecord& pick2, TCommonTangent& out, const std::function<bool()>& stop = {});

}  // namespace quor

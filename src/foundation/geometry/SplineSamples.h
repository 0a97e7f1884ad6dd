// The cubic through a line's nodes that the engraved line and its editor
// sample: a uniform Catmull-Rom curve in x, y and depth (the record's value)
// alike. A span from node b to node c takes its tangents from the nodes a
// before and d after it; the ends of a line get an auxiliary node mirrored
// from the last three nodes.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"

namespace quor {

// The auxiliary node before p0 (atStart) or behind p2 (else) of the three
// end nodes p0, p1, p2 in the line's order.
TVectorRecord SplineAuxPoint(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                             bool atStart);

// Appends the samples of the span b..c: count kind-12 records at parameters
// 1/count .. 1, the last one exactly on c (x, y and depth). Nothing for a
// count below 1.
void SplineSegmentSamples(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                          const TVectorRecord& d, int count, std::vector<TVectorRecord>& out);

}  // namespace quor

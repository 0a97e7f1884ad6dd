// Paths split by depth: every segment of a path file is cut at two depth
// levels into up to three pieces, below level 1, between the levels and from
// level 2 on, so that the display can draw each band in its own colour.
#pragma once

#include <functional>
#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TLevelPoint {
    f32 x = 0, y = 0, z = 0;
};

// One piece of a segment: band 0 below level 1, 1 between the levels, 2 from
// level 2 on.
struct TLevelPiece {
    TLevelPoint from, to;
    int band = 0;
};

using LevelPieceSink = std::function<void(const TLevelPiece&)>;

// Cuts the segment a-b (ordered from its lower to its upper end) at the levels.
void SplitSegmentAtLevels(const TLevelPoint& a, const TLevelPoint& b, f32 level1, f32 level2,
                          const LevelPieceSink& sink);

// Walks a path file in blocks of 5000 records: a kind-156 record sets the
// path depth (its y), a kind-10 record lies at that depth, kinds 11 and 12
// carry their own z; a kind-10 or kind-12 record is a segment from the
// previous point record (kinds 10-12). Esc between blocks ends the walk.
void ForEachLevelPiece(const std::string& file, f32 level1, f32 level2, const LevelPieceSink& sink);

}  // namespace quor

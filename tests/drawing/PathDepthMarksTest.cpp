// Depths of path points and the segments marked at the deepest depth or at
// a level: line-tos at their block's cutting depth, 3D points at their own,
// the plunge after a move-to at the segment's depth.
#include <gtest/gtest.h>

#include <vector>

#include "drawing/PathDepthMarks.h"
#include "foundation/files/VectorRecords.h"

namespace quor {
namespace {

std::vector<TVectorRecord> DepthFixture() {
    return {
        // Block 1: cut at 0.5 along x.
        MakeRecord(1, 0, 0), MakeRecord(156, 1, 0.5f, 0), MakeRecord(11, 0, 0), MakeRecord(10, 10, 0),
        MakeRecord(10, 10, 10), MakeRecord(9, 0, 0),
        // Block 2: a 3D ramp 0.2 -> 1.0, then a flat run at 1.0 and one at 0.9995.
        MakeRecord(1, 0, 0), MakeRecord(156, 1, 0.1f, 0), MakeRecord(11, 20, 0), MakeRecord(12, 20, 0, 0.2f),
        MakeRecord(12, 30, 0, 1.0f), MakeRecord(12, 40, 0, 1.0f), MakeRecord(12, 50, 0, 0.9995f),
        MakeRecord(9, 0, 0),
        // A plain contour after the blocks: no tool, depth 0.
        MakeRecord(11, 0, 50), MakeRecord(10, 5, 50),
    };
}

TEST(PathDepthMarks, DepthsBySourceAndSegments) {
    const std::vector<TVectorRecord> recs = DepthFixture();
    const std::vector<TPathDepthPoint> pts = PathDepthPoints(recs);
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_EQ(+pts[0].depth, 0.0f);  // move-to at the surface
    EXPECT_EQ(+pts[1].depth, 0.5f);  // line-to at the block's depth
    EXPECT_EQ(+pts[4].depth, 0.2f);  // 3D point at its own
    EXPECT_EQ(+pts[9].depth, 0.0f);  // the end record left the tool behind

    const std::vector<TPathDepthSegment> segs = PathDepthSegments(recs);
    ASSERT_EQ(segs.size(), 7u);
    EXPECT_EQ(+segs[0].depth0, 0.5f) << "the first cut after a move-to starts at its own depth";
    EXPECT_EQ(+segs[2].depth0, 0.2f);  // the plunge of block 2: 0.2 at (20, 0) both ends
    EXPECT_EQ(+segs[3].depth0, 0.2f);
    EXPECT_EQ(+segs[3].depth1, 1.0f);
    EXPECT_FLOAT_EQ(PathLargestDepth(recs), 1.0f);
}

TEST(PathDepthMarks, DeepestAndLevelSegments) {
    const std::vector<TVectorRecord> recs = DepthFixture();
    // The runs 30-40 and 40-50 lie deeper than 1.0 - 0.001 at both ends
    // (0.9995 counts); the ramp has one end at 0.2.
    const std::vector<TPathDepthSegment> deep = DeepestSegments(recs, 0.001f);
    ASSERT_EQ(deep.size(), 2u);
    EXPECT_EQ(+deep[0].x0, 30.0f);
    EXPECT_EQ(+deep[1].x1, 50.0f);

    struct LevelCase {
        f32 level;
        std::size_t count;
    };
    const LevelCase cases[] = {{0.5f, 2}, {0.2f, 1}, {1.0f, 2}, {0.7f, 0}, {0.0f, 1}};
    const std::vector<TPathDepthSegment> segs = PathDepthSegments(recs);
    for (const LevelCase& c : cases)
        EXPECT_EQ(SegmentsAtDepth(segs, c.level, 0.001f).size(), c.count) << "level " << c.level;

    EXPECT_TRUE(DeepestSegments({}, 0.001f).empty());
    EXPECT_EQ(PathLargestDepth({MakeRecord(11, 0, 0)}), 0.0f);
}

}  // namespace
}  // namespace quor

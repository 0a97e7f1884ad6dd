// Segments cut at two depth levels, the path walk with its header depth,
// and the readout point of a segment.
#include <gtest/gtest.h>

#include <vector>

#include "drawing/DepthLevels.h"
#include "drawing/PositionReadout.h"
#include "DrawingFixture.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Checks how depth (z) divides a segment and how a point on a segment becomes text. A local helper
// gathers the pieces that the splitter hands to a callback, so that bands and ends can be compared
// in order. The path test receives the same kind of pieces from records stored in a file. The
// readout test passes a computed point to the text function along with the segment's two end
// records.
std::vector<TLevelPiece> Split(TLevelPoint a, TLevelPoint b, f32 l1, f32 l2) {
    std::vector<TLevelPiece> v;
    SplitSegmentAtLevels(a, b, l1, l2, [&](const TLevelPiece& p) { v.push_back(p); });
    return v;
}

TEST(DepthLevelSplit, ASegmentThroughBothLevelsGivesThreePiecesMeetingAtThem) {
    const auto v = Split({0, 0, 0}, {8, 4, 4}, 1, 3);
    ASSERT_EQ(v.size(), 3u);
    // With z running from 0 to 4, level 1 is met a quarter of the way along and level 3 at three
    // quarters, hence (2, 1, 1) and (6, 3, 3).
    const f32 ends[3][3] = {{2, 1, 1}, {6, 3, 3}, {8, 4, 4}};
    TLevelPoint from{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[std::size_t(i)].band, i);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].from.x, from.x);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].to.x, ends[i][0]);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].to.y, ends[i][1]);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].to.z, ends[i][2]);
        // The next piece must start where this one ended, so a gap or overlap along x fails.
        from = v[std::size_t(i)].to;
    }
    // Drawn from the upper end the pieces are the same, from the lower end up.
    const auto back = Split({8, 4, 4}, {0, 0, 0}, 1, 3);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_FLOAT_EQ(back[0].from.z, 0.0f);
}

TEST(DepthLevelSplit, SegmentsWithinOneBandOrOnALevel) {
    // Merely touching a level with an end adds no zero-length piece: 0 to 1 stays in band 0 alone,
    // and 1 to 3 in band 1 alone. A flat segment on level 2 counts to the band above it.
    struct Case {
        const char* what;
        f32 z0, z1;
        std::vector<int> bands;
    } cases[] = {
        {"below level 1", 0, 0.5f, {0}},
        {"up to level 1 exactly", 0, 1, {0}},
        {"between", 1.5f, 2.5f, {1}},
        {"from level 1 up to level 2", 1, 3, {1}},
        {"from level 2 on", 3, 5, {2}},
        {"flat at level 2", 3, 3, {2}},
        {"level 1 to above level 2", 1, 4, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> bands;
        for (const TLevelPiece& p : Split({0, 0, c.z0}, {1, 0, c.z1}, 1, 3)) bands.push_back(p.band);
        EXPECT_EQ(bands, c.bands) << c.what;
    }
}

class DepthLevelWalk : public RunDirTest {};

TEST_F(DepthLevelWalk, KindTenTakesTheHeaderDepthAndMovesStartSegments) {
    WriteAll(RunPath("Path.TMP"), Pack({MakeRecord(156, 0, 2.5f), MakeRecord(11, 0, 0, 9.0f), MakeRecord(10, 1, 0),
                                        MakeRecord(12, 2, 0, 0.5f), MakeRecord(11, 5, 5, 0), MakeRecord(12, 6, 5, 0)}));
    std::vector<TLevelPiece> v;
    ForEachLevelPiece("Path.TMP", 1, 3, [&](const TLevelPiece& p) { v.push_back(p); });
    // 11(z 9) -> 10 at depth 2.5: bands 2 and 1; 10 -> 12 (z 0.5): 0 and 1; the
    // second move starts a new segment at z 0: one piece of band 0.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_FLOAT_EQ(v[0].from.z, 2.5f) << "kind 10 after a header with y 2.5 lies at 2.5";
    EXPECT_EQ(v[0].band, 1);
    EXPECT_EQ(v[1].band, 2);
    EXPECT_FLOAT_EQ(v[1].to.z, 9.0f);
    EXPECT_EQ(v[4].band, 0);
    // Starting at x 5 shows that the move from (2, 0) to (5, 5) itself yields no piece.
    EXPECT_FLOAT_EQ(v[4].from.x, 5.0f);
}

TEST(PositionReadout, StartMidpointDegenerateAndDepthTexts) {
    const TVectorRecord a = MakeRecord(10, 0, 0, 0), b = MakeRecord(10, 10, 0, 0);
    EXPECT_EQ(ReadoutText(a, b, ReadoutPoint(a, b, 0, 0)), "PosE: X=0 Y=0") << "on the start point";
    EXPECT_EQ(ReadoutText(a, b, ReadoutPoint(a, b, 5, 3)), "PosE: X=5 Y=0") << "equally far from both ends";
    // One end of kind 12 brings in the Z text; the midpoint's depth is (2 + 6) / 2 = 4.
    const TVectorRecord p = MakeRecord(12, 1, 1, 2), q = MakeRecord(12, 3, 1, 6);
    EXPECT_EQ(ReadoutText(p, q, ReadoutPoint(p, q, 2, 1)), "Pos3D: X=2 Y=1 Z=4");
    EXPECT_EQ(ReadoutText(a, q, ReadoutPoint(a, a, 7, 7)), "Pos3D: X=0 Y=0 Z=0") << "length 0 reads out A";
    const TVectorRecord r = ReadoutPoint(a, a, 0, 0);
    // Length and distance are both zero here; a NaN from a division would fail this comparison.
    EXPECT_EQ(f32(r.x), 0.0f) << "clicked exactly on a point segment";
}

}  // namespace
}  // namespace quor::test

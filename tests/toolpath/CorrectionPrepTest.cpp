// Contour preparation: corner classes, the fan at convex corners, loading
// rules and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CorrFixtures.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

class CorrectionPrepTest : public RunDirTest {};

std::vector<TCorrFileRecord> PreparedRecords(const CorrRun& run) {
    std::vector<TCorrFileRecord> out(run.prepared.bytes.size() / 25);
    if (!out.empty()) std::memcpy(out.data(), run.prepared.bytes.data(), out.size() * 25);
    return out;
}

TEST_F(CorrectionPrepTest, SegmentGeometry) {
    TCorrVertex v{};
    const struct {
        double dx, dy, angle;
        u8 steep;
    } cases[] = {{1, 0, 0.0, 0},           {1, 1, M_PI / 4, 1},        {0, 1, M_PI / 2, 1},
                 {-1, 0.5, M_PI - std::atan(0.5), 0}, {-1, 0, M_PI, 0},   {-1, -0.5, M_PI + std::atan(0.5), 0},
                 {0, -1, 1.5 * M_PI, 1},   {1, -0.5, 2 * M_PI - std::atan(0.5), 0}};
    for (const auto& c : cases) {
        SetSegmentTo(v, {c.dx, c.dy});
        UpdateSegmentAngle(v);
        EXPECT_EQ(v.steep, c.steep) << c.dx << "," << c.dy;
        EXPECT_NEAR(v.angle, c.angle, 1e-6) << c.dx << "," << c.dy;
    }
    EXPECT_NEAR(AngleDifference(0.1, 6.2), 0.1 - 6.2 + 2 * M_PI, 1e-12);
    TCorrVertex a{}, b{};
    a.dx = 1;
    b.x = 5;
    b.y = -1;
    b.dy = 1;
    CorrPoint x;
    ASSERT_TRUE(TryIntersectLines(a, b, x));
    EXPECT_DOUBLE_EQ(x.x, 5.0);
    EXPECT_DOUBLE_EQ(x.y, 0.0);
    b.dx = 2;
    b.dy = 0;
    EXPECT_FALSE(TryIntersectLines(a, b, x));
    CorrPoint far = IntersectLines(a, b);  // parallel: a far point, no crash
    EXPECT_TRUE(std::isfinite(far.x));
}

// Corner classes and the fan: a square turning toward the offset side gets
// blunt or sharp corners by the limit; turning away, each corner becomes
// trunc(90 / 20) + 1 + 1 = 6 points.
TEST_F(CorrectionPrepTest, CornerClassesAndFan) {
    const struct {
        u8 side;
        float limit;
        std::size_t points;
        u8 kind;
    } cases[] = {{0, kPiF, 4, ckBlunt}, {0, kPiOver5, 4, ckSharp}, {1, kPiF, 24, ckSmooth}};
    for (const auto& c : cases) {
        CamError = 0;
        AllocateCorrectionStores();
        CorrRadius = 1.0f;
        MemorySink sink(25);
        std::vector<TVectorRecord> recs = RingsToRecords({Rect(0, 0, 10, 10)});
        PrepareCorrectionRecords(recs.data(), i32(recs.size()), u8(c.side ^ 1), kRound20, c.limit, sink);
        ASSERT_EQ(CamError, 0);
        ASSERT_EQ(PreparedContours->count, 1);
        const auto& block = PreparedContours->block[0];
        ASSERT_EQ(block.size(), c.points);
        for (const TCorrVertex& v : block) EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(PreparedContours->first[1], i32(c.points));  // the sentinel
        if (c.points == 24) {
            // The fan lies on a tiny arc at the corner.
            for (const TCorrVertex& v : block) {
                double d = 1e9;
                for (Pt p : Rect(0, 0, 10, 10)) d = std::min(d, std::hypot(v.x - p.x, v.y - p.y));
                EXPECT_LT(d, 0.003);
            }
        }
        ReleaseCorrectionStores();
    }
}

TEST_F(CorrectionPrepTest, FanBesideShortEdgeKeepsTheEdgeRunning) {
    // A square corrected round its outside with its top right corner
    // reached over a short edge from a corner turning toward the offset.
    // The fan rounding the square's corner once reached past the short
    // edge's far end and turned the edge round.
    for (double e : {0.0011, 0.0014, 0.002, 0.003}) {
        SCOPED_TRACE(e);
        const Pt corner{10, 10}, before{10 - 0.6 * e, 10 - 0.8 * e};
        CamError = 0;
        AllocateCorrectionStores();
        CorrRadius = 1.0f;
        MemorySink sink(25);
        std::vector<TVectorRecord> recs = RingsToRecords({{{0, 0}, {10, 0}, before, corner, {0, 10}}});
        PrepareCorrectionRecords(recs.data(), i32(recs.size()), 0, kRound20, kPiF, sink);
        ASSERT_EQ(CamError, 0);
        const auto& block = PreparedContours->block[0];
        bool seen = false;
        for (const TCorrVertex& v : block) {
            if (std::hypot(v.x - f32(before.x), v.y - f32(before.y)) > 1e-6) continue;
            seen = true;
            EXPECT_EQ(v.kind, ckBlunt);
            // Still toward the corner, and the fan leaves a good part of
            // the edge (it never shrinks below half size).
            EXPECT_GT(v.dx * (corner.x - before.x) + v.dy * (corner.y - before.y), 0.0);
            EXPECT_LT(std::hypot(v.dx, v.dy), e);
            EXPECT_GT(std::hypot(v.dx, v.dy), 0.25 * e);
        }
        EXPECT_TRUE(seen);
        ReleaseCorrectionStores();
    }
}

TEST_F(CorrectionPrepTest, RoundingAngleZeroFansByOneDegree) {
    // A rounding angle of 0 (a path parameter record never set) once made
    // the fan at each convex corner endless.
    CamError = 0;
    AllocateCorrectionStores();
    CorrRadius = 1.0f;
    MemorySink sink(25);
    std::vector<TVectorRecord> recs = RingsToRecords({Rect(0, 0, 10, 10)});
    PrepareCorrectionRecords(recs.data(), i32(recs.size()), 0, 0.0f, kPiF, sink);
    EXPECT_EQ(CamError, 0);
    ASSERT_EQ(PreparedContours->count, 1);
    // Four right angles, each a fan of 91 one-degree steps (92 points).
    EXPECT_EQ(PreparedContours->block[0].size(), 4u * 92u);
    ReleaseCorrectionStores();
}

// A turn of half a degree is never rounded. Away from the offset side it is
// smooth; toward it only while joining the offsets moves their ends by a
// negligible amount (r tan(turn / 2) below 1e-4), else blunt, so that it
// gets a bisector.
TEST_F(CorrectionPrepTest, SmallTurnClass) {
    Ring r{{0, 0}, {10, 0}, {20, 10 * std::tan(0.5 * M_PI / 180)}, {20, 20}, {0, 20}};
    const struct {
        u8 flag;  // 1: offset on the left, the side the corner turns to
        float radius;
        u8 kind;
    } cases[] = {{0, 1.0f, ckSmooth}, {0, 100.0f, ckSmooth}, {1, 0.01f, ckSmooth}, {1, 1.0f, ckBlunt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flag) << " " << c.radius);
        CamError = 0;
        AllocateCorrectionStores();
        CorrRadius = c.radius;
        MemorySink sink(25);
        std::vector<TVectorRecord> recs = RingsToRecords({r});
        PrepareCorrectionRecords(recs.data(), i32(recs.size()), c.flag, kRound20, kPiF, sink);
        ASSERT_EQ(CamError, 0);
        const auto& block = PreparedContours->block[0];
        bool found = false;
        for (const TCorrVertex& v : block)
            if (v.x == 10.0 && v.y == 0.0) {
                found = true;
                EXPECT_EQ(v.kind, c.kind);
            }
        EXPECT_TRUE(found);
        ReleaseCorrectionStores();
    }
}

// Loading: other kinds ignored, near duplicates dropped, small files refused,
// collapsed contours skipped, the prepared file written in order.
TEST_F(CorrectionPrepTest, LoadingRules) {
    std::vector<TVectorRecord> recs;
    recs.push_back(MakeRecord(1, 0, 0));
    recs.push_back(MakeRecord(11, 50, 50));  // collapses: all within 0.003
    recs.push_back(MakeRecord(10, 50.002f, 50));
    recs.push_back(MakeRecord(10, 50, 50.001f));
    AppendRing(recs, Rect(0, 0, 10, 10));
    recs.push_back(MakeRecord(12, 99, 99, 3));
    recs.insert(recs.begin() + 6, MakeRecord(10, 10.001f, 0));  // duplicate of (10, 0)
    CorrRun run;
    run.Run(recs, 0, 1.0f, kRound20, kPiF);
    ASSERT_EQ(run.error, 0);
    auto prep = PreparedRecords(run);
    ASSERT_EQ(prep.size(), 5u);  // four vertices and the end record
    EXPECT_EQ(prep[0].kind, 11);
    EXPECT_EQ(prep[1].kind, 10);
    EXPECT_EQ(prep[4].kind, 11);
    EXPECT_DOUBLE_EQ(prep[1].x, 10.0);

    // Three records are too few; four (a two-point contour) are accepted.
    CamError = 0;
    CorrRun few;
    few.Run({MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 0, 0)}, 0, 1.0f, kRound20, kPiF);
    EXPECT_EQ(few.error, 100);
    EXPECT_FALSE(few.prepared.opened);
    CamError = 0;
    CorrRun two;
    two.Run({MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5), MakeRecord(10, 0, 0)}, 0, 1.0f,
            kRound20, kPiF);
    EXPECT_EQ(two.error, 0);
}

// An open contour is refused, not closed silently.
TEST_F(CorrectionPrepTest, OpenContourRefused) {
    std::vector<TVectorRecord> recs = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10),
                                       MakeRecord(10, 0, 10)};
    CorrRun run;
    run.Run(recs, 0, 1.0f, kRound20, kPiF);
    EXPECT_EQ(run.error, 13);
}

// The limits: vertices per contour, contours per run, and the thinning retry
// that brings a contour back under the vertex limit.
TEST_F(CorrectionPrepTest, Limits) {
    CorrRun big;
    big.Run(RingsToRecords({Circle(0, 0, 200, 32766)}), 0, 1.0f, kRound20, kPiF);
    EXPECT_EQ(big.error, 2);

    CamError = 0;
    std::vector<Ring> many;
    for (int i = 0; i < 20000; ++i) many.push_back(Rect((i % 200) * 3.0, (i / 200) * 3.0, (i % 200) * 3.0 + 1, (i / 200) * 3.0 + 1));
    CorrRun lots;
    lots.Run(RingsToRecords(many), 0, 0.1f, kRound20, kPiF);
    EXPECT_EQ(lots.error, 3);

    // A 4000-gon rounded at 0.0002 rad would need 36000 points: the contour
    // is thinned and rounded coarser until it fits.
    CamError = 0;
    CorrRun thin;
    thin.Run(RingsToRecords({Circle(0, 0, 50, 4000)}), 1, 0.5f, 0.0002f, kPiF);
    EXPECT_EQ(thin.error, 0);
    EXPECT_GT(thin.Points().size(), 100u);

    // A zigzag that no thinning can shorten: the retries end, with code 2.
    CamError = 0;
    Ring zig;
    for (int i = 0; i < 12000; ++i) zig.push_back({i * 0.01, (i % 2) * 10.0});
    zig.push_back({119.99, -5});
    zig.push_back({0, -5});
    CorrRun never;
    never.Run(RingsToRecords({zig}), 1, 0.2f, 0.0002f, kPiF);
    EXPECT_EQ(never.error, 2);
}

}  // namespace
}  // namespace quor::test

// Loop cutting, grid snapping, thinning and merging of short segments,
// smoothing within a tolerance, and the split of contours at their
// crossings held against GEOS noding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/base/KernelSignals.h"
#include "PathCleanFixture.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/PointCleanup.h"

namespace quor::test {
namespace {

using CleanupTest = PathFileTest;

TEST_F(CleanupTest, LoopsOfClosedContoursAreCutOpenOnesPassUnchanged) {
    GeosContext geos;
    // A square whose right side makes a small bow-tie loop.
    const Recs bow = Contour({{0, 0}, {10, 0}, {10, 5}, {11, 6}, {11, 5}, {10, 6}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_FALSE(geos.Simple(bow));
    const Recs open = Contour({{20, 0}, {30, 0}, {30, 5}, {31, 6}, {31, 5}, {30, 6}, {30, 10}});
    Put("L.TMP", Join({bow, open, {MakeRecord(151, 0, 0, 3.0f)}}));
    RemoveContourLoops("L.TMP");
    const std::vector<Recs> cs = SplitContours(Get("L.TMP"));
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_TRUE(geos.Simple(cs[0]));
    EXPECT_EQ(cs[0].size(), bow.size() - 1);
    EXPECT_EQ(+cs[0].front().x, +cs[0].back().x);
    EXPECT_EQ(+cs[0].front().y, +cs[0].back().y);
    // The open contour keeps its first segment and its points.
    EXPECT_EQ(BytesOfRecords(cs[1]), BytesOfRecords(open));
}

TEST_F(CleanupTest, ShortClosedContoursKeepTheirPoints) {
    const Recs tri = Contour({{0, 0}, {5, 0}, {0, 0}});
    Put("L.TMP", tri);
    RemoveContourLoops("L.TMP");
    EXPECT_EQ(BytesOfRecords(Get("L.TMP")), BytesOfRecords(tri));
}

TEST_F(CleanupTest, SnapDropsTheRepeatsRoundingMakes) {
    Put("G.TMP", Contour({{0.4, 0}, {1.2, 0}, {1.4, 0}}));
    SnapPointsToGrid("G.TMP", 0, 1.0f);
    Recs out = Get("G.TMP");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[1].x, 1.0f);
    // A single-point contour keeps its line-to; before more points it goes.
    Put("G.TMP", Join({Contour({{0, 0}, {0.1, 0}}), Contour({{5, 5}})}));
    SnapPointsToGrid("G.TMP", 0, 1.0f);
    EXPECT_EQ(Get("G.TMP").size(), 3u);
    Put("G.TMP", Contour({{0, 0}, {0.1, 0}, {3, 0}}));
    SnapPointsToGrid("G.TMP", 0, 1.0f);
    out = Get("G.TMP");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[1].x, 3.0f);
    Put("G.TMP", {MakeRecord(128, 0, 0), MakeRecord(11, 0, 0), MakeRecord(10, 2, 0)});
    SnapPointsToGrid("G.TMP", kSnapDropLayers, 1.0f);
    EXPECT_EQ(Get("G.TMP").size(), 2u);
}

TEST(ThinPathPoints, ALineToAfterAMoveStaysAndTheFinalPointIsKept) {
    Recs r = {MakeRecord(11, 0, 0), MakeRecord(10, 0.0005f, 0), MakeRecord(10, 0.0008f, 0), MakeRecord(10, 5, 0),
              MakeRecord(10, 5.0005f, 0)};
    TRecordBuffer b{r.data(), i32(r.size()), i32(r.size())};
    ThinPathPoints(b, 0.001f);
    ASSERT_EQ(b.count, 3);
    EXPECT_FLOAT_EQ(+r[1].x, 0.0005f);
    EXPECT_FLOAT_EQ(+r[2].x, 5.0005f);
}

TEST_F(CleanupTest, ShortSegmentsMergeUntilThreeTimesTheLength) {
    std::vector<XY> p;
    for (int i = 0; i <= 20; ++i) p.push_back({i * 0.2, 0});
    Put("M.TMP", Contour(p));
    MergeShortSegments("M.TMP", 1.0f);
    const Recs out = Get("M.TMP");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(+out[0].kind, 11);
    // A-B passed 3 mm at 3.2: B was pulled back 1 mm and written.
    EXPECT_NEAR(+out[1].x, 2.2, 1e-5);
    EXPECT_NEAR(+out.back().x, 4.0, 1e-5);
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_GE(+out[i].x - +out[i - 1].x, 0.2 - 1e-5);
}

// Jitter goes, shape and size stay: a zigzag line straightens, a jagged
// circle keeps its radius and stays closed, no point moves farther than
// the tolerance, and what the points of a path do not own stays as it was.
TEST_F(CleanupTest, SmoothingTakesTheJitterAndKeepsTheCourse) {
    const double tol = 0.1;
    std::vector<XY> zig;
    for (int i = 0; i <= 80; ++i) zig.push_back({i * 0.5, i == 0 || i == 80 ? 0.0 : (i % 2 ? 0.05 : -0.05)});
    std::vector<XY> ring;
    for (int i = 0; i <= 72; ++i) {
        const double a = 2 * M_PI * (i % 72) / 72, r = 10 + (i % 72 == 0 ? 0.0 : (i % 2 ? 0.03 : -0.03));
        ring.push_back({50 + r * std::cos(a), r * std::sin(a)});
    }
    // A 3D run: its depths stay.
    Recs deep = Contour({{0, 20}, {1, 20.05}, {2, 19.95}, {3, 20.05}, {4, 20}});
    for (std::size_t i = 1; i < deep.size(); ++i) deep[i] = MakeRecord(12, +deep[i].x, +deep[i].y, -0.5f * f32(i));
    // An arc starts at the point before it: that point stays.
    const Recs arc = {MakeRecord(11, 0, 40), MakeRecord(10, 1, 40.05f), MakeRecord(10, 2, 39.95f),
                      MakeRecord(10, 3, 40.05f), MakeRecord(13, 2, 0, 1.5f), MakeRecord(10, 9, 40)};
    const Recs header = {MakeRecord(150, 1, 2, 3), MakeRecord(156, 0.7f, -1, 0)};
    const Recs zigRecs = Contour(zig), ringRecs = Contour(ring);
    const Recs in = Join({header, zigRecs, ringRecs, deep, arc, {MakeRecord(9, 0, 0)}});
    Put("S.TMP", in);
    SmoothPathPoints("S.TMP", f32(tol));
    const Recs out = Get("S.TMP");
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(+out[i].kind, +in[i].kind);
        EXPECT_EQ(+out[i].value, +in[i].value);
        if (in[i].kind == 10 || in[i].kind == 11 || in[i].kind == 12)
            EXPECT_LE(std::hypot(+out[i].x - +in[i].x, +out[i].y - +in[i].y), tol + 1e-5);
        else
            EXPECT_EQ(BytesOfRecords({out[i]}), BytesOfRecords({in[i]}));
    }
    const std::size_t z0 = header.size(), r0 = z0 + zigRecs.size(), d0 = r0 + ringRecs.size(),
                      a0 = d0 + deep.size();
    // The zigzag: ends in place, the rest nearly on the line.
    EXPECT_EQ(BytesOfRecords({out[z0], out[r0 - 1]}), BytesOfRecords({in[z0], in[r0 - 1]}));
    for (std::size_t i = z0; i < r0; ++i) EXPECT_LT(std::fabs(+out[i].y), 0.01) << i - z0;
    // The ring: closed, round, of its size.
    EXPECT_EQ(+out[r0].x, +out[d0 - 1].x);
    EXPECT_EQ(+out[r0].y, +out[d0 - 1].y);
    for (std::size_t i = r0; i < d0; ++i) EXPECT_NEAR(std::hypot(+out[i].x - 50, +out[i].y), 10.0, 0.01) << i - r0;
    // The 3D run smoothed in x and y only; its ends stay.
    EXPECT_LT(std::fabs(+out[d0 + 2].y - 20), 0.03);
    EXPECT_EQ(BytesOfRecords({out[d0], out[a0 - 1]}), BytesOfRecords({in[d0], in[a0 - 1]}));
    // Before the arc: only the middle points move.
    EXPECT_EQ(BytesOfRecords({out[a0 + 3], out[a0 + 5]}), BytesOfRecords({in[a0 + 3], in[a0 + 5]}));
    EXPECT_NE(BytesOfRecords({out[a0 + 2]}), BytesOfRecords({in[a0 + 2]}));
    // No tolerance, no change.
    Put("S.TMP", in);
    SmoothPathPoints("S.TMP", 0.0f);
    EXPECT_EQ(BytesOfRecords(Get("S.TMP")), BytesOfRecords(in));
}

// --- split at crossings -------------------------------------------------------

using SplitTest = PathFileTest;

Recs CircleContour(double cx, double cy, double r, int n) {
    std::vector<XY> p;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n + 0.1;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Contour(p);
}

// No two pieces cross, and together they cover what GEOS nodes.
void ExpectNoded(const std::vector<Recs>& in, const std::vector<Recs>& pieces) {
    GeosContext geos;
    EXPECT_TRUE(geos.ProperCrossings(pieces).empty());
    double inLen = 0, outLen = 0;
    for (const Recs& c : in)
        for (std::size_t i = 1; i < c.size(); ++i) inLen += XYDist(c[i - 1], c[i]);
    for (const Recs& c : pieces)
        for (std::size_t i = 1; i < c.size(); ++i) outLen += XYDist(c[i - 1], c[i]);
    EXPECT_NEAR(inLen, outLen, 1e-3);
    const std::vector<XY> nodes = geos.ProperCrossings(in);
    for (const XY& n : nodes) {
        int ends = 0;
        for (const Recs& c : pieces)
            for (const TVectorRecord* e : {&c.front(), &c.back()}) ends += std::hypot(e->x - n.x, e->y - n.y) < 1e-3;
        EXPECT_GE(ends, 4) << +n.x << " " << +n.y;
    }
}

TEST_F(SplitTest, FigureEightGivesThreePiecesCirclesFourArcs) {
    const Recs eight = Contour({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    Put("E.TMP", eight);
    SplitAtCrossings("E.TMP", "E.TMP");
    EXPECT_EQ(CorrIoState, 0);
    std::vector<Recs> pieces = SplitContours(Get("E.TMP"));
    EXPECT_EQ(pieces.size(), 3u);
    ExpectNoded({eight}, pieces);

    const Recs a = CircleContour(0, 0, 10, 72), b = CircleContour(12, 0, 10, 72);
    Put("C.TMP", Join({a, b}));
    SplitAtCrossings("C.TMP", "D.TMP");
    pieces = SplitContours(Get("D.TMP"));
    // Four arcs; each circle's own start cuts one of them once more.
    EXPECT_EQ(pieces.size(), 6u);
    ExpectNoded({a, b}, pieces);
}

TEST_F(SplitTest, ShortFilesAndFilesWithoutCrossingsAreCopied) {
    const Recs three = Contour({{0, 0}, {1, 0}, {1, 1}});
    Put("S.TMP", three);
    u8 result = 9;
    SplitAtCrossingsFlag("S.TMP", "T.TMP", result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BytesOfRecords(Get("T.TMP")), BytesOfRecords(three));
    const Recs square = Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    Put("S.TMP", square);
    SplitAtCrossings("S.TMP", "T.TMP");
    EXPECT_EQ(BytesOfRecords(Get("T.TMP")), BytesOfRecords(square));
}

TEST_F(SplitTest, EscWritesTheCleanedFileUnsplit) {
    KernelSignals.escPressed = [] { return true; };
    const Recs eight = Contour({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    Put("E.TMP", eight);
    u8 result = 0;
    SplitAtCrossingsFlag("E.TMP", "E.TMP", result);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(CorrIoState, 1);
    EXPECT_EQ(Get("E.TMP").size(), eight.size());
}

}  // namespace
}  // namespace quor::test

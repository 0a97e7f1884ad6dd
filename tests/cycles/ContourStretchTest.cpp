// The record work of the stretch replacement: which stretches may be
// replaced, the contour each mode leaves, the circle through three points
// and the curve's end tangents, against direct computations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/ContourSense.h"
#include "cycles/ContourStretch.h"
#include "foundation/geometry/CurveFlattening.h"

namespace quor {
namespace {

using StretchRecs = std::vector<TVectorRecord>;

// Ten records: open (a zig-zag) or closed (a decagon-like ring whose last
// record lies on its first); the start carries the link value -3.
StretchRecs StretchTen(bool closed) {
    // The closed ring has nine different points 40 degrees apart on a circle of radius 20 around
    // (50,50). The open one steps 10 to the right each time, with y 0 at even and 5 at odd
    // records.
    StretchRecs c;
    for (int k = 0; k < 10; ++k) {
        const double a = 2 * M_PI * k / 9;
        const f32 x = closed ? f32(50 + 20 * std::cos(a)) : f32(10 * k);
        const f32 y = closed ? f32(50 + 20 * std::sin(a)) : f32(k % 2 ? 5 : 0);
        c.push_back(MakeRecord(k == 0 ? 11 : 10, x, y, k == 0 ? -3.0f : 0.0f));
    }
    // A full turn computed in floating point need not land exactly on the start, so the first
    // point is copied to close the ring exactly.
    if (closed) c[9] = MakeRecord(10, c[0].x, c[0].y);
    return c;
}

// Turns a contour into text, so a failed comparison shows both contours in full. Coordinates are
// rounded to two decimals, which makes tiny differences vanish, while kind and value are always
// part of the text.
std::string StretchShape(const StretchRecs& r) {
    std::string s;
    for (const TVectorRecord& v : r) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d(%.2f,%.2f,%g) ", v.kind, double(v.x), double(v.y), double(v.value));
        s += buf;
    }
    return s;
}

// Records of the original contour by index, the first as given kind/value.
StretchRecs StretchPick(const StretchRecs& c, std::vector<int> idx) {
    StretchRecs r;
    for (int i : idx) r.push_back(c[std::size_t(i)]);
    return r;
}

// Takes over the place of a record but not its role: the new start becomes kind 11 with the link
// value, and a former start becomes a plain kind 10.
TVectorRecord StretchAt(u8 kind, const TVectorRecord& r, f32 value = 0) { return MakeRecord(kind, r.x, r.y, value); }

TEST(ContourStretch, WhichStretchesMayBeReplaced) {
    const StretchRecs open = StretchTen(false), closed = StretchTen(true);
    // The third pick decides which side is meant. From the lower end up to, but not including, the
    // upper one it means the inner stretch: 3, 4, 3 is the single segment 3 to 4, while 2, 6, 6 is
    // the outer stretch. On the closed ring record 9 lies on record 0, so 8 to 0 is one segment
    // and refused, and 8 to 1 is two and allowed.
    struct Case {
        const char* what;
        bool closedContour;
        int first, second, third;
        bool allowed;
    } cases[] = {
        {"same record twice", true, 4, 4, 5, false},
        {"open contour, outer stretch", false, 2, 6, 8, false},
        {"open contour, inner stretch", false, 6, 2, 3, true},
        {"a single segment inside", true, 3, 4, 3, false},
        {"a single segment outside (8 to the closing point)", true, 0, 8, 9, false},
        {"two segments outside", true, 1, 8, 9, true},
        {"third pick on the second end counts as outer", false, 2, 6, 6, false},
    };
    for (const Case& k : cases) {
        const TStretchPick p = MakeStretchPick(k.first, k.second, k.third);
        EXPECT_EQ(StretchAllowed(k.closedContour ? closed : open, p), k.allowed) << k.what;
    }
}

TEST(ContourStretch, ContourLeftByEachMode) {
    const StretchRecs open = StretchTen(false), closed = StretchTen(true);
    // Lies on neither contour, so its place in the result cannot be mistaken for a kept record.
    const TVectorRecord corner = MakeRecord(10, 33, 44);
    // With inner set, the records between i1 and i2 are replaced by points; otherwise those from
    // i2 on round to i1 are. The expected contour lists the complete result, in order.
    struct Case {
        const char* what;
        const StretchRecs* contour;
        int i1, i2;
        bool inner;
        u8 mode;
        StretchRecs points;
        StretchRecs expected;
    };
    // Where a result runs across the closing point of the ring, record 9 stands for record 0 as
    // well, so 0 is left out and no point comes twice. A new start always takes over the link
    // value -3. Deleting inside an open contour puts the tail first, and the head follows with its
    // own move-to.
    const Case cases[] = {
        {"line, inner 2..5 of ten", &open, 2, 5, true, kStretchLine, {},
         StretchPick(open, {0, 1, 2, 5, 6, 7, 8, 9})},
        {"corner, inner", &open, 2, 5, true, kStretchCorner, {corner},
         StretchRecs{open[0], open[1], open[2], corner, open[5], open[6], open[7], open[8], open[9]}},
        {"line, outer of a closed contour: P1..P2, closed at P1", &closed, 2, 5, false, kStretchLine, {},
         StretchRecs{StretchAt(11, closed[2], -3), closed[3], closed[4], closed[5], StretchAt(10, closed[2])}},
        {"corner, outer: starts at the corner, closed there", &closed, 2, 5, false, kStretchCorner, {corner},
         StretchRecs{MakeRecord(11, 33, 44, -3), StretchAt(10, closed[2]), closed[3], closed[4], closed[5],
                     MakeRecord(10, 33, 44)}},
        {"corner, outer from the start: the old start a plain line", &closed, 0, 6, false, kStretchCorner, {corner},
         StretchRecs{MakeRecord(11, 33, 44, -3), StretchAt(10, closed[0]), closed[1], closed[2], closed[3], closed[4],
                     closed[5], closed[6], MakeRecord(10, 33, 44)}},
        {"delete, inner of a closed contour: one open contour P2 to P1", &closed, 3, 6, true, kStretchDelete, {},
         StretchRecs{StretchAt(11, closed[6], -3), closed[7], closed[8], closed[9], closed[1], closed[2], closed[3]}},
        {"delete, inner of an open contour: two contours", &open, 3, 6, true, kStretchDelete, {},
         StretchRecs{StretchAt(11, open[6], -3), open[7], open[8], open[9], open[0], open[1], open[2], open[3]}},
        {"delete, i2 = N-1 of an open contour: the head alone", &open, 3, 9, true, kStretchDelete, {},
         StretchPick(open, {0, 1, 2, 3})},
        {"delete, i1 = 0 of an open contour: the tail alone", &open, 0, 4, true, kStretchDelete, {},
         StretchRecs{StretchAt(11, open[4], -3), open[5], open[6], open[7], open[8], open[9]}},
        {"delete, outer: P1..P2 open", &closed, 2, 5, false, kStretchDelete, {},
         StretchRecs{StretchAt(11, closed[2], -3), closed[3], closed[4], closed[5]}},
    };
    for (const Case& k : cases) {
        // Filled in directly, without MakeStretchPick(), so the indices must already be in
        // ascending order.
        const TStretchPick p{k.i1, k.i2, k.inner};
        // Replacing presupposes an allowed stretch, so a case that breaks this stops here.
        ASSERT_TRUE(StretchAllowed(*k.contour, p)) << k.what;
        EXPECT_EQ(StretchShape(ReplaceStretchRecords(*k.contour, p, k.mode, k.points)), StretchShape(k.expected))
            << k.what;
    }
}

// A contour with heights starts with two records at one place: kind 11 with the link value and
// kind 12 with the height. The first stretch end is therefore record 1, not 0.
TEST(ContourStretch, ThreeDStretchGivesItsNewPointsWalkedHeights) {
    // Ends at z 1 and 3; a corner halfway along the path gets z 2, an
    // outer stretch walks from P2 to P1.
    StretchRecs c{MakeRecord(11, 0, 0, -3), MakeRecord(12, 0, 0, 1), MakeRecord(10, 5, 5),
                  MakeRecord(12, 10, 0, 3), MakeRecord(10, 10, -10)};
    const StretchRecs inner = ReplaceStretchRecords(c, {1, 3, true}, kStretchCorner, {MakeRecord(10, 5, 8)});
    ASSERT_EQ(inner.size(), 5u);
    // The corner was passed in as kind 10 and must come back as kind 12, or it would have no
    // height. Both legs, (0,0) to (5,8) and (5,8) to (10,0), are about 9.43 long, so it gets the
    // middle of 1 and 3.
    EXPECT_EQ(inner[2].kind, 12);
    EXPECT_NEAR(f64(inner[2].value), 2.0f, 1e-5);
    // The last record repeats the start pair's place and height, which closes the ring and makes
    // an outer stretch possible.
    StretchRecs ring{MakeRecord(11, 0, 0, -3), MakeRecord(12, 0, 0, 1), MakeRecord(10, 10, 10),
                     MakeRecord(12, 20, 0, 3), MakeRecord(10, 10, -10), MakeRecord(12, 0, 0, 1)};
    // Outer stretch 3 -> 5 -> 1 replaced by three points at a quarter,
    // half and three quarters of the way from z 3 to z 1.
    const StretchRecs outer = ReplaceStretchRecords(
        ring, {1, 3, false}, kStretchArc, {MakeRecord(10, 15, -5), MakeRecord(10, 10, -10), MakeRecord(10, 5, -5)});
    // Guards the fixed indices below. The four legs from (20,0) to (0,0) are each about 7.07 long,
    // so the height falls by 0.5 per leg, from 3 through 2.5, 2 and 1.5 to 1.
    ASSERT_GE(outer.size(), 4u);
    EXPECT_EQ(outer[0].kind, 11);
    EXPECT_EQ(f64(outer[0].value), -3.0);
    // The new contour starts at the first new point, and its start pair takes up records 0 and 1.
    // The first walked height is therefore found at index 1.
    EXPECT_EQ(outer[1].kind, 12) << "the start pair keeps the height";
    EXPECT_NEAR(f64(outer[1].value), 2.5f, 1e-5);
    EXPECT_NEAR(f64(outer[2].value), 2.0f, 1e-5);
    EXPECT_NEAR(f64(outer[3].value), 1.5f, 1e-5);
    EXPECT_EQ(outer.back().kind, 12);
    EXPECT_NEAR(f64(outer.back().value), 2.5f, 1e-5) << "closed again at its start";
}

TEST(ContourStretch, ArcPointsLieOnTheCircleThroughThePicks) {
    struct Case {
        // S, M and E in this order. The cases put M above and below the chord, beyond E, and far
        // off to one side, which makes arcs of more than a half turn.
        f32 sx, sy, mx, my, ex, ey;
    } cases[] = {{0, 0, 20, 10, 40, 0}, {0, 0, 20, -10, 40, 0}, {0, 0, 50, 30, 10, 0}, {-5, 3, -4, 90, 7, -2}};
    for (const Case& k : cases) {
        // The circumcentre from the perpendicular bisectors, solved apart.
        const double ax = k.sx, ay = k.sy, bx = k.mx, by = k.my, cx = k.ex, cy = k.ey;
        // Zero only for three points in a line, which none of the cases has. In the first case d
        // is -800, the centre comes out as (20,-15) and the radius as 25.
        const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) +
                           (cx * cx + cy * cy) * (ay - by)) / d;
        const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) +
                           (cx * cx + cy * cy) * (bx - ax)) / d;
        const double r = std::hypot(ax - ux, ay - uy);
        const StretchRecs pts = StretchArcPoints(MakeRecord(10, k.sx, k.sy), MakeRecord(10, k.mx, k.my),
                                                 MakeRecord(10, k.ex, k.ey));
        ASSERT_GT(pts.size(), 2u);
        for (const TVectorRecord& p : pts) EXPECT_NEAR(std::hypot(p.x - ux, p.y - uy), r, 0.001);
        // The arc passes on M's side: some point lies within one step of M.
        double nearest = 1e9;
        for (const TVectorRecord& p : pts) nearest = std::min(nearest, double(std::hypot(p.x - k.mx, p.y - k.my)));
        // One step of a circle divided into 24, plus a small margin: about 6.55 for radius 25. The
        // arc on the other side of the chord would come no nearer to M than its ends, over 22
        // away.
        EXPECT_LT(nearest, 2 * M_PI * r / 24 + 0.01);
        const TVectorRecord last = pts.back();
        EXPECT_GT(std::hypot(last.x - k.ex, last.y - k.ey), 1e-4) << "E itself comes from the kept records";
    }
}

TEST(ContourStretch, StraightWhereTheArcHasNoCircle) {
    // M lies on the chord, beyond E on the same line, almost on S, exactly on E, and a hair off
    // the chord. None of these gives a usable circle.
    const TVectorRecord s = MakeRecord(10, 0, 0), e = MakeRecord(10, 40, 0);
    for (const TVectorRecord& m : {MakeRecord(10, 20, 0), MakeRecord(10, 80, 0), MakeRecord(10, 0, 0.0005f),
                                   MakeRecord(10, 40, 0), MakeRecord(10, 20, 1e-7f)}) {
        // An empty list stands for the straight line, as the two ends are kept by the contour
        // anyway. The preview has to return E itself, so that there is a line to draw.
        EXPECT_TRUE(StretchArcPoints(s, m, e).empty()) << m.x << " " << m.y;
        const StretchRecs preview = StretchArcPreview(s, m, e, 4.0);
        ASSERT_EQ(preview.size(), 1u);
        EXPECT_EQ(f64(preview[0].x), f64(e.x));
    }
    // A determinant near zero never gives a huge circle.
    const TStretchCircle c = CircleThroughThree(0, 0, 40.0000001, 1e-9, 40, 0);
    // A sweep of 0 is the sign for no circle; M lies here almost on E.
    EXPECT_EQ(c.sweep, 0.0);
}

TEST(ContourStretch, CurveLeavesBothEndsAlongTheGivenTangents) {
    const StretchRecs open = StretchTen(false);
    // The ends are (20,0) and (60,0), with the neighbours (30,5) and (50,5) inside the stretch.
    const TStretchPick p{2, 6, true};
    TVectorRecord cs, ce;
    ASSERT_TRUE(StretchCurveTangents(open, p, cs, ce));
    const TVectorRecord s = open[2], e = open[6], m = MakeRecord(10, 40, 30);
    // The control points lie a third of the chord from their ends: 40 / 3, about 13.33, which puts
    // cs near (31.93, 5.96).
    const double d = std::hypot(e.x - s.x, e.y - s.y) / 3;
    EXPECT_NEAR(std::hypot(cs.x - s.x, cs.y - s.y), d, 1e-4);
    // cs lies towards record 3, ce towards record 5.
    const double cross1 = (cs.x - s.x) * (open[3].y - s.y) - (cs.y - s.y) * (open[3].x - s.x);
    // The cross product is zero when cs lies on the line through records 2 and 3.
    EXPECT_NEAR(cross1, 0.0, 1e-3);
    for (bool quartic : {false, true}) {
        const StretchRecs pts = StretchCurvePoints(s, cs, m, ce, e, quartic, 200);
        // The points leave out s and end with e, so pts[0] is already one step along the curve and
        // gives a direction from s.
        ASSERT_EQ(pts.size(), 200u);
        EXPECT_NEAR(f64(pts.back().x), f64(e.x), 1e-4);
        EXPECT_NEAR(f64(pts.back().y), f64(e.y), 1e-4);
        // Direction of the first and last chords against the tangent.
        const TVectorRecord ts = quartic ? cs : m, te = quartic ? ce : m;
        const double a0 = std::atan2(pts[0].y - s.y, pts[0].x - s.x), t0 = std::atan2(ts.y - s.y, ts.x - s.x);
        const TVectorRecord& before = pts[pts.size() - 2];
        // Both angles are taken from e backwards, so that they point the same way. The chord is
        // only one of 200 steps, yet it still bends slightly away from the tangent, hence the
        // tolerance.
        const double a1 = std::atan2(before.y - e.y, before.x - e.x), t1 = std::atan2(te.y - e.y, te.x - e.x);
        EXPECT_NEAR(a0, t0, 0.02) << quartic;
        EXPECT_NEAR(a1, t1, 0.02) << quartic;
    }
    // The outer stretch of a closed contour from the start reflects record 1.
    const StretchRecs closed = StretchTen(true);
    ASSERT_TRUE(StretchCurveTangents(closed, {0, 5, false}, cs, ce));
    // An outer stretch runs from record 5 round to record 0, so ce belongs to record 0. A negative
    // dot product puts it on the side away from record 1, and the curve runs on into the kept
    // contour without a kink.
    const double dx = ce.x - closed[0].x, dy = ce.y - closed[0].y;
    EXPECT_LT(dx * (closed[1].x - closed[0].x) + dy * (closed[1].y - closed[0].y), 0.0);
    // A neighbour on its end point: no curve.
    StretchRecs twice = open;
    // Record 3 now lies on record 2 and gives no direction for the tangent, so the call must
    // refuse instead of dividing by a length of zero.
    twice[3] = MakeRecord(10, open[2].x, open[2].y);
    EXPECT_FALSE(StretchCurveTangents(twice, p, cs, ce));
}

TEST(ContourStretch, CounterClockwiseSquares) {
    // The same four corners in opposite order, both closed by repeating the start, so only the
    // direction differs.
    const StretchRecs ccw{MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1, 1), MakeRecord(10, 0, 1),
                          MakeRecord(10, 0, 0)};
    const StretchRecs cw{MakeRecord(11, 0, 0), MakeRecord(10, 0, 1), MakeRecord(10, 1, 1), MakeRecord(10, 1, 0),
                         MakeRecord(10, 0, 0)};
    EXPECT_TRUE(IsContourCounterClockwise(ccw.data(), 5));
    EXPECT_FALSE(IsContourCounterClockwise(cw.data(), 5));
    // The first three records turn left too, but two segments enclose nothing, so the answer is
    // false.
    EXPECT_FALSE(IsContourCounterClockwise(ccw.data(), 3));
}

}  // namespace
}  // namespace quor

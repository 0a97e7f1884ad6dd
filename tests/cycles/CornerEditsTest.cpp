// The record work of a new contour start, segment deletion, corner shapes
// and point alignment: the contour each edit leaves, the refusals of corner
// shapes, and the arc of a rounded corner checked by shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/CornerEditCommands.h"
#include "cycles/CornerEdits.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using CornerRecs = std::vector<TVectorRecord>;

TVectorRecord CRec(u8 kind, f32 x, f32 y, f32 v = 0) { return MakeRecord(kind, x, y, v); }

// Prints records as "kind(x,y,value) " so that whole contours compare as one string. %g keeps six
// significant digits, which hides small f32 rounding errors; each record ends in a space, so the
// expected strings do too, and an empty contour gives "".
std::string CornerShape(const CornerRecs& r) {
    std::string s;
    for (const TVectorRecord& v : r) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d(%g,%g,%g) ", v.kind, double(v.x), double(v.y), double(v.value));
        s += buf;
    }
    return s;
}

// A (0,0), B (10,0), C (10,10), D (0,10), closed at A, link 7.
CornerRecs CornerSquare() {
    return {CRec(11, 0, 0, 7), CRec(10, 10, 0), CRec(10, 10, 10), CRec(10, 0, 10), CRec(10, 0, 0)};
}

TEST(CornerEdits, NewStartOfAClosedContour) {
    struct Case {
        const char* what;
        f64 x, y;
        const char* expected;  // empty: refused
    } cases[] = {
        {"middle of an edge: the foot point, link kept", 5, 0.3,
         "11(5,0,7) 10(10,0,0) 10(10,10,0) 10(0,10,0) 10(0,0,0) 10(5,0,0) "},
        {"at C: C, D, A, B, C", 10.1, 10.1, "11(10,10,7) 10(0,10,0) 10(0,0,0) 10(10,0,0) 10(10,10,0) "},
        {"near the start: unchanged", 0.2, -0.1, ""},
        {"near the closing record: unchanged", -0.2, 0.1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CornerRecs contour = CornerSquare();
        // This call can add a record to the contour, which is why every case starts from a fresh
        // square. The pick (5, 0.3) lies 0.3 from edge A-B, so its foot point (5,0) goes in
        // between A and B and k is its index. The restart then runs B, C, D, A and closes at
        // (5,0): six records instead of five, the old closing copy of A not being doubled. The
        // pick (10.1, 10.1) is about 0.14 from C and takes C itself, so the count stays at five.
        const i32 k = ContourStartIndex(contour, c.x, c.y, 0.5);
        CornerRecs out;
        EXPECT_EQ(RestartContourAt(contour, k, out), *c.expected != 0);
        // A refused restart must leave out empty as well as return false, since the expected
        // string is then "".
        EXPECT_EQ(CornerShape(out), c.expected);
    }
    CornerRecs open = {CRec(11, 0, 0), CRec(10, 10, 0), CRec(10, 10, 10)};
    CornerRecs out;
    EXPECT_FALSE(RestartContourAt(open, 1, out)) << "an open contour keeps its start";
    // A start on a segment with heights gets its height in a start pair.
    CornerRecs lifted = {CRec(11, 0, 0), CRec(12, 10, 0, 2), CRec(12, 10, 10, 4), CRec(10, 0, 0)};
    // The foot point (10,5) lies halfway between heights 2 and 4, so it gets height 3. A kind 11
    // record holds no height here: the new start is written as an 11 with value 0 followed by a 12
    // at the same place with 3, and the closing record is a 12 with height 3 too.
    const i32 k = ContourStartIndex(lifted, 10, 5, 0.1);
    ASSERT_TRUE(RestartContourAt(lifted, k, out));
    EXPECT_EQ(CornerShape(out), "11(10,5,0) 12(10,5,3) 12(10,10,4) 10(0,0,0) 12(10,0,2) 12(10,5,3) ");
}

TEST(CornerEdits, DeletedSegmentCutsTheContour) {
    const CornerRecs open = {CRec(11, 0, 0, 3), CRec(10, 1, 0), CRec(10, 2, 0), CRec(10, 3, 0)};
    struct Case {
        const char* what;
        bool closed;
        // The segment is named by the record it ends at: k = 1 is A-B, k = 3 is C-D.
        i32 k;
        const char* expected;
    } cases[] = {
        {"first segment of A,B,C,D: B,C,D", false, 1, "11(1,0,0) 10(2,0,0) 10(3,0,0) "},
        {"last segment: A,B,C", false, 3, "11(0,0,3) 10(1,0,0) 10(2,0,0) "},
        {"middle: two contours", false, 2, "11(0,0,3) 10(1,0,0) 11(2,0,0) 10(3,0,0) "},
        {"closed: one contour in two pieces", true, 2,
         "11(0,0,7) 10(10,0,0) 11(10,10,0) 10(0,10,0) 10(0,0,0) "},
    };
    // The record after the gap becomes a kind 11 start with value 0; the link stays with the old
    // start and is lost when that start goes, as in the first case. In the closed square the last
    // record still lies on A, so the second piece C, D, A ends where the first begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CornerShape(DeleteSegmentRecords(c.closed ? CornerSquare() : open, c.k)), c.expected);
    }
}

// The arc's fit by shapely: the report of corner_oracle.py.
struct CornerFit {
    // The defaults are chosen to fail: 1 is far above the 0.001 limits and inside is 0, so a
    // script that cannot run never passes for a good fit.
    double radius = 1, seg1 = 1, seg2 = 1;
    int inside = 0;
};

CornerFit CornerOracle(f64 cx, f64 cy, f64 r, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                       const CornerRecs& points) {
    std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/corner_oracle.py arc";
    char buf[64];
    auto add = [&](f64 v) {
        std::snprintf(buf, sizeof buf, " %.6f", v);
        cmd += buf;
    };
    // The argument order is fixed: centre and radius, the three corner points, then the points of
    // the arc.
    add(cx), add(cy), add(r);
    for (const TVectorRecord* p : {&a, &b, &c}) add(p->x), add(p->y);
    for (const TVectorRecord& p : points) add(p.x), add(p.y);
    CornerFit fit;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return fit;
    // A partly read report goes back to the failing defaults, since fscanf may already have filled
    // some of the fields.
    if (std::fscanf(pipe, "%lf %lf %lf %d", &fit.radius, &fit.seg1, &fit.seg2, &fit.inside) != 4) fit = CornerFit{};
    pclose(pipe);
    return fit;
}

TEST(CornerEdits, CornerShapesAndRefusals) {
    const TVectorRecord a = CRec(11, 0, 0), b = CRec(10, 10, 0), c = CRec(10, 10, 10);
    struct Case {
        const char* what;
        TVectorRecord a, b, c;
        f64 size;
        u8 shape;
        bool built;
        f64 cx, cy;  // the arc's centre (shapes 1 and 2)
        const char* ends;  // first and last point
    } cases[] = {
        {"rounding arc", a, b, c, 2, kCornerArc, true, 8, 2, "10(8,0,0) 10(10,2,0) "},
        {"bevel", a, b, c, 2, kCornerBevel, true, 0, 0, "10(8,0,0) 10(10,2,0) "},
        {"any other shape is a bevel", a, b, c, 2, 7, true, 0, 0, "10(8,0,0) 10(10,2,0) "},
        {"arc about the corner", a, b, c, 2, kCornerAroundPoint, true, 10, 0, "10(8,0,0) 10(10,2,0) "},
        {"right turn", CRec(11, 0, 0), CRec(10, 10, 0), CRec(10, 10, -10), 2, kCornerArc, true, 8, -2,
         "10(8,0,0) 10(10,-2,0) "},
        {"tangent 6 on 5-long segments", CRec(11, 5, 0), CRec(10, 10, 0), CRec(10, 10, 5), 6, kCornerArc, false, 0,
         0, ""},
        {"179.5 degrees of turning", CRec(11, 0, 0), CRec(10, 10, 0),
         CRec(10, f32(10 + 10 * std::cos(179.5 * M_PI / 180)), f32(10 * std::sin(179.5 * M_PI / 180))), 0.01,
         kCornerArc, false, 0, 0, ""},
        {"coincident points", CRec(11, 10, 0.01f), b, c, 1, kCornerArc, false, 0, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CornerRecs points;
        // The refusals have different causes. A tangent of 6 does not fit on segments 5 long. At
        // 179.5 degrees length is not the obstacle: even as a radius, 0.01 needs a tangent of 0.01
        // * tan(89.75°), about 2.3 of the 10 available, so the sharp turn itself is refused. In
        // the last case the first two points are 0.01 apart.
        ASSERT_EQ(CornerShapePoints(k.a, k.b, k.c, k.size, k.shape, points), k.built);
        if (!k.built) continue;
        ASSERT_GE(points.size(), 2u);
        char ends[96];
        // Adding 0.0 turns a negative zero into plain 0, which would otherwise print as "-0" and
        // break the string comparison.
        std::snprintf(ends, sizeof ends, "10(%.4g,%.4g,0) 10(%.4g,%.4g,0) ", double(points.front().x),
                      double(points.front().y), double(points.back().x) + 0.0, double(points.back().y) + 0.0);
        EXPECT_EQ(std::string(ends), k.ends);
        // A bevel is just its two end points, so there is no arc to fit and the centre in the
        // table is unused.
        if (k.shape == kCornerBevel || k.shape == 7) {
            EXPECT_EQ(points.size(), 2u);
            continue;
        }
        EXPECT_GT(points.size(), 3u);
        const CornerFit fit = CornerOracle(k.cx, k.cy, k.size, k.a, k.b, k.c, points);
        EXPECT_LT(fit.radius, 0.001);
        // An arc centred on the corner crosses both segments at right angles, so tangency is
        // required of the rounding arc alone.
        if (k.shape == kCornerArc) {
            EXPECT_LT(fit.seg1, 0.001) << "tangent to segment 1";
            EXPECT_LT(fit.seg2, 0.001) << "tangent to segment 2";
            EXPECT_EQ(fit.inside, 1) << "the arc cuts the corner off";
        }
    }
}

TEST(CornerEdits, RoundingAContourAtItsRecords) {
    CornerRecs out;
    // An inner corner: the records before and after stay.
    ASSERT_TRUE(RoundContourCorner(CornerSquare(), 1, 2, kCornerBevel, out));
    // B gives way to two points, 2 before it on A-B and 2 after it on B-C, so five records become
    // six.
    EXPECT_EQ(CornerShape(out), "11(0,0,7) 10(8,0,0) 10(10,2,0) 10(10,10,0) 10(0,10,0) 10(0,0,0) ");
    // The start (or the closing record) of a closed contour: closed again
    // at the first new point, which carries the link.
    for (i32 k : {0, 4}) {
        SCOPED_TRACE(k);
        // Records 0 and 4 are the same corner A, so both must give the same contour. Its incoming
        // segment is D-A, which puts the first new point at (0,2), and its outgoing one is A-B,
        // which gives (2,0).
        ASSERT_TRUE(RoundContourCorner(CornerSquare(), k, 2, kCornerBevel, out));
        EXPECT_EQ(CornerShape(out), "11(0,2,7) 10(2,0,0) 10(10,0,0) 10(10,10,0) 10(0,10,0) 10(0,2,0) ");
    }
    // The ends of an open contour are no corners.
    const CornerRecs open = {CRec(11, 0, 0), CRec(10, 10, 0), CRec(10, 10, 10)};
    for (i32 k : {0, 2}) EXPECT_FALSE(RoundContourCorner(open, k, 2, kCornerArc, out)) << k;
    // out still held the last rounded square before these calls, so a refusal has to clear it.
    EXPECT_TRUE(out.empty());
}

TEST(CornerEdits, PointsAlignedOnAThirtyDegreeLine) {
    const f64 ax = 1, ay = 2, ang = 30 * M_PI / 180;
    f64 e1x, e1y, e2x, e2y;
    AlignmentLineEnds(ax, ay, ax + 10 * std::cos(ang), ay + 10 * std::sin(ang), 500, e1x, e1y, e2x, e2y);
    CornerRecs layer = {CRec(11, 5, 9, 4), CRec(10, -3, 0), CRec(10, 20, 2), CRec(10, 5, 9)};
    const CornerRecs before = layer;
    // Record 3 is left out on purpose: it closes the contour at record 0 and must move along with
    // it, which the loop below checks for all four records.
    for (i32 k : {1, 2, 0}) AlignRecordToLine(layer, k, e1x, e1y, e2x, e2y);
    for (std::size_t k = 0; k < layer.size(); ++k) {
        SCOPED_TRACE(k);
        const f64 px = before[k].x, py = before[k].y;
        // t is the signed distance along the line from the anchor to the foot of the
        // perpendicular. For (-3,0) it is -4 * 0.866 - 2 * 0.5 = -4.46, giving (-2.87, -0.23), so
        // the line has to reach behind its anchor as well.
        const f64 t = (px - ax) * std::cos(ang) + (py - ay) * std::sin(ang);
        const TVectorRecord got = layer[k];
        EXPECT_NEAR(f64(got.x), ax + t * std::cos(ang), 1e-4);
        EXPECT_NEAR(f64(got.y), ay + t * std::sin(ang), 1e-4);
        // With the coordinates zeroed this compares kind and value alone: aligning must keep both,
        // including link 4 of the start.
        EXPECT_EQ(CornerShape({MakeRecord(got.kind, 0, 0, got.value)}),
                  CornerShape({MakeRecord(before[k].kind, 0, 0, before[k].value)}));
    }
    // The start of an open contour moves alone; so does a start when its
    // last record lies elsewhere.
    CornerRecs open = {CRec(11, 0, 5), CRec(10, 3, 5), CRec(11, 0, 5), CRec(10, 0, 5)};
    // Record 3 shares the start's position but belongs to the next contour, which begins at record
    // 2. The search for a closing record has to stop there, or that point would be dragged along.
    AlignRecordToLine(open, 0, 0, 0, 10, 0);
    EXPECT_EQ(CornerShape(open), "11(0,0,0) 10(3,5,0) 11(0,5,0) 10(0,5,0) ");
    // Direction points within 0.01 of the anchor are nudged off it.
    AlignmentLineEnds(0, 0, 0.001, 0.002, 1, e1x, e1y, e2x, e2y);
    // Taken as typed, the direction (0.001, 0.002) would give a slope of 2; equal differences in x
    // and y show that the nudged point was used.
    EXPECT_NEAR(e2x - e1x, e2y - e1y, 1e-9) << "a 45-degree line through (0.01, 0.01)";
}

// The direction typed for point alignment: an angle within a full turn, or
// a point; an angle beyond it is refused instead of giving way to the cursor.
TEST(CornerEdits, TypedAlignDirection) {
    const TVectorRecord anchor = CRec(10, 5, 5);
    struct Case {
        const char* text;
        TAlignTyped want;
        f32 x, y;  // b afterwards (kept at 99, 99 unless a direction)
    } cases[] = {
        {"", TAlignTyped::kNothing, 99, 99},
        {"   ", TAlignTyped::kNothing, 99, 99},
        {"90", TAlignTyped::kDirection, 5, 15},
        {"-360", TAlignTyped::kDirection, 15, 5},
        {"360", TAlignTyped::kDirection, 15, 5},
        {"20 30", TAlignTyped::kDirection, 20, 30},
        {"361", TAlignTyped::kRefused, 99, 99},
        {"-720", TAlignTyped::kRefused, 99, 99},
        {"1 2 3", TAlignTyped::kRefused, 99, 99},
        {"abc", TAlignTyped::kRefused, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99, 99 marks b as untouched, so blank and refused texts can be seen to leave it alone.
        // An angle puts b 10 units from the anchor (5,5): 90 gives (5,15), and both 360 and -360,
        // still allowed, give (15,5). Two numbers are the point itself, not an offset from the
        // anchor.
        TVectorRecord b = CRec(10, 99, 99);
        EXPECT_EQ(TypedAlignDirection(c.text, anchor, b), c.want);
        EXPECT_NEAR(b.x, c.x, 1e-4);
        EXPECT_NEAR(b.y, c.y, 1e-4);
    }
}

}  // namespace
}  // namespace quor

// Slots, shaped rectangles, the ellipse and the rhombus built from their
// sizes: the outlines' records against hand-worked values, and against
// shapely (a slot is its centre line buffered by half the width).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/SlotShapes.h"
#include "foundation/base/MathConstants.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using SlotOutline = std::vector<TVectorRecord>;

// The builders under test write through a raw pointer into buf_ and set count_, and each build
// starts again at the front of the buffer. Out() and Oracle() read only the first count_ records,
// so they show the latest build and have to be called before the next one.
class SlotShapes : public test::RunDirTest {
protected:
    // Allocated once at full size because the builders take only a pointer and cannot grow it;
    // shrinking it would let them write past the end.
    std::vector<TVectorRecord> buf_ = std::vector<TVectorRecord>(kShapeRecordsMax);
    i16 count_ = 0;

    // A copy, so an outline taken here stays intact when the next contour is built into buf_.
    SlotOutline Out() const { return SlotOutline(buf_.begin(), buf_.begin() + count_); }

    // The oracle's numbers for the outline just built.
    std::vector<double> Oracle(const std::string& mode, const std::string& args) {
        const std::string file = RunPath("outline.bin");
        // The records go out as raw memory, 13 bytes each, which relies on TVectorRecord having no
        // padding. A change to its layout must be matched here, or every record after the first is
        // read out of step.
        WriteAll(file, std::string(reinterpret_cast<const char*>(buf_.data()), std::size_t(count_) * 13));
        // args stays outside the quotes so that the shell splits it into separate arguments; an
        // empty string, as the area mode passes, adds none.
        const std::string cmd = quor::test::OraclePython() + " " + std::string(QUOR_SOURCE_DIR) + "/tests/cycles/slot_oracle.py " +
                                mode + " '" + file + "' " + args;
        std::vector<double> v;
        FILE* pipe = popen(cmd.c_str(), "r");
        // An empty result stands for a failed start. Callers therefore assert the size before they
        // index the numbers.
        if (!pipe) return v;
        double a = 0;
        while (std::fscanf(pipe, "%lf", &a) == 1) v.push_back(a);
        // pclose waits for the script and returns its exit status. This check does not stop the
        // test: the numbers read so far are still returned, and the caller's size check catches a
        // short list.
        EXPECT_EQ(pclose(pipe), 0) << cmd;
        return v;
    }
};

// Shoelace sum, with y upwards: positive for counter-clockwise, negative for clockwise. The edge
// from the last point to the first is not added, so the outline must repeat its start. The square
// (0,0), (1,0), (1,1), (0,1), (0,0) sums to 2 and gives 1.
double SlotSignedArea(const SlotOutline& o) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < o.size(); ++i) a += double(o[i].x) * o[i + 1].y - double(o[i + 1].x) * o[i].y;
    return a / 2;
}

bool SlotHasPoint(const SlotOutline& o, double x, double y) {
    for (const TVectorRecord& r : o)
        if (std::fabs(r.x - x) < 1e-4 && std::fabs(r.y - y) < 1e-4) return true;
    return false;
}

// Every outline: one move-to, then line-to records with value 0, closed
// exactly, every coordinate finite.
void ExpectClosedSlotOutline(const SlotOutline& o) {
    // Four records are a triangle with its start repeated. A failure here leaves only this helper,
    // so the calling test carries on with its own checks.
    ASSERT_GE(o.size(), 4u);
    EXPECT_EQ(o[0].kind, 11);
    for (std::size_t i = 1; i < o.size(); ++i) EXPECT_EQ(o[i].kind, 10) << i;
    for (const TVectorRecord& r : o) {
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
        // The unary plus makes a temporary copy: EXPECT_EQ takes its arguments by reference, and a
        // reference cannot be bound to an unaligned float inside a 13-byte record. std::min and
        // std::max below need the same.
        EXPECT_EQ(+r.value, 0.0f);
    }
    // Compared exactly on purpose: an end point worked out anew and off by one rounding step would
    // fail.
    EXPECT_EQ(+o.back().x, +o.front().x);
    EXPECT_EQ(+o.back().y, +o.front().y);
}

TEST_F(SlotShapes, StraightSlotRunsRoundItsEndsClockwise) {
    // The length is measured over the round ends: 30 less the width 10 leaves a centre line of 20,
    // from x = -10 to 10, with caps of radius 5.
    LinearSlotContour(buf_.data(), count_, 0, 0, 30, 10, 0);
    const SlotOutline o = Out();
    ExpectClosedSlotOutline(o);
    EXPECT_NEAR(o[0].x, -10, 1e-5);
    EXPECT_NEAR(o[0].y, 5, 1e-5);
    EXPECT_NEAR(o[1].x, 10, 1e-5);
    EXPECT_NEAR(o[1].y, 5, 1e-5);
    EXPECT_TRUE(SlotHasPoint(o, 10, -5));
    EXPECT_TRUE(SlotHasPoint(o, -10, -5));
    // The ends reach out to x = +-15 (to within the flattening of the arc).
    f32 lo = 0, hi = 0;
    for (const TVectorRecord& r : o) {
        lo = std::min(lo, +r.x);
        hi = std::max(hi, +r.x);
    }
    EXPECT_NEAR(hi, 15, 0.05);
    EXPECT_NEAR(lo, -15, 0.05);
    EXPECT_LT(SlotSignedArea(o), 0);
    // The right end is a half circle about (10, 0) from (10, 5) to (10, -5).
    std::size_t k = 2;
    // Walks the cap from the record after (10, 5) and stops at (10, -5), checking the radius on
    // the way.
    for (; k < o.size() && !(std::fabs(o[k].x - 10) < 1e-4 && std::fabs(o[k].y + 5) < 1e-4); ++k)
        EXPECT_NEAR(std::hypot(o[k].x - 10.0, o[k].y), 5.0, 1e-4) << k;
    // Fails if the walk never met (10, -5), and also guards the read of the next record, which
    // ends the lower edge.
    ASSERT_LT(k + 1, o.size());
    EXPECT_NEAR(o[k + 1].x, -10, 1e-4);
    EXPECT_NEAR(o[k + 1].y, -5, 1e-4);
    EXPECT_LE(count_, 4001);
}

TEST_F(SlotShapes, StraightSlotsWithoutRoomGiveNothing) {
    // Length equal to width leaves a centre line of zero, a shorter length a negative one. NAN
    // makes every ordered comparison false, so a plain "length <= width" test would let it
    // through.
    const struct {
        f32 length, width;
    } cases[] = {{10, 10}, {5, 10}, {10, 0}, {NAN, 2}};
    for (const auto& c : cases) {
        // A leftover nonzero count, so that the 0 expected below can only come from the builder.
        count_ = 7;
        LinearSlotContour(buf_.data(), count_, 0, 0, c.length, c.width, 0);
        EXPECT_EQ(count_, 0) << c.length << " " << c.width;
    }
}

TEST_F(SlotShapes, StraightSlotIsItsCentreLineBufferedByHalfTheWidth) {
    const struct {
        // Angles are in degrees here and for the oracle; the builder takes radians, hence the
        // conversion in the call. The third case leaves a centre line of only 0.01.
        f32 x, y, length, width, angle;
    } cases[] = {{0, 0, 30, 10, 45}, {12.5f, -3, 100, 0.5f, 137.5f}, {-40, 20, 5.01f, 5, -90}, {3, 4, 800, 60, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        LinearSlotContour(buf_.data(), count_, c.x, c.y, c.length, c.width, c.angle * kPi / 180);
        ExpectClosedSlotOutline(Out());
        char args[160];
        std::snprintf(args, sizeof args, "%g %g %g %g %g", c.x, c.y, c.length, c.width, c.angle);
        const std::vector<double> r = Oracle("line", args);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_LT(r[0], 0.001);  // symmetric difference share of the area
        EXPECT_LT(r[1], 0.001);  // every vertex at W/2 from the centre line
    }
}

// Fields not set here stay zero. With reference 1 the point x, y is the centre of the arc; with 2
// it is the middle of the centre line.
TSlotParams ArcSlotParams(u8 mode, f32 radius, f32 width) {
    TSlotParams p{};
    p.reference = 1;
    p.extentMode = mode;
    p.radius = radius;
    p.width = width;
    return p;
}

TEST_F(SlotShapes, ArcSlotSpanByExtentMode) {
    TSlotParams m4 = ArcSlotParams(4, 40, 6);
    m4.startAngle = 30;
    m4.endAngle = 90;
    TSlotParams m3 = ArcSlotParams(3, 40, 6);
    m3.startAngle = 90;
    m3.sweep = 60;
    TSlotParams m1 = ArcSlotParams(1, 40, 6);
    m1.middleAngle = -10;
    m1.sweep = 45;
    TSlotParams m0 = m1;
    m0.extentMode = 0;  // any other mode reads as 1
    const struct {
        TSlotParams p;
        double middle, sweep;
    } cases[] = {{m4, -120, 300}, {m3, 60, 60}, {m1, -10, 45}, {m0, -10, 45}};
    // Modes 3 and 4 run clockwise from the start angle. Mode 4 from 30 to 90 goes the long way, 30
    // down to -270, so the sweep is 300 and the middle 30 - 150 = -120. Mode 3 from 90 over 60 has
    // its middle at 90 - 30 = 60.
    for (const auto& c : cases) {
        const TArcSlotSpan s = ArcSlotSpan(c.p);
        EXPECT_NEAR(s.middle, c.middle, 1e-9) << int(c.p.extentMode);
        EXPECT_NEAR(s.sweep, c.sweep, 1e-9) << int(c.p.extentMode);
    }
}

TEST_F(SlotShapes, ArcSlotAboutTheMiddleOfItsCentreLine) {
    TSlotParams p = ArcSlotParams(1, 50, 6);
    p.reference = 2;
    p.x = 0;
    p.y = 50;
    p.middleAngle = 90;
    p.sweep = 60;
    ArcSlotContour(p, buf_.data(), count_);
    const SlotOutline o = Out();
    ExpectClosedSlotOutline(o);
    EXPECT_LT(SlotSignedArea(o), 0);
    // The centre is (0, 0): every point lies within the ring 47..53, and
    // the slot is symmetric about the y axis with its top at (0, 53).
    for (const TVectorRecord& r : o) {
        const double d = std::hypot(r.x, r.y);
        EXPECT_GE(d, 47 - 1e-3);
        EXPECT_LE(d, 53 + 1e-3);
    }
    const std::vector<double> r = Oracle("arc", "0 0 50 6");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_LT(r[0], 0.001);
    EXPECT_LT(r[1], 0.001);
    // Cap tip to cap tip the slot spans 60 degrees: the cap centres lie
    // 60 degrees less the width's angle apart.
    const double capAngle = 60 * kPi / 180 - 2 * std::atan(3 / std::sqrt(50.0 * 50 - 9));
    // The sweep's end rays touch the caps, so each cap takes asin(3 / 50), about 3.44 degrees.
    // That leaves 53.12 degrees between the cap centres and a straight distance of about 44.71.
    EXPECT_NEAR(r[2], 2 * 50 * std::sin(capAngle / 2), 0.01);
}

TEST_F(SlotShapes, ArcSlotIsItsCentreArcBufferedByHalfTheWidth) {
    TSlotParams a = ArcSlotParams(1, 40, 6);
    a.x = 10;
    a.y = -5;
    a.middleAngle = 45;
    a.sweep = 90;
    TSlotParams b = ArcSlotParams(3, 10, 8);
    b.startAngle = 0;
    b.sweep = 200;
    TSlotParams c = ArcSlotParams(2, 40, 6);
    c.middleAngle = 0;
    c.length = 50;
    TSlotParams d = ArcSlotParams(4, 25, 2);
    d.startAngle = 170;
    d.endAngle = -170;  // across the seam: 340 degrees
    const TSlotParams cases[] = {a, b, c, d};
    for (const TSlotParams& p : cases) {
        SCOPED_TRACE(int(p.extentMode));
        ArcSlotContour(p, buf_.data(), count_);
        ExpectClosedSlotOutline(Out());
        EXPECT_LE(count_, 4001);
        char args[160];
        std::snprintf(args, sizeof args, "%g %g %g %g", p.x, p.y, p.radius, p.width);
        const std::vector<double> r = Oracle("arc", args);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_LT(r[0], 0.001);
        EXPECT_LT(r[1], 0.001);
        // The arc length of mode 2 reads end to end: the cap centres lie
        // length - width apart.
        if (p.extentMode == 2) {
            // This is a straight distance, not one along the arc: half of 44 is 22, so half the
            // angle between the cap centres has the sine 22 / 40. The refusal of a half distance
            // above the radius, tested below, follows from that.
            EXPECT_NEAR(r[2], 50 - 6, 0.01);
        }
    }
}

TEST_F(SlotShapes, ArcSlotsWithoutRoomAreRefusedWithoutANumberLeftUnset) {
    TSlotParams narrow = ArcSlotParams(1, 3, 6);  // R = W/2
    narrow.sweep = 90;
    TSlotParams below = ArcSlotParams(1, 2.9f, 6);
    below.sweep = 90;
    TSlotParams longArc = ArcSlotParams(2, 10, 2);  // half the length less half the width is 14 > R
    longArc.length = 30;
    TSlotParams shortSweep = ArcSlotParams(1, 40, 6);  // the caps alone take 8.6 degrees
    shortSweep.sweep = 1;
    const TSlotParams cases[] = {narrow, below, longArc, shortSweep};
    for (const TSlotParams& p : cases) {
        EXPECT_FALSE(ArcSlotFits(p));
        count_ = 9;
        ArcSlotContour(p, buf_.data(), count_);
        EXPECT_EQ(count_, 0);
    }
    TSlotParams fits = ArcSlotParams(2, 10, 2);
    fits.length = 20;  // 9 < 10
    EXPECT_TRUE(ArcSlotFits(fits));
}

TEST_F(SlotShapes, ReferenceBoxPlacesThePointAtTheChosenPosition) {
    const struct {
        u8 position;
        f32 x0, y0;
    } cases[] = {{1, 5, -4},   {2, -5, -4}, {3, -15, -4}, {4, 5, -1}, {5, -5, -1},
                 {6, -15, -1}, {7, 5, 2},   {8, -5, 2},   {9, -15, 2}, {0, 0, 0}, {10, 0, 0}};
    // Positions count from the top left, row by row: 1 is top left, 5 the middle, 9 bottom right.
    // For 5 the corner is 5 - 20 / 2 = -5 and 2 - 6 / 2 = -1. Numbers outside 1 to 9 give (0, 0),
    // and the -1 preset shows that this is really written.
    for (const auto& c : cases) {
        f32 x0 = -1, y0 = -1;
        ReferenceBoxCorner(c.position, 5, 2, 20, 6, x0, y0);
        EXPECT_EQ(+x0, c.x0) << int(c.position);
        EXPECT_EQ(+y0, c.y0) << int(c.position);
    }
}

TRectShapeParams ShapeBox(f32 w, f32 h, f32 corner, u8 position, f32 x, f32 y, f32 angle) {
    return TRectShapeParams{w, h, corner, position, x, y, angle};
}

TEST_F(SlotShapes, CornerShapesRunThroughTheirCornerPoints) {
    const TRectShapeParams p = ShapeBox(20, 10, 2, 7, 0, 0, 0);
    CornerShapeContour(p, 1, buf_.data(), count_);
    SlotOutline o = Out();
    ExpectClosedSlotOutline(o);
    EXPECT_LT(SlotSignedArea(o), 0);
    EXPECT_NEAR(o[0].x, 0, 1e-6);
    EXPECT_NEAR(o[0].y, 2, 1e-6);
    EXPECT_NEAR(o[1].y, 8, 1e-6);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{2, 10}, {18, 10}, {20, 8}, {20, 2}, {18, 0}, {2, 0}})
        EXPECT_TRUE(SlotHasPoint(o, x, y)) << x << " " << y;
    // Every arc point lies on its quarter circle of radius 2.
    for (const TVectorRecord& r : o) {
        // Picks the arc centre of the nearest corner; the strict bounds below leave out points on
        // the straight sides.
        const double cx = r.x < 10 ? 2 : 18, cy = r.y < 5 ? 2 : 8;
        if ((r.x < 2 || r.x > 18) && (r.y < 2 || r.y > 8)) {
            EXPECT_NEAR(std::hypot(r.x - cx, r.y - cy), 2, 1e-4);
        }
    }

    CornerShapeContour(p, 4, buf_.data(), count_);
    o = Out();
    ExpectClosedSlotOutline(o);
    const double notched[][2] = {{0, 2}, {0, 8}, {2, 8}, {2, 10}, {18, 10}, {18, 8}, {20, 8}, {20, 2},
                                 {18, 2}, {18, 0}, {2, 0}, {2, 2}, {0, 2}};
    ASSERT_EQ(o.size(), std::size(notched));
    for (std::size_t i = 0; i < o.size(); ++i) {
        EXPECT_NEAR(o[i].x, notched[i][0], 1e-5) << i;
        EXPECT_NEAR(o[i].y, notched[i][1], 1e-5) << i;
    }

    CornerShapeContour(p, 3, buf_.data(), count_);
    // Shape 3 cuts the corners straight: two points at each of four corners, plus the repeated
    // start.
    EXPECT_EQ(count_, 9);
    // The corner must stay below half the shorter side, whichever side that is; exactly half, 5 of
    // 10, is refused.
    EXPECT_FALSE(CornerShapeFits(ShapeBox(20, 10, 5, 7, 0, 0, 0)));
    EXPECT_FALSE(CornerShapeFits(ShapeBox(10, 20, 5, 7, 0, 0, 0)));
    EXPECT_TRUE(CornerShapeFits(ShapeBox(20, 10, 4.99f, 7, 0, 0, 0)));
}

TEST_F(SlotShapes, ShapeAreasAgreeWithShapely) {
    const double w = 40, h = 25, c = 6;
    const struct {
        u8 shape;
        // Each corner takes a c x c square. Shape 1 gives back a quarter disc, shape 2 loses only
        // the quarter disc, shape 3 half the square and shape 4 all of it: about 969.1, 886.9, 928
        // and 856.
        double area;
    } cases[] = {{1, w * h - (4 - kPi) * c * c}, {2, w * h - kPi * c * c}, {3, w * h - 2 * c * c},
                 {4, w * h - 4 * c * c}};
    for (const auto& k : cases) {
        CornerShapeContour(ShapeBox(f32(w), f32(h), f32(c), 5, 100, 50, 30), k.shape, buf_.data(), count_);
        const std::vector<double> r = Oracle("area", "");
        ASSERT_EQ(r.size(), 1u);
        // The relative margin allows for arcs drawn as chords. The rhombus below has none, so its
        // margin is much tighter.
        EXPECT_NEAR(r[0], k.area, k.area * 2e-3) << int(k.shape);
    }
    EllipseContour(ShapeBox(f32(w), f32(h), 0, 5, 0, 0, 0), buf_.data(), count_);
    std::vector<double> r = Oracle("area", "");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0], kPi * w * h / 4, kPi * w * h / 4 * 2e-3);
    RhombusContour(ShapeBox(f32(w), f32(h), 0, 1, -3, 8, 77), buf_.data(), count_);
    r = Oracle("area", "");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0], w * h / 2, 1e-3);
}

TEST_F(SlotShapes, EllipseStartsAtTheRightOfItsBoxAndRunsCounterClockwise) {
    // Position 8 is the bottom middle, so the box centre lies at (0, 3) and the start at (5, 3).
    EllipseContour(ShapeBox(10, 6, 0, 8, 0, 0, 0), buf_.data(), count_);
    const SlotOutline o = Out();
    ExpectClosedSlotOutline(o);
    EXPECT_NEAR(o[0].x, 5, 1e-6);
    EXPECT_NEAR(o[0].y, 3, 1e-6);
    EXPECT_GT(SlotSignedArea(o), 0);
    for (const TVectorRecord& r : o) EXPECT_NEAR(std::pow(r.x / 5.0, 2) + std::pow((r.y - 3) / 3.0, 2), 1, 1e-4);
}

TEST_F(SlotShapes, AngleTurnsTheOutlineAboutTheReferencePoint) {
    // The rhombus placed by its bottom left corner at (2, 1), turned 90 degrees.
    RhombusContour(ShapeBox(10, 6, 0, 7, 2, 1, 90), buf_.data(), count_);
    const SlotOutline o = Out();
    ASSERT_EQ(o.size(), 5u);
    // Before the turn the left tip is (2, 4), an offset of (0, 3) from the reference point. A
    // quarter turn counter-clockwise maps (dx, dy) to (-dy, dx), giving (-3, 0) and so (-1, 1).
    // The top (7, 7) goes to (-4, 6) in the same way.
    const double want[][2] = {{-1, 1}, {-4, 6}, {-1, 11}, {2, 6}, {-1, 1}};
    for (std::size_t i = 0; i < o.size(); ++i) {
        EXPECT_NEAR(o[i].x, want[i][0], 1e-5) << i;
        EXPECT_NEAR(o[i].y, want[i][1], 1e-5) << i;
    }
}

}  // namespace
}  // namespace quor

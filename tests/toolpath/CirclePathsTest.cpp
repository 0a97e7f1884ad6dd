// Spiral, ring and radial generators: points on their curves, counts,
// spacing, the full circles and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "PathRecordFiles.h"
#include "toolpath/CirclePaths.h"
#include "ToolpathFixture.h"

namespace quor::fake {
namespace {

using Recs = std::vector<TVectorRecord>;
using std::numbers::pi;

// Gives the generators an empty OUT.TMP at the start of a test. Tests that write several paths
// call Fresh() in between, so that the record counts belong to one path.
class CirclePathsTest : public ToolpathTest {
protected:
    void SetUp() override {
        ToolpathTest::SetUp();
        Fresh();
    }
    // The file has to exist beforehand: WriteSpiralPath() returns 1 for a name that is not there.
    void Fresh() { test::WriteRecordFile(RunPath("OUT.TMP"), {}); }
    Recs Out() { return test::ReadRecordFile(RunPath("OUT.TMP")); }
};

// Takes doubles and narrows them to f32, hence the tolerances in the checks. The order is radii,
// angle step, radius step, depth step, depths; a negative angle step runs clockwise.
TSpiralParams Spiral(double r0, double r1, double da, double dr, double dz, double z0, double z1) {
    TSpiralParams p;
    p.startRadius = f32(r0);
    p.endRadius = f32(r1);
    p.angleStep = f32(da);
    p.radiusStep = f32(dr);
    p.depthStep = f32(dz);
    p.startDepth = f32(z0);
    p.endDepth = f32(z1);
    return p;
}

TEST_F(CirclePathsTest, SpiralPointsLieOnTheArchimedeanSpiral) {
    // Steps of 10 degrees make 36 points a turn and the radius grows by 2 a turn, so radius 10 is
    // reached after 180 steps.
    ASSERT_EQ(WriteSpiralPath("OUT.TMP", 'N', -1, Spiral(0, 10, pi / 18, 2, 0, 0, 0)), 0);
    const Recs out = Out();
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(Radius(out[0]), 0.0);
    double theta = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        theta += pi / 18;
        EXPECT_EQ(out[i].kind, 10);
        EXPECT_NEAR(Radius(out[i]), 2 * theta / (2 * pi), 1e-4) << i;
        // atan2 stays within half a turn of zero while theta keeps growing, so the difference is
        // reduced by whole turns. At 270 degrees atan2 gives -90, and the difference of -360
        // becomes 0.
        EXPECT_NEAR(std::remainder(std::atan2(f32(out[i].y), f32(out[i].x)) - theta, 2 * pi), 0.0, 1e-4) << i;
    }
    EXPECT_LE(Radius(out.back()), 10.0 + 1e-4);
    // With "J" one full circle, a point past the turn, at the radius reached.
    Fresh();
    ASSERT_EQ(WriteSpiralPath("OUT.TMP", 'J', -1, Spiral(0, 10, pi / 18, 2, 0, 0, 0)), 0);
    const Recs j = Out();
    // 36 steps of 10 degrees close the circle, and its starting point makes 37.
    ASSERT_EQ(j.size(), out.size() + 37);
    EXPECT_NEAR(Radius(out.back()), 10.0, 1e-4);
    for (std::size_t i = out.size(); i < j.size(); ++i) EXPECT_NEAR(Radius(j[i]), 10.0 + 2.0 / 36, 1e-4);
    EXPECT_NEAR(std::atan2(f32(j[out.size()].y), f32(j[out.size()].x)),
                std::atan2(out.back().y, out.back().x) + pi / 18, 1e-4);
}

// Depth lags the angle by one step: the first point after the move is already 5 degrees round but
// still at depth 0. Depth 1 is therefore met at point 73, not 72.
TEST_F(CirclePathsTest, HelixDescendsItsDepthPerTurnAndStopsAtTheEndDepth) {
    ASSERT_EQ(WriteSpiralPath("OUT.TMP", 'N', -1, Spiral(5, 5, pi / 36, 0, 1, 0, 3)), 0);
    const Recs out = Out();
    double theta = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        theta += pi / 36;
        EXPECT_EQ(out[i].kind, 12);
        EXPECT_NEAR(Radius(out[i]), 5.0, 1e-4);
        EXPECT_NEAR(f32(out[i].value), (theta - pi / 36) / (2 * pi), 1e-4) << i;
        EXPECT_LE(f32(out[i].value), 3.0f + 1e-5f);
    }
    EXPECT_NEAR(f32(out.back().value), 3.0f, 1e-4);
}

TEST_F(CirclePathsTest, ClockwiseClosingCircleIsOneTurnAtTheEndDepth) {
    ASSERT_EQ(WriteSpiralPath("OUT.TMP", 'J', -1, Spiral(2, 2, -5 * pi / 180, 0, 1, 0, 2)), 0);
    const Recs out = Out();
    // 1 move + 72 x 2 helix points (depths 0 .. 2 - 1/72 ... 2) + 73 circle points.
    const std::size_t helix = 1 + 145;
    ASSERT_EQ(out.size(), helix + 73);
    for (std::size_t i = helix; i < out.size(); ++i) {
        EXPECT_FLOAT_EQ(f32(out[i].value), 2.0f);
        // The first pass compares with the last helix point, so the join must also advance by one
        // step. Going from -175 to 180 degrees gives a raw 355, which the remainder turns back
        // into -5.
        const double step =
            std::remainder(std::atan2(out[i].y, out[i].x) - std::atan2(out[i - 1].y, out[i - 1].x), 2 * pi);
        EXPECT_NEAR(step, -5 * pi / 180, 1e-4) << i;
    }
}

TEST_F(CirclePathsTest, SpiralRefusals) {
    for (const TSpiralParams& p : {Spiral(5, 5, 0.1, 1, 0, 0, 1),          // no depth step, no radius change
                                   Spiral(0.005, 0.005, 0.1, 0, 1, 0, 1),  // a helix of no width
                                   Spiral(0, 10, 0.001, 1, 0, 0, 1),       // angle step too small
                                   Spiral(0, 10, 0.1, 0.005, 0.005, 0, 1)}) {
        // The predicate and the writer are checked together, so that they cannot drift apart. A
        // refused spiral returns 1, unlike refused rings and radial strokes, which return 0.
        EXPECT_TRUE(SpiralRefused(p));
        EXPECT_EQ(WriteSpiralPath("OUT.TMP", 'K', -1, p), 1);
    }
    EXPECT_TRUE(Out().empty());
    EXPECT_EQ(WriteSpiralPath("MISSING.TMP", 'N', -1, Spiral(0, 10, 0.1, 1, 0, 0, 1)), 1);
}

// The angle step is fixed at 5 degrees, 72 steps a turn, and both depths default to 1 so that
// tests about radii can leave them out.
TRingParams Rings(double r0, double r1, double step, double z0 = 1, double z1 = 1) {
    TRingParams p;
    p.firstRadius = f32(r0);
    p.lastRadius = f32(r1);
    p.radiusStep = f32(step);
    p.angleStep = f32(5 * pi / 180);
    p.firstDepth = f32(z0);
    p.lastDepth = f32(z1);
    return p;
}

// The distinct radii of the ring points, in order of appearance.
std::vector<double> RingRadii(const Recs& out) {
    std::vector<double> radii;
    for (const TVectorRecord& r : out) {
        if (r.kind == 11) continue;
        // Rounding to 0.0001 keeps f32 noise from splitting one ring into several radii. A radius
        // is compared with the last one listed, not with the whole list.
        const double rr = std::round(Radius(r) * 1e4) / 1e4;
        if (radii.empty() || std::fabs(radii.back() - rr) > 1e-3) radii.push_back(rr);
    }
    return radii;
}

TEST_F(CirclePathsTest, RingRadiiLeaveNoGapWiderThanTheStep) {
    struct Case {
        double r0, r1, step;
        std::vector<double> radii;
    };
    // From 2 to 9 with step 2 needs 3.5 gaps, so 4 gaps of 1.75 are used. A first radius of 0 is
    // raised to half the step: 1.5 to 6 with step 3 gives two gaps of 2.25.
    for (const Case& c : {Case{2, 8, 2, {2, 4, 6, 8}}, Case{2, 9, 2, {2, 3.75, 5.5, 7.25, 9}},
                          Case{0, 6, 3, {1.5, 3.75, 6}}, Case{8, 2, 2, {8, 6, 4, 2}}}) {
        SCOPED_TRACE(c.r1);
        Fresh();
        ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 1, Rings(c.r0, c.r1, c.step)), 0);
        const std::vector<double> got = RingRadii(Out());
        ASSERT_EQ(got.size(), c.radii.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.radii[i], 1e-4);
    }
    // The fixed seed repeats the same 300 cases on each run. Steps start at 0.01, above the
    // refused 0.009.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> radius(0, 20), step(0.01, 5);
    for (int k = 0; k < 300; ++k) {
        const double r0 = radius(rng);
        const double r1 = radius(rng);
        const TRingParams p = Rings(r0, r1, step(rng));
        const i32 n = RingCount(p);
        // Must hold before the gap is computed, which divides by n - 1.
        ASSERT_GE(n, 2);
        const double first = std::max<double>(p.firstRadius, p.radiusStep / 2.0);
        EXPECT_LE(std::fabs(p.lastRadius - first) / (n - 1), p.radiusStep * (1 + 1e-6));
    }
}

// Radii 2, 4 and 6 take depths 1, 2 and 3, which is the line the check computes from the radius.
TEST_F(CirclePathsTest, RingsStepInDepthAndJoinAtAngleZero) {
    ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 1, Rings(2, 6, 2, 1, 3)), 0);
    const Recs out = Out();
    ASSERT_EQ(out[0].kind, 11);  // entry mode 0: the centre
    EXPECT_EQ(Radius(out[0]), 0.0);
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, 12);
        const double r = Radius(out[i]);
        EXPECT_NEAR(f32(out[i].value), 1.0 + (r - 2.0) / 2.0, 1e-4) << i;
    }
    // Each ring is one turn plus one point: 74 points of which the first
    // lies at angle 0.
    EXPECT_EQ(out.size(), 1u + 3 * 74);
}

TEST_F(CirclePathsTest, RingEntryModes) {
    TRingParams p = Rings(2, 6, 2, 2, 2);
    p.entryMode = 1;
    p.rampAngle = 45;
    p.rampDepth = 1;
    ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 1, p), 0);
    Recs out = Out();
    EXPECT_EQ(out[0].kind, 12);
    // The ramp begins at x = 1.5, inside the first ring of radius 2, and at depth 1, which is
    // rampDepth short of the ring's depth 2. It is a kind 12 record, so no move precedes it.
    EXPECT_NEAR(f32(out[0].x), 2 - 0.5, 1e-5);
    EXPECT_NEAR(f32(out[0].value), 1.0, 1e-5);
    Fresh();
    p.entryMode = 3;
    ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 1, p), 0);
    out = Out();
    int moves = 0;
    for (const TVectorRecord& r : out) moves += r.kind == 11;
    // Radii 2, 4 and 6 make three rings with a move each; a separate move to the centre would make
    // four.
    EXPECT_EQ(moves, 3);  // the entry move is the first ring's own
}

TEST_F(CirclePathsTest, RingsOfRadiusZeroAndTinyRingsAreCentrePoints) {
    ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 1, Rings(4, 0, 2)), 0);
    Recs out = Out();
    EXPECT_EQ(f32(out.back().x), 0.0f);
    EXPECT_EQ(f32(out.back().y), 0.0f);
    for (const TVectorRecord& r : out) EXPECT_FALSE(std::isnan(f32(r.x)) || std::isnan(f32(r.y)));
    // Rings too small for one arc of 0.025 mm are single points.
    Fresh();
    // The first radius is raised to half the step, 0.005, so the two points lie 0.002 apart and
    // both are kept.
    ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 0, Rings(0.0045, 0.003, 0.01)), 0);
    out = Out();
    ASSERT_EQ(out.size(), 3u);  // the centre move and one point per ring
    for (const TVectorRecord& r : out) EXPECT_TRUE(std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)));
    EXPECT_EQ(out[2].kind, 10);
    EXPECT_NEAR(f32(out[2].x), 0.003, 1e-6);
    // A line-to point within 0.001 of the last one is dropped.
    Fresh();
    // Here the points are at 0.005 and 0.0048, only 0.0002 apart, so the second is dropped and the
    // move and one point remain.
    ASSERT_EQ(WriteRingPath("OUT.TMP", -1, 0, Rings(0.0045, 0.0048, 0.01)), 0);
    EXPECT_EQ(Out().size(), 2u);
    // Refusals: equal radii, a step of 0.009 or less.
    Fresh();
    // The return value is 0 as for a written path, so the empty file checked at the end is what
    // shows the refusal.
    EXPECT_EQ(WriteRingPath("OUT.TMP", -1, 1, Rings(3, 3, 1)), 0);
    EXPECT_EQ(WriteRingPath("OUT.TMP", -1, 1, Rings(1, 3, 0.009)), 0);
    EXPECT_EQ(WriteRingPath("OUT.TMP", -1, 1, Rings(std::nan(""), 3, 1)), 0);
    EXPECT_TRUE(Out().empty());
}

TRadialParams Radial(double a, double b, double spacing, u8 lift = 0) {
    TRadialParams p;
    p.radiusA = f32(a);
    p.radiusB = f32(b);
    p.spacing = f32(spacing);
    p.depthA = 0.5f;
    p.depthB = 1.5f;
    p.lift = lift;
    return p;
}

TEST_F(CirclePathsTest, RadialStrokesAlternateAtEvenAngles) {
    // The circumference at radius 10 is 62.8, and spacing 2 fits into it 31.4 times, giving 31
    // strokes.
    ASSERT_EQ(RadialStrokeCount(Radial(2, 10, 2)), 31);
    ASSERT_EQ(WriteRadialPath("OUT.TMP", -1, 1, Radial(2, 10, 2)), 0);
    const Recs out = Out();
    ASSERT_EQ(out.size(), 1u + 2 * 31);
    EXPECT_EQ(out[0].kind, 11);
    for (int k = 0; k < 31; ++k) {
        // Stroke k ends at record 2k + 2: record 2 for the first stroke and 62, the last record,
        // for k = 30.
        const TVectorRecord& end = out[std::size_t(2 * k + 2)];
        const double a = k * 2 * pi / 31;
        const bool outward = k % 2 == 0;
        EXPECT_NEAR(Radius(end), outward ? 10 : 2, 1e-4) << k;
        EXPECT_NEAR(f32(end.value), outward ? 1.5 : 0.5, 1e-6);
        EXPECT_NEAR(std::remainder(std::atan2(f32(end.y), f32(end.x)) - a, 2 * pi), 0.0, 1e-5) << k;
    }
    Fresh();
    ASSERT_EQ(WriteRadialPath("OUT.TMP", -1, 1, Radial(2, 10, 2, 1)), 0);
    int moves = 0;
    for (const TVectorRecord& r : Out()) moves += r.kind == 11;
    // With lift set, each of the 31 strokes gets a move of its own.
    EXPECT_EQ(moves, 31);
}

TEST_F(CirclePathsTest, RadialRefusals) {
    // In turn: an end radius of 0, a spacing of 20 against a circumference of 6.3, strokes of no
    // length, and a spacing that is too small.
    for (const TRadialParams& p : {Radial(2, 0, 1), Radial(0.1, 1, 20), Radial(2, 2, 1), Radial(0, 5, 0.005)}) {
        EXPECT_LT(RadialStrokeCount(p), 1);
        EXPECT_EQ(WriteRadialPath("OUT.TMP", -1, 1, p), 0);
    }
    EXPECT_TRUE(Out().empty());
}

}  // namespace
}  // namespace quor::fake

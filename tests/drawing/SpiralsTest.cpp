// The spiral of the spiral command (estimate, radii, senses, closing
// circles, refused settings, the radius limit of limits centred on the
// origin) and the three helices of the clearing cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/SpiralCommand.h"
#include "drawing/Spirals.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using SpiralRecs = std::vector<TVectorRecord>;
constexpr double kSpiralPi = std::numbers::pi;
// The step the clearing cycles pass: 2 degrees as they round it.
constexpr double kCycleStep = 0.0349066;

// The centre is the origin, so the tests can read a point's radius straight from hypot(x, y). The
// step is in degrees and its sign gives the sense; 'J' and 'Y' both ask for the closing circle.
TSpiralSettings Spiral(f32 r0, f32 r1, f32 pitch, f32 step, u8 circle = 'N') {
    return TSpiralSettings{0, 0, r0, r1, pitch, 0, step, circle};
}

class SpiralsTest : public test::RunDirTest {
protected:
    // The file is emptied first, so after a refused write no records of an earlier spiral are read
    // back. Records are 13 bytes on disk and are copied in one block, which needs TVectorRecord to
    // have that same layout.
    SpiralRecs Written(const TSpiralSettings& s, bool ok = true) {
        WriteAll(RunPath("SPIRAL.TMP"), "");
        EXPECT_EQ(WriteSpiral(s, "SPIRAL.TMP", 0.0f), ok);
        const std::string b = ReadAll(RunPath("SPIRAL.TMP"));
        SpiralRecs r(b.size() / 13);
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
        return r;
    }
};

TEST_F(SpiralsTest, FiveTurnsOfThirtySixPointsFromTheCentre) {
    const TSpiralSettings s = Spiral(0, 10, 2, 10);
    // A radius gain of 10 at pitch 2 makes 5 turns, and 360 / 10 gives 36 points a turn, so 180.
    // At 13 bytes each that is 2340 bytes, about 0.002 MB.
    EXPECT_EQ(SpiralPointEstimate(s), 180);
    EXPECT_NEAR(SpiralSizeMb(180), 0.002, 0.0005);
    const SpiralRecs r = Written(s);
    ASSERT_EQ(r.size(), 180u);
    EXPECT_EQ(r[0].kind, 11);
    const double f = 10.0 * 2 / 360;  // radius gain per point
    for (std::size_t k = 1; k < r.size(); ++k) {
        EXPECT_EQ(r[k].kind, 10);
        EXPECT_NEAR(std::hypot(r[k].x, r[k].y), f * double(k), 1e-5) << k;
        const double a = std::atan2(r[k].y, r[k].x), want = std::remainder(double(k) * 10 * kSpiralPi / 180, 2 * kSpiralPi);
        // The difference is wrapped to half a turn either way, so angles on both sides of the jump
        // of atan2 at 180 degrees don't differ by a full turn.
        EXPECT_NEAR(std::remainder(a - want, 2 * kSpiralPi), 0.0, 1e-5) << k;
    }
}

TEST_F(SpiralsTest, SensesCirclesAndRefusedSettings) {
    // A negative step turns clockwise; a shrinking spiral with a circle
    // starts with the circle.
    const SpiralRecs cw = Written(Spiral(8, 2, 1, -6, 'J'));
    ASSERT_GT(cw.size(), 60u);
    const double first = std::atan2(cw[1].y, cw[1].x), second = std::atan2(cw[2].y, cw[2].x);
    EXPECT_NEAR(std::remainder(second - first, 2 * kSpiralPi), -6 * kSpiralPi / 180, 1e-5);
    // One step changes the radius by 6 / 360, so the circle lies at 7.9833 and not at 8. It takes
    // 360 / 6 = 60 points, after the move at index 0.
    for (std::size_t k = 1; k <= 60; ++k) EXPECT_NEAR(std::hypot(cw[k].x, cw[k].y), 8 - 6.0 / 360, 1e-4) << k;
    // The spiral stops one step short of the end radius, at about 2.0167.
    EXPECT_NEAR(std::hypot(cw.back().x, cw.back().y), 2 + 6.0 / 360, 1e-4);
    // A growing spiral ends with a full circle at its final radius.
    const SpiralRecs grown = Written(Spiral(1, 3, 1, 10, 'Y'));
    const std::size_t plain = Written(Spiral(1, 3, 1, 10)).size();
    // A full circle at 10 degrees is 36 points; one more is allowed for.
    EXPECT_GE(grown.size(), plain + 36);
    EXPECT_LE(grown.size(), plain + 37);
    // Equal radii without a circle: the start point only.
    EXPECT_EQ(SpiralPointEstimate(Spiral(4, 4, 1, 10)), 0);
    EXPECT_EQ(Written(Spiral(4, 4, 1, 10)).size(), 1u);
    // Steps that would never reach the end radius are refused.
    for (const TSpiralSettings& s : {Spiral(0, 10, 0, 10), Spiral(0, 10, 0.005f, 10), Spiral(0, 10, 1, 0.3f),
                                     Spiral(0, 10, 1, 0)})
        EXPECT_TRUE(Written(s, false).empty());
}

TEST_F(SpiralsTest, LimitsCentredOnTheOriginKeepTheRadii) {
    NewParamBlock();
    LayoutLimits.min.x = -50;
    LayoutLimits.min.y = -30;
    LayoutLimits.max.x = 50;
    LayoutLimits.max.y = 30;
    // The nearer limit decides: half of the y range is 30, half of the x range 50.
    EXPECT_FLOAT_EQ(SpiralRadiusLimit(), 30.0f);
    TSpiralSettings stored = Spiral(5, 25, 1, 5);
    StoreSpiralSettings(stored);
    const TSpiralSettings s = LoadSpiralSettings();
    EXPECT_FLOAT_EQ(s.centreX, 0.0f);
    EXPECT_FLOAT_EQ(s.centreY, 0.0f);
    EXPECT_FLOAT_EQ(s.startRadius, 5.0f);
    EXPECT_FLOAT_EQ(s.endRadius, 25.0f);
    // Both radii exceed the limit of 30: the start radius falls back to 0, while the end radius is
    // cut to 30.
    StoreSpiralSettings(Spiral(40, 80, 1, 5));
    EXPECT_FLOAT_EQ(LoadSpiralSettings().startRadius, 0.0f);
    EXPECT_FLOAT_EQ(LoadSpiralSettings().endRadius, 30.0f);
}

// The buffer b points into store, so a copy of this struct would still write to the original's
// records. Keep each one where it was made.
struct THelixBuffer {
    std::vector<TVectorRecord> store;
    TRecordBuffer b;
    explicit THelixBuffer(i32 capacity) : store(std::size_t(capacity)) {
        b.records = store.data();
        b.capacity = capacity;
    }
};

TEST(Helices, DescentAscentAndCentrePlunge) {
    THelixBuffer down(10000);
    ASSERT_TRUE(HelixDown(down.b, 1, 2, 5, 0, kCycleStep, 1, 3));
    // Three turns (depth 3 at pitch 1) of 180 points each. 540 steps of kCycleStep come to
    // 18.849564, just past 6 pi at 18.849556, so the points 0 to 539 fit and a further one
    // doesn't.
    ASSERT_EQ(down.b.count, 540);
    EXPECT_EQ(down.store[0].kind, 11);
    for (i32 k = 1; k < down.b.count; ++k) {
        const TVectorRecord& r = down.store[std::size_t(k)];
        EXPECT_EQ(r.kind, 12);
        EXPECT_NEAR(+r.value - down.store[std::size_t(k - 1)].value, 1.0 / 180, 1e-6);
        EXPECT_NEAR(std::hypot(r.x - 1, r.y - 2), 5.0, 1e-5);
        // Clockwise.
        const TVectorRecord& p = down.store[std::size_t(k - 1)];
        // The cross product of the two radius vectors about the centre is negative when the turn
        // from the earlier point to the later one is clockwise.
        EXPECT_LT((p.x - 1) * (r.y - 2) - (p.y - 2) * (r.x - 1), 0.0);
    }
    EXPECT_LE(+down.store[539].value, 3.0f);

    THelixBuffer both(10000);
    ASSERT_TRUE(HelixDownAndUp(both.b, 0, 0, 5, 0, kCycleStep, 1, 3));
    // The ascent begins by repeating the lowest point and ends one step before the start, so it
    // has one point fewer than the descent and its last value is still above 0.
    ASSERT_EQ(both.b.count, 540 + 539);
    EXPECT_FLOAT_EQ(+both.store[540].x, +both.store[539].x);
    EXPECT_FLOAT_EQ(+both.store[540].value, +both.store[539].value);
    EXPECT_GT(+both.store[std::size_t(both.b.count - 1)].value, 0.0f);

    THelixBuffer up(10000);
    ASSERT_TRUE(HelixUpFromCentre(up.b, 3, 4, 5, 0, kCycleStep, 1, 3));
    // The path starts at the centre, plunges there to the full depth, then goes out to the circle
    // at x = 3 + 5 and climbs until it has just passed 0, by less than one step of 1 / 180.
    EXPECT_FLOAT_EQ(+up.store[0].x, 3.0f);
    EXPECT_FLOAT_EQ(+up.store[1].value, 3.0f);
    EXPECT_FLOAT_EQ(+up.store[2].x, 8.0f);
    const TVectorRecord& last = up.store[std::size_t(up.b.count - 1)];
    EXPECT_LT(+last.value, 0.0f);
    EXPECT_GT(+last.value, -1.0f / 180);
}

TEST(Helices, FullBuffersAndRefusedSizes) {
    THelixBuffer full(10000);
    // Depth 100 at pitch 0.05 is 2000 turns or 360000 points. The helix fails once the 10000
    // records are used and leaves them in the buffer, whereas refused sizes set the count to 0.
    EXPECT_FALSE(HelixDown(full.b, 0, 0, 5, 0, kCycleStep, 0.05, 100));
    EXPECT_EQ(full.b.count, 10000);
    struct TCase {
        double radius, step, pitch, depth;
    };
    // Each row spoils one value. A NaN compares false with everything, so a check written as
    // radius < limit would let it through.
    const TCase refused[] = {{0.009, kCycleStep, 1, 3}, {5, 0.0015, 1, 3}, {5, kCycleStep, 0.009, 3},
                             {5, kCycleStep, 1, 0.009}, {NAN, kCycleStep, 1, 3}};
    for (const TCase& c : refused) {
        THelixBuffer b(100);
        // The nonzero count shows that a refusal resets it and doesn't merely leave it alone.
        b.b.count = 7;
        EXPECT_FALSE(HelixDown(b.b, 0, 0, c.radius, 0, c.step, c.pitch, c.depth));
        EXPECT_EQ(b.b.count, 0);
        EXPECT_FALSE(HelixUpFromCentre(b.b, 0, 0, c.radius, 0, c.step, c.pitch, c.depth));
        EXPECT_FALSE(HelixDownAndUp(b.b, 0, 0, c.radius, 0, c.step, c.pitch, c.depth));
    }
}

}  // namespace
}  // namespace quor

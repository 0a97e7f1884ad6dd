// The computations of line input: the readout over the four quadrants, the
// 15-degree raster, the end points of the relative and polar modes (with
// the inputs that give no point) and the tail of a long target file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/LineGeometry.h"
#include "drawing/DrawingFixture.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Records;

// The angle runs from -90 to 270, not from -180 to 180: the left half adds 180 to the arc tangent,
// so (-3, -4) reads 53.13 + 180 = 233.13. Values are rounded to three decimals without trailing
// zeros. For dx 0.0004 a plain arc tangent would read 89.989 instead of 90.
TEST(LineGeometry, ReadoutByQuadrant) {
    struct Case {
        f32 dx, dy;
        const char* text;
    } cases[] = {
        {3, 4, "dx=3 dy=4 R=5 Wi=53.13"},
        {1.25f, 0.5f, "dx=1.25 dy=0.5 R=1.346 Wi=21.801"},
        {-3, 4, "dx=-3 dy=4 R=5 Wi=126.87"},
        {3, -4, "dx=3 dy=-4 R=5 Wi=-53.13"},
        {-3, -4, "dx=-3 dy=-4 R=5 Wi=233.13"},
        {0.0004f, 2, "dx=0 dy=2 R=2 Wi=90"},  // |dx| < 0.001: straight up
        {0.0004f, -2, "dx=0 dy=-2 R=2 Wi=-90"},
        {5, 0, "dx=5 dy=0 R=5 Wi=0"},
    };
    for (const Case& c : cases) EXPECT_EQ(LineReadoutText(c.dx, c.dy), c.text) << c.dx << " " << c.dy;
}

TEST(LineGeometry, RasterOf15Degrees) {
    struct Case {
        double angle;  // degrees of the cursor from (10, 10), 20 mm away
        double want;
    } cases[] = {{37, 30}, {38, 45}, {52, 45}, {89.9, 90}, {-7, 0}, {172, 165}, {-100, -105}, {200, 195}};
    for (const Case& c : cases) {
        const double w = c.angle * M_PI / 180;
        f32 x = f32(10 + 20 * std::cos(w)), y = f32(10 + 20 * std::sin(w));
        RasterTo15Degrees(10, 10, x, y);
        // atan2 gives -165 where 195 is wanted; remainder folds the difference of -360 to 0. Only
        // the direction is compared, as the raster need not keep the distance of 20.
        EXPECT_NEAR(std::remainder(std::atan2(y - 10.0, x - 10.0) * 180 / M_PI - c.want, 360.0), 0, 1e-3) << c.angle;
    }
    // Nearly straight: the other axis is kept.
    f32 x = 10.005f, y = 30;
    RasterTo15Degrees(10, 10, x, y);
    // Compared exactly: x must be the start's own value, with no rest from a tangent or cosine.
    EXPECT_EQ(x, 10.0f);
}

// In the length modes the missing side comes from Pythagoras and its sign from the cursor: length
// 5 and dx 3 give dy 4, so y is 14 with the cursor above or level and 6 below. In the angle modes
// the angle sets the signs: 135 with dx 5 goes left to (5, 15).
TEST(LineGeometry, RelativeModes) {
    const TQ2RRecord from{11, 10, 10};
    using R = TRelativeResult;
    struct Case {
        i16 mode;
        double a, b;
        f32 cursorX, cursorY;
        // NoPoint means that no such point exists, OutOfRange that it lies too far away: at
        // 89.9999999 degrees a dx of 5 gives a dy of nearly 3e9.
        R result;
        f32 x, y;
    } cases[] = {
        {kRelDxDy, 10, -5, 0, 0, R::Point, 20, 5},
        {kRelPolar, 10, 90, 0, 0, R::Point, 10, 20},
        {kRelPolar15, 10, 52, 0, 0, R::Point, f32(10 + 10 * M_SQRT1_2), f32(10 + 10 * M_SQRT1_2)},
        {kRelLengthDx, 5, 3, 0, 20, R::Point, 13, 14},
        {kRelLengthDx, 5, 3, 0, 0, R::Point, 13, 6},    // cursor below: negative side
        {kRelLengthDx, 5, 3, 0, 10, R::Point, 13, 14},  // on the line: positive side
        {kRelLengthDy, 5, 4, 0, 0, R::Point, 7, 14},
        {kRelLengthDy, 5, 4, 10, 0, R::Point, 13, 14},
        {kRelLengthDx, 3, 3, 0, 20, R::NoPoint, 0, 0},
        {kRelLengthDy, 2, 3, 0, 20, R::NoPoint, 0, 0},
        {kRelAngleDx, 45, 5, 0, 0, R::Point, 15, 15},
        {kRelAngleDx, 135, 5, 0, 0, R::Point, 5, 15},
        {kRelAngleDx, -45, 5, 0, 0, R::Point, 15, 5},
        {kRelAngleDy, 225, 5, 0, 0, R::Point, 5, 5},
        {kRelAngleDx, 90, 5, 0, 0, R::NoPoint, 0, 0},
        {kRelAngleDx, 270, 5, 0, 0, R::NoPoint, 0, 0},
        {kRelAngleDx, -90, 5, 0, 0, R::NoPoint, 0, 0},
        {kRelAngleDy, 0, 5, 0, 0, R::NoPoint, 0, 0},
        {kRelAngleDy, 180, 5, 0, 0, R::NoPoint, 0, 0},
        {kRelAngleDy, 540, 5, 0, 0, R::NoPoint, 0, 0},
        {kRelAngleDx, 89.9999999, 5, 0, 0, R::OutOfRange, 0, 0},
        {kRelDxDy, 999995, 0, 0, 0, R::OutOfRange, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.a << " " << c.b);
        // The preset -1 is not an expected coordinate of any case, so it shows whether a refused
        // input wrote to the result.
        TQ2RRecord to{10, -1, -1};
        const R r = RelativeLinePoint(c.mode, from, c.a, c.b, TQ2RRecord{0, c.cursorX, c.cursorY}, to);
        EXPECT_EQ(r, c.result);
        if (r == R::Point) {
            EXPECT_NEAR(to.x, c.x, 1e-4);
            EXPECT_NEAR(to.y, c.y, 1e-4);
        } else {
            EXPECT_EQ(f32(to.x), -1.0f);  // untouched
        }
    }
}

// The limit itself is already refused and holds for both signs. NaN needs care: it compares false
// with every number, so a check that refuses only values above the limit would let it pass.
TEST(LineGeometry, UsableCoordinates) {
    EXPECT_TRUE(CoordinateUsable(999999.9));
    EXPECT_FALSE(CoordinateUsable(1000000));
    EXPECT_FALSE(CoordinateUsable(-1e7));
    EXPECT_FALSE(CoordinateUsable(std::nan("")));
    EXPECT_FALSE(CoordinateUsable(INFINITY));
}

class TargetTailTest : public test::RunDirTest {};

TEST_F(TargetTailTest, FindsTheStartOfALongContourAndNoneWithoutMoveTo) {
    // A short contour, then one of 6,000 records: its move-to lies more than
    // 5,000 records back.
    Records r = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2), MakeRecord(11, 30, 40)};
    // Adds 5,999 records to the three above, 6,002 in all, with the last move-to at index 2.
    for (int i = 1; i < 6000; ++i) r.push_back(MakeRecord(10, 30 + i * 0.01f, 40));
    test::WriteRecords(RunPath("LONG.TMP"), r);
    const TTargetTail t = ReadTail(RunPath("LONG.TMP"), 13);
    EXPECT_EQ(t.count, 6002);
    // The index counts from the start of the file, and the earlier move-to at index 0 must not be
    // taken.
    EXPECT_EQ(t.startIndex, 2);
    EXPECT_EQ(t.start.kind, 11);
    EXPECT_EQ(f32(t.start.x), 30.0f);
    EXPECT_EQ(t.last.kind, 10);
    EXPECT_EQ(f32(t.last.x), f32(r.back().x));

    test::WriteRecords(RunPath("NOMOVE.TMP"), {MakeRecord(10, 5, 5), MakeRecord(10, 6, 6)});
    const TTargetTail none = ReadTail(RunPath("NOMOVE.TMP"), 13);
    EXPECT_EQ(none.count, 2);
    // Index 0 would be a valid start, so -1 stands for none; count is still the real number of
    // records.
    EXPECT_EQ(none.startIndex, -1);
    EXPECT_EQ(none.start.kind, 0);

    // A file that doesn't exist reads as an empty one, with kind 0 in the last record.
    const TTargetTail empty = ReadTail(RunPath("MISSING.TMP"), 13);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.last.kind, 0);
}

}  // namespace
}  // namespace quor

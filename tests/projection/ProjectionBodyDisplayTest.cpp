// The arc points of the body sketches: segments of about 5 pixels (at most
// 28 a radian), a short arc as its middle and end point, the centre back
// along the start angle, the y offsets turned by the y factor.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/view/View.h"
#include "projection/ProjectionBodyDisplay.h"

namespace quor {
namespace {

TEST(ProjectionBodyDisplay, ArcPointsFollowTheScaleAndTheSweep) {
    const f32 was = ViewScaleX;
    const f64 pi = std::numbers::pi;
    struct Case {
        f32 scale, radius;
        f64 start, sweep;
        i32 yFactor, count;
        gfx::Point end;
    } cases[] = {
        {1.0f, 50.0f, 0.0, pi / 2, 1, 16, {50, 150}},      // h = 10: 16 parts
        {1.0f, 50.0f, 0.0, -pi / 2, -1, 16, {50, 150}},    // the other way, y turned
        {2.0f, 200.0f, pi, pi, 1, 88, {900, 100}},         // 400 px: 28 a radian
        {1.0f, 5.0f, 0.0, pi / 2, 1, 2, {95, 105}},        // 2 parts: middle and end
    };
    for (const Case& c : cases) {
        ViewScaleX = c.scale;
        std::vector<gfx::Point> pts;
        i32 count = 0;
        const i32 x = 100, y = 100;
        AppendArcPoints(x, y, pts, c.radius, c.start, c.sweep, c.yFactor, count);
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(count, c.count);
        ASSERT_EQ(i32(pts.size()), count);
        EXPECT_EQ(pts.back().x, c.end.x);
        EXPECT_EQ(pts.back().y, c.end.y);
        // Every point on the circle about the centre.
        const f64 r = f64(c.radius) * c.scale;
        const f64 cx = x - std::round(r * std::cos(c.start)), cy = y - std::round(c.yFactor * r * std::sin(c.start));
        for (const gfx::Point& p : pts) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1.0);
    }
    ViewScaleX = was;
}

}  // namespace
}  // namespace quor

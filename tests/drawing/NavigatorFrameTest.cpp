// The overview navigator's frame: the start frame, paging through the work
// area both ways with wrap-around, and the limits of "+" and "-".
#include <gtest/gtest.h>

#include "drawing/NavigatorFrame.h"

namespace quor {
namespace {

// 300 x 200 mm: frames of 100 x 100 give three columns and two rows.
const TNavArea kArea{0, 0, 300, 200};

TEST(NavigatorFrame, StartFrameIsTheViewUnlessItCoversMostOfTheArea) {
    struct Case {
        f32 x0, y0, x1, y1;
        TNavFrame want;
    } cases[] = {
        {10, 20, 110, 120, {60, 70, 50, 50}},   // a small view: itself
        {0, 0, 241, 50, {60, 160, 60, 40}},     // wider than 0.8: top-left 1/2.5
        {0, 0, 50, 161, {60, 160, 60, 40}},     // higher than 0.8
        {0, 0, 240, 160, {120, 80, 120, 80}},   // exactly 0.8: kept
    };
    for (const Case& c : cases) {
        const TNavFrame f = NavigatorStartFrame(kArea, c.x0, c.y0, c.x1, c.y1);
        EXPECT_FLOAT_EQ(f.cx, c.want.cx) << c.x1;
        EXPECT_FLOAT_EQ(f.cy, c.want.cy) << c.x1;
        EXPECT_FLOAT_EQ(f.hw, c.want.hw) << c.x1;
        EXPECT_FLOAT_EQ(f.hh, c.want.hh) << c.x1;
    }
}

TEST(NavigatorFrame, PagingVisitsEveryFrameInReadingOrderAndWrapsBothWays) {
    const f32 order[6][2] = {{50, 150}, {150, 150}, {250, 150}, {50, 50}, {150, 50}, {250, 50}};
    TNavFrame f{50, 150, 50, 50};
    for (int step = 1; step <= 12; ++step) {
        NavigatorNextFrame(kArea, f);
        EXPECT_FLOAT_EQ(f.cx, order[step % 6][0]) << step;
        EXPECT_FLOAT_EQ(f.cy, order[step % 6][1]) << step;
    }
    // Back from the first frame: the last one, then on backwards.
    for (int step = 1; step <= 12; ++step) {
        NavigatorPrevFrame(kArea, f);
        EXPECT_FLOAT_EQ(f.cx, order[(12 - step) % 6][0]) << step;
        EXPECT_FLOAT_EQ(f.cy, order[(12 - step) % 6][1]) << step;
    }
    EXPECT_FLOAT_EQ(f.hw, 50);
    EXPECT_FLOAT_EQ(f.hh, 50);
}

TEST(NavigatorFrame, PlusStopsAtTwiceTheAreaAndMinusAtOneTwentieth) {
    TNavFrame f{150, 100, 50, 50};
    for (int i = 0; i < 100; ++i) NavigatorGrowFrame(kArea, f);
    EXPECT_FLOAT_EQ(f.hw, 300);
    EXPECT_FLOAT_EQ(f.hh, 200);
    for (int i = 0; i < 100; ++i) NavigatorShrinkFrame(kArea, f);
    EXPECT_FLOAT_EQ(f.hw, 7.5f);
    EXPECT_FLOAT_EQ(f.hh, 5);
    EXPECT_FLOAT_EQ(f.cx, 150);
    EXPECT_FLOAT_EQ(f.cy, 100);
}

}  // namespace
}  // namespace quor

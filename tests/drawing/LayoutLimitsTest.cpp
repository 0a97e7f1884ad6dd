#include "drawing/LayoutLimits.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TExtent2D Box(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D b{};
    b.min.kind = 1;
    b.min.x = x0;
    b.min.y = y0;
    b.max.kind = 5;
    b.max.x = x1;
    b.max.y = y1;
    return b;
}

TEST(LayoutLimits, ZeroPointCodeOverTheNinePointsAndNone) {
    struct Case {
        f32 x0, y0, x1, y1;
        int code;
    } cases[] = {
        {0, 0, 100, 50, 76},         {-50, 0, 50, 30, 90},       {-100, 0, 0, 50, 82},
        {0, -25, 100, 25, 140},      {-50, -25, 50, 25, 154},    {-100, -25, 0, 25, 146},
        {0, -50, 100, 0, 204},       {-50, -50, 50, 0, 218},     {-100, -50, 0, 0, 210},
        {10, 0, 100, 50, 0},         {0, 10, 100, 50, 0},        {0.0005f, 0, 100, 50, 76},
        // A box whose minimum lies at the origin counts as left, though its centre does too.
        {0, 0, 0, 0, 76},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeroPointCodeOf(Box(c.x0, c.y0, c.x1, c.y1)), c.code) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
}

}  // namespace
}  // namespace quor

// Command 9's intersection of the lines through two segments: the
// parameters along both, the point, the mark, and parallel lines.
#include <gtest/gtest.h>

#include <string>

#include "projection/SegmentIntersectionCommand.h"

namespace quor {
namespace {

TEST(SegmentIntersection, ParametersPointAndMark) {
    struct Case {
        const char* what;
        // Start and end of the first segment, then of the second, as x, y pairs.
        f64 p[8];
        bool shown;
        // Fractions along the two lines, free to leave 0..1: in the second row v = 5 gives x = 5,
        // and w = 2 gives y = -2 + 2 * 1 = 0.
        f64 v, w;
        // The plus also stands at v = -3, so it does not mean that the point lies on both
        // segments.
        const char* mark;
    } cases[] = {
        {"crossing in both middles", {0, 0, 10, 0, 5, -5, 5, 5}, true, 0.5, 0.5, "  +SP"},
        {"beyond the ends of both", {0, 0, 1, 0, 5, -2, 5, -1}, true, 5, 2, "  -SP"},
        {"before the start of the first", {0, 0, 1, 0, -3, -1, -3, 1}, true, -3, 0.5, "  +SP"},
        {"parallel", {0, 0, 1, 0, 0, 1, 5, 1}, false, 0, 0, ""},
        {"identical", {0, 0, 1, 1, 2, 2, 3, 3}, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSegmentIntersection r =
            SegmentIntersectionOf(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        EXPECT_EQ(r.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(r.v, c.v, 1e-9);
        EXPECT_NEAR(r.w, c.w, 1e-9);
        // Each mark is five characters with its two blanks; a shorter text would make substr
        // throw.
        EXPECT_EQ(r.text.substr(r.text.size() - 5), c.mark);
        EXPECT_EQ(r.text.substr(0, 3), "nn=");
        EXPECT_NEAR(r.x, c.p[0] + c.v * (c.p[2] - c.p[0]), 1e-9);
        EXPECT_NEAR(r.y, c.p[1] + c.v * (c.p[3] - c.p[1]), 1e-9);
    }
}

}  // namespace
}  // namespace quor

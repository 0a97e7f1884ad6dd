// The tangent kernels: tangents from points to a polygonal circle touch its
// hull (shapely), a point inside has none, the first of equal candidates
// wins, the split starts a contour at the touching vertex, and the common
// tangent of two circles settles in two rounds on the picked side.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "commands/Tangents.h"
#include "support/Fixture.h"
#include "TurningFixtures.h"

namespace quor {
namespace {

constexpr double kTangentPi = 3.14159265358979323846;

TTangentContour Circle(f32 cx, f32 cy, f32 r, int n) {
    TTangentContour c;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kTangentPi * (i % n) / n;
        c.push_back(MakeRecord(i == 0 ? 11 : 10, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))));
    }
    return c;
}

class Tangents : public test::RunDirTest {};

TEST_F(Tangents, FromPointsTheLineTouchesTheHull) {
    const TTangentContour c = Circle(10, 5, 4, 36);
    const TVectorRecord centre = TangentContourCentre(c);
    EXPECT_NEAR(+centre.x, 10, 1e-5);
    EXPECT_NEAR(+centre.y, 5, 1e-5);
    // Points all round the circle (the centre right and left of them, so
    // both angle ranges are met), each with a pick on either side.
    std::ostringstream q;
    int asked = 0;
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * kTangentPi * k / 12 + 0.1;
        const TVectorRecord from = MakeRecord(11, f32(10 + 15 * std::cos(a)), f32(5 + 15 * std::sin(a)));
        for (int s : {-1, 1}) {
            // The pick point: on the circle, a quarter turn from the
            // direction to the point, on one side.
            const double b = a + s * kTangentPi / 2;
            const TVectorRecord side = MakeRecord(10, f32(10 + 4 * std::cos(b)), f32(5 + 4 * std::sin(b)));
            i32 index = -1;
            TVectorRecord v{};
            ASSERT_TRUE(FindTangentVertex(c, from, side, centre, index, v)) << k << " " << s;
            ASSERT_GE(index, 0);
            // The touching vertex lies on the pick's side of the line to
            // the centre.
            const double cross = (centre.x - from.x) * (v.y - from.y) - (centre.y - from.y) * (v.x - from.x);
            const double pickCross =
                (centre.x - from.x) * (side.y - from.y) - (centre.y - from.y) * (side.x - from.x);
            EXPECT_EQ(cross > 0, pickCross > 0) << k;
            q << from.x << ' ' << from.y << ' ' << v.x << ' ' << v.y;
            for (const TVectorRecord& r : c) q << ' ' << r.x << ' ' << r.y;
            q << '\n';
            ++asked;
        }
    }
    const std::string answer = test::RunTurningOracle(RunDir(), "side", q.str());
    std::string all;
    for (int i = 0; i < asked; ++i) all += "1\n";
    EXPECT_EQ(answer, all) << q.str();
}

TEST_F(Tangents, NoTangentFromInsideOrWithoutAVertexOnTheSide) {
    const TTangentContour c = Circle(0, 0, 5, 24);
    const TVectorRecord centre = TangentContourCentre(c);
    i32 index = 7;
    TVectorRecord v = MakeRecord(10, 1, 1);
    // Inside the closed circle: no tangent (and no record 0 taken).
    EXPECT_FALSE(FindTangentVertex(c, MakeRecord(11, 1, 1), MakeRecord(10, 5, 0), centre, index, v));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(v.kind, 0);
    // An open straight contour seen along its own line: nothing lies off it.
    const TTangentContour line = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0)};
    EXPECT_FALSE(FindTangentVertex(line, MakeRecord(11, -5, 0), MakeRecord(10, 5, 3), TangentContourCentre(line),
                                   index, v));
    // The same line seen from above: its end on the picked side.
    ASSERT_TRUE(FindTangentVertex(line, MakeRecord(11, 5, 5), MakeRecord(10, 9, 0), TangentContourCentre(line),
                                  index, v));
    EXPECT_EQ(index, 1);
}

TEST_F(Tangents, FirstOfEqualCandidatesAndTheSplit) {
    // Two records on the outermost ray from the point: the first wins.
    const TTangentContour c = {MakeRecord(11, 10, 0), MakeRecord(10, 10, 5), MakeRecord(10, 5, 5),
                               MakeRecord(10, 10, 10)};
    i32 index = -1;
    TVectorRecord v{};
    ASSERT_TRUE(FindTangentVertex(c, MakeRecord(11, 0, 0), MakeRecord(10, 5, 8), TangentContourCentre(c), index, v));
    EXPECT_EQ(index, 2);
    const TTangentContour split = SplitContourAtVertex(c, index);
    ASSERT_EQ(split.size(), c.size() + 1);
    EXPECT_EQ(split[2].kind, 10);
    EXPECT_EQ(split[3].kind, 11);
    EXPECT_EQ(+split[3].x, 5);
    EXPECT_EQ(+split[3].y, 5);
    EXPECT_EQ(+split[3].value, 0);
    EXPECT_EQ(+split[4].y, 10);
    // The first record touching: nothing to split.
    EXPECT_EQ(SplitContourAtVertex(c, 0).size(), c.size());
}

TEST_F(Tangents, TwoEqualCirclesSettleOnThePickedSide) {
    const TTangentContour a = Circle(0, 0, 5, 36), b = Circle(20, 0, 5, 36);
    for (int s : {1, -1}) {
        SCOPED_TRACE(s);
        TCommonTangent t;
        ASSERT_TRUE(FindCommonTangent(a, b, MakeRecord(11, 0, f32(5 * s)), MakeRecord(11, 20, f32(5 * s)), t));
        EXPECT_LE(t.rounds, 2);
        // The outermost vertices on the picked side: the tops (bottoms).
        EXPECT_NEAR(+t.vertex1.x, 0, 1e-4);
        EXPECT_NEAR(+t.vertex1.y, 5 * s, 1e-4);
        EXPECT_NEAR(+t.vertex2.x, 20, 1e-4);
        EXPECT_NEAR(+t.vertex2.y, 5 * s, 1e-4);
    }
}

}  // namespace
}  // namespace quor

// The helpers of the property cycles on work files: hole centres of a drill
// point and of a circle, the contour walk, closed paths and turn sense; the
// offset of one closed contour on both sides for both turn senses; and
// helical bores too deep for a fixed helix buffer written whole.
#include <gtest/gtest.h>

#include <cmath>

#include "VectorFileTest.h"
#include "cycles/PropertyCycles.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"

namespace quor::test {
namespace {

using PropertyCyclesTest = VectorFileTest;

Records PcSquare(f32 x, f32 y, f32 s, bool ccw) {
    Records r = {MakeRecord(11, x, y), MakeRecord(10, x + s, y), MakeRecord(10, x + s, y + s),
                 MakeRecord(10, x, y + s), MakeRecord(10, x, y)};
    if (!ccw) std::swap(r[1], r[3]);
    return r;
}
Records PcCircle(f32 cx, f32 cy, f32 rad) {
    Records c;
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2 * 3.14159265358979 / 72;
        c.push_back(MakeRecord(k == 0 ? 11 : 10, f32(cx + rad * std::cos(a)), f32(cy + rad * std::sin(a))));
    }
    c.back().x = c.front().x;
    c.back().y = c.front().y;
    return c;
}
Records operator+(Records a, const Records& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PropertyCyclesTest, HoleCentresAndTheContourWalk) {
    // A drill point: kind 10 at the point; a circle of diameter 6: kind 12
    // at its centre with z = 3 (twice it is the diameter).
    Write("VekAR1.TMP", {MakeRecord(11, 4, 5), MakeRecord(10, 4.0005f, 5)});
    TVectorRecord c{};
    HoleCentreOfSelection("VekAR1.TMP", c);
    EXPECT_EQ(c.kind, 10);
    EXPECT_FLOAT_EQ(c.x, 4);
    Write("VekAR1.TMP", PcCircle(20, 30, 3));
    HoleCentreOfSelection("VekAR1.TMP", c);
    EXPECT_EQ(c.kind, 12);
    EXPECT_NEAR(c.x, 20, 1e-4);
    EXPECT_NEAR(c.y, 30, 1e-4);
    EXPECT_NEAR(2 * c.value, 6, 1e-3);

    // Three contours: the centre of each in turn, then the end (-1); the
    // copy walk hands over each contour whole.
    const Records all = PcSquare(0, 0, 10, true) + PcCircle(50, 50, 1.45f) + PcSquare(100, 0, 4, false);
    Write("VekAR1.TMP", all);
    const double want[3][2] = {{5, 5}, {50, 50}, {102, 2}};
    i32 pos = 0;
    for (const auto& w : want) {
        ASSERT_GE(pos, 0);
        NextContourCentre("VekAR1.TMP", pos, c);
        EXPECT_EQ(c.kind, 10);
        EXPECT_NEAR(c.x, w[0], 1e-3);
        EXPECT_NEAR(c.y, w[1], 1e-3);
    }
    EXPECT_EQ(pos, -1);
    pos = 0;
    i32 count = 0;
    for (const i32 n : {5, 73, 5}) {
        CopyNextContour("VekAR1.TMP", "VekAR4.TMP", pos, count);
        EXPECT_EQ(count, n);
        EXPECT_EQ(i32(Read("VekAR4.TMP").size()), n);
    }
    EXPECT_EQ(pos, -1);

    // Turn sense and closed paths.
    EXPECT_FALSE(ContoursTurnOneWay("VekAR1.TMP"));
    Write("VekAR3.TMP", PcSquare(0, 0, 10, true) + PcSquare(20, 0, 5, true));
    EXPECT_TRUE(ContoursTurnOneWay("VekAR3.TMP"));
    Write("VekAR3.TMP", PcSquare(0, 0, 10, false));
    EXPECT_TRUE(FileIsClosedPath("VekAR3.TMP"));
    Write("VekAR3.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5)});
    EXPECT_FALSE(FileIsClosedPath("VekAR3.TMP"));
    EXPECT_NE(FirstContourOrientation("VekAR1.TMP"), [&] {
        Write("VekAR3.TMP", PcSquare(0, 0, 10, false));
        return FirstContourOrientation("VekAR3.TMP");
    }());
}

// Every vertex of the offset of a 20 mm square lies 1.5 mm from it (round
// outside corners within 0.02 mm beyond the arc), on the side the sign and
// the square's turn sense give: the two signs are the two sides for either
// sense.
TEST_F(PropertyCyclesTest, OffsetOfOneClosedContourOnEitherSide) {
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    for (const bool ccw : {true, false}) {
        bool insideFor[2] = {};
        for (const int sign : {1, -1}) {
            SCOPED_TRACE(std::string(ccw ? "ccw " : "cw ") + std::to_string(sign));
            Write("VekAR1.TMP", PcSquare(10, 10, 20, ccw));
            ASSERT_TRUE(OffsetClosedContour("VekAR1.TMP", f32(1.5 * sign)));
            const Records out = Read("VekAR10.TMP");
            ASSERT_GE(out.size(), 5u);
            int inside = 0, outside = 0;
            for (const TVectorRecord& r : out) {
                if (r.kind != 10 && r.kind != 11) continue;
                const double dx = std::max({10.0 - r.x, 0.0, r.x - 30.0});
                const double dy = std::max({10.0 - r.y, 0.0, r.y - 30.0});
                if (dx == 0 && dy == 0) {
                    ++inside;
                    const double d = std::min({r.x - 10.0, 30.0 - r.x, r.y - 10.0, 30.0 - r.y});
                    EXPECT_NEAR(d, 1.5, 0.005) << +r.x << " " << +r.y;
                } else {
                    ++outside;
                    // Round corners are polygons about the arc: their
                    // vertices lie a little outside it, never inside.
                    const double d = std::hypot(dx, dy);
                    if (dx == 0 || dy == 0) {
                        EXPECT_NEAR(d, 1.5, 0.005) << +r.x << " " << +r.y;
                    } else {
                        EXPECT_TRUE(d > 1.495 && d < 1.52) << d << " at " << +r.x << " " << +r.y;
                    }
                }
            }
            EXPECT_TRUE(inside == 0 || outside == 0);
            insideFor[sign > 0] = inside > 0;
        }
        EXPECT_NE(insideFor[0], insideFor[1]);
    }
}

// A 6 mm deep bore at a pitch of 0.1 (60 turns of 180 points) is written
// whole for each helix kind: every point on the helix radius, the depth
// falling by the pitch per turn, down to the full depth.
TEST_F(PropertyCyclesTest, DeepHelicalBoresAreWrittenWhole) {
    const std::vector<TVectorRecord> centres = {MakeRecord(10, 40, 20), MakeRecord(10, 60, 20)};
    for (const int entry : {6, 7, 8, 9}) {
        SCOPED_TRACE(entry);
        Write("VekAR2.TMP", {});
        ASSERT_TRUE(AppendHelicalBores(entry, centres, 2.0f, 0.1f, 6.0f));
        const Records out = Read("VekAR2.TMP");
        ASSERT_GT(out.size(), 2u * 60 * 180);
        double deepest = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const TVectorRecord& r = out[i];
            const double cx = r.x < 50 ? 40 : 60;
            const double rad = std::hypot(r.x - cx, r.y - 20);
            EXPECT_TRUE(rad < 1e-3 || std::fabs(rad - 2.0) < 1e-3) << i << " " << rad;
            if (r.kind == 12) deepest = std::max(deepest, double(r.value));
            // Along the helix the depth grows by 0.1 per turn: 2 degrees a step.
            if (entry == 6 && i > 1 && r.kind == 12 && out[i - 1].kind == 12 && rad > 1 && r.value < 5.99f) {
                EXPECT_NEAR(r.value - out[i - 1].value, 0.1 / 180, 1e-4) << i;
            }
        }
        EXPECT_NEAR(deepest, 6.0, 1e-3);
    }
}

}  // namespace
}  // namespace quor::test

// Trochoid loops: loops along a segment (centres on it, the last on its
// end), side modes shifting the loops by one radius, the appended loops and
// their extent, the guards against steps that would never end or overrun,
// the first loop of a stretch kept to its start's size;
// and swept outlines compared with shapely's buffer of the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ClippingOracle.h"
#include "VectorFileTest.h"
#include "cycles/TrochoidLoops.h"
#include "foundation/base/CamState.h"

namespace quor::test {
namespace {

using TrochoidLoopsTest = VectorFileTest;

// The centres of the full-circle loops (n + 1 points each) after the
// first `skip` records.
std::vector<TClipXY> LoopCentres(const Records& out, std::size_t skip, std::size_t perLoop) {
    std::vector<TClipXY> c;
    for (std::size_t at = skip; at + perLoop <= out.size(); at += perLoop) {
        double x = 0, y = 0;
        for (std::size_t i = 0; i + 1 < perLoop; ++i) {
            x += out[at + i].x;
            y += out[at + i].y;
        }
        c.push_back({x / double(perLoop - 1), y / double(perLoop - 1)});
    }
    return c;
}

TEST_F(TrochoidLoopsTest, LoopsAlongASegmentSitOnItEveryStep) {
    // 10 mm at 30 degrees, step 1, radius 0.5: a move-to, the start circle,
    // then ten circles, the last centred on the end.
    const double a = 30 * kPi / 180;
    const TVectorRecord s = MakeRecord(11, 2, 3, 0.5f), e = MakeRecord(10, f32(2 + 10 * std::cos(a)), f32(3 + 10 * std::sin(a)), 0.5f);
    Records out;
    i32 n = 0;
    TrochoidLoopsAlongSegment(s, e, true, 1.0f, 1.0f, tsCircle, out, n, -1);
    ASSERT_EQ(n, 1 + 11 * 101);
    EXPECT_EQ(out[0].kind, 11);
    const std::vector<TClipXY> c = LoopCentres(out, 1, 101);
    ASSERT_EQ(c.size(), 11u);
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_NEAR(c[i].x, 2 + double(i) * std::cos(a), 1e-3) << i;
        EXPECT_NEAR(c[i].y, 3 + double(i) * std::sin(a), 1e-3) << i;
    }
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].kind, 10);
    // Steps that would never end, and segments too short for a step.
    for (f32 step : {0.0f, -1.0f, std::nanf("")}) {
        TrochoidLoopsAlongSegment(s, e, true, 1.0f, step, tsCircle, out, n, -1);
        EXPECT_EQ(n, 0);
    }
    TrochoidLoopsAlongSegment(s, s, true, 1.0f, 1.0f, tsCircle, out, n, -1);
    EXPECT_EQ(n, 1 + 101);
}

TEST_F(TrochoidLoopsTest, SideModesShiftTheLoopsByOneRadius) {
    const Records path = {MakeRecord(11, 0, 0, 1), MakeRecord(10, 10, 0, 1), MakeRecord(10, 10, 10, 1)};
    Records mid, left, right;
    i32 n0 = 0, n1 = 0, n2 = 0;
    TrochoidLoopsFixedRadius(path.data(), 3, mid, n0, 0.8f, 1.0f, 50, true, tsCircle, -1);
    TrochoidLoopsFixedRadius(path.data(), 3, left, n1, 0.8f, 1.0f, 50, true, tsCircle | (kTrochoidSideLeft << 8), -1);
    TrochoidLoopsFixedRadius(path.data(), 3, right, n2, 0.8f, 1.0f, 50, true, tsCircle | (kTrochoidSideRight << 8), -1);
    ASSERT_EQ(n0, n1);
    ASSERT_EQ(n0, n2);
    // A loop at the start and one every step along both legs.
    EXPECT_EQ(n0, 1 + 21 * 51);
    for (i32 i = 1; i < n0; ++i) {
        // Along the first leg (y = 0, travel +x) left is +y; along the
        // second (travel +y) left is -x.
        const bool firstLeg = i < 1 + 11 * 51;
        const double lx = firstLeg ? 0 : -0.8, ly = firstLeg ? 0.8 : 0;
        EXPECT_NEAR(left[std::size_t(i)].x - mid[std::size_t(i)].x, lx, 1e-4);
        EXPECT_NEAR(left[std::size_t(i)].y - mid[std::size_t(i)].y, ly, 1e-4);
        EXPECT_NEAR(right[std::size_t(i)].x - mid[std::size_t(i)].x, -lx, 1e-4);
        EXPECT_NEAR(right[std::size_t(i)].y - mid[std::size_t(i)].y, -ly, 1e-4);
    }
    // The radius along the path: loops come closer where it grows.
    const Records grow = {MakeRecord(11, 0, 0, 1), MakeRecord(10, 20, 0, 3)};
    Records g;
    i32 ng = 0;
    TrochoidLoopsAlongPaths(grow.data(), 2, g, ng, 1.0f, 1.0f, 50, true, tsCircle, -1);
    const std::vector<TClipXY> c = LoopCentres(g, 1, 51);
    ASSERT_GT(c.size(), 3u);
    EXPECT_NEAR(c[2].x - c[1].x, 1.0 - 0.1 * 0.68, 1e-3);
    // A radius growing so steeply that the step would vanish keeps a tenth
    // of the base step; the output never passes its limit.
    const Records steep = {MakeRecord(11, 0, 0, 1), MakeRecord(10, 1000, 0, 100000)};
    CamError = 0;
    TrochoidLoopsAlongPaths(steep.data(), 2, g, ng, 1.0f, 1.0f, 50, true, tsCircle, -1);
    EXPECT_LE(ng, kTrochoidOutputLimit);
    EXPECT_EQ(CamError, 2);
    CamError = 0;
}

TEST_F(TrochoidLoopsTest, StretchStartsKeepTheirOwnLoopSize) {
    // The walk sizes a stretch's first loop by the next record; the copy
    // with a record 0.001 along the first segment keeps it to the start's
    // own size. A first segment of 0.002 or less is left as it is.
    struct Case {
        const char* name;
        Records path;
        std::size_t added;
        double firstRadius;  // of the loop about the first start
    };
    const Case cases[] = {
        {"small start", {MakeRecord(11, 0, 0, 0.2f), MakeRecord(10, 10, 0, 3)}, 1, 0.2},
        {"two stretches",
         {MakeRecord(11, 0, 0, 0.5f), MakeRecord(10, 0, 10, 2), MakeRecord(11, 5, 0, 1), MakeRecord(12, 5, 8, 4)},
         2,
         0.5},
        {"short first segment",
         {MakeRecord(11, 0, 0, 0.2f), MakeRecord(10, 0.0015f, 0, 3), MakeRecord(10, 10, 0, 3)},
         0,
         3.0},
        {"moves alone", {MakeRecord(11, 0, 0, 1), MakeRecord(11, 5, 5, 1)}, 0, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Records copy = WithTrochoidStartSizes(k.path);
        ASSERT_EQ(copy.size(), k.path.size() + k.added);
        // The records of the path in order, each inserted one 0.001 along
        // the first segment of its stretch with the size there.
        std::size_t at = 0;
        for (std::size_t i = 0; i < copy.size(); ++i) {
            const TVectorRecord& c = copy[i];
            if (at < k.path.size() && c.kind == k.path[at].kind && c.x == k.path[at].x && c.y == k.path[at].y) {
                ++at;
                continue;
            }
            ASSERT_TRUE(at >= 1 && at < k.path.size() && k.path[at - 1].kind == 11) << i;
            const TVectorRecord &s = k.path[at - 1], &e = k.path[at];
            const double len = std::hypot(double(e.x) - s.x, double(e.y) - s.y);
            EXPECT_EQ(c.kind, 12);
            EXPECT_NEAR(std::hypot(double(c.x) - s.x, double(c.y) - s.y), 1e-3, 1e-5);
            EXPECT_NEAR(c.value, s.value + 1e-3 / len * (double(e.value) - s.value), 1e-5);
        }
        EXPECT_EQ(at, k.path.size());
        Records out;
        i32 n = 0;
        TrochoidLoopsAlongPaths(copy.data(), i32(copy.size()), out, n, 1.0f, 1.0f, 50, true, tsCircle, -1);
        if (k.firstRadius == 0) {
            EXPECT_EQ(n, 0);
            continue;
        }
        // A move-to at the start, then the 51 points of its loop.
        ASSERT_GT(n, 52);
        double reach = 0;
        for (std::size_t i = 1; i <= 51; ++i)
            reach = std::max(reach, std::hypot(double(out[i].x) - k.path[0].x, double(out[i].y) - k.path[0].y));
        EXPECT_NEAR(reach, k.firstRadius, 1e-3);
    }
}

TEST_F(TrochoidLoopsTest, AppendedLoopsAndTheirExtent) {
    const Records path = {MakeRecord(11, 0, 0), MakeRecord(10, 30, 0), MakeRecord(10, 30, 20)};
    Write("OUT.TMP", {MakeRecord(11, 1, 1)});
    TExtent2D ext{};
    AppendTrochoidLoops(path.data(), 3, 100, 2.0f, 1.5f, false, tsTwoArcs, "OUT.TMP", ext, -1);
    Records loops;
    i32 n = 0;
    TrochoidLoopsFixedRadius(path.data(), 3, loops, n, 2.0f, 1.5f, 100, false, tsTwoArcs, -1);
    const Records out = Read("OUT.TMP");
    ASSERT_EQ(out.size(), std::size_t(n) + 1);
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_GE(+out[i].x, +ext.min.x);
        EXPECT_LE(+out[i].x, +ext.max.x);
        EXPECT_GE(+out[i].y, +ext.min.y);
        EXPECT_LE(+out[i].y, +ext.max.y);
    }
    EXPECT_NEAR(ext.max.x, 32.0, 0.01);
}

TEST_F(TrochoidLoopsTest, SweptOutlinesAreShapelysBuffers) {
    struct Case {
        const char* name;
        Records path;
        int records;  // 0: any
    };
    const Case cases[] = {
        {"segment", {MakeRecord(11, 0, 0), MakeRecord(10, 20, 5)}, 56},
        {"L", {MakeRecord(11, 0, 0), MakeRecord(10, 20, 0), MakeRecord(10, 20, 15)}, 0},
        {"two paths", {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(11, 0, 20), MakeRecord(10, 0, 30)}, 112},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write("PATH.TMP", k.path);
        Write("OUT.TMP", {});
        Write("Layer15.TMP", {});
        SweptOutlineOfPaths("PATH.TMP", "OUT.TMP", -1, 2.0f);
        const Records out = Read("OUT.TMP");
        if (k.records) {
            EXPECT_EQ(out.size(), std::size_t(k.records));
        }
        // Layer 15 is the user's and stays as it was.
        EXPECT_TRUE(Read("Layer15.TMP").empty());
        const TClipOracle want = AskClipOracle("sweep " + RunPath("PATH.TMP") + " 2");
        const TClipOracle got = AskClipOracle("area " + RunPath("OUT.TMP"));
        EXPECT_NEAR(got.a, want.a, want.c * 0.01);
        EXPECT_EQ(got.n, want.n);
    }
}

}  // namespace
}  // namespace quor::test

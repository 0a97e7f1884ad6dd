// The centre spiral: turns and statistics on a circle, the seed refused
// outside its contour (130), spokes that leave the contour (310) including a
// vertex below-left of the seed, the entry circle, the output limit, and a
// sweep check by shapely: discs of the tool radius along the spiral cover
// the pocket, and the spiral never leaves it.
#include <gtest/gtest.h>

#include <cmath>

#include "ClippingOracle.h"
#include "VectorFileTest.h"
#include "cycles/CentreSpiral.h"
#include "cycles/ClippingKernels.h"
#include "foundation/base/CamState.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

using CentreSpiralTest = VectorFileTest;

struct TSpiralResult {
    Records out;
    i32 n = 0;
    TVectorRecord entry{};
    i32 error = 0;
};

TSpiralResult RunSpiral(const Records& c, f32 stepover, f32 entry = 0.0f, bool finalPass = false, i32 seedMode = -1,
                        f32 spacing = 0.1f) {
    TSpiralResult r;
    CamError = 0;
    SpiralToContour(c.data(), i32(c.size()), r.out, r.n, r.entry, seedMode, stepover, spacing, entry, finalPass, -1);
    r.error = CamError;
    CamError = 0;
    return r;
}

// Points of the path on the ray from the centre along +x: one a turn.
int TurnsOnRay(const TSpiralResult& r, double cx, double cy) {
    int n = 0;
    for (i32 i = 0; i < r.n; ++i) {
        const double dx = r.out[std::size_t(i)].x - cx, dy = r.out[std::size_t(i)].y - cy;
        if (dx > 0.01 && std::fabs(dy) < 1e-3) ++n;
    }
    return n;
}

TEST_F(CentreSpiralTest, CircleGetsCeilOfRadiusOverStepoverTurnsAndItsStatistics) {
    struct Case {
        double r, step;
        int turns;
    };
    for (const Case& k : {Case{10, 3, 4}, Case{9, 3, 3}, Case{9.002, 3, 3}, Case{9.01, 3, 4}, Case{5, 1, 5}}) {
        SCOPED_TRACE(k.r);
        Records c;
        AddClipRing(c, ClipCircle(50, 50, k.r, 90));
        const TSpiralResult s = RunSpiral(c, f32(k.step));
        ASSERT_EQ(s.error, 0);
        EXPECT_EQ(TurnsOnRay(s, 50, 50), k.turns);
        ASSERT_EQ(s.out.size(), std::size_t(s.n) + 1);
        const TVectorRecord& st = s.out.back();
        EXPECT_EQ(st.kind, kKindSpiralStatistics);
        EXPECT_NEAR(st.x, k.r, 1e-4);
        EXPECT_NEAR(st.y, k.r, 1e-4);
        // It starts at the seed and ends on the contour at vertex 0.
        EXPECT_EQ(s.out[0].kind, 11);
        EXPECT_NEAR(s.out[0].x, 50, 1e-3);
        EXPECT_NEAR(s.out[0].y, 50, 1e-3);
        EXPECT_NEAR(s.out[std::size_t(s.n - 1)].x, 50 + k.r, 1e-3);
        EXPECT_EQ(s.entry.kind, 10);
    }
}

TEST_F(CentreSpiralTest, RefusesSeedsOutsideAndSpokesThatLeaveTheContour) {
    // An open ring: the seed stays in its hole (130).
    Records ring;
    std::vector<TClipXY> pts;
    for (int i = 0; i <= 80; ++i) {
        const double a = 0.9 + (kTwoPi - 0.3) * i / 80;
        pts.push_back({20 * std::cos(a), 20 * std::sin(a)});
    }
    for (int i = 80; i >= 0; --i) {
        const double a = 0.9 + (kTwoPi - 0.3) * i / 80;
        pts.push_back({17 * std::cos(a), 17 * std::sin(a)});
    }
    AddClipRing(ring, pts);
    EXPECT_EQ(RunSpiral(ring, 1).error, kCamErrSpiralSeedOutside);
    // L shapes whose re-centred seed sees a vertex behind an edge: below
    // right, and below left (the smallest x and y of the crossings are the
    // vertex's own there, so only a test of the whole spoke catches it).
    static int marks;
    marks = 0;
    SetClipSquareMarkHook([](i32, i32 colour, f64, f64) { marks += colour == 12; });
    for (const auto& shape : {std::vector<TClipXY>{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}},
                              std::vector<TClipXY>{{0, 0}, {40, 0}, {40, 40}, {30, 40}, {30, 10}, {0, 10}}}) {
        Records c;
        AddClipRing(c, shape);
        const TSpiralResult s = RunSpiral(c, 1);
        EXPECT_EQ(s.error, kCamErrSpiralSpokeCrosses);
        EXPECT_EQ(s.n, 0);
    }
    EXPECT_EQ(marks, 2);
    SetClipSquareMarkHook(nullptr);
    // A failing contour keeps the spiral of the one before it.
    Records two;
    AddClipRing(two, ClipCircle(0, 0, 5, 40));
    AddClipRing(two, {{0, 0}, {40, 0}, {40, 40}, {30, 40}, {30, 10}, {0, 10}});
    const TSpiralResult s = RunSpiral(two, 1);
    EXPECT_EQ(s.error, kCamErrSpiralSpokeCrosses);
    EXPECT_GT(s.n, 100);
}

TEST_F(CentreSpiralTest, EntryCircleAndOutputLimit) {
    Records c;
    AddClipRing(c, ClipCircle(10, 20, 8, 72));
    const TSpiralResult s = RunSpiral(c, 1, 0.5f);
    ASSERT_EQ(s.error, 0);
    EXPECT_EQ(s.entry.kind, 11);
    EXPECT_NEAR(s.entry.x, 10, 1e-4);
    EXPECT_NEAR(s.entry.y, 20, 1e-4);
    for (i32 i = 0; i < s.n; ++i) EXPECT_GT(std::hypot(s.out[std::size_t(i)].x - 10, s.out[std::size_t(i)].y - 20), 0.5 - 1e-5);
    // With the final pass the contour follows as a closing ring.
    const TSpiralResult f = RunSpiral(c, 1, 0.0f, true);
    EXPECT_EQ(f.n, RunSpiral(c, 1).n + i32(c.size()) - 1);
    // The output stops at its limit with its own error and a valid prefix.
    Records big;
    AddClipRing(big, ClipCircle(0, 0, 1000, 5000));
    const TSpiralResult b = RunSpiral(big, 0.001f, 0.0f, false, -1, 0.0f);
    EXPECT_EQ(b.error, kCamErrSpiralOutputFull);
    // Reported as "Error: n" (120 to 199), not taken for a region with holes.
    EXPECT_TRUE(b.error >= 120 && b.error <= 199 && b.error != kCamErrSpiralSeedOutside) << b.error;
    EXPECT_EQ(b.n, kSpiralOutputLimit);
    EXPECT_EQ(b.out[0].kind, 11);
    // A stepover that is no positive number is refused.
    EXPECT_EQ(RunSpiral(c, 0).error, kCamErrSpiralRefused);
    EXPECT_EQ(RunSpiral(c, std::nanf("")).error, kCamErrSpiralRefused);
}

TEST_F(CentreSpiralTest, DiscsAlongTheSpiralCoverThePocketAndStayInside) {
    // A cross and a square with a cut corner: star-shaped about their seeds.
    for (const auto& shape :
         {std::vector<TClipXY>{{-5, -20}, {5, -20}, {5, -5}, {20, -5}, {20, 5}, {5, 5}, {5, 20}, {-5, 20}, {-5, 5},
                               {-20, 5}, {-20, -5}, {-5, -5}},
          std::vector<TClipXY>{{1, 1}, {39, 1}, {39, 29}, {29, 29}, {29, 39}, {1, 39}}}) {
        Records c;
        AddClipRing(c, shape);
        Write("C.TMP", c);
        WriteSpiralToContour(c.data(), i32(c.size()), "S.TMP", -1, 1.0f, 0.1f, false, false);
        ASSERT_EQ(CamError, 0);
        ASSERT_GT(Read("S.TMP").size(), 100u);
        const TClipOracle o = AskClipOracle("spiral " + RunPath("C.TMP") + " " + RunPath("S.TMP") + " 1", true);
        EXPECT_LE(o.a, 1e-3 * o.c) << "uncovered";
        EXPECT_LE(o.b, 1e-6) << "outside";
    }
}

}  // namespace
}  // namespace quor::test

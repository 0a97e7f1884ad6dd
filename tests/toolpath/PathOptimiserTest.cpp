// The point optimiser: thinning, specks, closing and snapping, the written
// result held against its input with GEOS, and a failed write that must
// leave the file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <random>

#include "PathCleanFixture.h"
#include "toolpath/PathOptimiser.h"

namespace quor::test {
namespace {

using PathOptimiserTest = PathFileTest;

// The command's tolerances at a resolution.
TOptimiseArgs AtDpi(double dpi, i16 minCount, u8 close, float minSize) {
    const double s = 25.4 / dpi;
    TOptimiseArgs a;
    a.minCount = minCount;
    a.close = close;
    a.grid = 0.0001f;
    a.minSize = minSize;
    a.areaTol = float(1.05 * s * s);
    a.boxTol = float(1.05 * s);
    a.chordTol = a.boxTol;
    return a;
}

Recs Line100() {
    std::vector<XY> p;
    for (int i = 0; i < 100; ++i) p.push_back({i * 0.01, 0.0});
    return Contour(p);
}

Recs SquarePath(double size, bool ccw) {
    std::vector<XY> p = {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}};
    if (!ccw) std::reverse(p.begin(), p.end());
    return Contour(p);
}

TEST_F(PathOptimiserTest, StraightLineKeepsItsEndsOrGoesAsSpeck) {
    Put("A.TMP", Line100());
    OptimisePathFile("A.TMP", AtDpi(1000, 2, 0, 0.05f));
    const Recs out = Get("A.TMP");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_FLOAT_EQ(out[1].x, 0.99f);
    Put("A.TMP", Line100());
    OptimisePathFile("A.TMP", AtDpi(1000, 4, 0, 0.05f));
    EXPECT_TRUE(Get("A.TMP").empty());
}

TEST_F(PathOptimiserTest, ClockwiseSpecksGoCounterClockwiseOnesStay) {
    struct Case {
        bool ccw;
        i16 minCount;
        std::size_t left;
    } cases[] = {{false, 4, 0}, {true, 4, 5}, {false, 10, 0}, {true, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ccw << " " << c.minCount);
        Put("A.TMP", SquarePath(0.2, c.ccw));
        OptimisePathFile("A.TMP", AtDpi(1000, c.minCount, 0, 0.5f));
        EXPECT_EQ(Get("A.TMP").size(), c.left);
    }
}

TEST_F(PathOptimiserTest, CloseAppendsTheStartOrSnapsANearEnd) {
    Put("A.TMP", Contour({{0, 0}, {10, 0}, {10, 10}}));
    OptimisePathFile("A.TMP", AtDpi(1000, 2, 1, 0.05f));
    Recs out = Get("A.TMP");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[3].kind, 10);
    EXPECT_FLOAT_EQ(out[3].x, 0.0f);
    EXPECT_FLOAT_EQ(out[3].y, 0.0f);

    Put("A.TMP", Contour({{0, 0}, {10, 0}, {10, 10}, {0.005, 0}}));
    OptimisePathFile("A.TMP", AtDpi(1000, 2, 1, 0.05f));
    out = Get("A.TMP");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[3].x, 0.0f);
    EXPECT_FLOAT_EQ(out[3].y, 0.0f);
}

TEST_F(PathOptimiserTest, AMoveRightAfterAMoveIsDroppedAndOtherKindsLeave) {
    Recs in = {MakeRecord(1, 0, 0), MakeRecord(5, 9, 9), MakeRecord(11, 50, 50), MakeRecord(151, 0, 0, 3.0f)};
    const Recs sq = SquarePath(10, true);
    in.insert(in.end(), sq.begin(), sq.end());
    Put("A.TMP", in);
    OptimisePathFile("A.TMP", AtDpi(1000, 2, 0, 0.05f));
    const Recs out = Get("A.TMP");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_FLOAT_EQ(out[0].x, 0.0f);
    EXPECT_EQ(LastOptimiseCounts.contours, 1);
}

// Noisy circles and random walks of many points: each written contour stays
// within four resolution steps of its input (GEOS Hausdorff distance).
TEST_F(PathOptimiserTest, OutputStaysNearItsInput) {
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> noise(-0.002, 0.002), step(-0.05, 0.05);
    GeosContext geos;
    for (int round = 0; round < 20; ++round) {
        std::vector<Recs> in;
        std::vector<XY> circle;
        for (int i = 0; i <= 700; ++i) {
            const double a = 2 * M_PI * i / 700;
            circle.push_back({20 + round + 5 * std::cos(a) + noise(rng), 5 * std::sin(a) + noise(rng)});
        }
        circle.back() = circle.front();
        in.push_back(Contour(circle));
        std::vector<XY> walk = {{0, 0}};
        for (int i = 0; i < 400; ++i) walk.push_back({walk.back().x + 0.02 + step(rng), walk.back().y + step(rng)});
        in.push_back(Contour(walk));
        Recs all;
        for (const Recs& c : in) all.insert(all.end(), c.begin(), c.end());
        Put("A.TMP", all);
        OptimisePathFile("A.TMP", AtDpi(1000, 2, 0, 0.05f));
        const std::vector<Recs> out = SplitContours(Get("A.TMP"));
        ASSERT_EQ(out.size(), in.size());
        for (std::size_t k = 0; k < in.size(); ++k) {
            EXPECT_LT(out[k].size(), in[k].size());
            EXPECT_LE(geos.Hausdorff(in[k], out[k]), 0.1) << round << " " << k;
        }
    }
}

TEST_F(PathOptimiserTest, AFailedWriteLeavesTheFileAsItWas) {
    Recs in;
    for (int k = 0; k < 40; ++k) {
        const Recs c = Contour({{k * 1.0, 0}, {k + 0.5, 0}});
        in.insert(in.end(), c.begin(), c.end());
    }
    Put("A.TMP", in);
    const std::string before = ReadAll(RunPath("A.TMP"));
    // Close 1 makes every two-point contour grow: in place the writes would
    // overtake the reads.
    faults::FailOperation("A.TMP.part", 1, ENOSPC, faults::Op::Write);
    OptimisePathFile("A.TMP", AtDpi(1000, 2, 1, 0.05f));
    EXPECT_TRUE(LastOptimiseCounts.failed);
    EXPECT_EQ(ReadAll(RunPath("A.TMP")), before);
    EXPECT_FALSE(Exists(RunPath("A.TMP.part")));
    faults::ClearFaults();
    OptimisePathFile("A.TMP", AtDpi(1000, 2, 1, 0.05f));
    EXPECT_FALSE(LastOptimiseCounts.failed);
    EXPECT_EQ(Get("A.TMP").size(), 40u * 3u);
}

TEST_F(PathOptimiserTest, AMissingFileIsLeftAlone) {
    OptimisePathFile("NONE.TMP", AtDpi(1000, 2, 1, 0.05f));
    EXPECT_FALSE(Exists(RunPath("NONE.TMP")));
    EXPECT_FALSE(Exists(RunPath("NONE.TMP.part")));
}

}  // namespace
}  // namespace quor::test

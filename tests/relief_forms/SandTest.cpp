// The sand tool with a fixed seed: density 1 gives every cell inside the
// contours a grain within [base, base + scatter]; density 20 over 10,000
// cells gives a count within the binomial 99.9 % band; scatter 0 gives a
// plateau at the base height; the same seed gives the same grains; stored
// densities outside 1..20, or not numbers, are kept within them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/base/RandomGenerator.h"
#include "relief_forms/PatternToolTestSupport.h"
#include "relief_forms/SandForm.h"

namespace quor {
namespace {

class Sand : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        FixRandomSeed(12345);
    }
    void TearDown() override {
        ReleaseRandomSeed();
        test::FormToolTest::TearDown();
    }
    static std::vector<i16> Grains(i32 density, f32 base, f32 scatter) {
        return test::FilledLayer(
            [&](TReliefRaster& l, i32& r) { FillSandLayer(l, r, density, base, scatter); });
    }
    // The cells inside the contours: those the span walk reaches.
    static std::vector<bool> Inside() {
        const std::vector<i16> all =
            test::FilledLayer([](TReliefRaster& l, i32& r) { WalkSelectionSpans(l, r, [](f64, f64) { return 0.0; }, false); });
        std::vector<bool> in(all.size());
        for (std::size_t k = 0; k < all.size(); ++k) in[k] = all[k] != -32767;
        return in;
    }
};

TEST_F(Sand, DensityOneGivesEveryInsideCellAGrainWithinTheScatter) {
    WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(test::Square(2.2f, 3.1f, 13)));
    const std::vector<bool> in = Inside();
    const std::vector<i16> g = Grains(1, 0.5f, 0.3f);
    int inside = 0;
    for (std::size_t k = 0; k < g.size(); ++k) {
        if (!in[k]) {
            ASSERT_EQ(g[k], -32767) << k;
            continue;
        }
        ++inside;
        ASSERT_GE(g[k], 50) << k;
        ASSERT_LE(g[k], 80) << k;
    }
    EXPECT_GT(inside, 600);
    // The same seed, the same grains; scatter 0 a plateau at the base.
    EXPECT_EQ(Grains(1, 0.5f, 0.3f), g);
    const std::vector<i16> plateau = Grains(1, 0.5f, 0);
    for (std::size_t k = 0; k < g.size(); ++k) {
        if (in[k]) {
            ASSERT_EQ(plateau[k], 50) << k;
        }
    }
}

TEST_F(Sand, DensityTwentyGivesAboutOneGrainInTwentyCells) {
    // A relief of 128 x 128 cells; the square covers 100 x 100 of them.
    test::ReliefSpec spec = test::FormReliefSpec();
    spec.rows = spec.columns = 128;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(128 * 128, 0)));
    WriteAll(RunPath(kObjectSelectionFile),
             test::RecordBytes(test::PatternPolygon({{5.3f, 5.1f}, {54.9f, 5.1f}, {54.9f, 55.1f}, {5.3f, 55.1f}})));
    const std::vector<bool> in = Inside();
    int cells = 0;
    for (bool b : in) cells += b ? 1 : 0;
    ASSERT_EQ(cells, 10000);
    const std::vector<i16> g = Grains(20, 1, 0.2f);
    int grains = 0;
    for (std::size_t k = 0; k < g.size(); ++k) {
        if (g[k] == -32767) continue;
        ASSERT_TRUE(in[k]);
        ++grains;
    }
    // n p = 500, sd = sqrt(n p (1 - p)) = 21.8; 3.29 sd either side.
    EXPECT_GE(grains, 429);
    EXPECT_LE(grains, 571);
}

TEST_F(Sand, StoredDensitiesAreKeptWithinOneToTwenty) {
    const struct {
        f32 stored;
        i32 used;
    } cases[] = {{1e12f, 20}, {21, 20}, {-5, 1}, {0.4f, 1}, {2.5f, 2}, {3.5f, 4}, {7, 7},
                 {std::numeric_limits<f32>::quiet_NaN(), 3}, {std::numeric_limits<f32>::infinity(), 3}};
    for (const auto& c : cases) EXPECT_EQ(SandDensity(c.stored), c.used) << c.stored;
}

}  // namespace
}  // namespace quor

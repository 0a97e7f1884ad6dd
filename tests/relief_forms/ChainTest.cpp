// The chain tool: the pitch and link shape of the equalisings (a run too
// short for a count laid out unequalised), a circle holding
// 2 round(L / P0 / 2) links in turn, runs split at their moves, the heights
// the standing and flat links reach, the bar share, the checks that report
// a cancel, stored values outside their cycles, and random parameter sets
// (bounded work, no stray cells).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_forms/PatternToolTestSupport.h"
#include "relief_forms/ChainFormMenu.h"
#include "relief_forms/ChainForm.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

std::vector<TVectorRecord> KtCircle(f32 cx, f32 cy, f32 r, int n) {
    std::vector<TVectorRecord> c;
    for (int k = 0; k <= n; ++k) {
        const f64 a = 2 * std::numbers::pi * (k % n) / n;
        c.push_back(MakeRecord(k == 0 ? 11 : 10, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))));
    }
    return c;
}

f64 KtLength(const std::vector<TVectorRecord>& r) {
    f64 l = 0;
    for (std::size_t k = 1; k < r.size(); ++k) l += std::hypot(f64(r[k].x) - r[k - 1].x, f64(r[k].y) - r[k - 1].y);
    return l;
}

TEST(ChainPitch, EqualisingFitsAnEvenCountAndTheLinkShapeAbsorbsIt) {
    // R 3, S 2, T 0.5: P0 = 7.
    const struct Case {
        const char* what;
        f64 length;
        i32 a;
        i32 links;
        f64 pitch, r, s;
    } cases[] = {
        {"A 0: no equalising", 100, 0, 0, 7, 3, 2},
        {"A 1, f = 3.57: 8 links, longer straights", 50, 1, 8, 6.25, 3, 1.25},
        {"A 1 rounds up: 44 / 14 = 3.14 -> 6", 44, 1, 6, 44.0 / 6, 3, 2 + 44.0 / 6 - 7},
        {"A 2 truncates: 50 / 14 = 3.57 -> 6", 50, 2, 6, 50.0 / 6, 3, 2 + 50.0 / 6 - 7},
        {"A 3, fraction above 0.05: the next count", 44, 3, 8, 5.5, 3, 0.5},
        {"A 3, fraction at most 0.05: rounded", 56.5, 3, 8, 56.5 / 8, 3, 2 + 56.5 / 8 - 7},
        {"a pitch shorter by less than S shortens S", 24, 3, 4, 6, 3, 1},
        {"shorter by 1.75 of S 2", 21, 3, 4, 5.25, 3, 0.25},
        {"a run too short for a count: unequalised", 3, 1, 0, 7, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TChainPitch p = ChainRunPitch(c.length, c.a, 3, 2, 0.5);
        EXPECT_EQ(p.links, c.links);
        EXPECT_NEAR(p.pitch, c.pitch, 1e-9);
        EXPECT_NEAR(p.r, c.r, 1e-9);
        EXPECT_NEAR(p.s, c.s, 1e-9);
    }
    // S 0.5 and a pitch 2 shorter: S' = 0, R' = 3 - (2 - 0.5) / 2.
    const TChainPitch shrunk = ChainRunPitch(4 * 4.5, 3, 3, 0.5, 0.5);
    EXPECT_EQ(shrunk.links, 4);
    EXPECT_NEAR(shrunk.s, 0, 1e-9);
    EXPECT_NEAR(shrunk.r, 3 - (5.5 - 4.5 - 0.5) / 2, 1e-9);
}

TEST(ChainLayout, ACircleHoldsAnEvenCountOfLinksInTurn) {
    for (const f32 radius : {10.0f, 13.7f, 25.0f}) {
        SCOPED_TRACE(radius);
        const std::vector<TVectorRecord> c = KtCircle(0, 0, radius, 720);
        const i32 n = 2 * i32(std::nearbyint(KtLength(c) / 7.0 / 2));
        const TChainLinks links = LayOutChain(c, 2, 1, 3, 2, 0.5);
        EXPECT_EQ(links.flatCount + links.standingCount, n);
        EXPECT_EQ(links.flatCount, n / 2);
        EXPECT_EQ(links.standingCount, n / 2);
        EXPECT_EQ(i32(links.bars.size()), 2 * links.flatCount);
    }
    // Two runs: each starts with a flat link.
    std::vector<TVectorRecord> two = {MakeRecord(11, 0, 0), MakeRecord(10, 7, 0), MakeRecord(11, 0, 5),
                                      MakeRecord(10, 7, 5)};
    const TChainLinks both = LayOutChain(two, 2, 0, 3, 2, 0.5);
    EXPECT_EQ(both.flatCount, 2);
    EXPECT_EQ(both.standingCount, 0);
    // A run shorter than a pitch less T/2 gets no link, a little longer one.
    EXPECT_EQ(LayOutChain({MakeRecord(11, 0, 0), MakeRecord(10, 3, 0)}, 2, 1, 3, 2, 0.5).flatCount, 0);
    EXPECT_EQ(LayOutChain({MakeRecord(11, 0, 0), MakeRecord(10, 6.9f, 0)}, 2, 1, 3, 2, 0.5).flatCount, 1);
}

class Chain : public test::FormToolTest {
protected:
    std::vector<i16> Layer(i32 v, f32 mi, f32 b, f32 t = 0.5f) {
        return test::FilledLayer([&](TReliefRaster& l, i32& r) { FillChainLayer(l, r, v, 0, 3, 2, t, mi, b, 3); });
    }
};

TEST_F(Chain, StandingLinksReachTwiceTheWireAndFlatLinksTheProfile) {
    // One flat link from x 2 to 9 and one standing link from 9 to 16, on
    // the grid row y = 10.
    WriteAll(RunPath(kObjectSelectionFile),
             test::RecordBytes({MakeRecord(11, 2, 10), MakeRecord(10, 16, 10)}));
    const std::vector<i16> flatTop = Layer(1, 0, 0.2f);
    ASSERT_EQ(CamError, 0);
    // The standing link's top: 2T + B = 1.2 mm along its middle.
    EXPECT_EQ(flatTop[20 * 40 + 25], 120);
    const i16 highest = *std::max_element(flatTop.begin(), flatTop.end());
    EXPECT_EQ(highest, 120);
    // The flat link's wire at (2 + 3.5 - 1 - 2.5 ... ) its side y = 10 + R
    // = 13: the profile's top T plus B.
    EXPECT_EQ(flatTop[26 * 40 + 11], 70);
    // The bar across the flat link's middle (x 5.5) only with Mi > 0.
    EXPECT_EQ(flatTop[20 * 40 + 11], -32767);
    const std::vector<i16> barred = Layer(1, 0.5f, 0.2f);
    EXPECT_EQ(barred[20 * 40 + 11], 45);
}

TEST_F(Chain, ValuesOutOfRangeReportACancelAndMergeNothing) {
    WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(test::Square(2, 2, 14)));
    const std::string before = Relief();
    for (const f32 t : {1.01f, 0.04f}) {
        CamError = 0;
        ComputeChain(2, 1, cmMax, 3, 2, t, 0.5f, 0, 3, 0);
        EXPECT_EQ(CamError, 1) << t;
        EXPECT_EQ(Relief(), before);
    }
    CamError = 0;
    ComputeChain(2, 1, cmMax, 0.05f, 2, 0.01f, 0.5f, 0, 3, 0);
    EXPECT_EQ(CamError, 1);
    CamError = 0;
    ComputeChain(2, 1, cmMax, 3, 2, 1, 0.5f, 0, 3, 0);
    EXPECT_EQ(CamError, 0);
    EXPECT_NE(Relief(), before);
}

TEST_F(Chain, StoredValuesOutsideTheirCyclesTakeTheFallbacks) {
    WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(test::Square(2, 2, 14)));
    ASSERT_TRUE(WriteRketteProps(kObjectSelectionFile, 3, 2, 0.5f, 0.5f, 9, 7, 0, cmMax, 55));
    TReliefToolValues v;
    ChainTool().read(1, v);
    EXPECT_EQ(v.numbers[kChainV], 2);
    EXPECT_EQ(v.numbers[kChainA], 1);
    EXPECT_EQ(v.numbers[kChainTy], 3);
    const struct {
        i32 in, shape, profile, equalising;
    } cases[] = {{0, 2, 0, 0}, {1, 1, 1, 1}, {2, 2, 3, 2}, {3, 3, 3, 3}, {129, 2, 129, 1}, {-4, 2, 3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChainShape(c.in), c.shape) << c.in;
        EXPECT_EQ(ChainWireProfile(c.in), c.profile) << c.in;
        EXPECT_EQ(ChainEqualising(c.in), c.equalising) << c.in;
    }
}

TEST_F(Chain, RandomParameterSetsStayBounded) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<f32> any(-200, 200), len(0, 40), pick(0, 1);
    const f32 odd[] = {0, -1, 1e-7f, 1e30f, -1e30f, std::nanf(""), INFINITY};
    for (int k = 0; k < 60; ++k) {
        std::vector<TVectorRecord> c;
        const int n = 2 + int(pick(rng) * 12);
        for (int i = 0; i < n; ++i) {
            const u8 kind = i == 0 || pick(rng) < 0.15f ? 11 : 10;
            const f32 x = len(rng);
            const f32 y = len(rng);
            c.push_back(MakeRecord(kind, x, y));
        }
        WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(c));
        auto value = [&] { return pick(rng) < 0.2f ? odd[std::size_t(pick(rng) * 6.99f)] : any(rng) / 20; };
        const f32 r = value(), s = value(), t = value(), mi = value(), b = value();
        const i32 v = i32(any(rng)), a = i32(any(rng) / 50), ty = i32(any(rng));
        CamError = 0;
        const std::vector<i16> got =
            test::FilledLayer([&](TReliefRaster& l, i32& row) { FillChainLayer(l, row, v, a, r, s, t, mi, b, ty); });
        ASSERT_EQ(got.size(), 1600u);
        if (CamError != 0) {
            for (i16 x : got) ASSERT_EQ(x, -32767);
        }
    }
    CamError = 0;
}

}  // namespace
}  // namespace quor

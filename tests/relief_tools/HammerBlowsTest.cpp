// Hammer blows: the generator's first draws for seed 5 and the two draws
// every blow takes, one blow against the ellipse (shapely) with its peak
// and symmetry, seeded layouts repeated byte for byte, a span shorter than
// the X distance, invert and SUB, and the distances and radii that would
// hang or divide by zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ContourFill.h"
#include "relief_tools/GuideHammerTestSupport.h"
#include "relief_tools/HammerBlows.h"

namespace quor {
namespace {

class HammerBuild : public test::GuideHammerTest {
protected:
    void TearDown() override {
        ReleaseRandomSeed();
        test::GuideHammerTest::TearDown();
    }
    void Contours(const std::vector<TVectorRecord>& c) { WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(c)); }
    static THammerProps Props(i16 seed) {
        THammerProps p = HammerDefaults();
        p.radiusX = p.radiusY = 2;
        p.spacingX = p.spacingY = 3;
        p.variationX = p.variationY = 0.5f;
        p.seed = seed;
        p.baseHeight = 0.1f;
        return p;
    }
};

TEST_F(HammerBuild, SeedFiveGivesTheGoldenDrawsAndEveryBlowTakesTwo) {
    SetRandomSeed(5);
    const f64 golden[] = {0.1568996966816485, 0.17972257803194225, 0.5687109567224979, 0.554282475495711};
    for (const f64 g : golden) EXPECT_DOUBLE_EQ(NextRandomUnit(), g);
    // One span of 4 mm in one row (Y distance 6), X distance 9: one blow at
    // its left end shifted by a1 = r1 * X variation; two draws.
    FlatRelief(200, 200, 0.1f);
    Contours(test::Square(8, 6, 4));
    THammerProps p = Props(5);
    p.spacingX = 9;
    p.spacingY = 6;
    p.variationX = 1;
    p.variationY = 0;
    GenerateHammerBlows(p);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(RandomState, 771902595u);
    // The peak lies at x = 8 + 0.157 on the row.
    const std::vector<i16> h = test::ReliefHeights(Relief());
    const auto top = std::max_element(h.begin(), h.end()) - h.begin();
    EXPECT_NEAR(f32(top % 200) * 0.1f, 8.157f, 0.11f);
    EXPECT_GT(*std::max_element(h.begin(), h.end()), 10);
}

TEST_F(HammerBuild, OneBlowIsTheEllipseWithItsPeakAtTheCentre) {
    FlatRelief(80, 80, 0.25f);
    const f32 cx = 10, cy = 10, rx = 4, ry = 2.5f;
    std::vector<TVectorRecord> e(std::size_t(kCurveRecordsMax) + 1);
    e[0] = MakeRecord(11, cx + rx, cy);
    i16 made = 0;
    ArcToRecords(e.data() + 1, made, cx + rx, cy, 0, rx, ry, 0, f32(kTwoPi));
    TExtent2D extent{};
    RecordsExtent(e.data(), made + 1, extent);
    THammerProps p = HammerDefaults();
    TProfileCurve curve;
    HammerProfile(p, curve);
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    PlaceHammerBlow(e.data(), made + 1, extent, layer, curve, 0.2f);
    CloseLayer(layer, -1, cmAdd);
    EXPECT_TRUE(Oracle("ellipse " + RawHeights("h.raw") + " " + Grid() + " 10 10 4 2.5"));
    // Blow height 1 plus base 0.2 at the centre, the highest point.
    const std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_EQ(HeightAt(cx, cy), 120);
    EXPECT_EQ(*std::max_element(h.begin(), h.end()), 120);
    // Mirror symmetric about both axes of the ellipse (within a step)
    // inside its rim, where the scans meet its vertices.
    for (i32 r = 24; r <= 56; ++r)
        for (i32 c = 20; c <= 60; ++c) {
            const f64 u = (c * 0.25 - cx) / (rx - 0.3), w = ((79 - r) * 0.25 - cy) / (ry - 0.3);
            if (u * u + w * w >= 1) continue;
            const i16 v = h[std::size_t(r * 80 + c)];
            EXPECT_NEAR(v, h[std::size_t(r * 80 + (80 - c))], 1) << r << " " << c;
            EXPECT_NEAR(v, h[std::size_t((78 - r) * 80 + c)], 1) << r << " " << c;
        }
}

TEST_F(HammerBuild, SeededLayoutsRepeatAndClockSeedsDiffer) {
    FlatRelief(40, 40, 0.5f);
    const std::string flat = Relief();
    Contours(test::Square(2, 2, 15));
    GenerateHammerBlows(Props(5));
    const std::string first = Relief();
    EXPECT_NE(first, flat);
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GenerateHammerBlows(Props(5));
    EXPECT_EQ(Relief(), first);
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GenerateHammerBlows(Props(0));
    const std::string clock1 = Relief();
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GenerateHammerBlows(Props(0));
    EXPECT_NE(Relief(), clock1);
}

TEST_F(HammerBuild, InvertCoversTheOutsideAndSubMakesDents) {
    FlatRelief(40, 40, 0.5f);
    const std::string flat = Relief();
    Contours(test::Square(5, 5, 10));
    THammerProps p = Props(3);
    p.invert = 1;
    GenerateHammerBlows(p);
    std::vector<i16> h = test::ReliefHeights(Relief());
    int inside = 0, outside = 0;
    for (i32 r = 0; r < 40; ++r)
        for (i32 c = 0; c < 40; ++c) {
            const f32 x = f32(c) * 0.5f, y = f32(39 - r) * 0.5f;
            const bool in = x > 5.2f && x < 14.8f && y > 5.2f && y < 14.8f;
            if (in) inside += h[std::size_t(r * 40 + c)] != 0;
            else if (x < 4.8f || x > 15.2f || y < 4.8f || y > 15.2f) outside += h[std::size_t(r * 40 + c)] > 0;
        }
    EXPECT_EQ(inside, 0);
    EXPECT_GT(outside, 500);
    WriteAll(RunPath("RELAR0.TMR"), flat);
    p.invert = 0;
    p.mode = cmSub;
    GenerateHammerBlows(p);
    h = test::ReliefHeights(Relief());
    EXPECT_EQ(*std::max_element(h.begin(), h.end()), 0);
    EXPECT_LT(*std::min_element(h.begin(), h.end()), -50);
}

TEST_F(HammerBuild, ZeroDistancesAndVanishingRadiiEndWithoutHangOrDivision) {
    FlatRelief(40, 40, 0.5f);
    const std::string flat = Relief();
    Contours(test::Square(2, 2, 15));
    for (const auto& d : {std::pair<f32, f32>{0, 3}, {3, 0}, {0.005f, 3}, {std::nanf(""), 3}}) {
        Shown().clear();
        THammerProps p = Props(5);
        p.spacingX = d.first;
        p.spacingY = d.second;
        GenerateHammerBlows(p);
        EXPECT_EQ(CamError, 1);
        EXPECT_TRUE(WasShown(kMsgHammerDistance));
        EXPECT_EQ(Relief(), flat);
    }
    // X radius - X variation + 2 a1 at 0: blows too small for the grid
    // place nothing, their draws still taken.
    THammerProps p = Props(5);
    p.radiusX = 0.5f;
    p.variationX = 0.5f;
    p.variationY = 0;
    p.spacingX = p.spacingY = 5;
    GenerateHammerBlows(p);
    EXPECT_EQ(CamError, 0);
    p.radiusX = p.variationX = 0;
    p.radiusY = 0;
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GenerateHammerBlows(p);
    EXPECT_EQ(CamError, 0);
    const std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_EQ(*std::max_element(h.begin(), h.end()), 0);
}

TEST_F(HammerBuild, ProfileSamplesStayWithinTheCurve) {
    TProfileCurve curve;
    THammerProps p = HammerDefaults();
    p.blowHeight = 2;
    HammerProfile(p, curve);
    EXPECT_FLOAT_EQ(HammerProfileAt(curve, 1.5), curve.endHeight);
    EXPECT_FLOAT_EQ(HammerProfileAt(curve, 0), curve.samples[0]);
    EXPECT_FLOAT_EQ(HammerProfileAt(curve, 0.99999), curve.samples[kProfileSampleCount - 2]);
    EXPECT_FLOAT_EQ(HammerProfileAt(curve, std::nan("")), curve.samples[0]);
    EXPECT_FLOAT_EQ(HammerProfileAt(curve, -3), curve.samples[0]);
}

}  // namespace
}  // namespace quor

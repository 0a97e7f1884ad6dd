// Layer gap filling and smoothing: the run, column and point fills as a
// table of lines, and SmoothLayer on random layers with holes against a
// step-by-step Python transcription (tests/relief/oracles/smooth_layer.py).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefLayerTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Runs the gap fills and the smoothing on small layers built from plain value lists and compares
// the whole layer afterwards, so a changed neighbour fails as well as a wrong fill. The fills are
// checked against values worked out by hand, the smoothing against rules for its edges and then
// against the oracle on random input. The functions work in place, so the input list is kept apart
// from the layer. They also obey the global CamError, which one test sets and the fixture clears
// again.
class LayerGaps : public test::RunDirTest {
protected:
    void TearDown() override {
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

// Both values mean unset but act differently: only kGapU directly after a set value opens a gap,
// while kGapLow is filled just when it lies inside a gap already open.
constexpr i16 kGapU = -32767, kGapLow = -32768;

TEST_F(LayerGaps, RunsAlongRowsAndColumns) {
    struct Case {
        const char* what;
        std::vector<i16> line;
        i32 maximumGap;
        std::vector<i16> want;
    };
    // The fill is a straight line between the set ends: 100 to 130 over 3 steps adds 10 a step.
    // maximumGap is compared with that distance, not with the number of holes, so two holes need
    // 3. Halves go to the even number: 0.5 becomes 0, 1.5 becomes 2 and -101.5 becomes -102.
    const std::vector<Case> cases = {
        {"two points between 100 and 130", {100, kGapU, kGapU, 130}, 3, {100, 110, 120, 130}},
        {"a gap longer than allowed stays", {100, kGapU, kGapU, 130}, 2, {100, kGapU, kGapU, 130}},
        {"unset points before the first value stay", {kGapU, kGapU, 5, kGapU, 9}, 5, {kGapU, kGapU, 5, 7, 9}},
        {"a gap open at the end stays", {5, kGapU, 9, kGapU, kGapU}, 5, {5, 7, 9, kGapU, kGapU}},
        {"-32768 opens no gap", {10, kGapLow, 30}, 5, {10, kGapLow, 30}},
        {"-32768 inside a gap counts as unset", {10, kGapU, kGapLow, 40}, 5, {10, 20, 30, 40}},
        {"no gap is taken from -32768", {10, kGapLow, kGapU, 40}, 5, {10, kGapLow, kGapU, 40}},
        {"rounding to even", {0, kGapU, kGapU, kGapU, 2}, 4, {0, 0, 1, 2, 2}},
        {"descending", {-100, kGapU, -103}, 2, {-100, -102, -103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 n = i32(c.line.size());
        TReliefRaster row, column;
        ASSERT_TRUE(test::MakeLayer(row, 1, n, c.line));
        ASSERT_TRUE(test::MakeLayer(column, n, 1, c.line));
        FillRowGaps(row, c.maximumGap);
        FillColumnGaps(column, c.maximumGap);
        EXPECT_EQ(test::LayerValues(row), c.want);
        EXPECT_EQ(test::LayerValues(column), c.want);
        // The other direction has nothing to fill.
        TReliefRaster across;
        // Turned by 90 degrees, each row has a single value, so no gap has two ends.
        ASSERT_TRUE(test::MakeLayer(across, n, 1, c.line));
        FillRowGaps(across, c.maximumGap);
        EXPECT_EQ(test::LayerValues(across), c.line);
    }
}

TEST_F(LayerGaps, PointGapsFromUpperAndLowerNeighbours) {
    struct Case {
        const char* what;
        i32 rows, columns;
        std::vector<i16> values, want;
    };
    // The hole takes the mean of the values above and below, (10 + 21) / 2 = 15.5, rounded to the
    // even 16; the zeros at its sides do not count. With two holes on top of each other, neither
    // has two set neighbours, so both stay.
    const std::vector<Case> cases = {
        {"a single hole", 3, 3, {0, 10, 0, 0, kGapU, 0, 0, 21, 0}, {0, 10, 0, 0, 16, 0, 0, 21, 0}},
        {"set, unset, unset, set fills nothing", 4, 3, {0, 1, 0, 0, kGapU, 0, 0, kGapU, 0, 0, 9, 0},
         {0, 1, 0, 0, kGapU, 0, 0, kGapU, 0, 0, 9, 0}},
        {"edge columns stay", 3, 3, {4, 0, 4, kGapU, 0, kGapU, 8, 0, 8}, {4, 0, 4, kGapU, 0, kGapU, 8, 0, 8}},
        {"fewer than three rows", 2, 3, {0, kGapU, 0, 0, 5, 0}, {0, kGapU, 0, 0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReliefRaster layer;
        ASSERT_TRUE(test::MakeLayer(layer, c.rows, c.columns, c.values));
        FillPointGaps(layer);
        EXPECT_EQ(test::LayerValues(layer), c.want);
    }
}

TEST_F(LayerGaps, CancelledFillChangesNothing) {
    std::vector<i16> values(9 * 9, 100);
    values[40] = kGapU;
    // Index 40 is the centre of the layer, with set values on its four sides, so the three fills
    // would have work to do. The spike beside it gives the smoothing something to change.
    values[41] = 5000;
    TReliefRaster layer;
    ASSERT_TRUE(test::MakeLayer(layer, 9, 9, values));
    CamError = 1;
    FillRowGaps(layer, 9);
    FillColumnGaps(layer, 9);
    FillPointGaps(layer);
    SmoothLayer(layer, 4);
    EXPECT_EQ(test::LayerValues(layer), values);
}

TEST_F(LayerGaps, SmoothLayerFollowsItsSevenSteps) {
    // Constant layers stay; six rows stay; on eight rows only rows 3 and 4.
    TReliefRaster flat;
    ASSERT_TRUE(test::MakeLayer(flat, 12, 12, std::vector<i16>(144, 321)));
    SmoothLayer(flat, 4);
    EXPECT_EQ(test::LayerValues(flat), std::vector<i16>(144, 321));
    // The fixed seed makes the layers the same in each run. The generator is shared by the whole
    // test, so an extra draw changes the layers after it.
    std::mt19937 rng(1234u);
    std::vector<i16> six(6 * 10);
    for (i16& v : six) v = i16(rng() % 2000);
    TReliefRaster short6;
    ASSERT_TRUE(test::MakeLayer(short6, 6, 10, six));
    SmoothLayer(short6, 3);
    EXPECT_EQ(test::LayerValues(short6), six);
    std::vector<i16> eight(8 * 10);
    for (i16& v : eight) v = i16(rng() % 2000);
    TReliefRaster rows8;
    ASSERT_TRUE(test::MakeLayer(rows8, 8, 10, eight));
    SmoothLayer(rows8, 2);
    const std::vector<i16> got8 = test::LayerValues(rows8);
    for (i32 i = 0; i < 8; ++i) {
        const bool same = std::equal(got8.begin() + i * 10, got8.begin() + i * 10 + 10, eight.begin() + i * 10);
        // Three rows at the top and three at the bottom are left alone, so eight rows leave 3 and
        // 4, and six leave none.
        EXPECT_EQ(same, i != 3 && i != 4) << "row " << i;
    }
    // Random 16 x 16 layers with holes and steep values, every radius.
    for (i32 round = 0; round < 12; ++round) {
        const i32 radius = round % 6;  // 0 and 5 act as 1 and 4
        std::vector<i16> values(16 * 16);
        for (i16& v : values) {
            // One value in twenty is kGapU and one kGapLow on average; the others lie within
            // -30000 to 30000 and cannot be mistaken for unset.
            const u32 pick = rng() % 20;
            v = pick == 0 ? kGapU : pick == 1 ? kGapLow : i16(i32(rng() % 60001) - 30000);
        }
        TReliefRaster layer;
        ASSERT_TRUE(test::MakeLayer(layer, 16, 16, values));
        SmoothLayer(layer, radius);
        // Written from values, because the layer has already been smoothed in place. The radius
        // goes to the script as it is, so both sides have to treat 0 and 5 alike.
        WriteAll(RunPath("layer.raw"), test::RawI16(values));
        ASSERT_TRUE(test::RunReliefOracle("smooth_layer.py", "'" + RunPath("layer.raw") + "' 16 16 " + std::to_string(radius) +
                                                                 " '" + RunPath("want.raw") + "'"));
        EXPECT_EQ(test::LayerValues(layer), test::FromRawI16(ReadAll(RunPath("want.raw")))) << "round " << round;
    }
}

}  // namespace
}  // namespace quor

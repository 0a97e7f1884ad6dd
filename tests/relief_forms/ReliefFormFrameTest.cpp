// The frame's own parts: the one clamped store of a height into a cell
// (rounding ties to even, saturation at both ends, not-a-number leaves the
// cell, keep-the-larger) and the span walk over closed contours (the cells
// of a rectangle and of a ring with its hole left out, the height asked at
// each cell's grid point, a contour through grid rows' vertices).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "relief_forms/ReliefFormFrame.h"
#include "relief_forms/ReliefFormTestSupport.h"

namespace quor {
namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

TEST(FormHeightStore, RoundsSaturatesAndLeavesNotANumberUnset) {
    const struct Case {
        f64 h, dz;
        i16 value;
    } cases[] = {
        {0.015, 0.01, 2},        {0.025, 0.01, 2},     {0.035, 0.01, 4},  // ties to even
        {-0.015, 0.01, -2},      {1.234, 0.01, 123},   {0, 0.01, 0},
        {400.0, 0.01, 32767},    {-400.0, 0.01, -32766},  // never the unset value
        {-327.67, 0.01, -32766}, {kNaN, 0.01, -32767}, {std::numeric_limits<f64>::infinity(), 0.01, -32767},
        {1.0, 0.0, -32767},      {1.0, -0.01, -32767}, {1.0, kNaN, -32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(FormHeightValue(c.h, c.dz), c.value);
    }
    i16 row[3] = {-32767, 50, 50};
    EXPECT_TRUE(StoreFormHeight(row, 0, 3, 0.2, 0.01, true));
    EXPECT_FALSE(StoreFormHeight(row, 1, 3, 0.4, 0.01, true));  // smaller stays
    EXPECT_TRUE(StoreFormHeight(row, 2, 3, 0.4, 0.01, false));
    EXPECT_FALSE(StoreFormHeight(row, 1, 3, kNaN, 0.01, false));
    EXPECT_FALSE(StoreFormHeight(row, 3, 3, 1.0, 0.01, false));
    EXPECT_FALSE(StoreFormHeight(row, -1, 3, 1.0, 0.01, false));
    EXPECT_EQ(row[0], 20);
    EXPECT_EQ(row[1], 50);
    EXPECT_EQ(row[2], 40);
}

class FormSpanWalk : public test::FormToolTest {
protected:
    // The cells the walk sets (column, row) and the points it asked for.
    std::set<std::pair<int, int>> Walk(const std::vector<TVectorRecord>& contours) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        asked_.clear();
        WalkContourSpans(contours, layer, row, [this](f64 x, f64 y) {
            asked_.push_back({x, y});
            return 0.5;
        }, true);
        std::set<std::pair<int, int>> set;
        for (i32 j = 0; j < layer.Rows(); ++j)
            for (i32 i = 0; i < layer.Columns(); ++i)
                if (layer.Row(j)[i] != -32767) {
                    EXPECT_EQ(layer.Row(j)[i], 50);
                    set.insert({i, j});
                }
        return set;
    }
    std::vector<std::pair<f64, f64>> asked_;
};

TEST_F(FormSpanWalk, ARectangleSetsTheCellsBetweenItsRoundedEdges) {
    // x 2.2 .. 5.1 -> columns round(4.4) = 4 .. round(10.2) = 10; y 1.3 ..
    // 4.2: the scan lines 0.05 above rows 3..8 (y 1.5 .. 4.0) cross it.
    const std::set<std::pair<int, int>> got = Walk(test::Square(2.2f, 1.3f, 2.9f));
    std::set<std::pair<int, int>> want;
    for (int j = 3; j <= 8; ++j)
        for (int i = 4; i <= 10; ++i)
            if (1.3 < 0.5 * j + 0.05 && 0.5 * j + 0.05 < 4.2) want.insert({i, j});
    EXPECT_EQ(got, want);
    // Each set cell was asked for at its grid point.
    for (const auto& [x, y] : asked_) {
        EXPECT_DOUBLE_EQ(x / 0.5, std::round(x / 0.5));
        EXPECT_DOUBLE_EQ(y / 0.5, std::round(y / 0.5));
    }
}

TEST_F(FormSpanWalk, ARingLeavesItsHoleAndVerticesOnScanLinesAreStepped) {
    std::vector<TVectorRecord> ring = test::Square(2, 2, 14);
    for (const TVectorRecord& r : test::Square(6, 6, 6)) ring.push_back(r);
    const std::set<std::pair<int, int>> got = Walk(ring);
    EXPECT_TRUE(got.count({8, 8}));
    EXPECT_FALSE(got.count({18, 18}));  // (9, 9) lies in the hole
    EXPECT_TRUE(got.count({30, 30}));
    EXPECT_FALSE(got.count({34, 34}));
    // A diamond whose corners lie exactly on scan lines (0.05 above rows).
    const std::vector<TVectorRecord> diamond = {test::Rec(11, 10, 5.05f), test::Rec(10, 15, 10.05f),
                                               test::Rec(10, 10, 15.05f), test::Rec(10, 5, 10.05f),
                                               test::Rec(10, 10, 5.05f)};
    const std::set<std::pair<int, int>> d = Walk(diamond);
    EXPECT_TRUE(d.count({20, 20}));
    EXPECT_FALSE(d.count({12, 12}));
    EXPECT_GT(d.size(), 150u);
}

}  // namespace
}  // namespace quor

// The cutting of command 86: crossings emitted nearest first as a line-to
// and a move-to, a result sized from the crossings however many there are,
// and a single line extended to meet the second object.
#include <gtest/gtest.h>

#include "PathCleanFixture.h"
#include "toolpath/PathCleanCommands.h"

namespace quor::test {
namespace {

TEST(CutObject, EveryCrossingCutsTheFirstObjectNearestFirst) {
    const Recs first = Contour({{0, 0}, {10, 0}});
    const Recs second = Contour({{7, -1}, {7, 1}, {3, 1}, {3, -1}});
    std::vector<TQ2RRecord> marks;
    const Recs out = CutObjectAt(first, second, &marks);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(+out[1].kind, 10);
    EXPECT_FLOAT_EQ(+out[1].x, 3.0f);
    EXPECT_EQ(+out[2].kind, 11);
    EXPECT_FLOAT_EQ(+out[2].x, 3.0f);
    EXPECT_FLOAT_EQ(+out[3].x, 7.0f);
    EXPECT_FLOAT_EQ(+out[5].x, 10.0f);
    EXPECT_EQ(marks.size(), 2u);
}

TEST(CutObject, AShortObjectAcrossALongZigZagKeepsEveryCrossing) {
    // 3000 teeth cross one segment 6000 times: two records each, far more
    // than twice the first object plus 500.
    std::vector<XY> zig;
    for (int i = 0; i <= 6000; ++i) zig.push_back({i * 0.001, (i % 2) ? 1.0 : -1.0});
    const Recs out = CutObjectAt(Contour({{-1, 0}, {7, 0}}), Contour(zig), nullptr);
    EXPECT_EQ(out.size(), 2u + 2u * 6000u);
    for (std::size_t i = 2; i + 1 < out.size(); i += 2) ASSERT_GE(+out[i].x, +out[i - 2].x);
}

TEST(CutObject, ALineShortOfASecondIsExtendedToIt) {
    Recs line = Contour({{0, 0}, {5, 0}});
    const Recs wall = Contour({{8, -3}, {8, 3}});
    ASSERT_TRUE(ExtendToObject(line, wall, true, true));
    EXPECT_FLOAT_EQ(+line[1].x, 8.0f);
    // The wall behind the start: the start moves.
    Recs back = Contour({{0, 0}, {5, 0}});
    ASSERT_TRUE(ExtendToObject(back, Contour({{-2, -3}, {-2, 3}}), true, true));
    EXPECT_EQ(+back[0].kind, 11);
    EXPECT_FLOAT_EQ(+back[0].x, -2.0f);
    Recs miss = Contour({{0, 0}, {5, 0}});
    EXPECT_FALSE(ExtendToObject(miss, Contour({{8, 1}, {8, 3}}), true, true));
}

}  // namespace
}  // namespace quor::test

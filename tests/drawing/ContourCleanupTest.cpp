// Duplicate contours (whole records compared) and the collinear clean-up,
// the latter against shapely: the union of the segments stays, no two
// output segments overlap, point contours survive.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "drawing/ContourCleanup.h"
#include "drawing/DrawingFixture.h"
#include "drawing/SegmentOracle.h"
#include "support/Fixture.h"
#include "support/Headless.h"

namespace quor {
namespace {

using test::Pack;
using test::Records;
using test::Unpack;
using test::operator+;

Records Poly(std::initializer_list<std::pair<f32, f32>> pts, f32 z = 0, u8 kind = 10, f32 moveValue = 0) {
    Records r;
    for (auto [x, y] : pts) r.push_back(r.empty() ? MakeRecord(11, x, y, moveValue) : MakeRecord(kind, x, y, z));
    return r;
}

class CleanupTest : public test::HeadlessTest {
protected:
    void Put(const std::string& name, const Records& r) { WriteAll(RunPath(name), Pack(r)); }
    Records Get(const std::string& name) { return Unpack(ReadAll(RunPath(name))); }
};

TEST_F(CleanupTest, DuplicateContours) {
    const Records tri = Poly({{0, 0}, {10, 0}, {5, 8}, {0, 0}});
    const Records shorter = Poly({{0, 0}, {10, 0}, {5, 8}});
    const Records reversed = Poly({{0, 0}, {5, 8}, {10, 0}, {0, 0}});
    const Records deep1 = Poly({{0, 0}, {10, 0}, {5, 8}, {0, 0}}, -1, 12);
    const Records deep2 = Poly({{0, 0}, {10, 0}, {5, 8}, {0, 0}}, -2, 12);
    const Records linked = Poly({{0, 0}, {10, 0}, {5, 8}, {0, 0}}, 0, 10, -1001);
    const Records other = Poly({{20, 0}, {30, 0}});
    const Records frame = {MakeRecord(1, 0, 0), MakeRecord(5, 30, 8)};
    struct Case {
        const char* what;
        Records in, out;
        i32 removed;
    };
    const Case cases[] = {
        {"two identical triangles", tri + tri, tri, 1},
        {"one a line record shorter", tri + shorter, tri + shorter, 0},
        {"points in reverse order", tri + reversed, tri + reversed, 0},
        {"two passes at different depth", deep1 + deep2, deep1 + deep2, 0},
        {"the same pass twice", deep1 + other + deep1 + deep2 + deep1, deep1 + other + deep2, 2},
        {"another property link", tri + linked, tri + linked, 0},
        {"lone moves dropped, leading records kept",
         frame + Records{MakeRecord(11, 3, 3)} + tri + Records{MakeRecord(11, 4, 4)} + tri, frame + tri, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("D.TMP", c.in);
        if (c.removed > 0) Script("answer ok\n");
        EXPECT_EQ(RemoveDuplicateContours("D.TMP"), c.removed);
        EXPECT_EQ(Pack(Get("D.TMP")), Pack(c.out));
        EXPECT_FALSE(Exists(RunPath(kDuplicateBackup)));
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
    Put("E.TMP", {});
    EXPECT_EQ(RemoveDuplicateContours("E.TMP"), -1);
}

TEST_F(CleanupTest, TooManyContoursLeaveTheFile) {
    Records many;
    for (int i = 0; i <= kMaxIndexedContours; ++i) {
        many.push_back(MakeRecord(11, 0, 0));
        many.push_back(MakeRecord(10, 1, 1));
    }
    Put("M.TMP", many);
    EXPECT_EQ(RemoveDuplicateContours("M.TMP"), -1);
    EXPECT_EQ(Get("M.TMP").size(), many.size());
    EXPECT_FALSE(Exists(RunPath(kDuplicateBackup)));
}

TEST_F(CleanupTest, CollinearCases) {
    struct Case {
        const char* what;
        Records in, out;
    };
    const Case cases[] = {
        {"the later one trimmed (and goes on)", Poly({{0, 0}, {10, 0}}) + Poly({{5, 0}, {15, 0}}),
         Poly({{0, 0}, {10, 0}, {15, 0}})},
        {"reversed and trimmed", Poly({{0, 0}, {10, 0}}) + Poly({{15, 0}, {5, 0}}),
         Poly({{0, 0}, {10, 0}}) + Poly({{15, 0}, {10, 0}})},
        {"inside: the shorter deleted (first)", Poly({{2, 0}, {8, 0}}) + Poly({{0, 0}, {10, 0}}),
         Poly({{0, 0}, {10, 0}})},
        {"inside: the shorter deleted (second)", Poly({{0, 0}, {10, 0}}) + Poly({{2, 0}, {8, 0}}),
         Poly({{0, 0}, {10, 0}})},
        {"vertical overlap", Poly({{0, 0}, {0, 10}}) + Poly({{0, 5}, {0, 15}}), Poly({{0, 0}, {0, 10}, {0, 15}})},
        {"polylines that meet are joined", Poly({{0, 0}, {5, 0}, {5, 5}}) + Poly({{5, 5}, {0, 5}}),
         Poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}})},
        {"a drill point off a later segment stays", Poly({{3, 3}, {3, 3}}) + Poly({{0, 0}, {10, 10}}),
         Poly({{3, 3}, {3, 3}}) + Poly({{0, 0}, {10, 10}})},
        {"a drill point on a segment stays", Poly({{0, 0}, {10, 0}}) + Poly({{4, 0}, {4, 0}}),
         Poly({{0, 0}, {10, 0}}) + Poly({{4, 0}, {4, 0}})},
        {"a repeated vertex is no segment", Poly({{0, 0}, {5, 0}, {5, 0}, {5, 5}}), Poly({{0, 0}, {5, 0}, {5, 5}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("C.TMP", c.in);
        EXPECT_TRUE(MergeCollinearSegments("C.TMP"));
        EXPECT_EQ(Pack(Get("C.TMP")), Pack(c.out));
    }
    // An arc keeps its shape: it is flattened first.
    Put("A.TMP", {MakeRecord(11, 10, 0), MakeRecord(13, 5, 0, 3.14159f), MakeRecord(0, 0, 0)});
    EXPECT_TRUE(MergeCollinearSegments("A.TMP"));
    EXPECT_GT(Get("A.TMP").size(), 5u);
}

TEST_F(CleanupTest, MergedSegmentsMatchShapely) {
    constexpr int kRounds = 12;
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> grid(0, 12), len(1, 6), way(0, 3), pick(0, 9);
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    std::vector<std::pair<test::Segments, test::Segments>> pairs;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Records in;
        for (int c = 0; c < 40; ++c) {
            int x = grid(rng), y = grid(rng);
            if (pick(rng) == 0) {  // a drill point
                in = in + Poly({{f32(x), f32(y)}, {f32(x), f32(y)}});
                continue;
            }
            Records poly = {MakeRecord(11, f32(x), f32(y))};
            const int n = 1 + pick(rng) % 3;
            for (int k = 0; k < n; ++k) {
                const int d = way(rng);
                const int run = len(rng);
                const int l = run * (pick(rng) < 5 ? 1 : -1);
                x += dirs[d][0] * l;
                y += dirs[d][1] * l;
                poly.push_back(MakeRecord(pick(rng) == 0 ? 12 : 10, f32(x), f32(y)));
            }
            in = in + poly;
        }
        Put("R.TMP", in);
        ASSERT_TRUE(MergeCollinearSegments("R.TMP"));
        int pointsBefore = 0, pointsAfter = 0;
        test::Segments before = test::SegmentsOf(in, pointsBefore), after = test::SegmentsOf(Get("R.TMP"), pointsAfter);
        EXPECT_EQ(pointsAfter, pointsBefore);
        pairs.emplace_back(std::move(before), std::move(after));
    }
    const auto verdicts = test::ShapelyVerdicts(RunDir(), pairs);
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_TRUE(verdicts[std::size_t(round)].equal) << "round " << round;
        EXPECT_FALSE(verdicts[std::size_t(round)].overlaps) << "round " << round;
    }
}

}  // namespace
}  // namespace quor

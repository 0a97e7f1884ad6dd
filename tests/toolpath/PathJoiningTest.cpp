// Chains of loose pieces, the rounds of growing gaps, the split into closed
// and open contours, and the crossing search held against GEOS noding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "PathCleanFixture.h"
#include "toolpath/ChainBuilder.h"
#include "toolpath/CrossingGrid.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathJoining.h"

namespace quor::test {
namespace {

using ChainTest = PathFileTest;

struct Chained {
    Recs out;
    i32 open = 0;
    i32 error = 0;
};

class Chains : public PathFileTest {
protected:
    Chained Build(const Recs& in, f32 gap, u8 fine = 0) {
        Put("IN.TMP", in);
        CamError = 0;
        Chained c;
        BuildContourChains("IN.TMP", "OUT.TMP", fine, 0, c.open, gap);
        c.error = CamError;
        c.out = Get("OUT.TMP");
        return c;
    }
};

bool At(const TVectorRecord& r, int kind, double x, double y) {
    return r.kind == kind && std::fabs(r.x - x) < 1e-6 && std::fabs(r.y - y) < 1e-6;
}

TEST_F(Chains, PiecesMeetingEndToStartMakeOneChain) {
    // A ends where B starts; B ends on A's start: closed, no extra record.
    const Chained c = Build(Join({Contour({{0, 0}, {5, 0}}), Contour({{5, 0}, {5, 5}, {0, 0}})}), 1.0f);
    ASSERT_EQ(c.out.size(), 4u);
    EXPECT_TRUE(At(c.out[0], 11, 0, 0));
    EXPECT_TRUE(At(c.out[2], 10, 5, 5));
    EXPECT_TRUE(At(c.out[3], 10, 0, 0));
    EXPECT_EQ(c.open, 0);
}

TEST_F(Chains, APieceMeetingEndToEndIsReversedWithoutTheJoint) {
    const Chained c = Build(Join({Contour({{0, 0}, {5, 0}}), Contour({{5, 5}, {6, 6}, {5, 0}})}), 1.0f);
    ASSERT_EQ(c.out.size(), 4u);
    EXPECT_TRUE(At(c.out[2], 10, 6, 6));
    EXPECT_TRUE(At(c.out[3], 10, 5, 5));
    EXPECT_EQ(c.open, 1);
}

TEST_F(Chains, SmallGapsJoinWithoutALineUnlessFine) {
    const Recs in = Join({Contour({{0, 0}, {5, 0}}), Contour({{5.004, 0}, {9, 0}})});
    const Chained coarse = Build(in, 1.0f, 0);
    ASSERT_EQ(coarse.out.size(), 3u);
    EXPECT_TRUE(At(coarse.out[2], 10, 9, 0));
    const Chained fine = Build(in, 1.0f, 1);
    ASSERT_EQ(fine.out.size(), 4u);
    EXPECT_TRUE(At(fine.out[2], 10, 5.004, 0));
}

TEST_F(Chains, TiesGoToTheLowerPieceAndItsStart) {
    // Piece 1's start and piece 2's start lie equally far.
    const Chained c = Build(Join({Contour({{0, 0}, {5, 0}}), Contour({{6, 0}, {6, 9}}), Contour({{4, 0}, {4, -9}})}),
                            2.0f);
    ASSERT_GE(c.out.size(), 4u);
    EXPECT_TRUE(At(c.out[2], 10, 6, 0));
}

TEST_F(Chains, FarPiecesStayOpenAndAreCounted) {
    const Chained c = Build(Join({Contour({{0, 0}, {5, 0}}), Contour({{7, 0}, {9, 0}})}), 1.0f);
    EXPECT_EQ(c.open, 2);
    EXPECT_EQ(c.out.size(), 4u);
}

TEST_F(Chains, ShortInputAndTooManyPieces) {
    EXPECT_EQ(Build(Contour({{0, 0}, {1, 0}, {2, 0}}), 1.0f).error, 100);
    Recs many;
    for (int i = 0; i < 70000; ++i) {
        many.push_back(MakeRecord(11, float(i), 0));
        many.push_back(MakeRecord(10, float(i), 1));
    }
    EXPECT_EQ(Build(many, 1.0f).error, 101);
}

using JoinTest = PathFileTest;

TEST_F(JoinTest, FourLooseLinesOfASquareMakeOneClosedChain) {
    Put("SQ.TMP", Join({Contour({{0, 0}, {10, 0}}), Contour({{10, 10}, {10, 0}}), Contour({{10, 10}, {0, 10}}),
                        Contour({{0, 0}, {0, 10}})}));
    JoinPathPieces("SQ.TMP", 0, 0, 0.1f);
    EXPECT_EQ(CamError, 0);
    const std::vector<Recs> cs = SplitContours(Get("SQ.TMP"));
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].size(), 5u);
    EXPECT_EQ(+cs[0].front().x, +cs[0].back().x);
    EXPECT_EQ(+cs[0].front().y, +cs[0].back().y);
}

TEST_F(JoinTest, RoundsGrowTheGapByFour) {
    // A square whose corners are open by 3 mm: closed by the round of 10.24
    // when the largest gap is 40, left open when it is 1.
    const Recs in = Join({Contour({{0, 0}, {10, 0}}), Contour({{10, 3}, {10, 10}}), Contour({{7, 10}, {0, 10}}),
                          Contour({{0, 7}, {0, 3}})});
    for (const auto& [largest, open] : {std::pair{40.0f, 0}, std::pair{1.0f, 4}}) {
        Put("SQ.TMP", in);
        CamError = 0;
        JoinInRounds("SQ.TMP", 0, 0, largest, 0.01f);
        const std::vector<Recs> cs = SplitContours(Get("VekAR3.TMP"));
        int openChains = 0;
        for (const Recs& c : cs) openChains += (c.front().x != c.back().x || c.front().y != c.back().y) ? 1 : 0;
        EXPECT_EQ(openChains, open) << largest;
    }
    // A distance below 0.0005 joins in rounds from 0.01.
    Put("SQ.TMP", in);
    JoinPathPieces("SQ.TMP", 0, 0, 0.0001f);
    EXPECT_EQ(SplitContours(Get("SQ.TMP")).size(), 1u);
}

TEST_F(JoinTest, SplitClosedContoursDropsHeadersAndLoneMoves) {
    Recs in = {MakeRecord(1, 0, 0), MakeRecord(5, 9, 9), MakeRecord(150, 1, 1)};
    const Recs closed = Contour({{0, 0}, {4, 0}, {4, 4}, {0, 0}});
    const Recs open = Contour({{9, 9}, {12, 9}});
    in.insert(in.end(), closed.begin(), closed.end());
    in.push_back(MakeRecord(11, 30, 30));
    in.insert(in.end(), open.begin(), open.end());
    Put("IN.TMP", in);
    SplitClosedContours("IN.TMP", "C.TMP", "O.TMP", 0);
    EXPECT_EQ(Get("C.TMP").size(), closed.size());
    EXPECT_EQ(Get("O.TMP").size(), open.size());
}

// --- crossings -------------------------------------------------------------------

std::vector<XY> Marks(const TCrossingSearch& s) {
    std::vector<XY> m;
    for (std::size_t i = 0; i < s.x.size(); ++i) GeosContext::AddUnique(m, {s.x[i], s.y[i]}, 1e-4);
    return m;
}

bool SameSets(const std::vector<XY>& a, const std::vector<XY>& b, double tol) {
    if (a.size() != b.size()) return false;
    for (const XY& p : a)
        if (std::none_of(b.begin(), b.end(), [&](const XY& q) { return std::hypot(p.x - q.x, p.y - q.y) <= tol; }))
            return false;
    return true;
}

TEST(CrossingCells, CellsPerSideFollowTheRecordCount) {
    EXPECT_EQ(CrossingCellsPerSide(2000), 5);
    EXPECT_EQ(CrossingCellsPerSide(200), 2);
    EXPECT_EQ(CrossingCellsPerSide(100), 1);
    EXPECT_EQ(CrossingCellsPerSide(100000), 32);
}

TEST(CrossingSearch, RandomPolylinesAgreeWithGeosNoding) {
    GeosContext geos;
    for (const int records : {100, 200, 2000, 10400}) {
        for (int seed = 1; seed <= 6; ++seed) {
            std::mt19937 rng(unsigned(records * 31 + seed));
            // Wandering polylines of unit steps, sparse enough for some
            // hundred crossings.
            const double side = 2.0 * std::sqrt(double(records));
            std::uniform_real_distribution<double> coord(0.0, side), turn(-0.6, 0.6);
            std::vector<Recs> cs;
            Recs all;
            int left = records;
            while (left > 0) {
                const int n = std::min(left, 20 + int(rng() % 200));
                std::vector<XY> p = {{coord(rng), coord(rng)}};
                double a = coord(rng);
                for (int i = 1; i < n; ++i) {
                    a += turn(rng);
                    p.push_back({p.back().x + std::cos(a), p.back().y + std::sin(a)});
                }
                cs.push_back(Contour(p));
                all.insert(all.end(), cs.back().begin(), cs.back().end());
                left -= n;
            }
            TCrossingSearch found;
            Recs copy = all;
            SearchPathCrossings(copy, false, false, found);
            EXPECT_EQ(found.coincident, 0);
            const std::vector<XY> ours = Marks(found), theirs = geos.ProperCrossings(cs);
            if (records >= 2000) {
                EXPECT_GT(theirs.size(), 20u);
            }
            EXPECT_TRUE(SameSets(ours, theirs, 1e-4)) << records << " " << seed << ": " << ours.size() << " marks, "
                                                      << theirs.size() << " from GEOS, " << found.crossings;
        }
    }
}

TEST(CrossingSearch, TouchesGiveNoneCoincidentPointsAreMarked) {
    struct Case {
        const char* name;
        Recs recs;
        i32 crossings, coincident;
    } cases[] = {
        {"crossing at the middles", Join({Contour({{0, 0}, {2, 2}}), Contour({{0, 2}, {2, 0}})}), 1, 0},
        {"touch at an end", Join({Contour({{0, 0}, {2, 2}}), Contour({{2, 2}, {4, 0}})}), 0, 0},
        {"end on a segment", Join({Contour({{0, 0}, {2, 0}}), Contour({{1, 0}, {1, 3}})}), 0, 0},
        {"closed square", Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}), 0, 0},
        {"returns to a point", Contour({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {4, 0}, {6, -2}}), 0, 1},
    };
    for (Case& c : cases) {
        TCrossingSearch found;
        SearchPathCrossings(c.recs, false, false, found);
        EXPECT_EQ(found.crossings, c.crossings) << c.name;
        EXPECT_EQ(found.coincident, c.coincident) << c.name;
    }
}

using CheckTest = PathFileTest;

TEST_F(CheckTest, MarksGoToRecord37) {
    Put("P.TMP", Join({Contour({{0, 0}, {2, 2}}), Contour({{0, 2}, {2, 0}})}));
    EXPECT_TRUE(CheckPathCrossings("P.TMP", true, false, false));
    TCrossingMarks m{};
    ReadParamRecord(kCrossingMarksRecord, &m, sizeof m);
    ASSERT_EQ(m.count, 1);
    EXPECT_NEAR(m.x[0], 1.0, 1e-5);
    EXPECT_NEAR(m.y[0], 1.0, 1e-5);
    EXPECT_TRUE(PathHasCrossings("P.TMP", false));
    Put("P.TMP", Contour({{0, 0}, {4, 0}, {4, 4}, {0, 0}}));
    EXPECT_FALSE(CheckPathCrossings("P.TMP", false, false, false));
    ReadParamRecord(kCrossingMarksRecord, &m, sizeof m);
    EXPECT_EQ(m.count, 0);
    EXPECT_FALSE(PathHasCrossings("P.TMP", false));
    Put("P.TMP", {});
    EXPECT_TRUE(CheckPathCrossings("P.TMP", false, false, false));
}

}  // namespace
}  // namespace quor::test

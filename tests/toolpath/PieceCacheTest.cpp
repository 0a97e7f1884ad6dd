// The piece index against a plain walk of random piece files, its limits,
// and the paged cache behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PieceCache.h"

namespace quor::test {
namespace {

class PieceCacheTest : public RunDirTest {
protected:
    void TearDown() override {
        FreePieceCache(cache_);
        RunDirTest::TearDown();
    }
    // The buffer points straight into the caller's vector, so the vector must outlive the call and
    // keep its size during it. The start value -7 is no result a test expects: an index without
    // pieces must set -1, so a call that forgot to set it would show.
    i32 Index(std::vector<TVectorRecord>& recs, f32 width = 1.5f) {
        TRecordBuffer b;
        b.records = recs.data();
        b.count = i32(recs.size());
        b.capacity = b.count;
        InitPieceCache(cache_);
        i32 last = -7;
        IndexPieces(b, last, cache_, width);
        return last;
    }
    // Returns a copy of the window, so a later load does not change what the test holds. A load
    // that fails leaves the old window in place, therefore callers that care look at the cache
    // state as well.
    TPieceSummary Get(i32 n) {
        LoadPieceRecord(cache_, n);
        return cache_.window;
    }
    TPieceCache cache_;
};

// The summaries a plain walk gives: a piece is a move-to and the records up
// to the next one; pieces of one record are not kept.
std::vector<TPieceSummary> Walk(const std::vector<TVectorRecord>& recs, f32 width, TExtent2D& all) {
    std::vector<TPieceSummary> out;
    InitExtent2D(all);
    auto widen = [](TExtent2D& e, f32 x, f32 y) {
        e.min.x = std::min(f32(e.min.x), x);
        e.min.y = std::min(f32(e.min.y), y);
        e.max.x = std::max(f32(e.max.x), x);
        e.max.y = std::max(f32(e.max.y), y);
    };
    std::size_t i = 0;
    // Records before the first move-to belong to no piece, yet a layer switch with a positive
    // value among them already sets the width the first piece starts with.
    while (i < recs.size() && recs[i].kind != 11) {
        if (recs[i].kind == 128 && recs[i].value > 0) width = 0.7f * recs[i].value;
        ++i;
    }
    while (i < recs.size()) {
        std::size_t j = i + 1;
        while (j < recs.size() && recs[j].kind != 11) ++j;
        TPieceSummary s{};
        s.firstIndex = i32(i);
        s.lastIndex = i32(j - 1);
        s.startX = recs[i].x;
        s.startY = recs[i].y;
        // Rounding comes before the comparison, so -4.4 counts as -4 and gives 252, -5.4 counts as
        // -5 and gives 251, while -1005 and 0 give no marker.
        const long mark = std::lround(recs[i].value);
        s.marker = mark == -5 ? 251 : mark == -4 ? 252 : 0;
        TExtent2D e;
        InitExtent2D(e);
        // The end point is the last record of the piece that is not a layer switch with a positive
        // value. A switch with value 0 therefore does move the end, and so does a record of kind
        // 150, although neither widens the box. A move-to alone ends where it starts.
        const TVectorRecord* endPoint = &recs[i];
        for (std::size_t k = i; k < j; ++k) {
            const TVectorRecord& r = recs[k];
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) widen(e, r.x, r.y);
            if (r.kind == 128 && r.value > 0) width = 0.7f * r.value;
            else if (k > i) endPoint = &r;
        }
        // The overall box is widened before the length check below, so a piece of one record
        // counts in it even though its summary is dropped.
        widen(all, e.min.x, e.min.y);
        widen(all, e.max.x, e.max.y);
        s.endX = endPoint->x;
        s.endY = endPoint->y;
        s.minX = e.min.x;
        s.minY = e.min.y;
        s.maxX = e.max.x;
        s.maxY = e.max.y;
        s.midY = (s.minY + s.maxY) / 2.0f;
        // The width is the one in force at the end of the piece, and it carries over to the next
        // pieces until another positive switch. A switch of 2 gives 0.7 * 2 = 1.4.
        s.width = width;
        if (j - i >= 2) out.push_back(s);
        i = j;
    }
    return out;
}

std::vector<TVectorRecord> RandomPieces(std::mt19937& g) {
    std::uniform_int_distribution<int> pieces(0, 700), len(1, 9), kind(0, 9);
    std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
    const float marks[] = {0.0f, -5.0f, -4.0f, -4.4f, -1005.0f, -5.4f};
    std::vector<TVectorRecord> recs;
    if (g() % 3 == 0) {  // before the first move-to
        // Coordinates are drawn into variables first because C++ leaves the order of evaluating
        // function arguments open. Two draws inside one call could swap x and y between compilers.
        const float x = coord(g);
        const float y = coord(g);
        recs.push_back(MakeRecord(10, x, y));
    }
    for (int p = pieces(g); p > 0; --p) {
        const float x0 = coord(g);
        const float y0 = coord(g);
        recs.push_back(MakeRecord(11, x0, y0, marks[g() % 6]));
        for (int k = len(g) - 1; k > 0; --k) {
            // Of the ten equally likely values, 0 makes a layer switch, 1 a record of kind 150, 2
            // to 4 a record of kind 12 and 5 to 9 one of kind 10.
            const int c = kind(g);
            if (c == 0) {
                recs.push_back(MakeRecord(128, 0, 0, float(g() % 3)));  // layer switch, 0 or a width
                continue;
            }
            const float x = coord(g);
            const float y = coord(g);
            if (c == 1) recs.push_back(MakeRecord(150, x, y, 2.0f));
            else recs.push_back(MakeRecord(c < 5 ? 12 : 10, x, y, coord(g)));
        }
    }
    return recs;
}

// The floats are compared exactly, so the walk must do its arithmetic in the same precision as the
// index. The casts hand the macros plain copies instead of references into the struct, and spare
// is held against 0, not against the other summary.
void ExpectSame(const TPieceSummary& a, const TPieceSummary& b) {
    EXPECT_EQ(i32(a.firstIndex), i32(b.firstIndex));
    EXPECT_EQ(i32(a.lastIndex), i32(b.lastIndex));
    EXPECT_EQ(i32(a.spare), 0);
    EXPECT_EQ(f32(a.startX), f32(b.startX));
    EXPECT_EQ(f32(a.startY), f32(b.startY));
    EXPECT_EQ(f32(a.endX), f32(b.endX));
    EXPECT_EQ(f32(a.endY), f32(b.endY));
    EXPECT_EQ(f32(a.minX), f32(b.minX));
    EXPECT_EQ(f32(a.minY), f32(b.minY));
    EXPECT_EQ(f32(a.maxX), f32(b.maxX));
    EXPECT_EQ(f32(a.maxY), f32(b.maxY));
    EXPECT_EQ(f32(a.midY), f32(b.midY));
    EXPECT_EQ(f32(a.width), f32(b.width));
    EXPECT_EQ(u8(a.marker), u8(b.marker));
}

TEST_F(PieceCacheTest, SummariesMatchAPlainWalk) {
    std::mt19937 g(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // The list is topped up to four records since a buffer of three already ends in state
        // 1103. The added move-tos form pieces of one record, which add no summaries.
        std::vector<TVectorRecord> recs = RandomPieces(g);
        while (recs.size() < 4) recs.push_back(MakeRecord(11, 1, 1));
        TExtent2D all;
        const std::vector<TPieceSummary> want = Walk(recs, 1.5f, all);
        const i32 last = Index(recs);
        EXPECT_EQ(CorrIoState, 0);
        ASSERT_EQ(last, i32(want.size()) - 1);
        for (i32 n = i32(want.size()) - 1; n >= 0; --n) {
            SCOPED_TRACE(n);
            ExpectSame(Get(n), want[std::size_t(n)]);
        }
        EXPECT_EQ(cache_.state, 0);
        if (!want.empty()) {
            EXPECT_EQ(f32(cache_.bounds.min.x), f32(all.min.x));
            EXPECT_EQ(f32(cache_.bounds.max.y), f32(all.max.y));
        }
    }
}

TEST_F(PieceCacheTest, SmallBuffersAndSingleRecordPieces) {
    std::vector<TVectorRecord> three{MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 0, 0)};
    Index(three);
    EXPECT_EQ(CorrIoState, 1103);
    std::vector<TVectorRecord> singles{MakeRecord(11, 0, 0), MakeRecord(11, 1, 0), MakeRecord(11, 2, 0),
                                       MakeRecord(11, 3, 0)};
    EXPECT_EQ(Index(singles), -1);
    EXPECT_EQ(CorrIoState, 0);
    std::vector<TVectorRecord> noMove{MakeRecord(10, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 2, 0),
                                      MakeRecord(10, 3, 0)};
    EXPECT_EQ(Index(noMove), -1);
    // One piece: its summary is in record 0 after the index, not only in the
    // window.
    std::vector<TVectorRecord> one{MakeRecord(11, 0, 0), MakeRecord(10, 4, 0), MakeRecord(10, 4, 3),
                                   MakeRecord(10, 0, 0)};
    EXPECT_EQ(Index(one), 0);
    StorePieceRecord(cache_, 5);
    cache_.window = TPieceSummary{};
    LoadPieceRecord(cache_, 0);
    EXPECT_EQ(i32(cache_.window.lastIndex), 3);
    EXPECT_EQ(f32(cache_.window.maxY), 3.0f);
}

// Pages are made while building; reading or storing on a missing page
// leaves state -2 and touches nothing.
TEST_F(PieceCacheTest, MissingPages) {
    std::vector<TVectorRecord> recs;
    for (int i = 0; i < 300; ++i) {
        recs.push_back(MakeRecord(11, f32(i), 0));
        recs.push_back(MakeRecord(10, f32(i), 1));
    }
    ASSERT_EQ(Index(recs), 299);
    const TPieceSummary w = Get(299);
    // The 300 pieces have the numbers 0 to 299, and 309 lies past the last page made for them. The
    // failed load must leave both the current number and the window on 299.
    LoadPieceRecord(cache_, 309);
    EXPECT_EQ(cache_.state, kPieceCacheMissing);
    EXPECT_EQ(cache_.current, 299);
    EXPECT_EQ(i32(cache_.window.firstIndex), i32(w.firstIndex));
    cache_.state = 0;
    StorePieceRecord(cache_, 400);
    EXPECT_EQ(cache_.state, kPieceCacheMissing);
    cache_.state = 0;
    // Valid numbers end at kPieceCacheRecords - 1, so this is the first one outside the cache
    // altogether.
    LoadPieceRecord(cache_, kPieceCacheRecords);
    EXPECT_EQ(cache_.state, kPieceCacheMissing);
    // The state is still -2 from the load before: an old error does not keep a good load from
    // filling the window. Piece 150 starts at record 2 * 150 = 300.
    LoadPieceRecord(cache_, 150);
    EXPECT_EQ(i32(cache_.window.firstIndex), 300);
}

// The cache holds 262,032 pieces: one more gives 1101, and what was
// indexed up to the last record it names stays whole.
TEST_F(PieceCacheTest, FullCache) {
    for (i32 pieces : {kPieceCacheRecords, kPieceCacheRecords + 1}) {
        SCOPED_TRACE(pieces);
        std::vector<TVectorRecord> recs;
        recs.reserve(std::size_t(pieces) * 2);
        for (i32 i = 0; i < pieces; ++i) {
            // Splitting the number into remainder and quotient keeps the coordinates small, so the
            // added 0.5 stays exact in f32.
            recs.push_back(MakeRecord(11, f32(i % 1000), f32(i / 1000)));
            recs.push_back(MakeRecord(10, f32(i % 1000) + 0.5f, f32(i / 1000)));
        }
        const i32 last = Index(recs);
        EXPECT_EQ(CorrIoState, pieces > kPieceCacheRecords ? kPieceCacheFull : 0);
        ASSERT_EQ(last, kPieceCacheRecords - 1);
        const TPieceSummary s = Get(last);
        // The last number is 262,031 in both rounds, as the surplus piece is not kept. Its records
        // are 524,062 and 524,063, and its end lies at x = 31 + 0.5.
        EXPECT_EQ(i32(s.firstIndex), 2 * last);
        EXPECT_EQ(i32(s.lastIndex), 2 * last + 1);
        EXPECT_EQ(f32(s.endX), f32(last % 1000) + 0.5f);
        EXPECT_EQ(cache_.state, 0);
    }
}

}  // namespace
}  // namespace quor::test

// Nearest-first linking of clearing pieces: short links stay down, long
// ones and those across a contour jump, ties go by index, and every piece
// reaches the output once. Links are held against GEOS.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "PathRecordFiles.h"
#include "support/Fixture.h"
#include "toolpath/PieceCache.h"
#include "toolpath/PieceLinking.h"

namespace quor::test {
namespace {

using Stroke = std::vector<Pt>;

std::vector<TVectorRecord> StrokeRecords(const std::vector<Stroke>& pieces) {
    std::vector<TVectorRecord> recs;
    for (const Stroke& p : pieces)
        for (std::size_t i = 0; i < p.size(); ++i) recs.push_back(MakeRecord(i == 0 ? 11 : 10, f32(p[i].x), f32(p[i].y)));
    return recs;
}

class LinkPiecesTest : public RunDirTest {
protected:
    // Links the pieces against the contours; the output's records.
    std::vector<TVectorRecord> Link(const std::vector<Stroke>& pieces, const std::vector<Ring>& contours, u8 forward,
                                    u8 anyLength, f32 width) {
        WriteRecordFile(RunPath("PIECES.TMP"), StrokeRecords(pieces));
        WriteRecordFile(RunPath("OUT.TMP"), {});
        std::vector<TVectorRecord> c = RingsToRecords(contours);
        const TRecordBuffer buf{c.data(), i32(c.size()), i32(c.size())};
        CamError = 0;
        LinkNearestPieces("PIECES.TMP", "OUT.TMP", buf, forward, anyLength, -1, width);
        EXPECT_FALSE(FileExistsStr("PIECES.TMP"));
        return ReadRecordFile(RunPath("OUT.TMP"));
    }
};

TEST_F(LinkPiecesTest, ShortLinksStayDownLongOnesJump) {
    struct Case {
        double gap;
        u8 anyLength;
        u8 linkKind;  // kind of the second piece's first record
    } cases[] = {{0.5, 0, 10}, {0.8, 0, 11}, {0.8, 1, 10}, {0.69, 0, 10}, {0.7, 0, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        auto out = Link({{{0, 0}, {5, 0}}, {{5, c.gap}, {0, c.gap}}}, {}, 1, c.anyLength, 1.0f);
        EXPECT_EQ(CamError, 0);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].kind, 11);
        EXPECT_EQ(out[2].kind, c.linkKind);
        EXPECT_FLOAT_EQ(out[2].y, f32(c.gap));
    }
}

// A contour between two pieces: never linked across, whatever its length.
TEST_F(LinkPiecesTest, LinkAcrossAContourJumps) {
    const std::vector<Ring> wall{Rect(4.9, -1, 5.1, 1)};
    auto out = Link({{{0, 0}, {4.8, 0}}, {{5.2, 0}, {9, 0}}}, wall, 1, 1, 1.0f);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].kind, 11);
    // Passing beside the wall is a link.
    out = Link({{{0, 0}, {4.8, 2}}, {{5.2, 2}, {9, 0}}}, wall, 1, 1, 1.0f);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].kind, 10);
}

// Starts at equal distance: the lower index wins forward, the higher one
// backward (which starts from the last piece).
TEST_F(LinkPiecesTest, TiesGoByIndexOrder) {
    const Stroke hub{{0, 0}, {1, 0}};
    const Stroke up{{1, 0.3}, {1, 5}};
    const Stroke down{{1, -0.3}, {1, -5}};
    struct Case {
        u8 forward;
        std::vector<Stroke> pieces;
        double secondY;  // start of the piece written second
    } cases[] = {
        {1, {hub, up, down}, 0.3},
        {1, {hub, down, up}, -0.3},
        {0, {up, down, hub}, -0.3},
        {0, {down, up, hub}, 0.3},
    };
    for (const Case& c : cases) {
        auto out = Link(c.pieces, {}, c.forward, 1, 1.0f);
        ASSERT_EQ(out.size(), 6u);
        EXPECT_FLOAT_EQ(out[0].x, 0.0f);
        EXPECT_EQ(out[2].kind, 10);
        EXPECT_FLOAT_EQ(out[2].y, f32(c.secondY));
    }
}

// A lone stroke of two or three records is written as it is (it used to be
// erased unwritten); only path records are kept.
TEST_F(LinkPiecesTest, ShortPiecesFileIsWritten) {
    for (std::size_t n : {2u, 3u}) {
        std::vector<TVectorRecord> recs{MakeRecord(11, 1, 1), MakeRecord(10, 2, 1), MakeRecord(12, 3, 1, 0.5f)};
        recs.resize(n);
        WriteRecordFile(RunPath("PIECES.TMP"), recs);
        WriteRecordFile(RunPath("OUT.TMP"), {MakeRecord(11, 0, 0)});
        CamError = 0;
        LinkNearestPieces("PIECES.TMP", "OUT.TMP", TRecordBuffer{}, 1, 0, -1, 1.0f);
        EXPECT_EQ(CamError, 0);
        auto out = ReadRecordFile(RunPath("OUT.TMP"));
        ASSERT_EQ(out.size(), n + 1);
        EXPECT_EQ(BytesOfRecords({out.begin() + 1, out.end()}), BytesOfRecords(recs));
        EXPECT_FALSE(FileExistsStr("PIECES.TMP"));
    }
}

// More pieces than the index holds: nothing written, and the caller hears
// of it.
TEST_F(LinkPiecesTest, TooManyPiecesIsReported) {
    std::vector<TVectorRecord> recs;
    recs.reserve(std::size_t(kPieceCacheRecords + 2) * 2);
    for (i32 i = 0; i <= kPieceCacheRecords + 1; ++i) {
        recs.push_back(MakeRecord(11, f32(i % 1000), f32(i / 1000)));
        recs.push_back(MakeRecord(10, f32(i % 1000) + 0.5f, f32(i / 1000)));
    }
    WriteRecordFile(RunPath("PIECES.TMP"), recs);
    WriteRecordFile(RunPath("OUT.TMP"), {});
    CamError = 0;
    LinkNearestPieces("PIECES.TMP", "OUT.TMP", TRecordBuffer{}, 1, 0, -1, 1.0f);
    EXPECT_EQ(CamError, kPieceCacheFull);
    EXPECT_TRUE(ReadRecordFile(RunPath("OUT.TMP")).empty());
}

// Seeded strokes round an island: each piece once and whole, no link across
// a contour (GEOS), none longer than 0.7 x width unless any length is on.
TEST_F(LinkPiecesTest, RandomPiecesEachOnceNoLinkCrossesAContour) {
    const std::vector<Ring> contours{Rect(0, 0, 20, 20), Rect(8, 6, 12, 14, true)};
    Geos g;
    GEOSGeometry* walls = g.Lines(contours);
    const GEOSPreparedGeometry* prepWalls = GEOSPrepare_r(g.h, walls);
    auto line = [&](Pt a, Pt b) {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g.h, 2, 2);
        GEOSCoordSeq_setXY_r(g.h, cs, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(g.h, cs, 1, b.x, b.y);
        return GEOSGeom_createLineString_r(g.h, cs);
    };
    auto crosses = [&](Pt a, Pt b) {
        GEOSGeometry* l = line(a, b);
        const bool hit = GEOSPreparedIntersects_r(g.h, prepWalls, l) == 1;
        GEOSGeom_destroy_r(g.h, l);
        return hit;
    };
    const f32 width = 2.0f;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> at(0.2, 19.8), step(-1.5, 1.5);
        std::vector<Stroke> pieces;
        while (pieces.size() < 60) {
            Stroke p{{at(rng), at(rng)}};
            const int n = 1 + int(rng() % 3);
            for (int k = 0; k < n; ++k) p.push_back({p.back().x + step(rng), p.back().y + step(rng)});
            bool ok = true;
            for (std::size_t k = 1; k < p.size() && ok; ++k) {
                ok = p[k].x > 0.1 && p[k].x < 19.9 && p[k].y > 0.1 && p[k].y < 19.9 && !crosses(p[k - 1], p[k]);
            }
            if (ok) pieces.push_back(p);
        }
        std::map<std::pair<f32, f32>, std::size_t> byStart;
        for (std::size_t i = 0; i < pieces.size(); ++i) byStart[{f32(pieces[i][0].x), f32(pieces[i][0].y)}] = i;
        for (u8 forward : {u8(0), u8(1)})
            for (u8 anyLength : {u8(0), u8(1)}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " forward " << int(forward) << " any "
                                                << int(anyLength));
                auto out = Link(pieces, contours, forward, anyLength, width);
                ASSERT_EQ(CamError, 0);
                std::vector<int> seen(pieces.size(), 0);
                std::size_t pos = 0;
                int links = 0;
                while (pos < out.size()) {
                    const f32 sx = out[pos].x, sy = out[pos].y;  // packed fields: copies
                    auto it = byStart.find({sx, sy});
                    ASSERT_NE(it, byStart.end()) << "record " << pos;
                    const Stroke& p = pieces[it->second];
                    ++seen[it->second];
                    ASSERT_TRUE(pos == 0 ? out[pos].kind == 11 : out[pos].kind == 10 || out[pos].kind == 11);
                    if (out[pos].kind == 10) {
                        ++links;
                        const Pt a{out[pos - 1].x, out[pos - 1].y}, b{out[pos].x, out[pos].y};
                        EXPECT_FALSE(crosses(a, b)) << "link into piece " << it->second;
                        if (!anyLength) {
                            EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 0.7 * width + 1e-6);
                        }
                    }
                    ASSERT_LE(pos + p.size(), out.size());
                    for (std::size_t k = 0; k < p.size(); ++k) {
                        EXPECT_FLOAT_EQ(out[pos + k].x, f32(p[k].x));
                        EXPECT_FLOAT_EQ(out[pos + k].y, f32(p[k].y));
                        if (k > 0) {
                            EXPECT_EQ(out[pos + k].kind, 10);
                        }
                    }
                    pos += p.size();
                }
                for (int s : seen) EXPECT_EQ(s, 1);
                EXPECT_GT(links, 0);
            }
    }
    GEOSPreparedGeom_destroy_r(g.h, prepWalls);
    GEOSGeom_destroy_r(g.h, walls);
}

}  // namespace
}  // namespace quor::test

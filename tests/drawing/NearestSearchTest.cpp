// The nearest searches: point and segment mode over a table of cases (the
// start penalty and its switch, ties, the search limit), the segment
// distance against an independent projection, and the same answers from
// files, over the layers and for the layer choice of a pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/DrawingServices.h"
#include "drawing/NearestSearch.h"
#include "foundation/files/LayerFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Pack;
using test::At;
using test::Records;
using test::operator+;

struct SearchCase {
    const char* what;
    Records records;
    f32 x, y;
    u8 flags;
    u8 kind;  // expected kind, 0 nothing found
    i32 index;
};

std::vector<SearchCase> Cases() {
    const Records square = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10),
                            MakeRecord(10, 0, 10), MakeRecord(10, 0, 0)};
    return {
        {"point: nearest vertex", square, 9, 1, 0, 10, 1},
        {"point: a draw point beats the start at the same place", square, 0.1f, 0, 0, 10, 4},
        {"point: flag 4 lets the earlier start win the tie", square, 0.1f, 0, kSearchNoPenalty, 11, 0},
        {"point: ties keep the earlier record", {MakeRecord(10, 1, 0), MakeRecord(10, -1, 0)}, 0, 0, 0, 10, 0},
        {"point: kinds 12 and 18 count", {MakeRecord(12, 5, 5, -1), MakeRecord(18, 2, 0)}, 2, 1, 0, 18, 1},
        {"point: other kinds do not", {MakeRecord(128, 0, 0), MakeRecord(151, 0, 0), MakeRecord(10, 50, 0)}, 0, 0, 0,
         10, 2},
        {"point: 10000 mm away is nothing", {MakeRecord(10, 10000, 0)}, 0, 0, 0, 0, 0},
        {"point: just inside the limit", {MakeRecord(10, 9999, 0)}, 0, 0, 0, 10, 0},
        {"segment: the end of the nearest segment", square, 5, 9, kSearchSegments, 10, 3},
        {"segment: the closing segment ends at the last record", square, -1, 5, kSearchSegments, 10, 4},
        {"segment: the first segment starts at the origin", {MakeRecord(10, 10, 0)}, 5, 0.5f, kSearchSegments, 10, 0},
        {"segment: ties keep the earlier segment",
         {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(11, 0, 2), MakeRecord(10, 10, 2)}, 5, 1,
         kSearchSegments, 10, 1},
        {"segment: kind 255 keeps the previous point",
         {MakeRecord(11, 0, 0), MakeRecord(255, 50, 50), MakeRecord(10, 10, 0)}, 5, 0, kSearchSegments, 10, 2},
        {"segment: 10000 mm away is nothing", {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0)}, 5, 10000,
         kSearchSegments, 0, 0},
    };
}

class NearestSearch : public test::RunDirTest {};

TEST_F(NearestSearch, ArraysAndFilesGiveTheTableAnswer) {
    for (const SearchCase& c : Cases()) {
        TQ2RRecord p = At(c.x, c.y);
        i32 index = -1;
        FindNearestInVectors(c.records.data(), i32(c.records.size()), p, c.flags, index);
        EXPECT_EQ(p.kind, c.kind) << c.what;
        EXPECT_EQ(index, c.kind ? c.index : 0) << c.what;
        if (c.kind) {
            const TVectorRecord& r = c.records[std::size_t(c.index)];
            EXPECT_EQ(f32(p.x), f32(r.x)) << c.what;
            EXPECT_EQ(f32(p.y), f32(r.y)) << c.what;
        }
        // The file searches read the same records.
        WriteAll(RunPath("search.tmp"), Pack(c.records));
        TQ2RRecord q = At(c.x, c.y);
        i32 fileIndex = -1;
        FindNearestInFile("search.tmp", q, fileIndex, c.flags);
        EXPECT_EQ(q.kind, c.kind) << c.what;
        EXPECT_EQ(fileIndex, index) << c.what;
        TVectorRecord whole = MakeRecord(0, c.x, c.y);
        FindNearestRecordInFile("search.tmp", whole, fileIndex, c.flags);
        EXPECT_EQ(whole.kind, c.kind) << c.what;
        if (c.kind) {
            EXPECT_EQ(Pack({whole}), Pack({c.records[std::size_t(c.index)]})) << c.what;
        }
    }
}

TEST_F(NearestSearch, NothingToSearchFindsNothing) {
    TQ2RRecord p = At(3, 4);
    i32 index = 7;
    FindNearestInVectors(nullptr, 0, p, 0, index);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(index, 0);
    FindNearestInFile("missing.tmp", p, index, 0);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(f32(p.x), 3.0f);
    i32 count = -1;
    f32 d = 0;
    NearestSegmentDistance("missing.tmp", p, count, d);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(d, 10000.0f);
}

// Against the projection onto the segment's line, clamped to its ends.
TEST_F(NearestSearch, SegmentDistanceIsTheDistanceToTheSegment) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<f64> u(-50, 50);
    for (int i = 0; i < 300; ++i) {
        const f64 px = u(rng), py = u(rng), qx = u(rng), qy = u(rng), tx = u(rng), ty = u(rng);
        const f64 dx = qx - px, dy = qy - py, len2 = dx * dx + dy * dy;
        const f64 t = std::clamp(((tx - px) * dx + (ty - py) * dy) / len2, 0.0, 1.0);
        const f64 expected = std::hypot(px + t * dx - tx, py + t * dy - ty);
        const f64 d = SegmentDistance(px, py, qx, qy, tx, ty);
        // Beyond an end the rule takes the nearer end once |PT| or |QT|
        // exceeds |PQ|; past that it agrees with the projection.
        const f64 c = std::hypot(tx - px, ty - py), b = std::hypot(tx - qx, ty - qy), a = std::sqrt(len2);
        const f64 want = (c > a || b > a) ? std::min(b, c) : expected;
        EXPECT_NEAR(d, want, 1e-9);
    }
    // A degenerate segment is its point.
    EXPECT_NEAR(SegmentDistance(1, 1, 1, 1, 4, 5), 5.0, 1e-12);
}

TEST_F(NearestSearch, OverLayersTheNearestOfTheShownLayersWins) {
    const Records near = {MakeRecord(11, 10, 10), MakeRecord(10, 20, 10)};
    const Records nearer = {MakeRecord(11, 0, 3), MakeRecord(10, 5, 1)};
    WriteAll(RunPath("Layer1.TMP"), Pack(near));
    WriteAll(RunPath("Layer2.TMP"), Pack(nearer));
    WriteAll(RunPath("WLayer4.TMP"), Pack({MakeRecord(10, 6, 0.5f)}));
    static std::vector<i16> shown;
    shown = {1, 2};
    DrawingServices.layerShown = [](i16 l) { return std::find(shown.begin(), shown.end(), l) != shown.end(); };
    TQ2RRecord p = At(6, 0);
    NearestPointOverLayers(p, kSearchLayers);
    EXPECT_EQ(p.kind, 10);
    EXPECT_EQ(f32(p.x), 5.0f);
    // Hidden layers are not searched.
    shown = {1};
    p = At(6, 0);
    NearestPointOverLayers(p, kSearchLayers);
    EXPECT_EQ(f32(p.x), 10.0f);
    // The W-layers of every layer are.
    TVectorRecord r = MakeRecord(0, 6, 0);
    NearestRecordOverLayers(r, kSearchLayers | kSearchWLayers);
    EXPECT_EQ(Pack({r}), Pack({MakeRecord(10, 6, 0.5f)}));
}

TEST_F(NearestSearch, SegmentDistanceOfAFileCountsItsRecords) {
    WriteAll(RunPath("seg.tmp"), Pack({MakeRecord(151, 0, 0), MakeRecord(11, 0, 0), MakeRecord(10, 10, 0),
                                       MakeRecord(128, 90, 90), MakeRecord(10, 10, 4)}));
    i32 count = 0;
    f32 d = 0;
    NearestSegmentDistance("seg.tmp", At(5, 3), count, d);
    EXPECT_EQ(count, 5);
    EXPECT_FLOAT_EQ(d, 3.0f);
    // A kind-128 record does not move the segment's start: (10, 0) - (10, 4).
    NearestSegmentDistance("seg.tmp", At(12, 2), count, d);
    EXPECT_FLOAT_EQ(d, 2.0f);
}

}  // namespace
}  // namespace quor

// Region-wise hatching: the order of the regions, holes left free, the
// contours after their hatch (with and without a lift), the direction per
// region, the contour index at its limit, the point test on awkward
// contours, and damaged contour files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "HatchOracle.h"
#include "foundation/base/KernelSignals.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"
#include "toolpath/RegionHatching.h"

namespace quor::test {
namespace {

using RhRecs = std::vector<TQ2RRecord>;

// A closed axis-parallel rectangle starting at its top-left corner.
void AddRect(RhRecs& out, float x0, float y0, float x1, float y1) {
    out.push_back({11, x0, y1});
    out.push_back({10, x1, y1});
    out.push_back({10, x1, y0});
    out.push_back({10, x0, y0});
    out.push_back({10, x0, y1});
}

THatchParams RegionParams(float spacing, u8 link) {
    THatchParams p{};
    p.spacing = spacing;
    p.inset = 0.01f;
    p.boundsFromData = 1;
    p.linkSegments = link;
    return p;
}

struct RhSeg {
    double x0, y0, x1, y1;
};

// The drawn segments of a record list (into line-to records).
std::vector<RhSeg> RhSegments(const RhRecs& r, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::vector<RhSeg> s;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, r.size()); ++i)
        if (r[i].kind == 10) s.push_back({r[i - 1].x, r[i - 1].y, r[i].x, r[i].y});
    return s;
}

// Whether a segment enters the open rectangle.
bool EntersRect(const RhSeg& s, double x0, double y0, double x1, double y1) {
    // Clip the segment's parameter range to the open slab in x and in y.
    double lo = 0.0, hi = 1.0;
    auto clip = [&](double p, double d, double a, double b) {
        if (d == 0.0) return p > a && p < b;
        double t0 = (a - p) / d, t1 = (b - p) / d;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return lo < hi;
    };
    return clip(s.x0, s.x1 - s.x0, x0, x1) && clip(s.y0, s.y1 - s.y0, y0, y1) && hi - lo > 1e-9;
}

class RegionHatchingTest : public RunDirTest {
protected:
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        RunDirTest::TearDown();
    }
    void Write(const std::string& name, const RhRecs& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 9));
    }
    RhRecs Read(const std::string& name) { return BytesToNarrow(ReadAll(RunPath(name))); }
    RhRecs Run(const RhRecs& src, THatchParams& p, u8 flags, u8& error) {
        Write("SRC.Q2R", src);
        error = 0xFF;
        HatchByRegions("SRC.Q2R", "OUT.Q2R", -1, p, flags, error);
        return Read("OUT.Q2R");
    }
};

// Square A at the upper left, square B (with a square hole) lower right.
RhRecs TwoSquares() {
    RhRecs r;
    AddRect(r, 20, 0, 30, 10);   // B, first in the file
    AddRect(r, 23, 3, 27, 7);    // B's hole
    AddRect(r, 0, 20, 10, 30);   // A
    return r;
}

TEST_F(RegionHatchingTest, RegionsInSweepOrderWithHolesFreeAndContoursAfterTheirHatch) {
    for (u8 flags : {u8(0), kRegionAppendContours}) {
        SCOPED_TRACE(int(flags));
        THatchParams p = RegionParams(0.5f, 0);
        u8 error = 0;
        const RhRecs out = Run(TwoSquares(), p, flags, error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(CorrIoState, 0);
        ASSERT_FALSE(out.empty());
        // Split the output at the hatch of B: everything of A comes first.
        std::size_t firstB = out.size();
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].x > 15) {
                firstB = i;
                break;
            }
        ASSERT_GT(firstB, 0u);
        for (std::size_t i = firstB; i < out.size(); ++i) EXPECT_GT(+out[i].x, 15) << i;
        // No hatch line enters the hole; lines reach both sides of it.
        bool leftOfHole = false, rightOfHole = false;
        for (const RhSeg& s : RhSegments(out)) {
            if (s.y0 == s.y1 && s.y0 > 3 && s.y0 < 7 && s.x0 > 15) {
                EXPECT_FALSE(EntersRect(s, 23, 3, 27, 7)) << s.x0 << "," << s.y0 << " " << s.x1;
                leftOfHole |= std::min(s.x0, s.x1) < 23;
                rightOfHole |= std::max(s.x0, s.x1) > 27;
            }
        }
        EXPECT_TRUE(leftOfHole && rightOfHole);
        if (flags == kRegionAppendContours) {
            // A's square follows A's hatch; B's outline and hole end the file.
            const RhRecs tail(out.end() - 10, out.end());
            EXPECT_EQ(+tail[0].kind, 11);
            EXPECT_EQ(+tail[0].x, 20);
            EXPECT_EQ(+tail[5].kind, 11);
            EXPECT_EQ(+tail[5].x, 23);
            const RhRecs aTail(out.begin() + std::ptrdiff_t(firstB) - 5, out.begin() + std::ptrdiff_t(firstB));
            EXPECT_EQ(+aTail[0].kind, 11);
            EXPECT_EQ(+aTail[0].x, 0);
            EXPECT_EQ(+aTail[0].y, 30);
        }
    }
}

TEST_F(RegionHatchingTest, LinkedContoursGoOnWithoutLiftOnlyWhenTheLinkCrossesNothing) {
    // The link from the hatch's last point to the first contour point: a
    // plain square can always be entered straight; a wide bar hole across
    // the square blocks the way from the far band of lines.
    bool sawStraight = false, sawLift = false;
    for (int start = 0; start < 4; ++start) {
        for (bool bar : {false, true}) {
            SCOPED_TRACE(testing::Message() << start << " " << bar);
            const float cx[4] = {0, 10, 10, 0}, cy[4] = {10, 10, 0, 0};
            RhRecs src;
            for (int k = 0; k <= 4; ++k) {
                const int i = (start + k) % 4;
                src.push_back({u8(k == 0 ? 11 : 10), cx[i], cy[i]});
            }
            if (bar) AddRect(src, 0.05f, 2, 9.95f, 8);
            THatchParams p = RegionParams(1.0f, 1);
            u8 error = 0;
            const RhRecs out = Run(src, p, kRegionAppendContours, error);
            ASSERT_EQ(error, 0);
            const std::size_t contourAt = out.size() - src.size();
            const TQ2RRecord& first = out[contourAt];
            ASSERT_EQ(+first.x, +src[0].x);
            ASSERT_EQ(+first.y, +src[0].y);
            TQ2RRecord last{};
            for (std::size_t i = 0; i < contourAt; ++i)
                if (out[i].kind == 10) last = out[i];
            const RhSeg link{last.x, last.y, first.x, first.y};
            const bool crosses = bar && EntersRect(link, 0.05, 2, 9.95, 8);
            EXPECT_EQ(+first.kind, crosses ? 11 : 10);
            (crosses ? sawLift : sawStraight) = true;
        }
    }
    EXPECT_TRUE(sawStraight && sawLift);
    // Without linking the contours always start with a lift.
    RhRecs sq;
    AddRect(sq, 0, 0, 10, 10);
    THatchParams p = RegionParams(1.0f, 0);
    u8 error = 0;
    const RhRecs out = Run(sq, p, kRegionAppendContours, error);
    EXPECT_EQ(+out[out.size() - 5].kind, 11);
}

TEST_F(RegionHatchingTest, DirectionPerRegionFollowsTheLongerSide) {
    RhRecs src;
    AddRect(src, 0, 0, 2, 20);    // tall
    AddRect(src, 10, 0, 40, 3);   // wide
    THatchParams p = RegionParams(0.5f, 0);
    u8 error = 0;
    const RhRecs out = Run(src, p, kRegionAppendContours | kRegionAnglePerRegion, error);
    ASSERT_EQ(error, 0);
    int vertical = 0, horizontal = 0;
    for (const RhSeg& s : RhSegments(out)) {
        const bool inTall = s.x0 < 5 && s.x1 < 5;
        if (std::fabs(s.x1 - s.x0) < 1e-4 && std::fabs(s.y1 - s.y0) > 1e-3) {
            EXPECT_TRUE(inTall || s.x0 == 10 || s.x0 == 40);
            ++vertical;
        } else if (std::fabs(s.y1 - s.y0) < 1e-4) {
            EXPECT_TRUE(!inTall || s.y0 == 0 || s.y0 == 20);
            ++horizontal;
        } else {
            ADD_FAILURE() << "slanted line";
        }
    }
    EXPECT_GT(vertical, 2);
    EXPECT_GT(horizontal, 2);
    // The caller gets the record as the last region left it.
    EXPECT_EQ(p.angle, 0.0f);
}

TEST_F(RegionHatchingTest, ShortSourceGivesIndexErrorAndNoOutput) {
    Write("OUT.Q2R", RhRecs{{11, 1, 1}});
    THatchParams p = RegionParams(0.5f, 0);
    u8 error = 0;
    const RhRecs out = Run(RhRecs{{11, 0, 0}, {10, 1, 0}, {10, 1, 1}}, p, 0, error);
    EXPECT_EQ(CorrIoState, 1011);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(error, 0);
}

// Tiny squares on a grid: n contours of 5 records.
RhRecs ManySquares(int n) {
    RhRecs r;
    r.reserve(std::size_t(n) * 5);
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 250) * 2.0f, y = float(i / 250) * 2.0f;
        AddRect(r, x, y, x + 1, y + 1);
    }
    return r;
}

TEST_F(RegionHatchingTest, ContourIndexStopsAtItsCapacity) {
    struct Case {
        int contours;
        bool indexed;
    };
    for (const Case c : {Case{45000, true}, Case{45001, false}, Case{45002, false}}) {
        SCOPED_TRACE(c.contours);
        RhRecs src = ManySquares(c.contours);
        // Lone move-tos between contours are dropped, not counted.
        src.insert(src.begin() + 5, TQ2RRecord{11, 7, 7});
        Write("IDX.Q2R", src);
        WorkFile f(RunPath("IDX.Q2R"), 9, CorrIoFamily::Guarded);
        ASSERT_TRUE(f.Reset());
        CorrIoState = 0;
        i32 count = -1;
        auto index = std::make_unique<TContourIndex>();
        EXPECT_EQ(IndexContours(f, count, *index), c.indexed);
        ASSERT_EQ(index->contours.size(), std::size_t(kRegionIndexEntries));
        if (c.indexed) {
            EXPECT_EQ(count, c.contours);
            EXPECT_EQ(CorrIoState, 0);
            EXPECT_EQ(+index->contours[1].first, 6);
            EXPECT_EQ(+index->contours[44999].last, i32(src.size()) - 1);
            EXPECT_EQ(+index->contours[44999].minX, float(44999 % 250) * 2.0f);
        } else {
            EXPECT_EQ(CorrIoState, kRegionTooManyContours);
        }
    }
}

TEST_F(RegionHatchingTest, TooManyContoursHatchesInOnePass) {
    const RhRecs src = ManySquares(45001);
    THatchParams p = RegionParams(0.4f, 0);
    THatchParams q = p;
    u8 error = 0;
    const RhRecs out = Run(src, p, kRegionAppendContours, error);
    EXPECT_EQ(CorrIoState, kRegionTooManyContours);
    ASSERT_EQ(error, 0);
    Write("ONE.Q2R", src);
    u8 e2 = 0;
    HatchQ2R("ONE.Q2R", "ONEOUT.Q2R", -1, q, e2);
    RhRecs want = Read("ONEOUT.Q2R");
    ASSERT_FALSE(want.empty());
    want.insert(want.end(), src.begin(), src.end());
    ASSERT_EQ(out.size(), want.size());
    EXPECT_EQ(std::memcmp(out.data(), want.data(), out.size() * 9), 0);
}

TEST(RegionPointTest, EvenOddWithBoundedRestarts) {
    RhRecs square;
    AddRect(square, 0, 0, 10, 10);
    struct Case {
        double x, y;
        bool inside;
    };
    for (const Case c : {Case{5, 5, true}, Case{-1, 5, false}, Case{11, 5, false}, Case{5, 10, false},
                         Case{5, 0, true}, Case{5, 11, false}}) {
        EXPECT_EQ(ContourContainsPoint(square, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    // A staircase with vertices every 0.0002 mm: the lift always meets the
    // next vertex, and the test still ends.
    RhRecs stairs{{11, 0, 0}};
    for (int k = 1; k <= 40; ++k) stairs.push_back({10, float(k % 2), float(k) * 0.0002f});
    stairs.push_back({10, -5, 0.008f});
    stairs.push_back({10, 0, 0});
    (void)ContourContainsPoint(stairs, 0.5, double(0.0002f));
    // Link test: crossing needs both parameters strictly inside.
    RhRecs region;
    AddRect(region, 0, 0, 10, 10);
    AddRect(region, 4, 4, 6, 6);
    EXPECT_TRUE(LinkCrossesContour(1, 5, 9, 5, region));     // through the hole
    EXPECT_FALSE(LinkCrossesContour(1, 1, 1, 9, region));    // beside it
    EXPECT_FALSE(LinkCrossesContour(1, 5, 4, 5, region));    // ends on its edge
}

TEST_F(RegionHatchingTest, DamagedContourFilesNeverCrash) {
    int cases = 300;
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    RhRecs seed = TwoSquares();
    AddRect(seed, 40, 40, 45, 41);
    const std::string seedBytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 9);
    std::mt19937 rng(1351);
    const float oddValues[] = {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f,
                               std::numeric_limits<float>::infinity(), 3e38f, 0.0002f};
    for (int k = 0; k < cases; ++k) {
        std::string b = seedBytes;
        switch (k % 5) {
            case 0:  // bit flips
                for (int f = 0; f < 4; ++f) b[rng() % b.size()] ^= char(1 << (rng() % 8));
                break;
            case 1:  // cut anywhere
                b.resize(rng() % b.size());
                break;
            case 2: {  // odd coordinates
                float v = oddValues[rng() % 6];
                const std::size_t rec = rng() % seed.size();
                const std::size_t field = rng() % 2;
                std::memcpy(&b[rec * 9 + 1 + 4 * field], &v, 4);
                break;
            }
            case 3:  // only move-tos
                for (std::size_t i = 0; i < seed.size(); ++i) b[i * 9] = 11;
                break;
            default:  // odd kinds
                b[(rng() % seed.size()) * 9] = char(rng() % 256);
                break;
        }
        WriteAll(RunPath("FUZZ.Q2R"), b);
        THatchParams p = RegionParams(0.5f, u8(k % 2));
        u8 error = 0;
        HatchByRegions("FUZZ.Q2R", "FZOUT.Q2R", -1, p, u8(k % 4), error);
        const RhRecs out = Read("FZOUT.Q2R");
        for (const TQ2RRecord& r : out) {
            if (!(std::fabs(r.x) <= 1e9f && std::fabs(r.y) <= 1e9f)) {
                ADD_FAILURE() << "case " << k << " passed on a damaged point";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace quor::test

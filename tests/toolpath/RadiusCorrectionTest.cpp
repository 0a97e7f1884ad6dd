// The correction core held against an independent offset: GEOS buffers the
// same contours with round joins. Every fixture is checked for gouging, the
// distance of its full-depth points, closed simple loops, loop and hole
// counts and the Hausdorff distance to the oracle; a few are checked for
// invariance under translation, rotation, start point and reversal.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "support/Fixture.h"
#include "toolpath/CamErrors.h"

namespace quor::test {
namespace {

constexpr double kFullDepth = 1.0 - 1e-4;

// The tool-centre loops at full depth: the pieces of the output whose ratio
// is 1, chained end to start. Returns false when a chain does not close.
bool FullDepthLoops(const CorrRun& run, std::vector<Loop>& loops) {
    std::vector<Loop> pieces;
    for (const auto& c : run.Contours()) {
        Loop cur;
        auto flush = [&] {
            if (cur.size() >= 2) pieces.push_back(cur);
            cur.clear();
        };
        for (const auto& p : c) {
            if (p.ratio >= kFullDepth) {
                if (cur.empty() || std::hypot(p.x - cur.back().x, p.y - cur.back().y) > 1e-6) cur.push_back({p.x, p.y});
            } else {
                flush();
            }
        }
        flush();
    }
    std::vector<bool> used(pieces.size(), false);
    for (std::size_t s = 0; s < pieces.size(); ++s) {
        if (used[s]) continue;
        used[s] = true;
        Loop loop = pieces[s];
        for (std::size_t guard = 0; guard <= pieces.size(); ++guard) {
            if (loop.size() > 2 && std::hypot(loop.front().x - loop.back().x, loop.front().y - loop.back().y) < 0.005) break;
            std::size_t best = pieces.size();
            double bd = 0.005;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (used[k]) continue;
                double d = std::hypot(pieces[k].front().x - loop.back().x, pieces[k].front().y - loop.back().y);
                if (d < bd) { bd = d; best = k; }
            }
            if (best == pieces.size()) return false;
            used[best] = true;
            loop.insert(loop.end(), pieces[best].begin() + 1, pieces[best].end());
        }
        if (std::hypot(loop.front().x - loop.back().x, loop.front().y - loop.back().y) >= 0.005) return false;
        loop.pop_back();
        if (loop.size() >= 3) loops.push_back(loop);
    }
    return true;
}

class RadiusCorrectionTest : public RunDirTest {};

struct Checked {
    std::vector<Loop> loops;
};

// Runs one fixture and checks every property against the oracle.
void CheckFixture(const Fixture& fx, Checked* out = nullptr) {
    SCOPED_TRACE(fx.name);
    CamError = 0;
    CorrRun run;
    run.Run(RingsToRecords(fx.rings), fx.side, fx.r, kRound20, fx.limit);
    ASSERT_EQ(run.error, 0);
    const double r = fx.r;
    const double facet = r * (1 - std::cos(kRound20 / 2)) + 0.0005 + 0.002;

    // No gouge: no point lies nearer to the contours than its ratio says,
    // and points at full depth lie at the radius.
    std::size_t full = 0;
    for (const auto& p : run.Points()) {
        double d = DistToRings({p.x, p.y}, fx.rings);
        EXPECT_GE(d, p.ratio * r - 2e-3) << p.x << "," << p.y << " ratio " << p.ratio;
        if (p.ratio >= kFullDepth) {
            ++full;
            EXPECT_LE(d, r + facet) << p.x << "," << p.y;
        }
        if (fx.midRatio > 0 && p.ratio > 0.1) {
            EXPECT_NEAR(p.ratio, fx.midRatio, 2e-3);
        }
    }

    std::vector<Loop> loops;
    ASSERT_TRUE(FullDepthLoops(run, loops)) << "a full-depth chain does not close";

    Geos g;
    GEOSGeometry* poly = fx.inward ? g.Polygon(fx.rings) : g.Polygon({fx.rings[0]});
    GEOSGeometry* buf = GEOSBuffer_r(g.h, poly, fx.inward ? -r : r, 64);
    ASSERT_NE(buf, nullptr);
    int shells = 0, holes = 0;
    if (!GEOSisEmpty_r(g.h, buf)) {
        int n = GEOSGetNumGeometries_r(g.h, buf);
        for (int i = 0; i < n; ++i) {
            ++shells;
            holes += GEOSGetNumInteriorRings_r(g.h, GEOSGetGeometryN_r(g.h, buf, i));
        }
    }
    // Loops running like the outline are shells, the others holes.
    double outlineSign = SignedArea(fx.rings[0]) > 0 ? 1 : -1;
    int ourShells = 0, ourHoles = 0;
    for (const Loop& l : loops) (SignedArea(l) * outlineSign > 0 ? ourShells : ourHoles)++;
    if (fx.inward) {
        EXPECT_EQ(ourShells, shells);
        EXPECT_EQ(ourHoles, holes);
    } else {
        EXPECT_EQ(ourShells + ourHoles, shells + holes);
    }

    if (!loops.empty()) {
        GEOSGeometry* ours = g.Lines(loops);
        for (int i = 0; i < GEOSGetNumGeometries_r(g.h, ours); ++i)
            EXPECT_TRUE(GEOSisSimple_r(g.h, GEOSGetGeometryN_r(g.h, ours, i))) << "loop " << i << " is not simple";
        GEOSGeometry* bnd = GEOSBoundary_r(g.h, buf);
        double hd = 0;
        ASSERT_TRUE(GEOSHausdorffDistanceDensify_r(g.h, ours, bnd, 0.25, &hd));
        EXPECT_LE(hd, facet);
        GEOSGeom_destroy_r(g.h, bnd);
        GEOSGeom_destroy_r(g.h, ours);
    }
    EXPECT_TRUE(full > 0 || loops.empty());
    GEOSGeom_destroy_r(g.h, buf);
    GEOSGeom_destroy_r(g.h, poly);
    if (out) out->loops = loops;
}

TEST_F(RadiusCorrectionTest, FixturesAgainstOracle) {
    for (const Fixture& fx : Fixtures()) CheckFixture(fx);
}

// The same contours moved, turned, started elsewhere or reversed with the
// side flipped give the same loops, moved or turned alike.
TEST_F(RadiusCorrectionTest, Invariance) {
    const Fixture bases[] = {
        {"square", {Rect(0, 0, 10, 10)}, 1, 1.0f, kPiF, false},
        {"L", {LShape()}, 0, 1.5f, kPiF, true},
        {"dumbbell", {Dumbbell()}, 0, 1.0f, kPiF, true},
        {"random", {RandomStarShaped(7)}, 1, 0.5f, kPiF, false},
    };
    for (const Fixture& base : bases) {
        SCOPED_TRACE(base.name);
        Checked ref;
        CheckFixture(base, &ref);
        auto transformAll = [](const std::vector<Ring>& rings, auto fn) {
            std::vector<Ring> out;
            for (const Ring& r : rings) {
                Ring t;
                for (Pt p : r) t.push_back(fn(p));
                out.push_back(t);
            }
            return out;
        };
        struct Variant {
            const char* name;
            std::vector<Ring> rings;
            u8 side;
            Pt (*back)(Pt);
        };
        std::vector<Ring> rotatedStart = base.rings;
        for (Ring& r : rotatedStart) std::rotate(r.begin(), r.begin() + 2, r.end());
        std::vector<Ring> reversed = base.rings;
        for (Ring& r : reversed) r = Reversed(r);
        const Variant variants[] = {
            {"translated", transformAll(base.rings, [](Pt p) { return Pt{p.x + 5000, p.y + 5000}; }), base.side,
             [](Pt p) { return Pt{p.x - 5000, p.y - 5000}; }},
            {"rotated", transformAll(base.rings, [](Pt p) { return Pt{-p.y, p.x}; }), base.side,
             [](Pt p) { return Pt{p.y, -p.x}; }},
            {"start point", rotatedStart, base.side, [](Pt p) { return p; }},
            {"reversed", reversed, u8(base.side ^ 1), [](Pt p) { return p; }},
        };
        for (const Variant& v : variants) {
            SCOPED_TRACE(v.name);
            CamError = 0;
            CorrRun run;
            run.Run(RingsToRecords(v.rings), v.side, base.r, kRound20, base.limit);
            ASSERT_EQ(run.error, 0);
            std::vector<Loop> loops;
            ASSERT_TRUE(FullDepthLoops(run, loops));
            ASSERT_EQ(loops.size(), ref.loops.size());
            for (Loop& l : loops)
                for (Pt& p : l) p = v.back(p);
            Geos g;
            GEOSGeometry* a = g.Lines(loops);
            GEOSGeometry* b = g.Lines(ref.loops);
            double hd = 0;
            ASSERT_TRUE(GEOSHausdorffDistanceDensify_r(g.h, a, b, 0.05, &hd));
            EXPECT_LE(hd, 0.003);
            GEOSGeom_destroy_r(g.h, a);
            GEOSGeom_destroy_r(g.h, b);
        }
    }
}

// Inside corners: with the corner limit pi/5 the path runs up the bisector
// to the corner point (ratio 0); with pi the corner point is left out.
TEST_F(RadiusCorrectionTest, SharpCornerReachesTheCorner) {
    for (float limit : {kPiOver5, kPiF}) {
        CamError = 0;
        CorrRun run;
        run.Run(RingsToRecords({Rect(0, 0, 10, 10)}), 0, 1.0f, kRound20, limit);
        ASSERT_EQ(run.error, 0);
        int corners = 0;
        for (const auto& p : run.Points())
            if (p.ratio < 1e-6) {
                ++corners;
                EXPECT_LT(DistToRings({p.x, p.y}, {Rect(0, 0, 10, 10)}), 1e-9);
            }
        if (limit == kPiF) {
            EXPECT_EQ(corners, 0);
        } else {
            EXPECT_GE(corners, 4);
        }
    }
}

// A contour that crosses itself has no inside: it is refused by name, with
// its number in the file and the crossing. Passes that only touch (a pinch)
// are no crossing.
TEST_F(RadiusCorrectionTest, SelfCrossingContourRefusedByName) {
    const struct {
        const char* name;
        Ring contour;
        bool refused;
        Pt at;
    } cases[] = {
        {"bow-tie", {{0, 0}, {20, 10}, {20, 0}, {0, 10}}, true, {10, 5}},
        {"figure eight", {{0, 0}, {10, 10}, {20, 0}, {20, 10}, {10, 0}, {0, 10}}, true, {5, 5}},
        {"crossing through a vertex on a side", {{0, 0}, {10, 10}, {10, 0}, {5, 5}, {0, 10}}, true, {5, 5}},
        {"crossing at a shared vertex", {{0, 0}, {5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}}, true, {5, 5}},
        {"pinch at a shared vertex", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, false, {}},
    };
    for (const auto& c : cases) {
        for (u8 side : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << " side " << int(side));
            CamError = 0;
            CamErrorContour = 0;
            CorrRun run;
            // The crossing contour comes second, after a plain square.
            run.Run(RingsToRecords({Rect(50, 50, 60, 60), c.contour}), side, 1.0f, kRound20, kPiF);
            if (!c.refused) {
                EXPECT_EQ(run.error, 0);
                continue;
            }
            EXPECT_EQ(run.error, ceContourCrossesItself);
            EXPECT_EQ(CamErrorContour, 2);
            EXPECT_NEAR(CamErrorX, c.at.x, 1e-9);
            EXPECT_NEAR(CamErrorY, c.at.y, 1e-9);
            EXPECT_TRUE(run.points.bytes.empty());
        }
    }
}

// A distance of 0 or below, not a number, infinite or above 10,000 mm
// cannot size the grid: the run is refused with a defined code and no hang.
TEST_F(RadiusCorrectionTest, DistanceMustBePositive) {
    for (float r : {0.0f, -1.0f, std::nanf(""), INFINITY, 10000.5f}) {
        CamError = 0;
        CorrRun run;
        run.Run(RingsToRecords({Rect(0, 0, 10, 10)}), 0, r, kRound20, kPiF);
        EXPECT_EQ(run.error, 103) << r;
        EXPECT_TRUE(run.points.bytes.empty()) << r;
    }
}

// A point that is no number or infinite, anywhere in a contour: the run
// is refused naming the contour, nothing is written.
TEST_F(RadiusCorrectionTest, PointsThatAreNoNumberAreRefused) {
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        for (int at : {0, 2, 4}) {
            std::vector<TVectorRecord> recs = RingsToRecords({Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)});
            recs[std::size_t(5 + at)].y = bad;  // the second contour's records 5..9
            CamError = 0;
            CamErrorContour = 0;
            CorrRun run;
            run.Run(recs, 0, 1.0f, kRound20, kPiF);
            EXPECT_EQ(run.error, ceCorrectionNotANumber) << bad << " " << at;
            EXPECT_EQ(CamErrorContour, 2);
            EXPECT_TRUE(run.points.bytes.empty());
        }
    }
}

// The result streams: per contour its points with the first repeated, an end
// mark, one index entry per segment and the total.
TEST_F(RadiusCorrectionTest, ResultLayout) {
    CorrRun run;
    run.Run(RingsToRecords({Rect(0, 0, 10, 10), Circle(30, 5, 4, 36)}), 1, 1.0f, kRound20, kPiF);
    ASSERT_EQ(run.error, 0);
    auto pts = run.Points();
    auto idx = run.Index();
    // Each fanned corner of the square counts six segments.
    std::size_t segments = run.prepared.bytes.size() / 25 - 1;
    ASSERT_EQ(segments, 4u * 6u + 36u);
    ASSERT_EQ(idx.size(), segments + 1);
    EXPECT_EQ(idx.front(), 0);
    EXPECT_EQ(idx.back(), i32(pts.size()));
    for (std::size_t i = 1; i < idx.size(); ++i) EXPECT_LE(idx[i - 1], idx[i]);
    auto cs = run.Contours();
    ASSERT_EQ(cs.size(), 2u);
    for (const auto& c : cs) {
        EXPECT_EQ(c.front().kind, 11);
        EXPECT_EQ(c.back().kind, 10);
        EXPECT_EQ(c.back().x, c.front().x);
        EXPECT_EQ(c.back().y, c.front().y);
    }
    EXPECT_EQ(pts.back().kind, 11);
    EXPECT_EQ(pts.back().x, cs.back().front().x);
}

}  // namespace
}  // namespace quor::test

// Seeded random contours of the classes that cut into parts before the
// guard (thin parts with a spike, either way round, holes with micron edges
// inside a plate, necks within hundredths of pinching at the radius,
// outlines with near-coincident vertices) corrected on both sides, every
// built path held against GEOS on both sides of the band: no segment nearer
// than r - 0.001, no chain on the wrong side, no point farther than the
// 20-degree rounding allows plus 0.001, and where the buffer's loop count is
// steady near r, as many loops, every point of the buffer's rings within the
// band's width of the path, no shorter than the buffer's by more than 1 %
// and no longer than the arc tolerance. The guard's other half gives the
// same verdict on a path whether or not its first half held it just before,
// and both halves in one check the same verdict as the halves one after the
// other.
// No run may end in CamError 8 or 13
// where the buffer has loops. Only the buffer's rings that reach r from the
// contours count (GEOS keeps rings of its simplified input). How often the guard's second route ran is
// printed. CI runs seeds 1-150; QUOR_GUARD_SEEDS=FROM-TO (or a count) runs
// any range.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/CorrectionInterface.h"

namespace quor::test {
namespace {

struct GuardCase {
    const char* family = "";
    std::vector<Ring> rings;  // the first counterclockwise, holes clockwise
    u8 side = 0;
    double r = 1;
};

Ring GuardRotated(Ring ring, double a, double dx, double dy) {
    for (Pt& p : ring) p = {dx + p.x * std::cos(a) - p.y * std::sin(a), dy + p.x * std::sin(a) + p.y * std::cos(a)};
    return ring;
}

// The points as the correction reads them (32-bit floats).
std::vector<Ring> GuardRounded(std::vector<Ring> rings) {
    for (Ring& r : rings)
        for (Pt& p : r) p = {double(float(p.x)), double(float(p.y))};
    return rings;
}

GuardCase GuardMakeCase(unsigned seed) {
    std::mt19937 g(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
    GuardCase c;
    c.side = u8(g() & 1);
    c.r = std::exp(uni(std::log(0.05), std::log(5.0)));
    const double turn = uni(0, 2 * M_PI), ox = uni(-50, 50), oy = uni(-50, 50);
    switch (seed % 4) {
    case 0: {
        // A thin part: a long base, a spike of 0.5-3 degrees at its tip and
        // an edge of a few microns at the other end; every other one drawn
        // clockwise with an edge of 0.0002-0.0005.
        const bool cw = (seed / 4) % 2 == 1;
        c.family = cw ? "thin part, clockwise" : "thin part";
        const double len = uni(4, 20), spike = uni(0.5, 3) * M_PI / 180;
        const double tiny = cw ? uni(0.0002, 0.0005) : uni(0.0002, 0.01);
        const double h = len * std::tan(spike) + uni(0, 1.5);
        const double tip = uni(0.2, 0.8), back = uni(0.3, 1);
        Ring part = {{0, 0}, {len, 0}, {len, tiny}, {tip * len, h}, {0, h * back}};
        if (cw) part = Reversed(part);
        c.rings.push_back(GuardRotated(part, turn, ox, oy));
        break;
    }
    case 3: {
        // An outline of 6-12 corners, some of them doubled by a point
        // 0.000001-0.001 away.
        c.family = "near-coincident vertices";
        const int n = 6 + int(g() % 7);
        const double rad = uni(2, 10);
        Ring corners;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * i / n + uni(-0.15, 0.15), q = rad * uni(0.6, 1.1);
            corners.push_back({q * std::cos(t), q * std::sin(t)});
        }
        // The doubling point lies toward the next corner, within 60
        // degrees of its direction, so that the outline stays simple.
        Ring ring;
        for (int i = 0; i < n; ++i) {
            const Pt p = corners[std::size_t(i)], q = corners[std::size_t((i + 1) % n)];
            ring.push_back(p);
            if (g() % 3 != 0) continue;
            const double e = std::exp(uni(std::log(1e-6), std::log(1e-3)));
            const double a = std::atan2(q.y - p.y, q.x - p.x) + uni(-M_PI / 3, M_PI / 3);
            ring.push_back({p.x + e * std::cos(a), p.y + e * std::sin(a)});
        }
        if (g() & 1) ring = Reversed(ring);
        c.rings.push_back(GuardRotated(ring, turn, ox, oy));
        break;
    }
    case 1: {
        // A plate with a hole of 5-9 vertices, one or two split by an edge
        // of 0.0002-0.01.
        c.family = "micron hole";
        const int n = 5 + int(g() % 5);
        const double rad = uni(2, 6), w = 2 * rad + uni(1, 8), h = 2 * rad + uni(1, 8);
        Ring hole;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * i / n + uni(-0.2, 0.2), q = rad * uni(0.85, 1.1);
            const Pt p{w / 2 + q * std::cos(t), h / 2 + q * std::sin(t)};
            if (i == 0 || (i == n / 2 && (g() & 1))) {
                const double e = uni(0.0002, 0.01) / 2;
                hole.push_back({p.x + e * std::sin(t), p.y - e * std::cos(t)});
                hole.push_back({p.x - e * std::sin(t), p.y + e * std::cos(t)});
            } else {
                hole.push_back(p);
            }
        }
        std::reverse(hole.begin(), hole.end());
        c.rings.push_back(GuardRotated(Rect(0, 0, w, h), turn, ox, oy));
        c.rings.push_back(GuardRotated(hole, turn, ox, oy));
        break;
    }
    default: {
        // Two rooms joined by a neck whose width lies within 0.02 of the
        // tool's diameter.
        c.family = "neck";
        const double a = 2 * c.r + uni(1, 6), neck = 2 * c.r + uni(-0.02, 0.02), l = uni(0.2, 4);
        const double y0 = (a - neck) / 2, y1 = y0 + neck;
        c.rings.push_back(GuardRotated({{0, 0}, {a, 0}, {a, y0}, {a + l, y0}, {a + l, 0}, {2 * a + l, 0}, {2 * a + l, a},
                                   {a + l, a}, {a + l, y1}, {a, y1}, {a, a}, {0, a}},
                                  turn, ox, oy));
        break;
    }
    }
    c.rings = GuardRounded(c.rings);
    return c;
}

std::string GuardDescribe(const GuardCase& c) {
    std::ostringstream o;
    o.precision(9);
    o << c.family << ", side " << int(c.side) << ", r " << c.r << "\n";
    for (const Ring& ring : c.rings) {
        o << "polygon\n";
        for (const Pt& p : ring) o << p.x << " " << p.y << "\n";
        o << "end\n";
    }
    return o.str();
}

std::pair<unsigned, unsigned> GuardSeedRange() {
    unsigned from = 1, to = 150;
    if (const char* e = std::getenv("QUOR_GUARD_SEEDS")) {
        const std::string s = e;
        const auto dash = s.find('-');
        if (dash == std::string::npos) {
            to = unsigned(std::stoul(s));
        } else {
            from = unsigned(std::stoul(s.substr(0, dash)));
            to = unsigned(std::stoul(s.substr(dash + 1)));
        }
    }
    return {from, to};
}

// The rings of GEOS's buffer at an offset that belong to the exact offset,
// and their length. Beside micron edges GEOS simplifies its input and may
// keep a ring that lies nearer than the offset to the contours all round
// (seed 213: a hole of the buffer inside a hole whose largest inscribed
// circle has radius 3.09, at r 3.44); every vertex of a ring of the exact
// offset lies at the offset from them.
struct GuardExactOffset {
    std::vector<Loop> rings;
    double length = 0;
};
GuardExactOffset GuardExactRings(Geos& g, const std::vector<Ring>& rings, double offset) {
    GEOSGeometry* poly = g.Polygon(rings);
    GEOSGeometry* buf = GEOSBuffer_r(g.h, poly, offset, 64);
    GuardExactOffset out;
    auto take = [&](const GEOSGeometry* ring) {
        const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(g.h, ring);
        unsigned n = 0;
        if (!cs || !GEOSCoordSeq_getSize_r(g.h, cs, &n) || n < 2) return;
        Loop l;
        double farthest = 0, length = 0;
        for (unsigned i = 0; i < n; ++i) {
            Pt p;
            GEOSCoordSeq_getXY_r(g.h, cs, i, &p.x, &p.y);
            farthest = std::max(farthest, DistToRings(p, rings));
            if (i > 0) length += std::hypot(p.x - l.back().x, p.y - l.back().y);
            l.push_back(p);
        }
        if (farthest < std::fabs(offset) - 1e-3) return;
        out.rings.push_back(l);
        out.length += length;
    };
    if (!GEOSisEmpty_r(g.h, buf))
        for (int i = 0; i < GEOSGetNumGeometries_r(g.h, buf); ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(g.h, buf, i);
            if (GEOSGeomTypeId_r(g.h, part) != GEOS_POLYGON || GEOSisEmpty_r(g.h, part)) continue;
            take(GEOSGetExteriorRing_r(g.h, part));
            for (int k = 0; k < GEOSGetNumInteriorRings_r(g.h, part); ++k) take(GEOSGetInteriorRingN_r(g.h, part, k));
        }
    GEOSGeom_destroy_r(g.h, buf);
    GEOSGeom_destroy_r(g.h, poly);
    return out;
}

// The points of the exact offset's rings (each segment in four): the
// farthest any of them lies from the path's segments.
double GuardFarthestBufferPoint(Geos& g, const std::vector<Loop>& exact, const std::vector<Loop>& chains) {
    GEOSGeometry* path = g.Lines(chains);
    double worst = 0;
    const GEOSPreparedGeometry* prep = GEOSPrepare_r(g.h, path);
    for (const Loop& l : exact)
        for (std::size_t i = 0; i < l.size(); ++i)
            for (int j = 0; j < (i > 0 ? 4 : 1); ++j) {
                const Pt q = i == 0 ? l[0] : Pt{l[i - 1].x + (l[i].x - l[i - 1].x) * (j + 1) / 4, l[i - 1].y + (l[i].y - l[i - 1].y) * (j + 1) / 4};
                GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(g.h, q.x, q.y);
                double d = 0;
                GEOSPreparedDistance_r(g.h, prep, pt, &d);
                GEOSGeom_destroy_r(g.h, pt);
                worst = std::max(worst, d);
            }
    GEOSPreparedGeom_destroy_r(g.h, prep);
    GEOSGeom_destroy_r(g.h, path);
    return worst;
}

class CorrectionGuardPropertyTest : public RunDirTest {
protected:
    // The case corrected and built as the cycles do it, held against GEOS:
    // what is wrong with the result (empty when nothing), and whether it
    // gave a path.
    std::string Check(Geos& g, const GuardCase& c, bool& gavePath);
};

std::string CorrectionGuardPropertyTest::Check(Geos& g, const GuardCase& c, bool& gavePath) {
    gavePath = false;
    const std::vector<TVectorRecord> input = RingsToRecords(c.rings);
    WriteAll(RunPath("SRC.TMP"), std::string(reinterpret_cast<const char*>(input.data()), input.size() * 13));
    WriteAll(RunPath("DST.TMP"), "");
    CamError = 0;
    const f32 r = f32(c.r);
    const f32 d = CorrectionToleranceOf(r);
    RadiusCorrectFile("SRC.TMP", c.side, d, kRound20, kPiF);
    if (CamError == 0) BuildPathRetry("VekAR9", "DST.TMP", c.side, d, r, -1, 0);
    const int error = CamError;
    CamError = 0;
    std::string why;
    const bool inward = (c.side == 0) == (SignedArea(c.rings[0]) > 0);
    const GuardExactOffset oracle = GuardExactRings(g, c.rings, inward ? -c.r : c.r);
    const int loops = int(oracle.rings.size());
    // A refusal of the core where the buffer has loops leaves a wall
    // uncut.
    if ((error == 8 || error == 13) && loops > 0) why = "refused with " + std::to_string(error);
    else if (error != 0 && error != 100 && error != 8 && error != 13) why = "error " + std::to_string(error);
    std::vector<Loop> chains;
    if (error == 0) {
        const std::string b = ReadAll(RunPath("DST.TMP"));
        std::vector<TVectorRecord> recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        for (const TVectorRecord& rec : recs) {
            if (rec.kind == 11 || chains.empty()) chains.emplace_back();
            chains.back().push_back({rec.x, rec.y});
        }
        // The other half's verdict on the path alone is its verdict after
        // the first half held it (where closed chains round convex contours
        // stand for their offset), on the path and on it without its last
        // chain; both halves in one check give the halves' verdict.
        std::size_t lastChain = 0;
        for (std::size_t i = 0; i < recs.size(); ++i)
            if (recs[i].kind == 11) lastChain = i;
        auto same = [](const TGuardVerdict& a, const TGuardVerdict& b) {
            return a.ok == b.ok && a.wrongSide == b.wrongSide && a.tooFar == b.tooFar && a.gap == b.gap &&
                   a.contour == b.contour && a.x == b.x && a.y == b.y && a.distance == b.distance;
        };
        for (const std::size_t n : {recs.size(), lastChain}) {
            if (n == 0) continue;
            const TGuardVerdict both = CheckCorrectedPathBothSides(recs.data(), i32(n), r);
            const std::vector<TVectorRecord> none;
            CheckCorrectedPath(none.data(), 0, r);
            const TGuardVerdict alone = CheckPathNearAndWhole(recs.data(), i32(n), r);
            const TGuardVerdict first = CheckCorrectedPath(recs.data(), i32(n), r);
            if (!first.ok) {
                if (!same(both, first)) why += " one check differs on " + std::to_string(n) + " records";
                continue;
            }
            const TGuardVerdict held = CheckPathNearAndWhole(recs.data(), i32(n), r);
            if (!same(both, held)) why += " one check differs on " + std::to_string(n) + " records";
            if (held.ok != alone.ok || held.gap != alone.gap || held.tooFar != alone.tooFar ||
                (held.gap && (held.x != alone.x || held.y != alone.y)))
                why += " verdicts differ on " + std::to_string(n) + " records";
        }
    }
    // The band: the 20-degree rounding's farthest, plus 0.001.
    const double far = c.r / std::cos(kRound20 / 2.0) + 1e-3;
    if (!chains.empty()) {
        gavePath = true;
        const double nearest = MinDistance(g, chains, c.rings);
        if (nearest < c.r - 1e-3) why += " gouge: " + std::to_string(nearest);
        double farthest = 0;
        for (const Loop& l : chains)
            for (std::size_t i = 0; i < l.size(); ++i) {
                farthest = std::max(farthest, DistToRings(l[i], c.rings));
                if (i > 0) farthest = std::max(farthest, DistToRings({(l[i].x + l[i - 1].x) / 2, (l[i].y + l[i - 1].y) / 2}, c.rings));
            }
        if (farthest > far + 1e-5) why += " too far: " + std::to_string(farthest);
        // A point of each chain in the room: inside the part's region
        // when the tool runs inside, outside it otherwise.
        GEOSGeometry* region = g.Polygon(c.rings);
        for (const Loop& l : chains) {
            GEOSGeometry* p = GEOSGeom_createPointFromXY_r(g.h, l[0].x, l[0].y);
            const bool in = GEOSIntersects_r(g.h, region, p) == 1;
            GEOSGeom_destroy_r(g.h, p);
            if (in != inward) why += " chain on the wrong side";
        }
        GEOSGeom_destroy_r(g.h, region);
    }
    // Loops, coverage and length as the buffer's, where its loop count
    // holds from just below r to the fans' excess above it.
    const double excess = c.r * (1.0 / std::cos(kRound20 / 2.0) - 1.0) + 0.01;
    const double step = inward ? -1.0 : 1.0;
    const bool steady = int(GuardExactRings(g, c.rings, step * (c.r - 0.01)).rings.size()) == loops &&
                        int(GuardExactRings(g, c.rings, step * (c.r + excess)).rings.size()) == loops;
    if (steady && int(chains.size()) != loops && why.empty())
        why += " loops " + std::to_string(chains.size()) + " oracle " + std::to_string(loops);
    if (steady && int(chains.size()) == loops && loops > 0) {
        double length = 0;
        for (const Loop& l : chains)
            for (std::size_t i = 1; i < l.size(); ++i) length += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
        if (length < 0.99 * oracle.length || length - oracle.length > ArcTolerance(c.r, oracle.length, loops))
            why += " length " + std::to_string(length) + " oracle " + std::to_string(oracle.length);
        // Every stretch of the exact offset with the path beside it,
        // within the band's width, GEOS's chords (64 a quadrant) and the
        // stray of a rounded corner (a fan of radius 0.001 whose centre
        // lies up to 0.0017 from its vertex).
        const double gap = GuardFarthestBufferPoint(g, oracle.rings, chains);
        if (gap > far - c.r + c.r * (1.0 - std::cos(M_PI / 256.0)) + 0.0027 + 1e-5)
            why += " offset left out by " + std::to_string(gap);
    }
    return why;
}

TEST_F(CorrectionGuardPropertyTest, PathsKeepTheBandAndLeaveNoWallUncut) {
    Geos g;
    const auto [from, to] = GuardSeedRange();
    int failures = 0, paths = 0;
    CorrectionGuardTally = TGuardTally{};
    for (unsigned seed = from; seed <= to && failures < 5; ++seed) {
        const GuardCase c = GuardMakeCase(seed);
        bool gavePath = false;
        const std::string why = Check(g, c, gavePath);
        paths += gavePath ? 1 : 0;
        if (!why.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ":" << why << "\n" << GuardDescribe(c);
        }
    }
    EXPECT_GT(paths, int(to - from + 1) / 3);
    std::printf("second route: %d of %d checked paths failed the guard, %d replaced, %d core refusals answered by the buffer\n",
                CorrectionGuardTally.failed, CorrectionGuardTally.checked, CorrectionGuardTally.replaced,
                CorrectionGuardTally.refusals);
}

// Seeds beyond CI's range whose results once passed the guard while GEOS
// showed a stretch of the exact offset left out (0.007-0.073 mm at sliver
// tips, necks and micron edges, where the samples lay up to r / 2 apart and
// stopped short of a tip), a path 1.1-1.3 % shorter than the exact offset
// (2453, 2789), and one ring of GEOS's simplified input that is no ring of
// the exact offset (213).
TEST_F(CorrectionGuardPropertyTest, StretchesOnceLeftOutAreCut) {
    Geos g;
    for (const unsigned seed : {160u, 213u, 558u, 648u, 808u, 1198u, 1552u, 2070u, 2168u, 2384u, 2413u, 2453u, 2789u, 2813u,
                                2976u, 3474u, 3566u, 3605u}) {
        const GuardCase c = GuardMakeCase(seed);
        bool gavePath = false;
        const std::string why = Check(g, c, gavePath);
        EXPECT_TRUE(why.empty()) << "seed " << seed << ":" << why << "\n" << GuardDescribe(c);
    }
}

}  // namespace
}  // namespace quor::test

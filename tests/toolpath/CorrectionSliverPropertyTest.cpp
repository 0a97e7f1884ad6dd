// The correction held against the independent offset on the contours where
// it used to fail: slivers of near-zero area with a spike, the same spike as
// a jog in a larger contour, polygons with edges of 0.001 to 0.01 mm, six- to
// twelve-pointed stars, regular and irregular; both sides, radii 0.01 to 3.
// Every result must keep its distance (no vertex nearer than r - 0.001), lie
// on the right side (its loops run as the contour where the offset has no
// holes) and, where the oracle's loop count does not change close by, have
// as many loops as the oracle has loops longer than 0.01 mm. Inward, the
// largest inscribed disc checks the oracle: where the two disagree, the disc
// alone decides whether a path must exist.
//
// CI runs the first seeds; QUOR_SLIVER_SEEDS="FROM-TO" (or "COUNT") runs
// another range.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/CorrectionInterface.h"

namespace quor::test {
namespace {

constexpr unsigned kSliverCiSeeds = 300;

struct SliverCase {
    const char* kind;
    Ring ring;  // one contour, counterclockwise unless reversed
    u8 side;    // 1 right, 0 left of the direction of travel
    double r;
};

Pt SliverRotate(Pt p, double t, Pt at) {
    return {at.x + p.x * std::cos(t) - p.y * std::sin(t), at.y + p.x * std::sin(t) + p.y * std::cos(t)};
}

// A spike of length len and tip angle tip (radians) ending in a short edge
// of length e at its base: four vertices, counterclockwise.
Ring SliverSpike(double len, double tip, double e) {
    const double h = len * std::tan(tip / 2);
    return {{0, -h}, {len, 0}, {0, h}, {-e, 0}};
}

SliverCase GenerateSliver(unsigned seed) {
    std::mt19937 rng(seed);
    auto U = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto I = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    SliverCase c{};
    const Pt at{U(-50, 50), U(-50, 50)};
    const double turn = U(0, 2 * M_PI);
    double innerRadius = 0;  // of an irregular star
    switch (I(0, 3)) {
    case 0: {
        c.kind = "sliver";
        const double length = U(0.02, 2);
        const double angle = U(0.5, 3) * M_PI / 180;
        c.ring = SliverSpike(length, angle, U(0.001, 0.01));
        break;
    }
    case 1: {
        // A rectangle with the spike standing out of (or cut into) its bottom
        // edge.
        c.kind = "jog";
        const double w = U(4, 20), h = U(4, 20), x = U(1, w - 1), len = U(0.02, 3), tip = U(0.5, 3) * M_PI / 180;
        const double half = len * std::tan(tip / 2), e = U(0.001, 0.01);
        const double dir = I(0, 1) ? -1.0 : 1.0;  // -1 out of the rectangle
        c.ring = {{0, 0}, {x - half, 0}, {x, dir * len}, {x + half, 0}, {x + half + e, 0}, {w, 0}, {w, h}, {0, h}};
        break;
    }
    case 2: {
        // A polygon round a centre with some corners cut by edges of 0.001
        // to 0.01 mm.
        c.kind = "tiny edges";
        const int n = I(3, 24);
        for (int i = 0; i < n; ++i) {
            // The corner stays a corner seen from the centre: its two points
            // keep their order round it, so the polygon stays simple.
            const double t = 2 * M_PI * (i + U(-0.3, 0.3)) / n, q = U(2, 10);
            if (I(0, 2) == 0) {
                c.ring.push_back({q * std::cos(t), q * std::sin(t)});
                continue;
            }
            const double e = U(0.001, 0.01), phi = U(-1.2, 1.2), q2 = q + e * std::sin(phi), t2 = t + e * std::cos(phi) / q;
            c.ring.push_back({q * std::cos(t), q * std::sin(t)});
            c.ring.push_back({q2 * std::cos(t2), q2 * std::sin(t2)});
        }
        break;
    }
    default: {
        c.kind = "star";
        const int n = I(6, 12);
        const double ro = U(2, 15), ri = ro * U(0.25, 0.8), ph = U(0, 1);
        // Every other star is irregular: each point's radius and angle
        // jittered, and (below) its size set so that the offset's middle
        // is near its collapse, where the walks meet many bisectors.
        const bool irregular = I(0, 1) == 1;
        const double jr = irregular ? U(0, 0.25) : 0.0, ja = irregular ? U(0, 0.3) : 0.0;
        for (int i = 0; i < 2 * n; ++i) {
            double t = ph + M_PI * i / n, q = i % 2 ? ri : ro;
            if (irregular) {
                t += M_PI * U(-ja, ja) / n;
                q *= 1 + U(-jr, jr);
            }
            c.ring.push_back({q * std::cos(t), q * std::sin(t)});
        }
        if (irregular) {
            c.kind = "irregular star";
            innerRadius = ri;
        }
        break;
    }
    }
    for (Pt& p : c.ring) p = SliverRotate(p, turn, at);
    if (I(0, 1)) c.ring = Reversed(c.ring);
    c.side = u8(I(0, 1));
    c.r = std::exp(U(std::log(0.01), std::log(3.0)));
    if (innerRadius > 0) {
        const double k = c.r * U(1.0, 1.6) / innerRadius;
        for (Pt& p : c.ring) p = {at.x + (p.x - at.x) * k, at.y + (p.y - at.y) * k};
    }
    return c;
}

void SliverSeedRange(unsigned& from, unsigned& to) {
    from = 1;
    to = kSliverCiSeeds;
    const char* v = std::getenv("QUOR_SLIVER_SEEDS");
    if (!v || !*v) return;
    const std::string s = v;
    const std::size_t dash = s.find('-');
    if (dash == std::string::npos) {
        to = unsigned(std::stoul(s));
    } else {
        from = unsigned(std::stoul(s.substr(0, dash)));
        to = unsigned(std::stoul(s.substr(dash + 1)));
    }
}

// The oracle on the contour as given: the offset region, its loops longer
// than 0.01 mm and whether it has holes.
struct SliverOracle {
    int loops = 0;
    bool holes = false;
};
SliverOracle SliverBuffer(Geos& g, const SliverCase& c, double r) {
    // The tool runs inside when side 0 lies left of a counterclockwise ring.
    const bool inward = (c.side == 0) == (SignedArea(c.ring) > 0);
    Ring ring = c.ring;
    if (SignedArea(ring) < 0) ring = Reversed(ring);
    GEOSGeometry* poly = g.Polygon({ring});
    GEOSGeometry* buf = GEOSBuffer_r(g.h, poly, inward ? -r : r, 64);
    SliverOracle o;
    if (!GEOSisEmpty_r(g.h, buf)) {
        for (int i = 0; i < GEOSGetNumGeometries_r(g.h, buf); ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(g.h, buf, i);
            auto count = [&](const GEOSGeometry* ringGeom) {
                double len = 0;
                GEOSLength_r(g.h, ringGeom, &len);
                if (len > 0.01) ++o.loops;
            };
            count(GEOSGetExteriorRing_r(g.h, part));
            for (int k = 0; k < GEOSGetNumInteriorRings_r(g.h, part); ++k) {
                count(GEOSGetInteriorRingN_r(g.h, part, k));
                o.holes = true;
            }
        }
    }
    GEOSGeom_destroy_r(g.h, buf);
    GEOSGeom_destroy_r(g.h, poly);
    return o;
}

// The radius of the largest disc inside the contour, at most this much
// short: an inward offset is empty exactly where it is below the offset
// distance.
constexpr double kSliverDiscTolerance = 1e-5;
double SliverInscribedRadius(Geos& g, const Ring& ring) {
    Ring ccw = ring;
    if (SignedArea(ccw) < 0) ccw = Reversed(ccw);
    GEOSGeometry* poly = g.Polygon({ccw});
    GEOSGeometry* mic = GEOSMaximumInscribedCircle_r(g.h, poly, kSliverDiscTolerance);
    double radius = 0;
    GEOSLength_r(g.h, mic, &radius);
    GEOSGeom_destroy_r(g.h, mic);
    GEOSGeom_destroy_r(g.h, poly);
    return radius;
}

class CorrectionSliverPropertyTest : public RunDirTest {
protected:
    std::vector<std::vector<TVectorRecord>> Chains(const std::string& name) {
        std::string b = ReadAll(RunPath(name));
        std::vector<TVectorRecord> recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        std::vector<std::vector<TVectorRecord>> cs;
        for (const TVectorRecord& rec : recs) {
            if (rec.kind == 11 || cs.empty()) cs.emplace_back();
            cs.back().push_back(rec);
        }
        return cs;
    }
};

TEST_F(CorrectionSliverPropertyTest, SliversSpikesTinyEdgesAndStarsAgainstOracle) {
    unsigned from, to;
    SliverSeedRange(from, to);
    Geos g;
    for (unsigned seed = from; seed <= to; ++seed) {
        const SliverCase c = GenerateSliver(seed);
        // On a failure the contour is printed, ready for a fixture file.
        std::ostringstream trace;
        trace.precision(9);
        trace << "seed " << seed << ": " << c.kind << ", side " << int(c.side) << ", r " << c.r << "\npolygon\n";
        for (const Pt& p : c.ring) trace << f32(p.x) << " " << f32(p.y) << "\n";
        SCOPED_TRACE(trace.str() + "end");
        // The input is read as 32-bit floats: the oracle sees the same.
        std::vector<TVectorRecord> recs = RingsToRecords({c.ring});
        SliverCase as = c;
        for (std::size_t i = 0; i < as.ring.size(); ++i) as.ring[i] = {recs[i].x, recs[i].y};
        const SliverOracle oracle = SliverBuffer(g, as, c.r);
        const double near = c.r * (1.0 / std::cos(kRound20 / 2.0) - 1.0) + 0.002;
        // The buffer simplifies its input by a hundredth of the distance:
        // beside micron edges it has lost the whole region of a contour
        // that holds a disc of many times the radius, and kept a loop where
        // no disc of the radius fits. Inward, the largest inscribed disc
        // decides whether anything fits; where the buffer disagrees with
        // it, its loops are not counted.
        // (Found only where the buffer is empty at r or just beyond it.)
        const int lower = SliverBuffer(g, as, std::max(0.001, c.r - near)).loops;
        const int upper = SliverBuffer(g, as, c.r + near).loops;
        const bool inward = (c.side == 0) == (SignedArea(as.ring) > 0);
        const bool disc = inward && (oracle.loops == 0 || upper == 0);
        const double inscribed = disc ? SliverInscribedRadius(g, as.ring) : 0.0;
        const bool bufferSure = !disc || (oracle.loops > 0 ? inscribed + kSliverDiscTolerance >= c.r : inscribed <= c.r);
        const bool clear = bufferSure && lower == oracle.loops && upper == oracle.loops;
        WriteAll(RunPath("SRC.TMP"), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
        const f32 r = f32(c.r), d = CorrectionToleranceOf(r);
        CamError = 0;
        RadiusCorrectFile("SRC.TMP", c.side, d, kRound20, kPiF);
        if (CamError == 0) BuildPathRetry("VekAR9", "DST.TMP", c.side, d, r, -1, 0);
        const i32 error = CamError;
        EXPECT_TRUE(error == 0 || error == 100) << "CamError " << error;
        if (clear) {
            EXPECT_EQ(error == 0, oracle.loops > 0) << "oracle loops " << oracle.loops;
        } else if (disc && std::fabs(inscribed - c.r) > near) {
            EXPECT_EQ(error == 0, inscribed > c.r) << "largest inscribed radius " << inscribed;
        }
        if (error != 0) continue;
        const auto chains = Chains("DST.TMP");
        const double ringArea = SignedArea(as.ring);
        double nearest = 1e300;
        std::vector<Loop> loops;
        for (const auto& ch : chains) {
            Loop& l = loops.emplace_back();
            for (const TVectorRecord& rec : ch) {
                l.push_back({rec.x, rec.y});
                nearest = std::min(nearest, DistToRings(l.back(), {as.ring}));
            }
            if (!oracle.holes && l.size() > 2) {
                EXPECT_EQ(SignedArea(l) > 0, ringArea > 0) << "a loop on the wrong side, area " << SignedArea(l);
            }
        }
        EXPECT_GE(nearest, c.r - 1e-3) << "gouge";
        // Between its points too: a chord across a corner cuts it.
        EXPECT_GE(MinDistance(g, loops, {as.ring}), c.r - 1e-3) << "gouge between points";
        if (clear) {
            EXPECT_EQ(int(chains.size()), oracle.loops);
        }
    }
    std::printf("second route: %d of %d checked paths replaced, %d core refusals answered by the buffer\n",
                CorrectionGuardTally.replaced, CorrectionGuardTally.checked, CorrectionGuardTally.refusals);
}

}  // namespace
}  // namespace quor::test

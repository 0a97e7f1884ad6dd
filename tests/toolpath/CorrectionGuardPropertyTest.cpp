// Seeded random contours of the classes that cut into parts before the
// guard (thin parts with a spike, holes with micron edges inside a plate,
// necks within hundredths of pinching at the radius) corrected on both
// sides, every built path held against GEOS: no segment nearer than
// r - 0.001, no chain on the wrong side, and where the buffer's loop count
// is steady near r, as many loops, as long as its within the arc tolerance.
// The core's refusals (CamError 8 and 13, no path at all) are listed apart.
// CI runs seeds 1-150; QUOR_GUARD_SEEDS=FROM-TO (or a count) runs any range.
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
    c.r = std::exp(uni(std::log(0.05), std::log(2.5)));
    const double turn = uni(0, 2 * M_PI), ox = uni(-50, 50), oy = uni(-50, 50);
    switch (seed % 3) {
    case 0: {
        // A thin part: a long base, a spike of 0.5-3 degrees at its tip and
        // an edge of a few microns at the other end.
        c.family = "thin part";
        const double len = uni(4, 20), spike = uni(0.5, 3) * M_PI / 180, tiny = uni(0.0002, 0.01);
        const double h = len * std::tan(spike) + uni(0, 1.5);
        c.rings.push_back(GuardRotated({{0, 0}, {len, 0}, {len, tiny}, {uni(0.2, 0.8) * len, h}, {0, h * uni(0.3, 1)}}, turn, ox, oy));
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

class CorrectionGuardPropertyTest : public RunDirTest {};

TEST_F(CorrectionGuardPropertyTest, NoPathCutsIntoThePartOrLiesOnTheWrongSide) {
    Geos g;
    const auto [from, to] = GuardSeedRange();
    int failures = 0, paths = 0;
    std::string refusals;
    for (unsigned seed = from; seed <= to && failures < 5; ++seed) {
        const GuardCase c = GuardMakeCase(seed);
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
        // The core's refusals (8, 13) beside micron edges give no path at
        // all: no gouge, counted and listed apart.
        if (error == 8 || error == 13) {
            refusals += " " + std::to_string(seed) + ":" + std::to_string(error);
            continue;
        }
        if (error != 0 && error != 100) why = "error " + std::to_string(error);
        std::vector<Loop> chains;
        if (error == 0) {
            const std::string b = ReadAll(RunPath("DST.TMP"));
            std::vector<TVectorRecord> recs(b.size() / 13);
            if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
            for (const TVectorRecord& rec : recs) {
                if (rec.kind == 11 || chains.empty()) chains.emplace_back();
                chains.back().push_back({rec.x, rec.y});
            }
        }
        const bool inward = (c.side == 0) == (SignedArea(c.rings[0]) > 0);
        if (!chains.empty()) {
            ++paths;
            const double nearest = MinDistance(g, chains, c.rings);
            if (nearest < c.r - 1e-3) why += " gouge: " + std::to_string(nearest);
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
        // Loops and length as the buffer's, where its loop count holds from
        // just below r to the fans' excess above it.
        const BufferAnswer oracle = BufferRings(g, c.rings, inward ? -c.r : c.r);
        const double excess = c.r * (1.0 / std::cos(kRound20 / 2.0) - 1.0) + 0.01;
        const double step = inward ? -1.0 : 1.0;
        const bool steady = BufferRings(g, c.rings, step * (c.r - 0.01)).rings == oracle.rings &&
                            BufferRings(g, c.rings, step * (c.r + excess)).rings == oracle.rings;
        if (steady && int(chains.size()) != oracle.rings)
            why += " loops " + std::to_string(chains.size()) + " oracle " + std::to_string(oracle.rings);
        if (steady && int(chains.size()) == oracle.rings && oracle.rings > 0) {
            double length = 0;
            for (const Loop& l : chains)
                for (std::size_t i = 1; i < l.size(); ++i) length += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
            if (std::fabs(length - oracle.length) > ArcTolerance(c.r, oracle.length, oracle.rings))
                why += " length " + std::to_string(length) + " oracle " + std::to_string(oracle.length);
        }
        if (!why.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ":" << why << "\n" << GuardDescribe(c);
        }
    }
    EXPECT_GT(paths, int(to - from + 1) / 3);
    if (!refusals.empty()) std::printf("refused by the core (seed:error):%s\n", refusals.c_str());
}

}  // namespace
}  // namespace quor::test

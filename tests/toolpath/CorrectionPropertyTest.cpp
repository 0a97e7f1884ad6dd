// The correction held against the independent offset on generated contours:
// polygons, circles and fillets drawn in steps of 0.25 to 2 degrees, rounded
// rectangles, holes a hair nearer or farther than the tool's width, thin
// slots; radii from 0.1 to twice the largest inscribed radius, on both
// sides. Every result must keep its distance (no gouge), be made of closed
// simple chains and, where nothing fits, say so with 100. Where the oracle's
// ring count does not change for a little more or less radius (no tangency
// near), the chains must match it in number and length.
//
// CI runs the first seeds; QUOR_CORRECTION_SEEDS="FROM-TO" (or "COUNT")
// runs another range.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionInterface.h"

namespace quor::test {
namespace {

constexpr unsigned kCiSeeds = 200;

struct Generated {
    const char* kind;
    std::vector<Ring> rings;  // the outline first, counterclockwise; holes clockwise
    u8 side;                  // 0: the tool inside the outline and outside the holes
    double r;
};

double LargestInscribedRadius(Geos& g, const std::vector<Ring>& rings) {
    GEOSGeometry* poly = g.Polygon(rings);
    GEOSGeometry* mic = GEOSMaximumInscribedCircle_r(g.h, poly, 0.01);
    double r = 1.0;
    GEOSLength_r(g.h, mic, &r);
    GEOSGeom_destroy_r(g.h, mic);
    GEOSGeom_destroy_r(g.h, poly);
    return r;
}

Generated Generate(unsigned seed, Geos& g) {
    std::mt19937 rng(seed);
    auto U = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto I = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    Generated c{};
    const double step = U(0.25, 2.0);
    const double ox = U(-50, 50), oy = U(-50, 50);
    switch (I(0, 5)) {
    case 0: {
        c.kind = "polygon";
        const int n = I(3, 40);
        Ring r;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * (i + U(-0.3, 0.3)) / n, q = U(2, 10);
            r.push_back({ox + q * std::cos(t), oy + q * std::sin(t)});
        }
        c.rings.push_back(r);
        break;
    }
    case 1: {
        const double R = U(1, 15);
        const int n = int(std::lround(360.0 / step));
        if (I(0, 1)) {
            c.kind = "circle";
            c.rings.push_back(Circle(ox, oy, R, n, false, U(0, 1)));
        } else {
            c.kind = "hole";
            const double left = ox - R - U(1, 6);
            const double bottom = oy - R - U(1, 6);
            const double right = ox + R + U(1, 6);
            const double top = oy + R + U(1, 6);
            c.rings.push_back(Rect(left, bottom, right, top));
            c.rings.push_back(Circle(ox, oy, R, n, true, U(0, 1)));
        }
        break;
    }
    case 2: {
        c.kind = "fillets";
        const double w = U(5, 40), h = U(5, 30);
        double rad[4];
        for (double& x : rad) x = I(0, 2) ? U(0.2, std::min(w, h) / 2 * 0.99) : 0.0;
        c.rings.push_back(RoundedRect(ox, oy, ox + w, oy + h, rad, step));
        break;
    }
    case 3: {
        c.kind = "rounded rectangle";
        const double w = U(5, 40), h = U(5, 30), q = U(0.2, std::min(w, h) / 2 * 0.999);
        const double rad[4] = {q, q, q, q};
        c.rings.push_back(RoundedRect(ox, oy, ox + w, oy + h, rad, step));
        break;
    }
    case 4: {
        // Two holes and the edges gap apart; the tool a thousandth narrower
        // or wider than the gap.
        c.kind = "near-tangent holes";
        const double gap = U(0.5, 4), R = U(1, 5);
        const int n = int(std::lround(360.0 / step));
        const double w = 2 * R + gap + U(2, 10);
        c.rings.push_back(Rect(ox, oy, ox + w + 2 * R + gap, oy + 2 * R + 2 * gap));
        c.rings.push_back(Circle(ox + gap + R, oy + gap + R, R, n, true, U(0, 1)));
        c.rings.push_back(Circle(ox + 2 * gap + 3 * R, oy + gap + R, R, n, true, U(0, 1)));
        c.side = 0;
        c.r = gap / 2 + (I(0, 1) ? 0.001 : -0.001);
        return c;
    }
    default: {
        c.kind = "thin slot";
        const double w = U(0.3, 3), len = U(5, 30);
        double rad[4] = {0, 0, 0, 0};
        if (I(0, 1))
            for (double& x : rad) x = w / 2 * 0.999;
        c.rings.push_back(RoundedRect(ox, oy, ox + len, oy + w, rad, step));
        c.side = u8(I(0, 1));
        const double scale = U(0.9, 1.1);
        c.r = scale * w / 2 * (c.side ? U(0.2, 3) : 1.0);
        return c;
    }
    }
    c.side = u8(I(0, 1));
    c.r = U(0.1, std::max(0.2, 2 * LargestInscribedRadius(g, c.rings)));
    return c;
}

BufferAnswer Buffer(Geos& g, const Generated& c, double r) { return BufferRings(g, c.rings, c.side == 0 ? -r : r); }

// The seeds to run: the first kCiSeeds, or the range of the variable.
void SeedRange(unsigned& from, unsigned& to) {
    from = 1;
    to = kCiSeeds;
    const char* v = std::getenv("QUOR_CORRECTION_SEEDS");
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

class CorrectionPropertyTest : public RunDirTest {
protected:
    std::vector<std::vector<TVectorRecord>> Chains(const std::string& name) {
        std::string b = ReadAll(RunPath(name));
        std::vector<TVectorRecord> recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        std::vector<std::vector<TVectorRecord>> cs;
        for (const TVectorRecord& r : recs) {
            if (r.kind == 11 || cs.empty()) cs.emplace_back();
            cs.back().push_back(r);
        }
        return cs;
    }
};

TEST_F(CorrectionPropertyTest, GeneratedContoursAgainstOracle) {
    unsigned from, to;
    SeedRange(from, to);
    Geos g;
    for (unsigned seed = from; seed <= to; ++seed) {
        const Generated c = Generate(seed, g);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << c.kind << ", side " << int(c.side) << ", r "
                                        << c.r);
        const BufferAnswer oracle = Buffer(g, c, c.r);
        // The count must hold only where it does not change close by: the
        // polygons of the rounded corners stand off by up to their arc
        // tolerance, as if the radius were that much larger there.
        const double near = c.r * (1.0 / std::cos(kRound20 / 2.0) - 1.0) + 0.002;
        const bool clear = Buffer(g, c, c.r - near).rings == oracle.rings && Buffer(g, c, c.r + near).rings == oracle.rings;
        std::vector<TVectorRecord> recs = RingsToRecords(c.rings);
        WriteAll(RunPath("SRC.TMP"), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
        const f32 r = f32(c.r), d = CorrectionToleranceOf(r);
        CamError = 0;
        RadiusCorrectFile("SRC.TMP", c.side, d, kRound20, kPiF);
        if (CamError == 0) BuildPathRetry("VekAR9", "DST.TMP", c.side, d, r, -1, 0);
        const i32 error = CamError;
        ASSERT_TRUE(error == 0 || error == 100) << "CamError " << error;
        if (clear) {
            EXPECT_EQ(error == 0, oracle.rings > 0) << "oracle rings " << oracle.rings;
        }
        if (error != 0) continue;
        const auto chains = Chains("DST.TMP");
        std::vector<Loop> paths;
        double length = 0;
        for (const auto& ch : chains) {
            EXPECT_LT(std::fabs(ch.front().x - ch.back().x), 1e-3) << "open chain";
            EXPECT_LT(std::fabs(ch.front().y - ch.back().y), 1e-3) << "open chain";
            Loop l;
            for (const TVectorRecord& rec : ch) l.push_back({rec.x, rec.y});
            for (std::size_t i = 1; i < l.size(); ++i) length += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
            paths.push_back(l);
        }
        EXPECT_TRUE(ChainsAreSimple(g, chains));
        EXPECT_GE(MinDistance(g, paths, c.rings), c.r - 1e-3) << "gouge";
        if (clear && oracle.rings > 0) {
            EXPECT_EQ(int(chains.size()), oracle.rings);
            EXPECT_LE(std::fabs(length - oracle.length), ArcTolerance(c.r, oracle.length, oracle.rings))
                << "length " << length << " oracle " << oracle.length;
        }
    }
}

}  // namespace
}  // namespace quor::test

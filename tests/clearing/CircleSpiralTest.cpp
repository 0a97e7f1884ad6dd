// Circle spiral clearing on a square, a circle, two L-shapes and a contour
// with a narrow neck: every record inside the contour (shapely), the helix
// at the centre of the largest circle inside, too narrow strips refused, the spiral
// turns a pitch apart, the helix's depth per turn and final depth, the reach
// of the spiral, the order of the pieces with and without links, the turning
// sense of the direction codes, refused values and mutated contours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "ClearingFiles.h"
#include "clearing/CircleSpiral.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/settings/ParamStore.h"

namespace quor::test {
namespace {

using TSpiralXY = std::vector<std::pair<double, double>>;

ClearRecords SpiralRing(const TSpiralXY& pts) {
    ClearRecords r;
    TSpiralXY closed = pts;
    closed.push_back(pts.front());
    AddClearPolyline(r, closed);
    return r;
}

struct TSpiralShape {
    const char* name;
    TSpiralXY pts;
};

std::vector<TSpiralShape> SpiralShapes() {
    TSpiralXY circle;
    for (int i = 0; i < 90; ++i) circle.push_back({15 + 12 * std::cos(kTwoPi * i / 90), 15 + 12 * std::sin(kTwoPi * i / 90)});
    return {
        {"square", {{0, 0}, {30, 0}, {30, 30}, {0, 30}}},
        {"circle", circle},
        {"L-shape", {{0, 0}, {40, 0}, {40, 24}, {24, 24}, {24, 40}, {0, 40}}},
        // The middle of the extent lies in the notch, outside the contour.
        {"L, middle outside", {{0, 0}, {60, 0}, {60, 25}, {25, 25}, {25, 60}, {0, 60}}},
        {"narrow neck", {{0, 0}, {18, 0}, {18, 9}, {22, 9}, {22, 0}, {40, 0}, {40, 20}, {22, 20}, {22, 11}, {18, 11},
                         {18, 20}, {0, 20}}},
    };
}

class CircleSpiralTest : public ClearingFileTest {
protected:
    void SetUp() override {
        ClearingFileTest::SetUp();
        ResetParamsToDefaults();
    }
    void TearDown() override {
        CamError = 0;
        ClearingFileTest::TearDown();
    }
    // Runs the clearing of a shape into OUT.TMP and gives the records.
    ClearRecords Clear(const TSpiralXY& pts, i16 direction, f32 pitch, f32 link, f32 helix = 1.0f, f32 depth = 2.5f) {
        Put("SRC.TMP", SpiralRing(pts));
        Put("OUT.TMP", {});
        CircleSpiralClear("SRC.TMP", "OUT.TMP", direction, pitch, 1.0f, 4.0f, helix, depth, link);
        return Get("OUT.TMP");
    }
    // Outside records and outside length of OUT.TMP against SRC.TMP.
    void ExpectInside(const std::string& what) {
        const auto lines = AskClearingOracle("inside " + RunPath("SRC.TMP") + " " + RunPath("OUT.TMP") + " 0.001");
        ASSERT_EQ(lines.size(), 1u) << what;
        std::istringstream in(lines[0]);
        int outside = -1, count = 0;
        double length = -1;
        in >> outside >> length >> count;
        EXPECT_EQ(outside, 0) << what;
        EXPECT_LT(length, 1e-6) << what;
        EXPECT_GT(count, 50) << what;
    }
};

// The helix: the records from the start up to the first kind-10 record.
std::size_t HelixEnd(const ClearRecords& out) {
    std::size_t k = 1;
    while (k < out.size() && out[k].kind == 12) ++k;
    return k;
}

// The spiral's turning: the sum of the signed angle steps about the centre
// over the spiral records.
double SpiralTurning(const ClearRecords& out, std::size_t from, double cx, double cy) {
    double sum = 0;
    for (std::size_t k = from + 1; k < out.size(); ++k) {
        if (out[k].kind != 10 || out[k - 1].kind == 11) continue;
        const double a0 = std::atan2(out[k - 1].y - cy, out[k - 1].x - cx);
        const double a1 = std::atan2(out[k].y - cy, out[k].x - cx);
        double d = a1 - a0;
        while (d > kPi) d -= kTwoPi;
        while (d < -kPi) d += kTwoPi;
        sum += d;
    }
    return sum;
}

TEST_F(CircleSpiralTest, RecordsStayInsideAndTurnsKeepThePitch) {
    for (const TSpiralShape& sh : SpiralShapes()) {
        for (const f32 link : {0.0f, 20.0f}) {
            const std::string what = std::string(sh.name) + ", link " + std::to_string(int(link));
            SCOPED_TRACE(what);
            const f32 pitch = 1.5f;
            const ClearRecords out = Clear(sh.pts, 1, pitch, link);
            ASSERT_EQ(CamError, 0);
            ExpectInside(what);
            // The centre: the helix starts one start radius to its right.
            const double cx = f64(out[0].x) - 1.0, cy = out[0].y;
            // Every spiral record away from a piece's start (its move-to and
            // transition curve) and end lies on r = 1 + pitch x turns (the
            // pieces keep their move-tos without links).
            if (link > 0) continue;
            const std::size_t h = HelixEnd(out);
            int onSpiral = 0, checked = 0;
            for (std::size_t k = h; k < out.size(); ++k) {
                // A move-to and up to six records behind it (a transition),
                // never past the next piece's move-to (a piece too short
                // for a transition).
                if (out[k].kind == 11) {
                    std::size_t j = 1;
                    while (j <= 6 && k + j < out.size() && out[k + j].kind != 11) ++j;
                    k += j - 1;
                    continue;
                }
                if (k + 1 >= out.size() || out[k + 1].kind == 11) continue;
                const TVectorRecord& r = out[k];
                const double rr = std::hypot(r.x - cx, r.y - cy);
                double phi = std::atan2(r.y - cy, r.x - cx);
                if (phi < 0) phi += kTwoPi;
                const double turns = (rr - 1.0) / pitch - phi / kTwoPi;
                const double resid = std::fabs(turns - std::round(turns)) * pitch;
                ++checked;
                if (resid < 1e-3) ++onSpiral;
                else ADD_FAILURE() << "record " << k << " of " << out.size() << " off by " << resid << " kinds "
                                   << int(out[k - 1].kind) << " " << int(out[k].kind) << " " << int(out[k + 1].kind)
                                   << " at " << r.x << " " << r.y << " centre " << cx << " " << cy;
            }
            EXPECT_GT(checked, 100);
            EXPECT_EQ(onSpiral, checked);
        }
    }
}

TEST_F(CircleSpiralTest, HelixRampsToTheFinalDepth) {
    const ClearRecords out = Clear(SpiralShapes()[0].pts, 1, 1.5f, 0.0f, 0.8f, 2.5f);
    const std::size_t h = HelixEnd(out);
    ASSERT_GT(h, 10u);
    EXPECT_EQ(out[0].kind, 11);
    double turned = 0, zmax = 0;
    for (std::size_t k = 1; k < h; ++k) {
        EXPECT_NEAR(std::hypot(out[k].x - 15.0, out[k].y - 15.0), 1.0, 1e-3);
        double d = std::atan2(out[k].y - 15.0, out[k].x - 15.0) - std::atan2(out[k - 1].y - 15.0, out[k - 1].x - 15.0);
        while (d > kPi) d -= kTwoPi;
        while (d < -kPi) d += kTwoPi;
        if (k > 1) turned += d;
        // The depth grows 0.8 per turn from the first point on the circle.
        EXPECT_NEAR(f32(out[k].value) - f32(out[1].value), 0.8 * std::fabs(turned) / kTwoPi, 1e-3);
        zmax = std::max(zmax, double(f32(out[k].value)));
    }
    EXPECT_LE(zmax, 2.5 + 1e-3);
    EXPECT_GT(zmax, 2.5 - 0.1);
}

// The helix turns about the centre of the largest circle inside the shrunk
// contour: for the L of arms 25 wide the circle touches both outer sides
// and the inner corner, at a = 25 sqrt 2 / (1 + sqrt 2) from each side. A
// strip too narrow for the helix's circle is refused and nothing written;
// a little wider, it is cleared.
TEST_F(CircleSpiralTest, HelixStandsAtTheLargestInsideCircleOrIsRefused) {
    const ClearRecords ell = Clear(SpiralShapes()[3].pts, 1, 1.5f, 0.0f);
    ASSERT_EQ(CamError, 0);
    ASSERT_FALSE(ell.empty());
    const double a = 25 * std::sqrt(2.0) / (1 + std::sqrt(2.0));
    EXPECT_NEAR(f64(ell[0].x) - 1.0, a, 0.02);
    EXPECT_NEAR(f64(ell[0].y), a, 0.02);
    struct TStrip {
        double width;
        bool cleared;
    };
    // Start radius 1: the shrunk strip must be 2 wide, the strip 2.2.
    for (const TStrip& c : {TStrip{1.0, false}, TStrip{2.1, false}, TStrip{2.3, true}, TStrip{4.0, true}}) {
        SCOPED_TRACE(c.width);
        const ClearRecords out = Clear({{0, 0}, {40, 0}, {40, c.width}, {0, c.width}}, 1, 1.5f, 0.0f);
        EXPECT_EQ(CamError, c.cleared ? 0 : 312);
        EXPECT_EQ(out.empty(), !c.cleared);
        if (c.cleared) ExpectInside("strip");
    }
}

TEST_F(CircleSpiralTest, SpiralReachesTheCornersOfASquare) {
    const ClearRecords out = Clear(SpiralShapes()[0].pts, 1, 1.0f, 0.0f);
    double reach = 0;
    for (std::size_t k = HelixEnd(out); k < out.size(); ++k)
        reach = std::max(reach, std::hypot(out[k].x - 15.0, out[k].y - 15.0));
    // The shrunk square has the side 29.8: its half diagonal 29.8 x 0.7071.
    const double s = 29.8 * 0.70711;
    EXPECT_LE(reach, s + 1e-3);
    EXPECT_GT(reach, s - 1.0);
}

TEST_F(CircleSpiralTest, LinksChainThePieces) {
    const TSpiralXY ell = SpiralShapes()[2].pts;
    auto moves = [](const ClearRecords& out) {
        int n = 0;
        for (const TVectorRecord& r : out) n += r.kind == 11;
        return n;
    };
    const ClearRecords apart = Clear(ell, 1, 1.5f, 0.0f);
    const ClearRecords linked = Clear(ell, 1, 1.5f, 20.0f);
    // Unlinked, every piece keeps its move-to; linked, fewer chains.
    EXPECT_GT(moves(apart), 4);
    EXPECT_LT(moves(linked), moves(apart));
    // The same records, with the links' starts turned into lines.
    EXPECT_NEAR(double(linked.size()), double(apart.size()), double(moves(apart)));
    // The link lines never jump farther than 20 mm.
    for (std::size_t k = 1; k < linked.size(); ++k) {
        if (linked[k].kind != 10) continue;
        EXPECT_LE(std::hypot(linked[k].x - linked[k - 1].x, linked[k].y - linked[k - 1].y), 20.0 + 1e-3);
    }
}

TEST_F(CircleSpiralTest, DirectionCodesTurnAndMirror) {
    const TSpiralXY sq = SpiralShapes()[0].pts;
    const ClearRecords c1 = Clear(sq, 1, 1.5f, 0.0f);
    const ClearRecords c2 = Clear(sq, 2, 1.5f, 0.0f);
    const ClearRecords c3 = Clear(sq, 3, 1.5f, 0.0f);
    EXPECT_GT(SpiralTurning(c1, HelixEnd(c1), 15, 15), kTwoPi);
    EXPECT_LT(SpiralTurning(c2, HelixEnd(c2), 15, 15), -kTwoPi);
    EXPECT_LT(SpiralTurning(c3, HelixEnd(c3), 15, 15), -kTwoPi);
    // 2 and 3 turn alike (the same helix) and differ in the transition
    // curves.
    const std::size_t h = HelixEnd(c2);
    ASSERT_EQ(h, HelixEnd(c3));
    EXPECT_EQ(0, std::memcmp(c2.data(), c3.data(), h * 13));
    EXPECT_TRUE(c2.size() != c3.size() || std::memcmp(c2.data(), c3.data(), c2.size() * 13) != 0);
}

TEST_F(CircleSpiralTest, RefusedValuesWriteNothing) {
    struct TRefused {
        const char* name;
        f32 pitch, angle, radius;
    };
    for (const TRefused& c : {TRefused{"pitch 0", 0, 4, 1}, TRefused{"negative pitch", -1, 4, 1},
                              TRefused{"angle step 0", 1, 0, 1}, TRefused{"NaN pitch", NAN, 4, 1},
                              TRefused{"start radius 0", 1, 4, 0}}) {
        SCOPED_TRACE(c.name);
        Put("SRC.TMP", SpiralRing(SpiralShapes()[0].pts));
        Put("OUT.TMP", {});
        CircleSpiralClear("SRC.TMP", "OUT.TMP", 1, c.pitch, c.radius, c.angle, 1.0f, 2.0f, 0.0f);
        EXPECT_EQ(CamError, 312);
        EXPECT_TRUE(Get("OUT.TMP").empty());
    }
}

TEST_F(CircleSpiralTest, UnlinkablePiecesAreKept) {
    // Three records cannot be linked: they are appended as they are.
    const ClearRecords few{MakeRecord(11, 1, 1), MakeRecord(10, 2, 1), MakeRecord(10, 3, 1)};
    Put("PIECES.TMP", few);
    Put("OUT.TMP", {});
    LinkSpiralPieces("PIECES.TMP", "OUT.TMP", "SRC.TMP", -1, 20.0f);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_EQ(out.size(), few.size());
    EXPECT_EQ(0, std::memcmp(out.data(), few.data(), few.size() * 13));
    EXPECT_FALSE(Exists(RunPath("PIECES.TMP")));
}

TEST_F(CircleSpiralTest, MutatedContoursDoNotCrash) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) / 10 + 1 : 30;
    std::mt19937 rng(20261215);
    const ClearRecords seed = SpiralRing(SpiralShapes()[4].pts);
    const f32 specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
    for (int c = 0; c < cases; ++c) {
        std::string bytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
        for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) {
            const std::size_t at = rng() % bytes.size();
            if (rng() % 2) {
                bytes[at] = char(bytes[at] ^ (1 << (rng() % 8)));
            } else {
                const f32 v = specials[rng() % 6];
                std::memcpy(&bytes[at / 13 * 13 + 1 + 4 * (rng() % 2)], &v, 4);
            }
        }
        WriteAll(RunPath("SRC.TMP"), bytes);
        Put("OUT.TMP", {});
        CamError = 0;
        CircleSpiralClear("SRC.TMP", "OUT.TMP", i16(1 + c % 3), 2.0f, 1.0f, 6.0f, 1.0f, 2.0f, c % 2 ? 20.0f : 0.0f);
        for (const TVectorRecord& r : Get("OUT.TMP"))
            EXPECT_TRUE(std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)));
    }
}

}  // namespace
}  // namespace quor::test

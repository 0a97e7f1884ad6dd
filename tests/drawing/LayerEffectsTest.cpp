// The kernels of the layer effects: the seven layer distortions (against
// independent formulas in Python), depth vertices at kink lines (against
// shapely's crossings), vertex and window depths, trimming at lines, the
// drill marks and the random dot texture; and mutated layers fed to the
// distortion and kink kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "drawing/DepthPoints.h"
#include "drawing/DrawingFixture.h"
#include "drawing/DrillMarks.h"
#include "drawing/LayerDistortion.h"
#include "drawing/RandomDots.h"
#include "foundation/base/RandomGenerator.h"
#include "support/RecordBuilders.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::R;
using test::Records;

std::string EffectsOracle(const std::string& args) {
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                            "/tests/drawing/layer_effects_oracle.py " + args;
    std::string text;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return "no oracle";
    char line[4096] = {};
    while (std::fgets(line, sizeof line, pipe)) text += line;
    EXPECT_EQ(pclose(pipe), 0) << cmd;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

void EffectsWrite(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string EffectsTemp(const std::string& name) {
    return ::testing::TempDir() + "/layer_effects_" + std::to_string(::getpid()) + "_" + name;
}

// A 20 x 10 layer: a grid of points, long lines across, a kind-12 line, and
// records that are not geometry (a marker, a text-glyph curve).
Records EffectsLayer() {
    Records r;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 2; ++j) r.push_back(R(27, f32(5 * i), f32(5 * j)));
    r.push_back(M(0, 0));
    r.push_back(L(20, 10, 0.5f));
    r.push_back(L(20, 0));
    r.push_back(R(12, 0, 10, 1.25f));
    r.push_back(L(0, 0));
    r.push_back(R(128, 3, 4, 7));
    r.push_back(M(1, 5));
    r.push_back(L(19, 5));
    r.push_back(R(14, 2, 2, 9));
    r.push_back(L(10, 9));
    return r;
}

TExtent3D EffectsExtent(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent3D e{};
    e.min = R(1, x0, y0);
    e.max = R(5, x1, y1);
    return e;
}

TEST(LayerDistortion, EveryTypeFollowsItsMappingInPieces) {
    const Records in = EffectsLayer();
    const std::string src = EffectsTemp("in"), dst = EffectsTemp("out");
    EffectsWrite(src, test::Pack(in));
    struct Case {
        i16 type;
        f64 cx, cy, radius;
        i32 fineness;
    };
    const Case cases[] = {{1, 10, 4, 5, 3}, {1, 10, 5, 5, 5}, {2, 10, 5, 10, 3}, {2, 6, 5, 8, 1},
                          {3, 10, 5, 7.5, 3}, {4, 10, 5, 7.5, 3}, {4, 8, 3, 12, 4}, {5, 10, 5, 7.5, 3},
                          {5, 12, 6, 20, 2}, {6, 10, 5, 7.5, 3}};
    for (const Case& c : cases) {
        TDistortion d = DistortionPreset(c.type, EffectsExtent(0, 0, 20, 10));
        d.cx = c.cx;
        d.cy = c.cy;
        d.radius = c.radius;
        d.radius5 = SphereProfile(c.radius, c.radius);
        d.fineness = c.fineness;
        LimitDistortionRadii(d);
        Records out;
        ASSERT_TRUE(DistortRecords(in, d, out)) << c.type;
        EffectsWrite(dst, test::Pack(out));
        char args[256];
        std::snprintf(args, sizeof args, "distort %s %s %d %.9g %.9g %.9g %.9g %d", src.c_str(), dst.c_str(), c.type,
                      d.cx, d.cy, d.radius, d.radius5, d.fineness);
        EXPECT_EQ(EffectsOracle(args), "OK") << "type " << c.type << " R " << c.radius;
        // No record kind is lost: markers and curves stay where they were.
        int markers = 0, curves = 0;
        for (const TVectorRecord& r : out) markers += r.kind == 128, curves += r.kind == 14;
        EXPECT_EQ(markers, 1);
        EXPECT_EQ(curves, 1);
    }
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

TEST(LayerDistortion, TheEdgeCasesOfTheMappings) {
    // Type 0: a 20 x 10 layer has every x halved about x = 0.
    const Records rect = {M(2, 0), L(22, 0), L(22, 10), L(2, 10, -10000.0f), R(128, 4, 6, 3)};
    Records out;
    TDistortion sq = DistortionPreset(0, EffectsExtent(2, 0, 22, 10));
    ASSERT_TRUE(DistortRecords(rect, sq, out));
    ASSERT_EQ(out.size(), rect.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_FLOAT_EQ(+out[i].x, +rect[i].x / 2) << i;
        EXPECT_FLOAT_EQ(+out[i].y, +rect[i].y) << i;
        EXPECT_EQ(+out[i].value, +rect[i].value);
    }
    // A square layer does not change.
    EXPECT_FALSE(DistortRecords(rect, DistortionPreset(0, EffectsExtent(0, 0, 10, 10)), out));
    // Type 4 keeps the centre and pulls a point at distance R to R sin 45.
    TDistortion sphere = DistortionPreset(4, EffectsExtent(0, 0, 20, 20));
    sphere.radius = 6;
    f64 x = 10, y = 10;
    DistortPoint(sphere, x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 10);
    x = 10, y = 16;
    DistortPoint(sphere, x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y - 10, 6 * std::sqrt(0.5), 1e-12);
    // Type 2 with the axis at cx and R = w/2: the ends of a line across move
    // to cx +- R sin 45, pieces at most 0.25 mm apart before mapping.
    TDistortion cyl = DistortionPreset(2, EffectsExtent(0, 0, 20, 10));
    ASSERT_TRUE(DistortRecords({M(0, 5), L(20, 5)}, cyl, out));
    EXPECT_NEAR(+out.front().x, 10 - 10 * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(+out.back().x, 10 + 10 * std::sqrt(0.5), 1e-4);
    EXPECT_EQ(out.size(), 1u + 81u);
    // Type 3 with R below half the height: R is raised, so no point folds
    // outwards (the x factor stays within 0..1).
    TDistortion barrel = DistortionPreset(3, EffectsExtent(0, 0, 10, 20));
    barrel.radius = 2;
    LimitDistortionRadii(barrel);
    EXPECT_DOUBLE_EQ(barrel.radius, 10);
    ASSERT_TRUE(DistortRecords({M(0, 0), L(0, 20), L(10, 20), L(10, 0)}, barrel, out));
    for (const TVectorRecord& r : out) EXPECT_LE(std::fabs(+r.x - 5), 5.0001f);
    // Type 5: R5 is raised to the largest mapped |y|.
    TDistortion cushion = DistortionPreset(5, EffectsExtent(0, 0, 10, 40));
    cushion.radius = 4;
    cushion.radius5 = SphereProfile(4, 4);
    LimitDistortionRadii(cushion);
    EXPECT_GE(cushion.radius5, std::fabs(SphereProfile(20, 4)) - 1e-12);
}

TEST(LayerDistortion, BadLayersStayUnchanged) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    Records out = {M(1, 1)};
    const Records before = out;
    struct Case {
        const char* what;
        Records layer;
        TDistortion d;
    };
    const Case cases[] = {
        {"NaN coordinate", {M(0, 0), L(nan, 3), L(20, 10)}, DistortionPreset(4, EffectsExtent(0, 0, 20, 10))},
        {"zero height", {M(0, 0), L(20, 0)}, DistortionPreset(1, EffectsExtent(0, 0, 20, 0))},
        {"zero width", {M(0, 0), L(0, 20)}, DistortionPreset(6, EffectsExtent(0, 0, 0, 20))},
        {"one point, type 0", {M(3, 3), L(3, 3)}, DistortionPreset(0, EffectsExtent(3, 3, 3, 3))},
        {"type out of range", {M(0, 0), L(20, 10)}, DistortionPreset(7, EffectsExtent(0, 0, 20, 10))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DistortRecords(c.layer, c.d, out)) << c.what;
        EXPECT_EQ(test::Pack(out), test::Pack(before)) << c.what;
    }
}

// Mutated layers (bit flips, cuts, huge and non-finite values) through the
// distortion and the kink walk: no crash, no runaway output. QUOR_FUZZ_CASES
// sets a longer run.
TEST(LayerEffectsFuzz, MutatedLayersThroughDistortionAndKinks) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(8711);
    const Records seed = EffectsLayer();
    const Records kinkSeed = {M(-1, 2), L(21, 8), M(10, -1), L(10, 11)};
    const f32 specials[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 1e30f,
                            -1e30f, 0.0f, -10000.0f};
    for (int k = 0; k < cases; ++k) {
        std::string bytes = test::Pack(seed);
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0: bytes[at] = char(bytes[at] ^ char(1 << (rng() % 8))); break;
                case 1: bytes.resize(std::max<std::size_t>(13, at)); break;
                default: {
                    const f32 v = specials[rng() % 6];
                    const std::size_t rec = (at / 13) * 13 + 1 + 4 * (rng() % 3);
                    if (rec + 4 <= bytes.size()) std::memcpy(bytes.data() + rec, &v, 4);
                }
            }
        }
        Records layer(bytes.size() / 13);
        std::memcpy(layer.data(), bytes.data(), layer.size() * 13);
        TExtent3D e = EffectsExtent(0, 0, 20, 10);
        for (i16 type = 0; type <= 6; ++type) {
            TDistortion d = DistortionPreset(type, e);
            d.fineness = 5;
            Records out;
            if (DistortRecords(layer, d, out)) {
                EXPECT_LT(out.size(), 100000u);
            }
        }
        Records out;
        EXPECT_TRUE(KinkDepthRecords(layer, kinkSeed, 1.0f, 2.0f, out));
        EXPECT_TRUE(KinkDepthRecords(kinkSeed, layer, 1.0f, 2.0f, out));
    }
}

TEST(KinkDepths, DepthVerticesAtShapelysCrossings) {
    struct Case {
        const char* what;
        Records contours, kinks;
    };
    const Case cases[] = {
        {"square across two lines", {M(0, 0), L(10, 0), L(10, 10), L(0, 10), L(0, 0)},
         {M(3, -2), L(3, 12), M(-2, 6), L(12, 7)}},
        {"a segment crossed twice, nearest first", {M(0, 0), L(20, 0)}, {M(15, -1), L(15, 1), M(5, -1), L(5, 1)}},
        {"a line through a vertex", {M(0, 0), L(10, 0), L(10, 10)}, {M(8, -2), L(12, 2)}},
        {"depth points keep their depth, two contours",
         {M(0, 0), R(12, 10, 0, 0.7f), R(12, 10, 10, 0.9f), M(20, 0), L(30, 10)},
         {M(5, -5), L(5, 5), M(25, 0), L(25, 20)}},
    };
    const std::string c = EffectsTemp("contours"), k = EffectsTemp("kinks"), o = EffectsTemp("kinked");
    for (const Case& cs : cases) {
        Records out;
        ASSERT_TRUE(KinkDepthRecords(cs.contours, cs.kinks, 1.5f, 3.25f, out)) << cs.what;
        EffectsWrite(c, test::Pack(cs.contours));
        EffectsWrite(k, test::Pack(cs.kinks));
        EffectsWrite(o, test::Pack(out));
        EXPECT_EQ(EffectsOracle("kinks " + c + " " + k + " " + o + " 3.25"), "OK") << cs.what;
        // Every line-to became a kind-12 vertex at the tool depth or z.
        for (const TVectorRecord& r : out) EXPECT_NE(+r.kind, 10) << cs.what;
    }
    // The twice-crossed segment: 5 before 15.
    Records out;
    KinkDepthRecords(cases[1].contours, cases[1].kinks, 1.5f, 3.25f, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(test::Pack(out), test::Pack({M(0, 0), R(12, 0, 0, 1.5f), R(12, 5, 0, 3.25f), R(12, 15, 0, 3.25f),
                                          R(12, 20, 0, 1.5f)}));
    // Through a vertex: the vertex itself takes the depth, no double point.
    KinkDepthRecords(cases[2].contours, cases[2].kinks, 1.5f, 3.25f, out);
    EXPECT_EQ(test::Pack(out),
              test::Pack({M(0, 0), R(12, 0, 0, 1.5f), R(12, 10, 0, 3.25f), R(12, 10, 10, 1.5f)}));
    std::remove(c.c_str());
    std::remove(k.c_str());
    std::remove(o.c_str());
}

TEST(KinkDepths, PenUpLinksAndMarksStayMovesAndOthersStay) {
    const Records contours = {M(0, 0), L(10, 0), L(20, 0, -10000.0f), L(30, 0, -905.0f), R(128, 1, 1, 4)};
    Records out;
    ASSERT_TRUE(KinkDepthRecords(contours, {M(15, -1), L(15, 1), M(25, -1), L(25, 1)}, 1.0f, 2.0f, out));
    EXPECT_EQ(test::Pack(out), test::Pack({M(0, 0), R(12, 0, 0, 1), R(12, 10, 0, 1), L(20, 0, -10000.0f),
                                          L(30, 0, -905.0f), R(128, 1, 1, 4)}));
    // Esc during the walk: false.
    EXPECT_FALSE(KinkDepthRecords(EffectsLayer(), {M(0, 0), L(1, 1)}, 1, 2, out, [] { return true; }));
}

TEST(VertexDepths, PickedVertexAndWindow) {
    const Records closed = {M(0, 0), L(10, 0), L(10, 10), L(0, 10, -10000.0f), L(0, 0)};
    struct Case {
        i32 index;
        Records want;
    };
    const Case cases[] = {
        {0, {M(0, 0), R(12, 0, 0, 4), R(12, 10, 0, 1), R(12, 10, 10, 1), L(0, 10, -10000.0f), R(12, 0, 0, 4)}},
        {1, {M(0, 0), R(12, 0, 0, 1), R(12, 10, 0, 4), R(12, 10, 10, 1), L(0, 10, -10000.0f), R(12, 0, 0, 1)}},
        {2, {M(0, 0), R(12, 0, 0, 1), R(12, 10, 0, 1), R(12, 10, 10, 4), L(0, 10, -10000.0f), R(12, 0, 0, 1)}},
        {4, {M(0, 0), R(12, 0, 0, 4), R(12, 10, 0, 1), R(12, 10, 10, 1), L(0, 10, -10000.0f), R(12, 0, 0, 4)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::Pack(VertexDepthRecords(closed, c.index, 4.0f, 1.0f)), test::Pack(c.want)) << c.index;
    // A contour starting with a depth point: its value changes for i = 1.
    EXPECT_EQ(test::Pack(VertexDepthRecords({M(0, 0), R(12, 5, 0, 0.3f), L(5, 5)}, 1, 2.0f, 1.0f)),
              test::Pack({M(0, 0), R(12, 5, 0, 2.0f), R(12, 5, 5, 1.0f)}));
    // Window: vertices inside (borders included) at z, others at the tool
    // depth; a start inside is repeated as a depth point.
    TExtent2D w{};
    w.min = TQ2RRecord{1, -1, -1};
    w.max = TQ2RRecord{5, 10, 5};
    EXPECT_EQ(test::Pack(WindowDepthRecords({M(0, 0), L(10, 0), L(10, 10), R(12, 20, 20, 0.5f), R(128, 0, 0, 1)}, w,
                                            3.0f, 1.0f)),
              test::Pack({M(0, 0), R(12, 0, 0, 3), R(12, 10, 0, 3), R(12, 10, 10, 1), R(12, 20, 20, 0.5f),
                          R(128, 0, 0, 1)}));
}

TEST(DrillMarks, CentreAndCornerRecords) {
    TExtent2D area{};
    area.min = TQ2RRecord{1, 10, 20};
    area.max = TQ2RRecord{5, 110, 70};
    EXPECT_EQ(test::Pack(CentreMarkRecords(area)), test::Pack({M(60, 45), L(60, 45)}));
    EXPECT_EQ(test::Pack(CornerMarkRecords(area, 0, 0, false)),
              test::Pack({M(10, 20), L(10, 20), M(110, 20), L(110, 20), M(110, 70), L(110, 70), M(10, 70),
                          L(10, 70)}));
    // Insets beyond half the area put the marks outside the opposite edges.
    EXPECT_EQ(test::Pack(CornerMarkRecords(area, 60, 30, true)),
              test::Pack({M(70, 50), L(70, 50), M(60, 50), L(60, 50), M(50, 50), L(50, 50), M(50, 45), L(50, 45),
                          M(50, 40), L(50, 40), M(60, 40), L(60, 40), M(70, 40), L(70, 40), M(70, 45),
                          L(70, 45)}));
}

TEST(RandomDots, OneDotPerCellInsideTheFrame) {
    TExtent2D area{};
    area.min = TQ2RRecord{1, 0, 0};
    area.max = TQ2RRecord{5, 31, 20};
    TDotTexture flat{4, 1, 0, 0, 0};
    i32 c = 0, r = 0;
    ASSERT_TRUE(DotTextureGrid(area, flat, c, r));
    EXPECT_EQ(c, 8);
    EXPECT_EQ(r, 5);
    auto texture = [&](const TDotTexture& t, u32 seed) {
        SetRandomSeed(seed);
        Records out;
        for (i32 row = 0; row < r; ++row) AppendDotRow(area, t, c, r, row, out);
        return out;
    };
    const Records dots = texture(flat, 5);
    ASSERT_EQ(dots.size(), std::size_t(2 * c * r));
    const f64 g = 31.0 / 8, h = 4.0;
    for (i32 k = 0; k < c * r; ++k) {
        const TVectorRecord &m = dots[std::size_t(2 * k)], &l = dots[std::size_t(2 * k + 1)];
        EXPECT_EQ(+m.kind, 11);
        EXPECT_EQ(+l.kind, 10);
        EXPECT_EQ(+m.x, +l.x);
        EXPECT_EQ(+m.y, +l.y);
        const i32 v = k % c, t = k / c;
        EXPECT_GE(+m.x, v * g + 1 - 1e-4);
        EXPECT_LE(+m.x, (v + 1) * g - 1 + 1e-4);
        EXPECT_GE(+m.y, t * h + 1 - 1e-4);
        EXPECT_LE(+m.y, (t + 1) * h - 1 + 1e-4);
    }
    EXPECT_NE(test::Pack(texture(flat, 6)), test::Pack(dots)) << "two seeds differ";
    EXPECT_EQ(test::Pack(texture(flat, 5)), test::Pack(dots)) << "a seed repeats";
    // An angled tool: a ramp of tan(A) D into Z0 + D.
    const TDotTexture vee{4, 1, 0.5, 0.2, 30};
    const Records ramps = texture(vee, 5);
    ASSERT_EQ(ramps.size(), std::size_t(3 * c * r));
    const f32 w = f32(std::tan(30 * std::acos(-1.0) / 180) * 0.5);
    EXPECT_EQ(+ramps[0].kind, 11);
    EXPECT_EQ(+ramps[0].value, 0.0f);
    EXPECT_EQ(+ramps[1].kind, 12);
    EXPECT_FLOAT_EQ(+ramps[1].value, 0.2f);
    EXPECT_EQ(+ramps[2].kind, 12);
    EXPECT_FLOAT_EQ(+ramps[2].value, 0.7f);
    EXPECT_NEAR(+ramps[2].x - +ramps[1].x, w, 1e-5);
    EXPECT_EQ(+ramps[0].x, +ramps[1].x);
    EXPECT_EQ(+ramps[2].x, +dots[0].x) << "the same seed puts the dot at the same place";
    // Too small an area: fewer than two cells one way.
    area.max.y = 5;
    EXPECT_FALSE(DotTextureGrid(area, flat, c, r));
    // The typed input.
    f64 field = 0, frame = 0;
    EXPECT_TRUE(ParseFieldAndFrame("4, 1", field, frame));
    EXPECT_EQ(field, 4);
    EXPECT_EQ(frame, 1);
    EXPECT_TRUE(ParseFieldAndFrame(" 2.5 0.25 ", field, frame));
    for (const char* bad : {"4", "4,1,2", "4,x", "", "nan,1"}) EXPECT_FALSE(ParseFieldAndFrame(bad, field, frame)) << bad;
}

}  // namespace
}  // namespace quor

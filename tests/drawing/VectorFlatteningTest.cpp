// Curve flattening against the exact curves (arcs of both senses, a cubic
// Bezier span, splines through their points), the joining and closing rules,
// and the distribution of a marked file into the layer files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/VectorFlattening.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::Pack;
using test::Records;
using test::Unpack;
using test::operator+;

class FlattenTest : public test::RunDirTest {
protected:
    Records Flatten(const Records& in, u8 flags = 0) {
        WriteAll(RunPath("IN.TMP"), Pack(in));
        EXPECT_TRUE(FlattenCurves("IN.TMP", "OUT.TMP", 7, flags));
        return Unpack(ReadAll(RunPath("OUT.TMP")));
    }
};

f64 Dist(const TVectorRecord& r, f64 x, f64 y) { return std::hypot(f64(r.x) - x, f64(r.y) - y); }

TEST_F(FlattenTest, ArcsOfBothSensesLieOnTheCircle) {
    constexpr f64 kPi = std::numbers::pi;
    struct Case {
        f32 startX, startY, radius, startAngle, sweep;
    };
    const Case cases[] = {{10, 0, 5, 0, f32(kPi)}, {10, 0, 5, 0, f32(-kPi)}, {3, 4, 2.5f, 1.0f, 4.0f},
                          {3, 4, 2.5f, 1.0f, -5.5f}, {0, 0, 100, 0.5f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        const Records out = Flatten({MakeRecord(11, c.startX, c.startY), MakeRecord(13, c.radius, c.startAngle, c.sweep),
                                     MakeRecord(0, 0, 0)});
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(out[0].kind, 11);
        const f64 cx = c.startX - c.radius * std::cos(f64(c.startAngle));
        const f64 cy = c.startY - c.radius * std::sin(f64(c.startAngle));
        for (std::size_t i = 1; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, 10);
            EXPECT_NEAR(Dist(out[i], cx, cy), c.radius, 0.001);
        }
        const f64 end = f64(c.startAngle) + f64(c.sweep);
        EXPECT_NEAR(+out.back().x, cx + c.radius * std::cos(end), 1e-4);
        EXPECT_NEAR(+out.back().y, cy + c.radius * std::sin(end), 1e-4);
        // The sense: the first step turns the way the sweep says.
        const f64 cross = (f64(out[0].x) - cx) * (f64(out[1].y) - cy) - (f64(out[0].y) - cy) * (f64(out[1].x) - cx);
        EXPECT_EQ(cross > 0, c.sweep > 0);
    }
}

TEST_F(FlattenTest, BezierSpanFollowsTheCubic) {
    const TVectorRecord p0 = MakeRecord(11, 0, 0), p1 = MakeRecord(14, 0, 10), p2 = MakeRecord(15, 10, 10),
                        p3 = MakeRecord(16, 10, 0);
    const Records out = Flatten({p0, p1, p2, p3});
    ASSERT_EQ(out.size(), 1u + CurveSteps);
    for (std::size_t k = 1; k < out.size(); ++k) {
        const f64 t = f64(k) / CurveSteps, u = 1 - t;
        const f64 x = 3 * t * u * u * 0 + 3 * t * t * u * 10 + t * t * t * 10;
        const f64 y = 3 * t * u * u * 10 + 3 * t * t * u * 10;
        EXPECT_NEAR(+out[k].x, x, 1e-4);
        EXPECT_NEAR(+out[k].y, y, 1e-4);
    }
    EXPECT_FLOAT_EQ(+out.back().x, 10);
    EXPECT_FLOAT_EQ(+out.back().y, 0);
}

TEST_F(FlattenTest, SplinesPassThroughTheirPoints) {
    // The form the spline input writes: the start control point, the span
    // ends, the phantom end and the end point (dropped).
    const std::vector<std::pair<f32, f32>> pts = {{10, 5}, {20, 0}, {30, 8}, {40, 2}};
    Records in = {MakeRecord(11, 0, 0), MakeRecord(17, 10.0f / 3, 5.0f / 3)};
    for (auto [x, y] : pts) in.push_back(MakeRecord(18, x, y));
    in.push_back(MakeRecord(17, 50, -4));
    in.push_back(MakeRecord(0, 40, 2));
    for (u8 flags : {u8(0), kFlattenAs3D}) {
        const Records out = Flatten(in, flags);
        ASSERT_GT(out.size(), 4u * CurveSteps);
        for (std::size_t i = 1; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, flags ? 12 : 10);
            EXPECT_LE(+out[i].x, 40.0f + 1e-3f);  // never toward the phantom end
        }
        for (auto [x, y] : pts) {
            bool found = false;
            for (const TVectorRecord& r : out) found = found || Dist(r, x, y) < 1e-4;
            EXPECT_TRUE(found) << x << "," << y;
        }
        EXPECT_NEAR(+out.back().x, 40, 1e-4);
        EXPECT_NEAR(+out.back().y, 2, 1e-4);
    }
    // Closed before its first piece: the interior point as a line.
    const Records shortOut = Flatten({MakeRecord(11, 0, 0), MakeRecord(17, 1, 1), MakeRecord(18, 4, 4),
                                      MakeRecord(17, 6, 6)});
    ASSERT_EQ(shortOut.size(), 2u);
    EXPECT_FLOAT_EQ(+shortOut[1].x, 4);
}

TEST_F(FlattenTest, EllipticArcNeedsBothRadii) {
    const Records none = Flatten({MakeRecord(11, 0, 0), MakeRecord(20, 0, 5, -1), MakeRecord(21, 0, 1)});
    EXPECT_TRUE(none.empty());
    const Records some = Flatten({MakeRecord(11, 4, 0), MakeRecord(20, 4, 2, -1), MakeRecord(21, 0, f32(std::numbers::pi))});
    ASSERT_GT(some.size(), 3u);
    for (std::size_t i = 1; i < some.size(); ++i) {
        const f64 ex = some[i].x / 4.0, ey = some[i].y / 2.0;
        EXPECT_NEAR(ex * ex + ey * ey, 1.0, 1e-4);
    }
    EXPECT_NEAR(+some.back().x, -4, 1e-4);
}

TEST_F(FlattenTest, ArcEndingNearTheStartClosesOntoIt) {
    const f32 delta = 0.003f;  // 5 mm radius: the end lies 0.015 from the start
    const Records in = {MakeRecord(11, 10, 0), MakeRecord(13, 5, 0, f32(2 * std::numbers::pi) - delta)};
    const Records closed = Flatten(in, kFlattenCloseArcs);
    EXPECT_EQ(+closed.back().x, 10.0f);
    EXPECT_EQ(+closed.back().y, 0.0f);
    const Records open = Flatten(in, 0);
    EXPECT_NEAR(Dist(open.back(), 10, 0), 0.015, 0.001);
    // Under flag 1 the closing point is a 3D point at the current z.
    const Records closed3D = Flatten({MakeRecord(11, 10, 0), MakeRecord(12, 10, 0, -2), in[1]}, kFlattenAs3D | kFlattenCloseArcs);
    EXPECT_EQ(closed3D.back().kind, 12);
    EXPECT_EQ(+closed3D.back().x, 10.0f);
    EXPECT_FLOAT_EQ(+closed3D.back().value, -2);
}

TEST_F(FlattenTest, JoiningFramesMarkersAndDroppedKinds) {
    // The second contour starts where the first ended: no move between.
    const Records joined = Flatten({MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(11, 5, 0.0005f),
                                    MakeRecord(10, 5, 5)});
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_EQ(joined[2].kind, 10);
    EXPECT_FLOAT_EQ(+joined[2].y, 5);
    // At another depth the move stays.
    const Records kept = Flatten({MakeRecord(11, 0, 0), MakeRecord(12, 5, 0, -1), MakeRecord(11, 5, 0),
                                  MakeRecord(12, 5, 5, -2)});
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[2].kind, 11);
    // Frame records and layer markers pass unchanged; unknown kinds and a
    // lone move are dropped; a path end never joins the next block.
    TVectorRecord marker = MakeRecord(128, 51, 0);
    const Records framed = Flatten({MakeRecord(1, 0, 0), MakeRecord(5, 9, 9), MakeRecord(156, 0, 2.5f), marker,
                                    MakeRecord(11, 0, 0), MakeRecord(10, 9, 9), MakeRecord(9, 9, 9), MakeRecord(11, 9, 9),
                                    MakeRecord(10, 1, 1), MakeRecord(3, 1, 2), MakeRecord(11, 7, 7)});
    const Records expect = {MakeRecord(1, 0, 0), MakeRecord(5, 9, 9), MakeRecord(156, 0, 2.5f), marker,
                            MakeRecord(11, 0, 0), MakeRecord(10, 9, 9), MakeRecord(9, 9, 9), MakeRecord(11, 9, 9),
                            MakeRecord(10, 1, 1)};
    EXPECT_EQ(Pack(framed), Pack(expect));
    // Damaged arcs give nothing and never reach the interpolator.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const Records bad = Flatten({MakeRecord(11, 0, 0), MakeRecord(13, nan, 0, 1), MakeRecord(13, 5, inf, 1),
                                 MakeRecord(13, 5, 0, -inf)});
    EXPECT_EQ(bad.size(), 1u);
}

class DistributeTest : public test::HeadlessTest {};

TEST_F(DistributeTest, MarkersChooseAndCreateLayers) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        f32 marker;
        int layer;
    };
    // Layer 0 is current and LayerCount is 0: the reduction modulo the
    // layer count has no divisor, the markers name their layers.
    const Case cases[] = {{0, 0}, {1, 1}, {2.4f, 2}, {-3, 0}, {50, 49}, {75, 49}, {nan, 0}, {17.6f, 18}};
    LayerCount = 0;
    CurrentLayer = 0;
    Records in;
    for (const Case& c : cases) {
        in.push_back(MakeRecord(128, c.marker, 0));
        in.push_back(MakeRecord(11, c.marker, f32(c.layer)));
        in.push_back(MakeRecord(10, 1, 1));
        in.push_back(MakeRecord(13, 1, 1));  // dropped
    }
    WriteAll(RunPath("IN.TMP"), Pack(in));
    EXPECT_TRUE(DistributeToLayers("IN.TMP"));
    EXPECT_EQ(LayerCount, 49);
    for (int n = 0; n <= 49; ++n) {
        const Records got = Unpack(ReadAll(RunPath("Layer" + std::to_string(n) + ".TMP")));
        std::size_t expected = 0;
        for (const Case& c : cases) expected += c.layer == n ? 2 : 0;
        EXPECT_EQ(got.size(), expected) << "layer " << n;
        for (std::size_t i = 0; i < got.size(); i += 2) EXPECT_EQ(+got[i].y, f32(n));
    }
}

TEST_F(DistributeTest, ToolNamesAfterOneQuestion) {
    NewParamBlock();
    auto piece = [](u8 kind, const std::string& s) {
        TVectorRecord r = MakeRecord(kind, 0, 0);
        u8* b = reinterpret_cast<u8*>(&r) + 1;
        b[0] = u8(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) b[1 + i] = u8(s[i]);
        return r;
    };
    CurrentLayer = 2;
    LayerCount = 15;
    const Records in = {piece(152, "Engraver 9"), piece(153, std::string("0 deg") + '\0'), MakeRecord(11, 1, 1),
                        MakeRecord(128, 3, 0), piece(152, "Flatmill 3x"), piece(153, "mm")};
    WriteAll(RunPath("IN.TMP"), Pack(in));
    Script("answer yes\n");
    EXPECT_TRUE(DistributeToLayers("IN.TMP"));
    EXPECT_TRUE(Backend().ScriptEmpty());  // asked once
    TToolRecord t2, t3;
    GetTool(t2, 2);
    GetTool(t3, 3);
    EXPECT_EQ(t2.Nam.View(), "Engraver 0 deg");
    EXPECT_EQ(t3.Nam.View(), "Flatmill 3mm");
}

}  // namespace
}  // namespace quor

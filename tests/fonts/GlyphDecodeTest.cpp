#include <cmath>

#include "fonts/FontFixture.h"
#include "fonts/GlyphDecode.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "platform/HeadlessBackend.h"

namespace quor::test {
namespace {

class GlyphDecodeTest : public FontTest {
protected:
    // Loads a one-glyph font for 'A' and decodes it to channel 1.
    std::vector<TVectorRecord> Decode(const Ops& ops, TGlyphPlacement p = Unit()) {
        WriteAll(RunPath("T.QZE"), OneGlyphFont('A', ops.b));
        FreeFontCache();
        LoadFont("T");
        p.code = 'A';
        return DecodeToRecords(p);
    }
    static TGlyphPlacement Unit() {
        TGlyphPlacement p{};
        p.channel = 1;
        p.scale = 1;
        p.widthFactor = 1;
        return p;
    }
};

void ExpectPoint(const TVectorRecord& r, int kind, double x, double y, double tol = 1e-4) {
    EXPECT_EQ(+r.kind, kind);
    EXPECT_NEAR(+r.x, x, tol);
    EXPECT_NEAR(+r.y, y, tol);
}

TEST_F(GlyphDecodeTest, MoveAndLinesArePlaced) {
    TGlyphPlacement p = Unit();
    p.x = 20;
    p.y = 30;
    auto r = Decode(Ops().P(11, 0, 0).P(10, 5, 0).P(10, 5, 10), p);
    ASSERT_EQ(r.size(), 3u);
    ExpectPoint(r[0], 11, 20, 30);
    ExpectPoint(r[1], 10, 25, 30);
    ExpectPoint(r[2], 10, 25, 40);
}

TEST_F(GlyphDecodeTest, ArcOpsRunInTheirDirection) {
    // Op 9: clockwise from (10, 0) about (5, 0) to (5, -5).
    auto cw = Decode(Ops().P(11, 10, 0).Code(9).U16(5).U16(0).U16(90));
    ASSERT_GE(cw.size(), 3u);
    ExpectPoint(cw.back(), 10, 5, -5);
    for (std::size_t i = 1; i < cw.size(); ++i) EXPECT_LE(+cw[i].y, 1e-4);
    // Op 8: counter-clockwise from (10, 0) to (5, 5).
    auto ccw = Decode(Ops().P(11, 10, 0).Code(8).U16(5).U16(0).U16(90));
    ExpectPoint(ccw.back(), 10, 5, 5);
    for (std::size_t i = 1; i < ccw.size(); ++i) EXPECT_GE(+ccw[i].y, -1e-4);
    EXPECT_EQ(cw.size(), ccw.size());
    // Op 13: float radius and radians, the sweep signed.
    auto f = Decode(Ops().P(11, 10, 0).Code(13).F32(5).F32(0).F32(float(-M_PI / 2)));
    ExpectPoint(f.back(), 10, 5, -5);
    for (const auto& rec : f) EXPECT_NEAR(std::hypot(rec.x - 5, rec.y), 5, 1e-3);
}

TEST_F(GlyphDecodeTest, ArcEndSnapsOntoTheMovePoint) {
    // A full circle that ends 0.01 units off the start ends exactly on it.
    auto r = Decode(Ops().P(11, 10, 0).Code(8).U16(5).U16(0).U16(359.89));
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(+r.back().x, 10.0f);
    EXPECT_EQ(+r.back().y, 0.0f);
    // Far from the move point no snap happens.
    auto half = Decode(Ops().P(11, 10, 0).Code(8).U16(5).U16(0).U16(180));
    ExpectPoint(half.back(), 10, 0, 0);
}

TEST_F(GlyphDecodeTest, CubicCurveShortAndFloatForms) {
    // (0,0) -> (0,10) (10,10) -> (10,0): midpoint (5, 7.5), 10 steps.
    for (bool asFloat : {false, true}) {
        Ops o;
        o.P(11, 0, 0);
        if (asFloat) o.PF(125, 0, 10).PF(124, 10, 10).PF(123, 10, 0);
        else o.P(14, 0, 10).P(15, 10, 10).P(16, 10, 0);
        auto r = Decode(o);
        ASSERT_EQ(r.size(), 11u) << asFloat;
        ExpectPoint(r[0], 11, 0, 0);
        ExpectPoint(r[5], 10, 5, 7.5);
        ExpectPoint(r[10], 10, 10, 0);
    }
}

TEST_F(GlyphDecodeTest, FreeCurves) {
    // No control point: a straight line to the end point. Op 26 does not
    // emit a pending move.
    auto line = Decode(Ops().P(11, 0, 0).P(26, 4, 2));
    ASSERT_EQ(line.size(), 1u);
    ExpectPoint(line[0], 10, 4, 2);
    // One control point: a quadratic Bezier in CurveSteps steps.
    for (bool asFloat : {false, true}) {
        Ops o;
        o.P(11, 0, 0);
        if (asFloat) o.PF(120, 5, 10).PF(119, 10, 0);
        else o.P(25, 5, 10).P(26, 10, 0);
        auto r = Decode(o);
        ASSERT_EQ(r.size(), 11u);
        ExpectPoint(r[5], 10, 5, 5);
        ExpectPoint(r[10], 10, 10, 0);
    }
    // Two control points: 2 x CurveSteps points; three: 3 x CurveSteps.
    for (int controls : {2, 3}) {
        Ops o;
        o.P(11, 0, 0);
        for (int k = 1; k <= controls; ++k) o.P(25, 3 * k, k % 2 ? 8 : -8);
        o.P(26, 3 * (controls + 1), 0);
        auto r = Decode(o);
        ASSERT_EQ(r.size(), std::size_t(1 + controls * 10)) << controls;
        ExpectPoint(r.back(), 10, 3 * (controls + 1), 0, 1e-3);
    }
    // A move empties the control list: the next curve has none.
    auto r = Decode(Ops().P(11, 0, 0).P(25, 5, 10).P(11, 20, 0).P(10, 25, 0).P(26, 30, 0));
    ASSERT_EQ(r.size(), 4u);
    ExpectPoint(r[1], 11, 20, 0);
    ExpectPoint(r[3], 10, 30, 0);
}

TEST_F(GlyphDecodeTest, SmoothCurvePassesThroughItsPoints) {
    // Handle, three curve points, closing handle: the curve starts at the
    // current point, runs through every op-18 point and ends on the last.
    for (bool asFloat : {false, true}) {
        Ops o;
        o.P(11, 0, 0);
        if (asFloat) o.PF(122, -1, 0).PF(121, 5, 5).PF(121, 10, 0).PF(121, 15, 5).PF(122, 16, 6);
        else o.P(17, -1, 0).P(18, 5, 5).P(18, 10, 0).P(18, 15, 5).P(17, 16, 6);
        auto r = Decode(o.P(10, 20, 0));
        ASSERT_EQ(r.size(), 1u + 3 * 10 + 1);
        ExpectPoint(r[0], 11, 0, 0);
        ExpectPoint(r[10], 10, 5, 5, 1e-3);
        ExpectPoint(r[20], 10, 10, 0, 1e-3);
        ExpectPoint(r[30], 10, 15, 5, 1e-3);
        ExpectPoint(r[31], 10, 20, 0);
        // Leaving the start the curve heads along the opening handle's line.
        EXPECT_LT(std::fabs(r[1].y), 0.6f);
    }
    // A curve with one point only draws a line to it.
    auto one = Decode(Ops().P(11, 0, 0).P(17, -1, 0).P(18, 5, 5).P(17, 6, 6));
    ASSERT_EQ(one.size(), 2u);
    ExpectPoint(one[1], 10, 5, 5);
}

TEST_F(GlyphDecodeTest, MarkerPassesUntransformedAndUnknownCodeEnds) {
    TGlyphPlacement p = Unit();
    p.x = 100;
    p.scale = 2;
    auto r = Decode(Ops().P(11, 0, 0).P(128, 1.5, -2).P(10, 1, 0).Code(12).P(10, 9, 9), p);
    ASSERT_EQ(r.size(), 3u);  // the move is still pending at the marker
    ExpectPoint(r[0], 128, 1.5, -2);
    ExpectPoint(r[1], 11, 100, 0);
    ExpectPoint(r[2], 10, 102, 0);
    // Bytes that end inside an op drop it.
    Ops cut = Ops().P(11, 0, 0).P(10, 1, 0);
    cut.b.push_back(10);
    cut.b.push_back(1);
    EXPECT_EQ(Decode(cut).size(), 2u);
}

TEST_F(GlyphDecodeTest, PlacementTransform) {
    struct Case {
        float widthFactor, slantDeg, x, y, ex, ey;
    };
    const Case cases[] = {
        {-1, 0, 3, 4, -3, 4},           // mirrored about the origin's vertical
        {1, 10, 0, 10, 1.7633, 10},     // slant acts on the height
        {2, 10, 1, 10, 3.7633, 10},     // and is not widened
    };
    for (const Case& c : cases) {
        TGlyphPlacement p = Unit();
        p.widthFactor = c.widthFactor;
        p.slant = std::tan(c.slantDeg * float(M_PI) / 180);
        auto r = Decode(Ops().P(11, 0, 0).P(10, c.x, c.y), p);
        ASSERT_EQ(r.size(), 2u);
        ExpectPoint(r[1], 10, c.ex, c.ey, 1e-3);
    }
    // On an arc the glyph turns about its middle, its origin staying put.
    TGlyphPlacement p = Unit();
    p.arcFlag = 1;
    p.rotation = float(M_PI / 2);
    p.x = 50;
    p.y = 60;
    auto r = Decode(Ops().P(11, 0, 0).P(10, 10, 0), p);  // advance 10
    ExpectPoint(r[0], 11, 50, 60, 1e-3);
    ExpectPoint(r[1], 10, 50, 70, 1e-3);
}

TEST_F(GlyphDecodeTest, DrawsStrokesInTheView) {
    HeadlessBackend screen(100, 100);
    SetActiveBackend(&screen);
    CreateMainWindow(0, 3);
    AcquireDrawDC();
    GetClientExtent(ScreenWidth, ScreenHeight);
    ResetViewPort();
    // 20 px per mm, world (0, 0) at the lower left pixel (0, 99).
    ViewLeft = ViewTop = 0;
    ViewRight = ViewBottom = 99;
    ViewScaleX = ViewScaleY = 20;
    ViewOriginX = ViewOriginY = 0;
    ViewMaxX = ViewMaxY = 4.95f;
    SetDrawMode(kRopCopy, 274);
    TGlyphPlacement p = Unit();
    p.drawFlag = 1;
    Decode(Ops().P(11, 1, 1).P(10, 2, 1).P(10, 2, 2), p);
    const Image& img = screen.Screen();
    EXPECT_EQ(img.At(30, 79), 0u);  // the stroke (1, 1) - (2, 1)
    EXPECT_EQ(img.At(40, 70), 0u);  // and on to (2, 2)
    EXPECT_NE(img.At(10, 89), 0u);  // no line from the glyph's origin
    // Without the draw flag the pen still goes to the glyph origin and
    // nothing is drawn.
    const std::vector<u32> before = img.px;
    p.drawFlag = 0;
    p.x = 7;
    Decode(Ops().P(11, 1, 1).P(10, 2, 1), p);
    EXPECT_EQ(ViewPenX, 7.0f);
    EXPECT_EQ(ViewLastOp, kOpMove);
    EXPECT_TRUE(img.px == before);
    SetActiveBackend(nullptr);
}

// Many 9-byte ops cross the 4096-byte window boundaries; every one of them
// arrives, whether the glyph data is held in memory or read from the file.
TEST_F(GlyphDecodeTest, LongGlyphsCrossWindowsWhole) {
    for (int count : {600, 7400}) {
        Ops o;
        o.PF(126, 0, 0);
        for (int i = 1; i < count; ++i) o.PF(127, float(i), float(i % 7));
        ASSERT_GT(o.b.size(), std::size_t(kGlyphWindowSize));
        auto r = Decode(o);
        EXPECT_EQ(GlyphDataLoaded, count == 600);
        ASSERT_EQ(r.size(), std::size_t(count));
        for (int i = 1; i < count; ++i) {
            ASSERT_EQ(+r[std::size_t(i)].x, float(i));
            ASSERT_EQ(+r[std::size_t(i)].y, float(i % 7));
        }
    }
}

TEST_F(GlyphDecodeTest, OutputFlushesEvery5000Records) {
    Ops o;
    o.P(11, 0, 0);
    for (int i = 1; i <= 6000; ++i) o.P(10, i % 100, 1);
    auto r = Decode(o);
    EXPECT_EQ(r.size(), 6001u);
    EXPECT_EQ(GlyphOutputCount, 0);
}

}  // namespace
}  // namespace quor::test

// The view transform, zooming and clipping, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "shell/MenuBar.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

int gHookCalls = 0;

class ViewTransform : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ViewLeft = 100;
        ViewTop = 50;
        ViewRight = 900;
        ViewBottom = 650;
    }
    // Scale 2 px/mm, world (10, 20) at the lower left corner.
    static void SimpleTransform() {
        ViewScaleX = ViewScaleY = 2.0f;
        ViewOriginX = 10.0f;
        ViewOriginY = 20.0f;
        ViewMaxX = 410.0f;
        ViewMaxY = 320.0f;
    }
};

TEST_F(ViewTransform, WorldToScreenRoundsHalfToEvenAndClampsFarPoints) {
    SimpleTransform();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        f32 x, y;
        i32 sx, sy;
    };
    const Case cases[] = {
        {10.0f, 20.0f, 100, 650},      // the lower left corner
        {12.25f, 30.0f, 104, 630},     // 4.5 px rounds to 4
        {12.75f, 30.25f, 106, 630},    // 5.5 px rounds to 6; 20.5 px to 20
        {410.0f, 320.0f, 900, 50},     // the upper right corner
        {1.0e7f, 20.0f, 32000, 650},   // 10 km to the right
        {-1.0e7f, -1.0e7f, -32000, 32000},
        {10.0f, 1.0e7f, 100, -32000},
        {nan, nan, -32000, -32000},
    };
    for (const Case& c : cases) {
        i16 sx, sy;
        i32 lx, ly;
        WorldToScreen(c.x, c.y, sx, sy);
        WorldToScreen32(c.x, c.y, lx, ly);
        EXPECT_EQ(sx, c.sx) << c.x << ", " << c.y;
        EXPECT_EQ(sy, c.sy) << c.x << ", " << c.y;
        EXPECT_EQ(lx, c.sx);
        EXPECT_EQ(ly, c.sy);
    }
    f32 x, y;
    ScreenToWorld(104, 630, x, y);
    EXPECT_FLOAT_EQ(x, 12.0f);
    EXPECT_FLOAT_EQ(y, 30.0f);
}

TEST_F(ViewTransform, PixelRoundingMatchesRoundEverywhere) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (f32 v : {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.5f, 0.49999997f, 8388607.5f, 1.0e9f, -1.0e9f, nan, 123.456f,
                  -98765.5f})
        EXPECT_EQ(RoundPixel(v), Round(v)) << v;
    // Far values are held at +-10^9, so the painters' sums and differences
    // of two coordinates stay in 32 bits.
    for (f32 v : {3.0e9f, 1.0e30f, std::numeric_limits<f32>::infinity()}) {
        EXPECT_EQ(RoundPixel(v), 1000000000) << v;
        EXPECT_EQ(RoundPixel(-v), -1000000000) << v;
    }
}

TEST_F(ViewTransform, ZoomToBoxFillsTheViewAnchoredAtTheLowerLeft) {
    // 100 x 50 mm in 800 x 600 px: the width decides (100 * 600 / 800 = 75).
    ZoomToBox(MakeBox(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(ViewScaleY, 592.0f / 75.0f);
    EXPECT_FLOAT_EQ(ViewScaleX, ViewScaleY);
    i16 sx, sy;
    WorldToScreen(0, 0, sx, sy);
    EXPECT_EQ(sx, ViewLeft + 4);
    EXPECT_EQ(sy, ViewBottom - 4);
    WorldToScreen(100, 50, sx, sy);
    EXPECT_EQ(sx, 100 + 793);  // 789.3 px of box plus half the margin
    EXPECT_EQ(sy, 650 - 399);  // the spare height stays at the top
    WorldToScreen(ViewMaxX, ViewMaxY, sx, sy);
    EXPECT_EQ(sx, ViewRight);
    EXPECT_EQ(sy, ViewTop);
    EXPECT_FLOAT_EQ(f32(ViewBox.max.x), 100.0f);
    EXPECT_EQ(ViewBox.max.kind, 5);
    EXPECT_TRUE(ViewPenMoved);
}

TEST_F(ViewTransform, DegenerateViewsAndBoxesGiveFixedWindows) {
    const TExtent2D before = MakeBox(1, 2, 3, 4);
    ZoomToBox(before);
    struct Case {
        i16 right, bottom;
        TExtent2D box;
        f32 maxX, maxY;
    };
    const Case cases[] = {
        {109, 650, MakeBox(0, 0, 100, 50), 1.0f, 1.0f},    // 9 px wide
        {900, 59, MakeBox(0, 0, 100, 50), 1.0f, 1.0f},     // 9 px high
        {900, 650, MakeBox(5, 5, 5, 5), 40.0f, 30.0f},     // a single point
        {900, 650, MakeBox(5, 5, 5.0005f, 5.0005f), 40.0f, 30.0f},
    };
    for (const Case& c : cases) {
        ViewRight = c.right;
        ViewBottom = c.bottom;
        ZoomToBox(c.box);
        EXPECT_EQ(ViewScaleX, 1.0f);
        EXPECT_EQ(ViewScaleY, 1.0f);
        EXPECT_EQ(ViewOriginX, 0.0f);
        EXPECT_EQ(ViewOriginY, 0.0f);
        EXPECT_EQ(ViewMaxX, c.maxX);
        EXPECT_EQ(ViewMaxY, c.maxY);
        // Only a real transform remembers its box.
        EXPECT_EQ(f32(ViewBox.max.x), f32(before.max.x));
    }
}

TEST_F(ViewTransform, ClipSegmentAgainstTheWorldWindow) {
    SimpleTransform();  // window (10, 20) - (410, 320)
    struct Case {
        f32 x0, y0, x1, y1;
        bool accepted;
        f32 cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {50, 50, 60, 70, true, 50, 50, 60, 70},          // inside
        {0, 100, 500, 100, true, 10, 100, 410, 100},     // crosses both sides
        {110, 0, 110, 400, true, 110, 20, 110, 320},     // crosses bottom and top
        {0, 10, 420, 430, true, 10, 20, 310, 320},       // diagonal, both ends clipped
        {0, 0, 5, 400, false, 0, 0, 0, 0},               // wholly left
        {420, 0, 500, 400, false, 0, 0, 0, 0},           // wholly right
        {0, 10, 500, 15, false, 0, 0, 0, 0},             // wholly below
        {0, 330, 500, 900, false, 0, 0, 0, 0},           // wholly above
        {0, 300, 40, 400, false, 0, 0, 0, 0},            // passes the corner outside
    };
    for (const Case& c : cases) {
        f32 x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        ASSERT_EQ(ClipSegment(x0, y0, x1, y1), c.accepted) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        if (!c.accepted) continue;
        EXPECT_FLOAT_EQ(x0, c.cx0);
        EXPECT_FLOAT_EQ(y0, c.cy0);
        EXPECT_FLOAT_EQ(x1, c.cx1);
        EXPECT_FLOAT_EQ(y1, c.cy1);
    }
}

TEST_F(ViewTransform, NotANumberNeverHangsTheClipper) {
    SimpleTransform();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_EQ(OutCode(nan, 100), 1);
    EXPECT_EQ(OutCode(100, nan), 4);
    f32 x0 = nan, y0 = 100, x1 = 100, y1 = 100;
    EXPECT_FALSE(ClipSegment(x0, y0, x1, y1));
    x0 = nan, y0 = nan;
    EXPECT_FALSE(ClipSegment(x0, y0, x1, y1));
}

TEST_F(ViewTransform, ThePenStartsWithAMoveAfterARejectedSegment) {
    SimpleTransform();
    ViewMoveTo(50, 50);
    ViewLineTo(60, 60);
    EXPECT_FALSE(ViewPenMoved);
    EXPECT_EQ(ViewLastOp, kOpLine);
    ViewLineTo(0, 0);  // end clipped: the pen is outside
    EXPECT_EQ(ViewPenX, 0.0f);
    ViewLineTo(0, 500);  // rejected
    EXPECT_TRUE(ViewPenMoved);
    EXPECT_EQ(ViewLastOp, kOpLine);
    EXPECT_EQ(ViewPenY, 500.0f);
}

TEST_F(ViewTransform, ZeroLengthSegmentAfterAMoveLeavesLastOpAtLine) {
    SimpleTransform();
    ViewMoveTo(50, 50);
    ViewDrawTo(50, 50);
    EXPECT_EQ(ViewLastOp, kOpLine);
    EXPECT_TRUE(ViewPenMoved);  // the dot case moves, it draws no line
    ViewDrawTo(50, 50);         // a third record at the same point is a line
    EXPECT_EQ(ViewLastOp, kOpLine);
    EXPECT_FALSE(ViewPenMoved);
}

TEST_F(ViewTransform, ZoomAtCursorKeepsTheCursorPointAndRefusesSomeWorkspaces) {
    ZoomToBox(MakeBox(0, 0, 100, 75));
    ViewKind = 1;  // nothing to redraw
    CursorRec = MakeRecord(0, 30, 40);
    const f32 hx = (ViewMaxX - ViewOriginX) / 2, hy = (ViewMaxY - ViewOriginY) / 2;
    ZoomAtCursor(true);
    EXPECT_FLOAT_EQ(f32(ViewBox.min.x), 30 - hx / 1.5f);
    EXPECT_FLOAT_EQ(f32(ViewBox.max.y), 40 + hy / 1.5f);
    EXPECT_EQ(RedrawRequest, 2);
    const f32 hx2 = (ViewMaxX - ViewOriginX) / 2;
    ZoomAtCursor(false);
    EXPECT_NEAR(ViewBox.max.x - ViewBox.min.x, 2 * hx2 * 1.5f, 1e-3);

    // Half sizes never fall below 0.001 mm.
    for (int k = 0; k < 60; ++k) ZoomAtCursor(true);
    EXPECT_GE(ViewBox.max.x - ViewBox.min.x, 0.002f * 0.999f);

    const f32 scale = ViewScaleX;
    for (u16 context : {2, 4, 99}) {
        ViewContext = context;
        ZoomAtCursor(false);
        EXPECT_EQ(ViewScaleX, scale) << context;
    }
    ViewContext = 0;
    for (u8 kind : {6, 21}) {
        ViewKind = kind;
        ZoomAtCursor(false);
        EXPECT_EQ(ViewScaleX, scale) << int(kind);
    }
}

TEST_F(ViewTransform, WheelZoomOneStepPerCallByTheSignOfTheDelta) {
    ZoomToBox(MakeBox(0, 0, 100, 75));
    ViewKind = 1;
    CursorRec = MakeRecord(0, 50, 30);
    const f32 width = ViewMaxX - ViewOriginX;
    struct Case {
        i16 delta;
        u8 on, enabled;
        i16 left;    // the notch still pending afterwards
        f32 factor;  // new box width / old window width; 0 unchanged
    };
    const Case cases[] = {
        {120, 1, 1, 0, 1 / 1.5f}, {-120, 1, 1, 0, 1.5f}, {-240, 1, 1, 0, 1.5f}, {0, 1, 1, 0, 0},
        // Zoom switched off: the notch is dropped, not kept to zoom later.
        {120, 0, 1, 0, 0},
        // A command that reads the wheel itself is running: the notch stays
        // pending for it, whether the zoom is on or off.
        {120, 1, 0, 120, 0}, {-120, 0, 0, -120, 0},
    };
    for (const Case& c : cases) {
        ZoomToBox(MakeBox(0, 0, 100, 75));
        const TExtent2D before = ViewBox;
        WheelZoomOn = c.on;
        WheelZoomEnabled = c.enabled;
        WheelDelta = c.delta;
        WheelZoom();
        EXPECT_EQ(WheelDelta, c.left) << c.delta << " " << int(c.on) << int(c.enabled);
        WheelDelta = 0;
        if (c.factor == 0) {
            EXPECT_EQ(f32(ViewBox.max.x), f32(before.max.x)) << c.delta << " " << int(c.on) << int(c.enabled);
            continue;
        }
        EXPECT_NEAR(ViewBox.max.x - ViewBox.min.x, width * c.factor, 1e-3) << c.delta;
        EXPECT_NEAR((ViewBox.max.x + ViewBox.min.x) / 2, 50.0f, 1e-3);
    }
    WheelZoomOn = WheelZoomEnabled = 1;
}

TEST_F(ViewTransform, PanCentresTheCursorPointAtTheSameScale) {
    ZoomToBox(MakeBox(0, 0, 100, 75));
    const f32 scale = ViewScaleX;
    CursorRec = MakeRecord(0, 80, -20);
    PanToCursor();
    // The current window is the new box, so only the margin is given up.
    EXPECT_NEAR(ViewScaleX, scale * 592.0f / 600.0f, scale * 1e-4f);
    EXPECT_FLOAT_EQ((ViewBox.min.x + ViewBox.max.x) / 2, 80.0f);
    EXPECT_FLOAT_EQ((ViewBox.min.y + ViewBox.max.y) / 2, -20.0f);
}

TEST_F(ViewTransform, DentalWorkspaceOnlyRequestsARedraw) {
    ZoomToBox(MakeBox(0, 0, 100, 75));
    gHookCalls = 0;
    RedrawHook = [] { ++gHookCalls; };
    ViewKind = 0;
    CursorRec = MakeRecord(0, 10, 10);
    ZoomAtCursor(true);
    EXPECT_EQ(gHookCalls, 1);
    DentalWorkspaceActive = true;
    MenuGroups = 0;
    RedrawRequest = 0;
    PanToCursor();
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(RedrawRequest, 1);
    MenuGroups = 7;
    RedrawRequest = 0;
    PanToCursor();
    EXPECT_EQ(RedrawRequest, 0);
    RedrawHook = nullptr;
}

}  // namespace

// Vector files and markers drawn into the headless framebuffer: pixels where
// the transform puts them, in their layer colours, clipped to the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Headless.h"
#include "support/RecordBuilders.h"
#include "support/ViewSetup.h"

using namespace quor;

namespace {

using test::kBackPixel;
using test::R;

TVectorRecord Colour(i32 rgb) {
    TVectorRecord r = MakeRecord(151, 0, 0);
    SetRecordInt(r, rgb);
    return r;
}

class ViewDraw : public test::HeadlessTest {
protected:
    ViewDraw() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        test::LoadTestPalette();
        // 4 px per mm, world (0, 0) at the view's lower left corner (40, 450);
        // the world window is (0, 0) - (140, 105).
        test::PlaceView(test::kView640);
        ViewBackColor = 15;
        LayerCount = 15;
        ClearScreen(kBackPixel);
    }
    static u32 Pal(int n) { return test::TestPaletteColour(n); }
    static i32 Sx(f32 x) { return 40 + i32(4 * x); }
    static i32 Sy(f32 y) { return 450 - i32(4 * y); }

    void WriteFile(const std::string& name, const std::vector<TVectorRecord>& records) {
        std::string bytes(records.size() * sizeof(TVectorRecord), '\0');
        if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
        WriteAll(RunPath(name), bytes);
    }
    int PixelsOutsideView() {
        int n = 0;
        for (i32 y = 0; y < Screen().h; ++y)
            for (i32 x = 0; x < Screen().w; ++x)
                if ((x < ViewLeft || x > ViewRight || y < ViewTop || y > ViewBottom) && Pixel(x, y) != kBackPixel) ++n;
        return n;
    }
    bool SameInsideView(const Image& a) {
        for (i32 y = ViewTop + 1; y < ViewBottom; ++y)
            for (i32 x = ViewLeft + 1; x < ViewRight; ++x)
                if (a.At(x, y) != Pixel(x, y)) return false;
        return true;
    }
};

// Lines, a contour leaving the view, a point object with a point line and
// colour switches by layer and by stored RGB.
std::vector<TVectorRecord> SampleDrawing() {
    return {
        R(128, 1, 0),                                                   // layer 1: colour code 6
        R(11, 10, 10),    R(10, 30, 10),  R(10, 30, 20), R(128, 2, 0),  // layer 2: colour code 2
        R(11, 10, 60),    R(10, 200, 60),                               // leaves the view at x = 140
        Colour(0x0000FF),                                               // colour code 12
        R(27, 20, 40),    R(12, 40, 40),  R(13, 50, 50),                // not drawn by the file painter
        R(5, 70, 70),                                                   // other kinds are skipped
    };
}

TEST_F(ViewDraw, AVectorFileAppearsWhereTheTransformSaysInItsLayerColours) {
    WriteFile("SAMPLE.TMP", SampleDrawing());
    for (i32 flags : {0, 1}) {  // the fast polyline path and the record walk
        ClearScreen(kBackPixel);
        DrawVectorFile("SAMPLE.TMP", kRopCopy, 7, flags);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(Pixel(Sx(20), Sy(10)), Pal(6)) << flags;
        EXPECT_EQ(Pixel(Sx(30), Sy(15)), Pal(6)) << flags;
        EXPECT_EQ(Pixel(Sx(100), Sy(60)), Pal(2)) << flags;
        EXPECT_EQ(Pixel(Sx(139), Sy(60)), Pal(2)) << flags;
        EXPECT_EQ(Pixel(Sx(30), Sy(40)), Pal(12)) << flags;
        // The point line ends at (40, 40), the last pixel left out; the kind-13
        // and kind-5 records draw nothing.
        EXPECT_EQ(Pixel(Sx(40) + 1, Sy(40)), kBackPixel) << flags;
        EXPECT_EQ(CountPixels(Pal(12), Sx(40) + 1, 0, 639, 479), 0) << flags;
        EXPECT_EQ(PixelsOutsideView(), 0) << flags;
    }
}

TEST_F(ViewDraw, FastAndRecordWalksDrawTheSamePixels) {
    std::vector<TVectorRecord> recs = SampleDrawing();
    recs.push_back(R(11, 5, 100));
    recs.push_back(R(10, 60, 90));
    recs.push_back(R(10, 80, 101));
    recs.push_back(R(10, 81, 102));
    WriteFile("SAMPLE.TMP", recs);
    DrawVectorFile("SAMPLE.TMP", kRopCopy, 7, 0);
    const Image fast = Screen();
    ClearScreen(kBackPixel);
    DrawVectorFile("SAMPLE.TMP", kRopCopy, 7, 0x01);
    EXPECT_TRUE(SameInsideView(fast));
}

TEST_F(ViewDraw, AFileDrawnTwiceInXorModeLeavesEveryPixelAsItWas) {
    std::vector<TVectorRecord> recs = SampleDrawing();
    recs.push_back(R(11, 10, 80, -1001));  // a property contour: its dotted overlay too
    recs.push_back(R(10, 90, 80));
    WriteFile("XOR.TMP", recs);
    for (i32 flags : {0, 1}) {  // the fast polyline path and the record walk
        const Image before = ClearScreen(kBackPixel);
        DrawVectorFile("XOR.TMP", kRopXor, 7, flags);
        EXPECT_EQ(Pixel(Sx(20), Sy(10)), kBackPixel ^ Pal(6)) << flags;
        EXPECT_EQ(Pixel(Sx(100), Sy(60)), kBackPixel ^ Pal(2)) << flags;
        EXPECT_EQ(Pixel(Sx(30), Sy(40)), kBackPixel ^ Pal(12)) << flags;
        DrawVectorFile("XOR.TMP", kRopXor, 7, flags);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480) << flags;
        EXPECT_TRUE(Screen().px == before.px) << flags;
    }
}

TEST_F(ViewDraw, AColourSwitchInsideAContourLeavesNoGapOnEitherWalk) {
    // A closed square whose sides change colour by layer and by stored RGB,
    // and a line whose colour is set right after its contour start.
    WriteFile("SWITCH.TMP",
              {R(11, 10, 30), R(128, 1, 0), R(10, 40, 30), Colour(0x0000FF), R(10, 40, 60), R(128, 2, 0), R(10, 10, 60),
               Colour(0x00FF00), R(10, 10, 30), R(11, 60, 30), Colour(0x0000FF), R(10, 90, 30)});
    DrawVectorFile("SWITCH.TMP", kRopCopy, 7, 0x01);
    const Image walk = Screen();
    ClearScreen(kBackPixel);
    DrawVectorFile("SWITCH.TMP", kRopCopy, 7, 0);
    EXPECT_TRUE(SameInsideView(walk));
    // Each side whole in its colour, its first pixel included: the corner
    // where the colour changes belongs to the side that starts there.
    struct Side { i32 x1, y1, x2, y2; u32 colour; };
    const Side sides[] = {{Sx(10), Sy(30), Sx(40), Sy(30), Pal(6)},
                          {Sx(40), Sy(30), Sx(40), Sy(60), Pal(12)},
                          {Sx(40), Sy(60), Sx(10), Sy(60), Pal(2)},
                          {Sx(10), Sy(60), Sx(10), Sy(30), Pal(10)},
                          {Sx(60), Sy(30), Sx(90), Sy(30), Pal(12)}};
    for (const Side& side : sides) {
        const i32 n = std::max(std::abs(side.x2 - side.x1), std::abs(side.y2 - side.y1));
        const i32 dx = (side.x2 > side.x1) - (side.x2 < side.x1), dy = (side.y2 > side.y1) - (side.y2 < side.y1);
        for (i32 k = 0; k < n; ++k)
            ASSERT_EQ(Pixel(side.x1 + k * dx, side.y1 + k * dy), side.colour) << side.x1 << "," << side.y1 << " +" << k;
    }
}

TEST_F(ViewDraw, EmptyMissingOrDirectoryNamesDrawNothingAndReportNoError) {
    WriteFile("EMPTY.TMP", {});
    DrawVectorFile("EMPTY.TMP", kRopCopy, 7, 0);
    DrawVectorFile("", kRopCopy, 7, 0);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480);
    DrawVectorFile("MISSING.TMP", kRopCopy, 7, 0);
    EXPECT_EQ(CamError, 1001);  // the guarded open reports it
}

TEST_F(ViewDraw, AFileOfWholeBlocksIsReadWithoutAReadPastItsEnd) {
    std::vector<TVectorRecord> recs(5000, R(0, 0, 0));
    recs[4998] = R(11, 10, 10);
    recs[4999] = R(10, 50, 10);
    WriteFile("BLOCK.TMP", recs);
    DrawVectorFile("BLOCK.TMP", kRopCopy, 9, 0x01);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Pixel(Sx(30), Sy(10)), Pal(9));
}

TEST_F(ViewDraw, PropertyContoursAreDashedInTheBackgroundColour) {
    WriteFile("PROP.TMP", {R(11, 10, 10, -1001), R(10, 100, 10), R(10, 100, 11, -10000), R(10, 10, 11)});
    WriteFile("PLAIN.TMP", {R(11, 10, 10, 0), R(10, 100, 10)});
    for (i32 flags : {0, 1}) {
        ClearScreen(kBackPixel);
        DrawVectorFile("PROP.TMP", kRopCopy, 3, flags);
        const int line = CountPixels(Pal(3), Sx(10), Sy(10), Sx(100) - 1, Sy(10));
        const int gaps = CountPixels(Pal(15), Sx(10), Sy(10), Sx(100) - 1, Sy(10));
        EXPECT_GT(line, 40) << flags;
        EXPECT_GT(gaps, 40) << flags;
        EXPECT_EQ(line + gaps, 360) << flags;
        // The break record moves without a connecting line.
        EXPECT_EQ(Pixel(Sx(100), Sy(10) - 2), kBackPixel) << flags;
        EXPECT_GT(CountPixels(Pal(15), Sx(10), Sy(11), Sx(100), Sy(11)), 40) << flags;

        ClearScreen(kBackPixel);
        DrawVectorFile("PLAIN.TMP", kRopCopy, 3, flags);
        EXPECT_EQ(CountPixels(Pal(3), Sx(10), Sy(10), Sx(100) - 1, Sy(10)), 360) << flags;
    }
}

TEST_F(ViewDraw, LayerSwitchesOutsideTheRangeAreIgnoredAndHighOnesClamped) {
    WriteFile("LAYERS.TMP", {R(128, 51, 0), R(11, 10, 10), R(10, 20, 10), R(128, -1, 0), R(11, 10, 20), R(10, 20, 20),
                             R(128, 40, 0), R(11, 10, 30), R(10, 20, 30)});
    DrawVectorFile("LAYERS.TMP", kRopCopy, 5, 0);
    EXPECT_EQ(Pixel(Sx(15), Sy(10)), Pal(5));
    EXPECT_EQ(Pixel(Sx(15), Sy(20)), Pal(5));
    EXPECT_EQ(Pixel(Sx(15), Sy(30)), Pal(LayerColor(15)));
}

TEST_F(ViewDraw, MovesAsGreyLinesSkipTheFirstContour) {
    WriteFile("MOVES.TMP", {R(11, 10, 10), R(10, 20, 10), R(11, 20, 30), R(10, 30, 30)});
    DrawVectorFile("MOVES.TMP", kRopCopy, 5, kDrawMovesGrey);
    EXPECT_EQ(Pixel(Sx(20), Sy(20)), Pal(7));        // the move from (20, 10) to (20, 30)
    EXPECT_EQ(CountPixels(Pal(7), Sx(0), Sy(10) + 1, Sx(10), Sy(0)), 0);  // none from (0, 0)
    EXPECT_EQ(Pixel(Sx(25), Sy(30)), Pal(5));
}

TEST_F(ViewDraw, ZeroLengthLinesAfterAContourStartByDotMode) {
    WriteFile("DOT.TMP", {R(11, 50, 50), R(10, 50, 50)});
    struct Case {
        u8 dotMode;
        i32 flags;
        bool circle;  // the crosshair circle (a pixel 3 left of the point)
        bool dot;     // a one-pixel dot at the point
    };
    const Case cases[] = {{1, 0x01, true, false}, {0, 0x01, false, false}, {0, 0, false, true}, {1, 0, true, false}};
    for (const Case& c : cases) {
        ClearScreen(kBackPixel);
        DotMode = c.dotMode;
        DrawVectorFile("DOT.TMP", kRopCopy, 9, c.flags);
        EXPECT_EQ(Pixel(Sx(50) - 3, Sy(50)) != kBackPixel, c.circle) << int(c.dotMode) << " " << c.flags;
        if (!c.circle) {
            EXPECT_EQ(Pixel(Sx(50), Sy(50)) != kBackPixel, c.dot) << int(c.dotMode) << " " << c.flags;
        }
    }
}

TEST_F(ViewDraw, EscBetweenBlocksAsksAndYesCancels) {
    std::vector<TVectorRecord> recs(10000, R(0, 0, 0));
    recs.push_back(R(11, 10, 10));
    recs.push_back(R(10, 50, 10));
    WriteFile("BIG.TMP", recs);

    Script("key Esc\nanswer no");
    DrawVectorFile("BIG.TMP", kRopCopy, 9, 0x01);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Pixel(Sx(30), Sy(10)), Pal(9));

    ClearScreen(kBackPixel);
    Script("key Esc\nanswer yes");
    DrawVectorFile("BIG.TMP", kRopCopy, 9, 0x01);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(Pixel(Sx(30), Sy(10)), kBackPixel);
}

TEST_F(ViewDraw, PointMarksOnlyInsideTheViewBoundsIncluded) {
    SetDrawMode(kRopCopy, 4);
    DrawPointMark(9, 50, 50);  // filled square of 7 x 7
    EXPECT_EQ(CountPixels(Pal(4), Sx(50) - 5, Sy(50) - 5, Sx(50) + 5, Sy(50) + 5), 49);
    ClearScreen(kBackPixel);
    DrawPointMark(12, 140, 105);  // exactly on the upper right corner
    EXPECT_EQ(Pixel(ViewRight, ViewTop), Pal(4));
    ClearScreen(kBackPixel);
    DrawPointMark(12, 140.5f, 50);  // two pixels right of the view
    DrawPointMark(99, 50, 50);      // no such marker
    EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480);
}

TEST_F(ViewDraw, RecordArraysSwitchColoursOnlyForANegativeColour) {
    const TVectorRecord recs[] = {R(11, 10, 10), Colour(0x00FF00), R(10, 50, 10)};
    DrawRecordArray(recs, 3, kRopCopy, 5);
    EXPECT_EQ(Pixel(Sx(30), Sy(10)), Pal(5));
    DrawRecordArray(recs, 3, kRopCopy, -5);
    EXPECT_EQ(Pixel(Sx(30), Sy(10)), Pal(10));
}

TEST_F(ViewDraw, ViewLinesAreClippedToTheWorldWindow) {
    SetDrawMode(kRopCopy, 6);
    ViewMoveTo(-50, 50);
    ViewLineTo(500, 50);
    ViewLineTo(500, -50);  // wholly outside
    ViewLineTo(70, 10);    // back in across the right edge near the bottom
    EXPECT_EQ(Pixel(ViewLeft, Sy(50)), Pal(6));
    EXPECT_EQ(Pixel(ViewRight - 1, Sy(50)), Pal(6));
    EXPECT_EQ(Pixel(Sx(70), Sy(10) + 1), kBackPixel);
    EXPECT_GT(CountPixels(Pal(6), Sx(70), Sy(10) - 2, ViewRight, ViewBottom), 200);
    EXPECT_EQ(PixelsOutsideView(), 0);
    // The device pen moved to the edge first: nothing of a line from the
    // first segment's clipped end (600, 250) down to (320, 410).
    EXPECT_EQ(CountPixels(Pal(6), 440, 300, 480, 360), 0);
}

}  // namespace

namespace {

using ViewFurniture = ViewDraw;

TEST_F(ViewFurniture, WorkAreaIsFilledInsideTheViewOrNotAtAll) {
    LayoutLimits = MakeBox(-20, 10, 200, 50);  // reaches past the left and right edges
    DrawWorkAreaFrame();
    EXPECT_EQ(Pixel(ViewLeft + 1, Sy(30)), Pal(15));
    EXPECT_EQ(Pixel(ViewRight - 1, Sy(30)), Pal(15));
    EXPECT_EQ(Pixel(ViewLeft, Sy(30)), kBackPixel);
    EXPECT_EQ(Pixel(Sx(50), Sy(50) - 1), kBackPixel);
    EXPECT_EQ(PixelsOutsideView(), 0);

    ClearScreen(kBackPixel);
    LayoutLimits = MakeBox(0, -60, 100, -5);  // wholly below the view
    DrawWorkAreaFrame();
    EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480);
}

TEST_F(ViewFurniture, GridDotsOnlyWhereTheyAreMoreThanFourPixelsApart) {
    GridStepX = GridStepY = 1.0f;
    ViewScaleX = ViewScaleY = 3.0f;
    GridShown = 1;
    DrawGridDots();
    EXPECT_EQ(GridShown, 0);
    EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480);

    ViewScaleX = ViewScaleY = 4.0f;
    GridStepX = GridStepY = 5.0f;
    DrawGridDots();
    EXPECT_EQ(GridShown, 1);
    EXPECT_EQ(Pixel(Sx(10), Sy(10)), 0x080808u);
    EXPECT_EQ(Pixel(Sx(10) + 1, Sy(10)), kBackPixel);
    // Columns 5 .. 135 mm (0 lies on ViewLeft, 140 on ViewRight) by rows
    // 0 .. 100 mm (105 lies on ViewTop).
    EXPECT_EQ(CountPixels(0x080808u, 0, 0, 639, 479), 27 * 21);
}

TEST_F(ViewFurniture, TheFrameFileIsDrawnDashedWithTheOutline) {
    WriteFile("RAHMEN.TMP", {R(11, 10, 90), R(10, 130, 90), R(10, 130, 95)});
    ViewOptions = 0x40;
    DrawWorkAreaOutline(false);
    const int line = CountPixels(Pal(4), Sx(10), Sy(90), Sx(130) - 1, Sy(90));
    const int gaps = CountPixels(Pal(15), Sx(10), Sy(90), Sx(130) - 1, Sy(90));
    EXPECT_GT(line, 100);
    EXPECT_GT(gaps, 100);
    EXPECT_EQ(Pixel(Sx(50), Sy(0)), Pal(4));  // the work-area outline
}

}  // namespace

namespace quor {
namespace {

// Coordinates no drawing should hold (a damaged layer file or glyph) are
// drawn without overflow: the transform clamps them, the painters draw
// inside the view.
TEST_F(ViewDraw, FarInfiniteAndNanCoordinatesAreClamped) {
    const f32 inf = std::numeric_limits<f32>::infinity(), nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 values[] = {1e30f, -1e30f, inf, -inf, nan, 3.0e9f, -3.0e9f};
    for (f32 v : values) {
        SCOPED_TRACE(v);
        i16 sx, sy;
        WorldToScreen(v, v, sx, sy);
        EXPECT_GE(sx, -32000);
        EXPECT_LE(sx, 32000);
        EXPECT_GE(sy, -32000);
        EXPECT_LE(sy, 32000);
        i32 px, py;
        WorldToScreenPlain(v, -v, px, py);
        EXPECT_LE(std::abs(i64(px)), 1000000000 + 32768);
    }
    std::vector<TVectorRecord> recs;
    for (f32 v : values) {
        recs.push_back(R(11, 10, 10));
        recs.push_back(R(10, v, 20));
        recs.push_back(R(10, 30, v));
        recs.push_back(R(11, v, -v));
        recs.push_back(R(10, 50, 50));
    }
    WriteFile("FAR.TMP", recs);
    for (u8 flags : {u8(0), u8(0x01)}) {
        ClearScreen(kBackPixel);
        DrawVectorFile("FAR.TMP", kRopCopy, 7, flags);
        EXPECT_EQ(PixelsOutsideView(), 0);
    }
}

}  // namespace
// A drawing with a far point (y = -3.158e38 from one changed byte) zoomed
// to whole: the rulers and the grid form their screen positions without
// overflow and draw inside their strips.
TEST_F(ViewDraw, RulersAndGridOfAFarDrawingStayOnTheScreen) {
    struct Case {
        f32 originX, originY, scale;
    };
    for (const Case c : {Case{-3.158e38f, -3.158e38f, 4.0f}, Case{0.0f, -3.158e38f, 1e-36f},
                         Case{3.0e38f, 3.0e38f, 1e30f}}) {
        ViewOriginX = c.originX;
        ViewOriginY = c.originY;
        ViewScaleX = ViewScaleY = c.scale;
        ViewMaxX = f32(ViewRight - ViewLeft) / c.scale + c.originX;
        ViewMaxY = f32(ViewBottom - ViewTop) / c.scale + c.originY;
        GridStepX = GridStepY = 10.0f;
        DrawHorizontalRuler();
        DrawVerticalRuler();
        DrawGridDots();
    }
    test::PlaceView(test::kView640);
}

}  // namespace quor

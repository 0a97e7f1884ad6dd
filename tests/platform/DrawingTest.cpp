// Pixel-exact checks of the drawing layer in the headless backend.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "support/Headless.h"

using namespace quor;

namespace {

// Draws lines, shapes, images and text into a 320 by 240 off-screen image and compares single
// pixels or pixel counts with values worked out by hand. The fixture loads a known 16-entry
// palette before each test, so a colour code maps to a predictable pixel. Tests clear the screen,
// set pen, fill or raster operation, draw, then read back; those settings persist between calls,
// so the order of the setters matters. XOR tests draw the same shape twice and expect the cleared
// image again. The last test bypasses the fixture and checks the line rasteriser against its own
// simple walk.
class Drawing : public test::HeadlessTest {
protected:
    Drawing() : HeadlessTest(320, 240) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        // Palette entries 0..15: entry n = (16 n, 255 - 16 n, 7 n).
        std::vector<u8> rgb;
        // Green runs downwards, so entry 0 is (0, 255, 0) and no entry is black; a drawn palette
        // pixel can't be mistaken for a screen cleared to 0.
        for (int n = 0; n < 16; ++n) {
            rgb.push_back(u8(16 * n));
            rgb.push_back(u8(255 - 16 * n));
            rgb.push_back(u8(7 * n));
        }
        SetPaletteEntries(rgb.data(), 0, 16);
    }
    // Screen pixels hold red in the high byte, the reverse of the 0x00BBGGRR drawing colours:
    // entry 5 is (80, 175, 35), so 0x50AF23.
    static u32 PalPixel(int n) { return (u32(16 * n) << 16) | (u32(255 - 16 * n) << 8) | u32(7 * n); }
    // Compares the whole image, so a single stray pixel fails it; the caller must hold the copy
    // taken before drawing.
    bool SameAs(const Image& before) { return Screen().px == before.px; }
};

TEST_F(Drawing, EveryRasterOperationCombinesPenAndScreenBitwise) {
    // The two values contain all four pairings of a pen bit with a screen bit, so no two of the
    // sixteen operations give the same result. Operation 7, for example, gives 0x3C5AA5 ^ 0x0FF0F0
    // = 0x33AA55.
    const u32 D = 0x3C5AA5, P = 0x0FF0F0 & 0xFFFFFF;
    struct Case { i16 rop; u32 want; };
    const Case cases[] = {
        {1, 0}, {2, ~(P | D)}, {3, ~P & D}, {4, ~P}, {5, P & ~D}, {6, ~D}, {7, P ^ D}, {8, ~(P & D)},
        {9, P & D}, {10, ~(P ^ D)}, {11, D}, {12, ~P | D}, {13, P}, {14, P | ~D}, {15, P | D}, {16, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        ClearScreen(D);
        // The pen colour is passed with red in the low byte but read back with red in the high
        // byte, hence the swap.
        SetDrawRgb(i32(SwapRedBlue(i32(P))));
        SetRop(c.rop);
        GdiLine(10, 10, 15, 10);
        // The complements in the table also set the unused top byte, so the mask is needed: ~D is
        // 0xFFC3A55A, the pixel 0xC3A55A.
        EXPECT_EQ(Pixel(12, 10), c.want & 0xFFFFFF) << "rop " << c.rop;
        // A line stops before its end point: from 10 to 15 it paints columns 10 to 14.
        EXPECT_EQ(Pixel(15, 10), D) << "last pixel, rop " << c.rop;
    }
}

TEST_F(Drawing, XorWithCode12UsesXorColorAndCopyUsesThePalette) {
    XorColor = 5;
    ClearScreen(0);
    // On a screen of 0 the XOR result is the pen colour itself, which shows that code 12 was
    // replaced by entry 5.
    SetDrawMode(kRopXor, 12);
    GdiLine(0, 0, 10, 0);
    EXPECT_EQ(Pixel(3, 0), PalPixel(5));
    SetDrawMode(kRopCopy, 12);
    GdiLine(0, 1, 10, 1);
    EXPECT_EQ(Pixel(3, 1), PalPixel(12));
}

TEST_F(Drawing, ColourCodesAboveThePalette) {
    EXPECT_EQ(ColorCodeToRgb(260), 0xD0D0D0);
    EXPECT_EQ(ColorCodeToRgb(261), 0xFFFFFF);
    EXPECT_EQ(ColorCodeToRgb(272), 0x7F7F7F);
    EXPECT_EQ(ColorCodeToRgb(274), 0);
    EXPECT_EQ(ColorCodeToRgb(512), 0xEEA018);  // (24, 160, 238) in 0x00BBGGRR
    EXPECT_EQ(ColorCodeToRgb(271), ColorCodeToRgb(256 + 15));
    // The top byte is dropped, not carried along.
    EXPECT_EQ(SwapRedBlue(0x7F123456), 0x563412);
    EXPECT_NE(DosColorToRgb(4), DosColorToRgb(6)) << "every code comes back as itself from its RGB";
    for (i16 code = 0; code <= 14; ++code) EXPECT_EQ(RgbToDosColor(DosColorToRgb(code)), code) << code;
    // Codes above 14 repeat the lower colours: 18 - 14 = 4 and 31 - 28 = 3.
    EXPECT_EQ(DosColorToRgb(18), DosColorToRgb(4));
    EXPECT_EQ(DosColorToRgb(31), DosColorToRgb(3));
    EXPECT_EQ(DosColorToRgb(0), 0);
    EXPECT_EQ(DosColorToRgb(12), 0x0000FF);
}

// The run lengths along a horizontal line of 96 pixels drawn with a style.
std::vector<int> Runs(Image& img, i32 y) {
    std::vector<int> runs;
    // The first run starts with the colour at x = 0, so the list begins with a dash when the style
    // starts drawn.
    u32 last = img.At(0, y);
    int n = 0;
    for (i32 x = 0; x < 96; ++x) {
        if (img.At(x, y) == last) ++n;
        else { runs.push_back(n); n = 1; last = img.At(x, y); }
    }
    // The loop stores a run only when the colour changes, so the last one is added here. It may be
    // cut off at 96; a solid line gives the single run 96.
    runs.push_back(n);
    return runs;
}

TEST_F(Drawing, LineStylePatternsSelectPenStyles) {
    struct Case { i16 style; u16 pattern; std::vector<int> head; };
    // The patterns repeat after 6 or 24 pixels, both of which divide the 96 that are read. Styles
    // 0 and 1 give their result whatever the pattern argument says.
    const Case cases[] = {
        {4, 0x3333, {3, 3, 3, 3}}, {4, 0x7777, {3, 3, 3, 3}}, {1, 0, {3, 3, 3, 3}},
        {4, 0x7070, {18, 6, 18, 6}}, {4, 0xF18F, {9, 6, 3, 6, 9}}, {4, 0xFFFF, {96}}, {0, 0x1234, {96}},
    };
    for (const Case& c : cases) {
        ClearScreen(0);
        SetDrawMode(kRopCopy, 3);
        SetLineStyle(c.style, c.pattern, 1);
        GdiLine(0, 5, 200, 5);
        std::vector<int> runs = Runs(Screen(), 5);
        // Only the leading runs are compared. Taking the smaller size keeps resize from padding a
        // short list with zeros.
        runs.resize(std::min(runs.size(), c.head.size()));
        EXPECT_EQ(runs, c.head) << "style " << c.style << " pattern " << std::hex << c.pattern;
    }
    // A later colour keeps the style.
    ClearScreen(0);
    SetLineStyle(4, 0x7070, 1);
    SetDrawColor(7);
    GdiLine(0, 5, 200, 5);
    EXPECT_EQ(Pixel(0, 5), PalPixel(7));
    // Column 20 lies in the first gap, columns 18 to 23, of the 18 on, 6 off pattern.
    EXPECT_EQ(Pixel(20, 5), 0u);
}

TEST_F(Drawing, WidePensCoverTheirWidthAcrossTheLine) {
    for (i16 w = 1; w <= 3; ++w) {
        ClearScreen(0);
        SetDrawMode(kRopCopy, 2);
        SetLineStyle(0, 0xFFFF, w);
        GdiLine(10, 20, 30, 20);
        // Columns 10 to 29 are painted, 20 pixels for each row of pen width.
        EXPECT_EQ(CountPixels(PalPixel(2), 0, 0, 60, 60), 20 * w) << w;
        GdiLine(40, 10, 40, 30);
        // The window starts at column 35 to leave out the horizontal line, which is still on the
        // screen.
        EXPECT_EQ(CountPixels(PalPixel(2), 35, 0, 45, 60), 20 * w) << w;
    }
}

TEST_F(Drawing, XorPolylineDrawnTwiceLeavesTheScreen) {
    Image before = ClearScreen(0x123456);
    // The outline is closed, crosses itself and has one zero-length segment. The second pass must
    // touch each pixel as often as the first did, or the XOR does not cancel.
    gfx::Point pts[] = {{5, 5}, {60, 9}, {60, 70}, {10, 40}, {90, 100}, {90, 100}, {5, 5}};
    for (u16 pattern : {u16(0xFFFF), u16(0x3333), u16(0xF18F)}) {
        SetDrawMode(kRopXor, 12);
        SetLineStyle(4, pattern, 1);
        GdiPolyline(7, pts);
        EXPECT_FALSE(SameAs(before));
        GdiPolyline(7, pts);
        EXPECT_TRUE(SameAs(before)) << std::hex << pattern;
    }
    // The shared corner of two segments is drawn once.
    SetDrawMode(kRopXor, 12);
    SetLineStyle(0, 0xFFFF, 1);
    GdiMoveTo(20, 20);
    GdiLineTo(40, 20);
    GdiLineTo(40, 40);
    // The first segment leaves out (40, 20) and the second starts on it. Painted by both, it would
    // be XORed back to the background.
    EXPECT_NE(Pixel(40, 20), 0x123456u);
    EXPECT_EQ(Pixel(40, 40), 0x123456u);
}

TEST_F(Drawing, RectanglesAreInclusiveAndFramesKeepThePenPosition) {
    ClearScreen(0);
    SetFillStyle(1, 4);
    GdiRectangle(10, 10, 20, 20);
    // Both edges count, so 10 to 20 is 11 pixels each way and 11 * 11 = 121.
    EXPECT_EQ(CountPixels(PalPixel(4), 0, 0, 40, 40), 121);
    Image before = ClearScreen(0x111111);
    SetDrawMode(kRopXor, 6);
    SetFillStyle(1, 6);
    // Set once more after the fill style, so the rectangles are sure to be drawn with XOR.
    SetRop(kRopXor);
    GdiRectangle(30, 30, 50, 45);
    GdiRectangle(30, 30, 50, 45);
    EXPECT_TRUE(SameAs(before));
    ClearScreen(0);
    SetDrawMode(kRopCopy, 3);
    GdiMoveTo(100, 100);
    // The frame is drawn between the move and the line. If it moved the pen, the line would not
    // start at (100, 100) and that pixel would stay 0.
    GdiFrameRect(10, 10, 20, 20);
    GdiLineTo(110, 100);
    EXPECT_EQ(Pixel(100, 100), PalPixel(3));
    EXPECT_EQ(Pixel(20, 20), PalPixel(3));
    EXPECT_EQ(Pixel(15, 15), 0u);
    GdiFillRect(0, 0, 4, 4, 0x0000FF);  // red in 0x00BBGGRR
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
}

TEST_F(Drawing, HatchedBrushes) {
    ClearScreen(0);
    SetFillStyle(3, 2);
    GdiRectangle(0, 0, 31, 31);
    // Rising lines: pixels on one line have a constant x + y.
    EXPECT_EQ(Pixel(8, 8), PalPixel(2));
    // 8 + 8 and 9 + 7 are both 16, so both points lie on one line; 9 + 9 = 18 falls in a gap,
    // which keeps the background.
    EXPECT_EQ(Pixel(9, 7), PalPixel(2));
    EXPECT_EQ(Pixel(9, 9), 0u);
    ClearScreen(0);
    SetFillStyle(8, 2);
    GdiRectangle(0, 0, 31, 31);
    EXPECT_EQ(Pixel(9, 7), PalPixel(2));
    // Here x - y is 8, as on a falling line, while (10, 3) has difference 7 and sum 13 and lies on
    // neither set.
    EXPECT_EQ(Pixel(10, 2), PalPixel(2));  // the falling lines of the cross
    EXPECT_EQ(Pixel(10, 3), 0u);
}

TEST_F(Drawing, EllipsesFillInsideTheirBox) {
    ClearScreen(0);
    SetFillStyle(1, 9);
    SetDrawColor(2);
    // With the right edge excluded the shape spans columns 100 to 139, so column x mirrors to 239
    // - x: 100 to 139, 119 to 120.
    GdiEllipse(100, 100, 140, 120);
    EXPECT_EQ(Pixel(120, 110), PalPixel(9));
    EXPECT_EQ(Pixel(100, 110), PalPixel(2));  // outline at the left end
    EXPECT_EQ(Pixel(140, 110), 0u);           // right edge excluded
    EXPECT_EQ(Pixel(100, 100), 0u);           // corner outside
    // Left-right symmetric.
    for (i32 y = 100; y < 120; ++y)
        for (i32 x = 100; x < 120; ++x) ASSERT_EQ(Pixel(x, y), Pixel(239 - x, y)) << x << "," << y;
    Image before = ClearScreen(0x222222);
    SetDrawMode(kRopXor, 5);
    GdiEllipseOutline(10, 10, 50, 40);
    EXPECT_FALSE(SameAs(before));
    EXPECT_EQ(Pixel(30, 25), 0x222222u);  // hollow
    GdiEllipseOutline(10, 10, 50, 40);
    EXPECT_TRUE(SameAs(before));
    // A wider pen gives a wider ring, still each pixel once.
    int ring[4] = {};
    for (i16 w = 1; w <= 3; ++w) {
        ClearScreen(0);
        SetDrawMode(kRopXor, 5);
        SetLineStyle(0, 0xFFFF, w);
        GdiEllipseOutline(100, 60, 200, 160);
        // A pixel painted twice within one outline would be 0 again and missing from this count.
        ring[w] = CountPixels(PalPixel(5), 0, 0, 319, 239);
        EXPECT_EQ(Pixel(150, 110), 0u);
        GdiEllipseOutline(100, 60, 200, 160);
        EXPECT_EQ(CountPixels(0, 0, 0, 319, 239), 320 * 240) << w;
    }
    // The ring should grow to about 2 and then 1.5 times its area; the limits of 1.5 and 1.25
    // leave room for rounding.
    EXPECT_GT(ring[2], ring[1] * 3 / 2);
    EXPECT_GT(ring[3], ring[2] * 5 / 4);
}

TEST_F(Drawing, PolygonsFillByAlternation) {
    ClearScreen(0);
    SetFillStyle(1, 9);
    SetDrawColor(9);
    // A five-pointed star: its centre is crossed twice and stays empty.
    gfx::Point star[] = {{100, 10}, {130, 100}, {50, 45}, {150, 45}, {70, 100}};
    // Successive vertices jump across the star, so its edges cross. A winding fill would paint the
    // centre as well.
    GdiPolygon(5, star);
    EXPECT_EQ(Pixel(100, 60), 0u);
    EXPECT_EQ(Pixel(100, 25), PalPixel(9));
    EXPECT_EQ(Pixel(60, 46), PalPixel(9));
}

TEST_F(Drawing, ViewPortClipsAndMovesTheOrigin) {
    ClearScreen(0);
    SetDrawMode(kRopCopy, 3);
    SetViewPort(100, 100, 199, 149);
    EXPECT_EQ(ViewPortLeft, 100);
    // Relative to the new origin the line runs far past both sides; the clip leaves columns 100 to
    // 199, 100 pixels.
    GdiLine(-50, 0, 300, 0);
    EXPECT_EQ(CountPixels(PalPixel(3), 0, 0, 319, 239), 100);
    EXPECT_EQ(Pixel(100, 100), PalPixel(3));
    EXPECT_EQ(Pixel(199, 100), PalPixel(3));
    // The clip rectangle is also relative to the view port: 0 to 9 means screen columns 100 to
    // 109.
    ClipToRect(0, 0, 9, 49);
    GdiLine(0, 5, 300, 5);
    EXPECT_EQ(CountPixels(PalPixel(3), 0, 105, 319, 105), 10);
    // Wider than the client area: the stored rectangle is invalid, the clip holds.
    SetViewPort(10, 10, 1000, 20);
    // The stored corner becomes -1, yet drawing still starts from (10, 10), so the stored values
    // can't serve as the origin here.
    EXPECT_EQ(ViewPortLeft, -1);
    EXPECT_EQ(ViewPortTop, -1);
    // Drawn upwards from screen row 20 towards 5, and cut at the view port's top row 10. Column 10
    // is visible only because the narrower clip set before is gone.
    GdiLine(0, 10, 0, -5);
    EXPECT_EQ(Pixel(10, 20), PalPixel(3));
    EXPECT_EQ(Pixel(10, 10), PalPixel(3));
    EXPECT_EQ(Pixel(10, 9), 0u);
    ResetViewPort();
    GdiLine(0, 0, 0, 5);
    EXPECT_EQ(Pixel(0, 0), PalPixel(3));
}

TEST_F(Drawing, FarAwayCoordinatesCostNothing) {
    ClearScreen(0);
    SetDrawMode(kRopCopy, 3);
    // The span of 4,000,000,000 does not fit a signed 32-bit integer, and stepping through it
    // pixel by pixel would take billions of steps.
    gfx::Point pts[] = {{-2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
    GdiPolyline(3, pts);
    GdiLine(-30000, 120, 30000, 120);
    EXPECT_EQ(Pixel(160, 120), PalPixel(3));
}

TEST_F(Drawing, SavedAreasMoveAndRestore) {
    ClearScreen(0);
    SetFillStyle(1, 4);
    GdiRectangle(10, 10, 19, 19);
    HBitmap saved = 0;
    SaveScreenRect(10, 10, 19, 19, saved);
    ASSERT_NE(saved, 0u);
    ASSERT_NE(BitmapPixels(saved), nullptr);
    EXPECT_EQ(BitmapPixels(saved)->w, 10);
    EXPECT_EQ(BitmapPixels(saved)->h, 10);
    RestoreScreenRect(100, 50, saved);
    // Restoring uses up the saved bitmap and zeroes the caller's handle.
    EXPECT_EQ(saved, 0u);
    EXPECT_EQ(CountPixels(PalPixel(4), 100, 50, 109, 59), 100);
    // The original square remains beside the restored copy: 100 + 100 pixels.
    EXPECT_EQ(CountPixels(PalPixel(4), 0, 0, 319, 239), 200);
}

TEST_F(Drawing, DimmingIsNestedAndRestoredByTheOuterCall) {
    Image before = ClearScreen(0xFFFFFF);
    // 255 leaves the picture unchanged, but the call is still paired with a RestoreBackground.
    DimBackground(255);
    EXPECT_TRUE(SameAs(before));
    RestoreBackground();
    EXPECT_TRUE(SameAs(before));
    DimBackground(128);
    u32 dimmed = Pixel(5, 5);
    // White is mixed with (80, 90, 100) at weights 127 and 128 out of 255, rounded by the added
    // 127. Red: (10240 + 32385 + 127) / 255 = 167; the whole pixel is 0xA7ACB1.
    EXPECT_EQ(dimmed, (u32((80 * 128 + 255 * 127 + 127) / 255) << 16) | (u32((90 * 128 + 255 * 127 + 127) / 255) << 8) |
                          u32((100 * 128 + 255 * 127 + 127) / 255));
    EXPECT_EQ(Pixel(319, 239), dimmed);
    DimBackground(128);  // nested: dims nothing more
    EXPECT_EQ(Pixel(5, 5), dimmed);
    RestoreBackground();  // inner
    EXPECT_EQ(Pixel(5, 5), dimmed);
    RestoreBackground();  // outer
    EXPECT_TRUE(SameAs(before));
}

TEST_F(Drawing, GreyImagesShowPaletteColoursFromValueTen) {
    ClearScreen(0);
    u8 red[3] = {255, 0, 0};
    // Replaces entry 0 only; entries 1 to 15 keep the fixture's colours.
    SetPaletteEntries(red, 0, 1);
    // 2 x 2 image, rows bottom first, each padded to 4 bytes.
    u8 px[8] = {10, 9, 0, 0, 200, 11, 0, 0};
    TGreyImage img{2, 2, px};
    DrawGreyImage(20, 30, img);
    EXPECT_EQ(Pixel(20, 31), 0xFF0000u);    // value 10: palette entry 0
    EXPECT_EQ(Pixel(21, 31), 0x090909u);    // value 9 stays grey
    // Value 200 would be entry 190, but only 16 are set.
    EXPECT_EQ(Pixel(20, 30), 0xC8C8C8u);    // beyond the palette entries set: grey
    EXPECT_EQ(Pixel(21, 30), PalPixel(1));  // value 11: palette entry 1
    TRgbBlock b;
    b.width = 1;
    b.height = 2;
    b.pixels = {0x0000FF, 0x00FF00};
    DrawRgbImage(50, 50, b);
    // Block pixels already have the screen's byte order, so 0x0000FF is blue here, unlike in
    // GdiFillRect.
    EXPECT_EQ(Pixel(50, 51), 0x0000FFu);  // the first stored row is the lower one
    EXPECT_EQ(Pixel(50, 50), 0x00FF00u);
    TRgbBlock* row = nullptr;
    AllocRgbRow(row, 3);
    SetRowPixel(row, 0, 0xABCDEF);
    SetRowGrey(row, 2, 7);
    SetRowPixel(row, 3, 0x123456);  // past the end: ignored
    DrawRgbRow(row, 0, 0);
    FreeRgbRow(row);
    EXPECT_EQ(Pixel(0, 0), 0xABCDEFu);
    EXPECT_EQ(Pixel(2, 0), 0x070707u);
    EXPECT_EQ(PixelPaletteIndex(20, 31), 0);  // pure red is entry 0
}

TEST_F(Drawing, TextSitsThreePixelsAboveItsRowWithoutAntiAliasing) {
    ClearScreen(0xFFFFFF);
    SetDrawColor(274);  // black
    TextOutDos(40, 40, "Hg");
    int black = 0, other = 0;
    i32 top = 1000, bottom = -1;
    for (i32 y = 0; y < 240; ++y)
        for (i32 x = 0; x < 320; ++x) {
            u32 p = Pixel(x, y);
            if (p == 0) {
                ++black;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            } else if (p != 0xFFFFFF) {
                ++other;
            }
        }
    EXPECT_GT(black, 20);
    // Only pure black and pure white may occur; smoothed edges would leave shades between them.
    EXPECT_EQ(other, 0);
    EXPECT_GE(top, 37);        // within the 16-pixel cell that starts at y - 3
    EXPECT_LE(bottom, 37 + 15);
    i32 w = TextWidthCurrent("Hg");
    EXPECT_GT(w, 10);
    EXPECT_LE(w, 20);
    EXPECT_EQ(TextWidthSmall(""), 0);
    EXPECT_GT(TextWidthSmall("WWW"), TextWidthNarrow("WWW"));
    // Right alignment: the text ends at x.
    ClearScreen(0xFFFFFF);
    SetTextJustify(2, 2);
    TextOutDos(100, 100, "MMM");
    EXPECT_EQ(CountPixels(0, 100, 80, 200, 130), 0);
    EXPECT_GT(CountPixels(0, 60, 80, 99, 130), 0);
}

TEST_F(Drawing, DosBytesAreShownAsTheirWindowsCharacters) {
    ClearScreen(0xFFFFFF);
    SetDrawColor(274);
    TextOutDos(10, 10, "\x81\xE1");   // DOS u-umlaut and sharp s
    // A copy is needed because the next clear wipes the screen.
    Image dos = Screen();
    ClearScreen(0xFFFFFF);
    TextOutPlain(10, 10, "\xFC\xDF");  // the same in Windows-1252
    EXPECT_EQ(dos.px, Screen().px);
    // Without this, two blank screens would also compare equal.
    EXPECT_GT(CountPixels(0, 0, 0, 319, 239), 10);
    // Without the DOS text mode the bytes are shown as they are.
    DosTextMode = 0;
    ClearScreen(0xFFFFFF);
    TextOutDos(10, 10, "\xFC\xDF");
    EXPECT_EQ(dos.px, Screen().px);
}

TEST_F(Drawing, OpaqueNarrowBoxFillsTheCellAndSizedTextGrows) {
    ClearScreen(0);
    SetDrawColor(274);
    TextOutNarrowBox(10, 20, "ab");
    EXPECT_GT(CountPixels(0xE6E6FFu, 0, 0, 319, 239), 20);  // PanelColor lightened by 10
    i32 small = TextWidthSmallSized("abc", 6, 14), big = TextWidthSmallSized("abc", 12, 28);
    EXPECT_GT(big, small + 8);
    // Asking for other sizes leaves the ordinary small font unchanged, and 6 by 14 measures the
    // same as that font.
    EXPECT_EQ(TextWidthSmall("abc"), small);
}

}  // namespace

namespace {

// Clipping skips the invisible part of a line without moving its pixels:
// every pixel agrees with a plain walk along the whole line.
TEST(RasterLines, ClippedLinesMatchAPlainWalk) {
    // A fixed seed gives the same lines in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by design.
    u32 seed = 12345;
    auto rnd = [&](i32 lo, i32 hi) {
        seed = seed * 1103515245u + 12345u;
        // The low 8 bits are dropped because they repeat quickly in this kind of generator; both
        // lo and hi can occur.
        return lo + i32((seed >> 8) % u32(hi - lo + 1));
    };
    for (int k = 0; k < 150; ++k) {
        i32 x1 = rnd(-2000, 2000), y1 = rnd(-2000, 2000), x2 = rnd(-2000, 2000), y2 = rnd(-2000, 2000);
        // Every fourth line starts in or near the image, so that visible lines are not left to
        // chance.
        if (k % 4 == 0) { x1 = rnd(-20, 220); y1 = rnd(-20, 170); }
        i32 w = k % 3 == 0 ? 3 : 1;
        Image got(200, 150, 0), want(200, 150, 0);
        gfx::Context c;
        c.target = &got;
        c.pen.width = w;
        c.pen.color = 0xFFFFFF;
        c.clipSet = true;
        // The clip edges are inclusive and must match the bounds tested in the reference walk
        // below.
        c.clipL = 10; c.clipT = 5; c.clipR = 189; c.clipB = 139;
        gfx::MoveTo(c, x1, y1);
        gfx::LineTo(c, x2, y2);
        // The longer axis sets the number of steps. The walk stops before step n, which leaves out
        // the end point; with n = 0 nothing is drawn and the division below is never reached.
        i64 dx = x2 - x1, dy = y2 - y1, adx = std::abs(dx), ady = std::abs(dy), n = std::max(adx, ady);
        bool xMajor = adx >= ady;
        for (i64 i = 0; i < n; ++i) {
            i64 amaj = n, amin = xMajor ? ady : adx;
            i64 off = (2 * i * amin + amaj) / (2 * amaj);
            i64 x = xMajor ? x1 + (dx < 0 ? -i : i) : x1 + (dx < 0 ? -off : off);
            i64 y = xMajor ? y1 + (dy < 0 ? -off : off) : y1 + (dy < 0 ? -i : i);
            // The width is spread across the shorter axis: width 1 gives only 0, width 3 gives -1
            // to 1.
            for (i32 d = -(w - 1) / 2; d <= w / 2; ++d) {
                i64 px = xMajor ? x : x + d, py = xMajor ? y + d : y;
                if (px >= 10 && px <= 189 && py >= 5 && py <= 139) want.Row(i32(py))[px] = 0xFFFFFF;
            }
        }
        ASSERT_EQ(got.px, want.px) << x1 << "," << y1 << " -> " << x2 << "," << y2 << " width " << w;
    }
}

}  // namespace

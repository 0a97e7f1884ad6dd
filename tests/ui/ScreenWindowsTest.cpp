#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "ui/Frames.h"
#include "ui/Palettes.h"
#include "ui/ScreenWindows.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

using ScreenWindowsTest = UiTest;

void Nothing() {}

TEST_F(ScreenWindowsTest, OpenDrawCloseLeavesTheScreenAsBefore) {
    const Image before = StripedScreen();
    struct Case {
        i16 left, top, right, rows;
    } cases[] = {{100, 50, 300, 8}, {0, 0, 416, 10}, {-20, 5, 5000, 3}, {700, 580, 799, 2}};
    for (const Case& c : cases) {
        TScreenWindow w;
        w.left = c.left;
        w.top = c.top;
        w.right = c.right;
        w.rows = c.rows;
        w.bottom = i16(c.top + 16 * c.rows - 1);
        OpenScreenWindow(w);
        EXPECT_GE(w.left, 0);
        EXPECT_LE(w.right, ScreenWidth);
        DrawScreenWindowFrame(w, "Caption");
        EXPECT_FALSE(SameScreen(before));
        CloseScreenWindow(w);
        CloseScreenWindow(w);  // closing twice is harmless
        EXPECT_TRUE(SameScreen(before)) << "window at " << c.left << "," << c.top;
    }
}

// A window opened over the view's crosshair: once it is closed and
// the crosshair hidden, the screen is as it was; no piece of the crosshair
// stays behind in the window's place.
TEST_F(ScreenWindowsTest, CrosshairUnderAWindowLeavesNoRemnant) {
    BuildDefaultPalette();  // the crosshair's colour 12
    const Image before = StripedScreen();
    ViewLeft = 20;
    ViewTop = 20;
    ViewRight = 600;
    ViewBottom = 500;
    CrosshairPattern = 0x3333;
    CursorMode = 1;  // the crosshair across the view, drawn by XOR
    CursorPosX = 150;
    CursorPosY = 90;
    DrawMouseCursor(CursorPosX, CursorPosY);
    ASSERT_FALSE(SameScreen(before));
    TScreenWindow w;
    w.left = 100;
    w.top = 50;
    w.right = 300;
    w.rows = 8;
    w.bottom = i16(w.top + 16 * w.rows - 1);
    OpenScreenWindow(w);
    DrawScreenWindowFrame(w, "Box");
    CloseScreenWindow(w);
    HideMouseCursor();
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(ScreenWindowsTest, ClipsToTheScreenAndSavesFromColumnZero) {
    TScreenWindow w;
    w.left = -20;
    w.right = 5000;
    w.top = 40;
    w.bottom = 60;
    w.rows = 2;
    OpenScreenWindow(w);
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.right, ScreenWidth);
    EXPECT_EQ(w.textX, 8);
    EXPECT_EQ(w.textY, 78);
    EXPECT_EQ(w.repaintSlot, kNoRepaintSlot);
    CloseScreenWindow(w);
}

TEST_F(ScreenWindowsTest, FullRepaintTableIsNoCancel) {
    TScreenWindow w[17];
    Script("answer ok\n");
    for (int k = 0; k < 17; ++k) {
        w[k].left = i16(10 * k);
        w[k].right = i16(10 * k + 50);
        w[k].top = 20;
        w[k].bottom = 40;
        w[k].rows = 2;
        OpenScreenWindowCB(Nothing, w[k]);
    }
    for (int k = 0; k < 16; ++k) EXPECT_EQ(w[k].repaintSlot, k);
    EXPECT_EQ(w[16].repaintSlot, kNoRepaintSlot);
    EXPECT_NE(w[16].saved, 0u);  // the window still opens
    EXPECT_EQ(CamError, 0);      // a full table is not a cancel by the user
    EXPECT_EQ(RepaintTable[3].left, 30);
    for (int k = 16; k >= 0; --k) CloseScreenWindowCB(w[k]);
    for (const TRepaintSlot& s : RepaintTable) EXPECT_EQ(s.callback, nullptr);

    u8 slot = 0;
    AllocRepaintSlot(nullptr, slot);
    EXPECT_EQ(slot, kNoRepaintSlot);
    EXPECT_EQ(CamError, 1);
}

TEST_F(ScreenWindowsTest, DragSnapsToTheGridAndStaysOnScreen) {
    const Image before = StripedScreen();
    TScreenWindow w;
    w.rows = 4;
    OpenScreenWindowAt(w, 200, "Drag");
    // Grab at (20, 10), move by (+37, +21): the window moves by (40, 16).
    Script("down left 20 10\npolls 3\nmove 57 31\npolls 3\nup left 57 31\n");
    MouseButtonState();
    CursorPosX = 20;
    CursorPosY = 10;
    DragScreenWindow(w);
    EXPECT_EQ(w.left, 40);
    EXPECT_EQ(w.top, 16);
    EXPECT_EQ(w.textX, 48);
    // Far beyond the right edge: stops at the screen's width rounded to 8.
    Script("down left 50 20\npolls 3\nmove 5000 20\npolls 3\nup left 5000 20\n");
    MouseButtonState();
    CursorPosX = 50;
    CursorPosY = 20;
    DragScreenWindow(w);
    EXPECT_EQ(w.right, (ScreenWidth / 8) * 8);
    CloseScreenWindow(w);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(ScreenWindowsTest, RowsAndCentre) {
    EXPECT_EQ(RowsForHeight(0), 0);
    EXPECT_EQ(RowsForHeight(1), 1);
    EXPECT_EQ(RowsForHeight(32), 2);
    EXPECT_EQ(RowsForHeight(33), 3);
    i16 x, y;
    ScreenCentre(x, y);
    EXPECT_EQ(x, (ScreenWidth / 2) / 8 * 8);
    EXPECT_EQ(y, (ScreenHeight / 2) / 16 * 16);
}

TEST_F(ScreenWindowsTest, CaptionBarStyles) {
    GdiFillRect(0, 0, 300, 100, 0);
    DrawStyledButton(10, 10, 200, 1, "|Flat", 60);
    // The flat band is in the field colour; the warm band is not.
    EXPECT_EQ(Pixel(190, 14), ColorRefToPixel(u32(ColorCodeToRgb(510))));
    DrawStyledButton(10, 10, 200, 1, "Warm", 60);
    EXPECT_NE(Pixel(190, 14), ColorRefToPixel(u32(ColorCodeToRgb(510))));
    // No caption: face and frame only.
    DrawStyledButton(10, 10, 200, 1, "", 60);
    EXPECT_EQ(Pixel(190, 14), ColorRefToPixel(u32(ColorCodeToRgb(510))));
    // Inset 2 draws the field frame 2 pixels outside the box.
    GdiFillRect(0, 0, 300, 100, 0);
    DrawSunkenBox(50, 50, 100, 0, 70);
    EXPECT_EQ(Pixel(48, 60), 0u);
    DrawSunkenBox(50, 50, 100, 2, 70);
    EXPECT_NE(Pixel(48, 60), 0u);
}

}  // namespace
}  // namespace quor::test

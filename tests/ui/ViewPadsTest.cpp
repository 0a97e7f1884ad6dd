// The zoom pad and the view rotation dialog under scripted clicks.
#include <string>

#include "foundation/screen/MainWindow.h"
#include "ui/OwnButtons.h"
#include "ui/ViewPads.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

class ZoomPadTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // ShowZoomPad redraws this status button when it ends, so the button needs a known place
        // outside the area compared with the stripes.
        StatusButtons[1] = ButtonRec(1, 700, 25, 725, 50);
    }
    // The centre of pad button n (1..13).
    std::string PadButton(int n) const {
        // Buttons 1 to 9 are three rows of 40 pixel cells from x = 664, y = 114; 10 to 13 continue
        // below in the middle column from y = 234. Button 5 is centred at (724, 174), button 11 at
        // (724, 294).
        const i32 c = ScreenWidth - 136;
        if (n <= 9) return std::to_string(c + 40 * ((n - 1) % 3) + 20) + " " + std::to_string(114 + 40 * ((n - 1) / 3) + 20);
        return std::to_string(c + 60) + " " + std::to_string(234 + 40 * (n - 10) + 20);
    }
};

TEST_F(ZoomPadTest, EachButtonGivesItsNumber) {
    // What status button 1 looks like raised.
    DrawStatusButton(1, true, 0);
    // A copy, taken before the stripes overwrite the button.
    const Image raised = Screen();
    const Image before = StripedScreen();
    // 1 to 13 are the pad's buttons. 0 stands for the close button, 14 for a right click and 15
    // for Esc, and these three must all give choice 0.
    for (int n = 0; n <= 15; ++n) {
        std::string script;
        if (n >= 1 && n <= 13) script = "down left " + PadButton(n) + "\npolls 3\nup left " + PadButton(n) + "\n";
        else if (n == 0) script = Click("left", ScreenWidth - 15, 95);  // the close button
        else if (n == 14) script = Click("right", 300, 300);
        else script = "key Esc\n";
        SCOPED_TRACE(script);
        Script("move 5 5\npolls 10\n" + script);
        // -1 is no valid answer, so a choice of 0 proves that the pad wrote it.
        i16 choice = -1;
        ShowZoomPad(choice);
        EXPECT_EQ(choice, n <= 13 ? n : 0);
        while (!Backend().ScriptEmpty()) MouseButtonState();
        // The window is gone; status button 1 is raised again.
        EXPECT_TRUE(SameRegion(before, 0, 60, ScreenWidth, ScreenHeight));
        // SameRegion includes its last column and row, hence 724 and 49 for a box ending at 725
        // and 50.
        EXPECT_TRUE(SameRegion(raised, 700, 25, 724, 49));
    }
}

// The click positions are computed here from the dialog's geometry, a window 338 pixels wide and
// centred, and must follow any change to its layout.
class RotationTest : public InputTest {
protected:
    // The pad button k (0..8, rows top to bottom) and the OK and Esc buttons.
    std::string Pad(int k) const {
        // On the 800 x 600 screen Left() is 224 and Top0() is 175, so the pad starts at (439, 215)
        // and button 5 is centred at (539, 275).
        const i32 px = Left() + 338 - 123, py = Top0() + 40;
        return std::to_string(px + 40 * (k % 3) + 20) + " " + std::to_string(py + 40 * (k / 3) + 20);
    }
    std::string Ok() const { return std::to_string(Left() + 338 - 123 + 30) + " " + std::to_string(Top0() + 180); }
    std::string Esc() const { return std::to_string(Left() + 338 - 123 + 90) + " " + std::to_string(Top0() + 180); }
    // The left edge is rounded down to a multiple of 8: 400 - 169 = 231 becomes 224.
    i32 Left() const { return ((ScreenWidth + 1) / 2 - 169) / 8 * 8; }
    i32 Top0() const { return (ScreenHeight + 1) / 2 - 125; }
    static std::string ClickAt(const std::string& at) { return "down left " + at + "\npolls 3\nup left " + at + "\n"; }
};

TEST_F(RotationTest, TurnsStopAtTheLimits) {
    const Image before = StripedScreen();
    struct Case {
        int button;
        int clicks;
        f32 xy, yz;
        f32 wantXY, wantYZ;
    } cases[] = {
        {1, 10, 0, 80, 0, 89.99f},   // DrehenOben: 85, 90 -> 89.99, then no further
        {7, 1, 0, 0, 0, 0},          // DrehenUnten at 0 keeps 0
        {5, 3, 80, 10, 89.99f, 10},  // DrehenRechts
        {3, 2, -88, 10, -89.99f, 10},
        {0, 1, 2.4f, 2.6f, -3, 8},   // DrehenLiOb: rounded to whole degrees
        {8, 1, 10, 3, 15, 0},        // DrehenReUn: a negative angle becomes 0
    };
    // A click turns by 5 degrees. The first angle stays within -89.99 and 89.99, the second within
    // 0 and 89.99: -88 would reach -93 and stops at -89.99, and 3 - 5 becomes 0. Fractions are
    // rounded away, so 2.4 and 2.6 end at -3 and 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string script = "move 5 5\npolls 10\n";
        for (int k = 0; k < c.clicks; ++k) script += ClickAt(Pad(c.button)) + "polls 5\n";
        Script(script + ClickAt(Ok()));
        f32 xy = c.xy, yz = c.yz;
        i16 mode = 0;
        u8 toggle = 0, result = 0;
        ViewRotationDialog(xy, yz, mode, toggle, result);
        EXPECT_EQ(result, 2);
        EXPECT_FLOAT_EQ(xy, c.wantXY);
        EXPECT_FLOAT_EQ(yz, c.wantYZ);
        while (!Backend().ScriptEmpty()) MouseButtonState();
        EXPECT_TRUE(SameScreen(before));
    }
}

TEST_F(RotationTest, PositionToggleModesAndCancel) {
    std::string script = "move 5 5\npolls 10\n";
    for (int k = 0; k < 5; ++k) script += ClickAt(Pad(4)) + "polls 5\n";
    Script(script + ClickAt(Esc()));
    f32 xy = 10, yz = 20;
    i16 mode = 0;
    u8 toggle = 0, result = 0;
    ViewRotationDialog(xy, yz, mode, toggle, result);
    EXPECT_EQ(result, 3);
    // The middle button cycles through four states, and Esc does not put the old one back.
    EXPECT_EQ(toggle, 1);  // 1, 2, 3, 0, 1
    while (!Backend().ScriptEmpty()) MouseButtonState();

    // With a display mode, the mode buttons stand above: the third chosen.
    const i32 width = (338 - 30) / 4, top = Top0() - 62;
    // Four buttons share the width with five gaps of 6 pixels: (338 - 30) / 4 = 77 each. The third
    // is centred at x = 224 + 6 + 2 * 83 + 38 = 434, y = 143.
    const std::string third = std::to_string(Left() + 6 + 2 * (width + 6) + width / 2) + " " + std::to_string(top + 30);
    mode = 1;
    Script("move 5 5\npolls 10\n" + ClickAt(third) + "polls 5\nkey Esc\n");
    ViewRotationDialog(xy, yz, mode, toggle, result);
    // As with the toggle, the chosen mode survives Esc.
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(result, 3);
}

TEST_F(RotationTest, WithoutModesTheWindowIs62PixelsShorter) {
    for (const i16 startMode : {i16(0), i16(2)}) {
        SCOPED_TRACE(startMode);
        const Image before = StripedScreen();
        i16 mode = startMode;
        f32 xy = 0, yz = 30;
        u8 toggle = 0, result = 0;
        Script("move 5 5\npolls 10\nkey F9\npolls 5\nkey Esc\n");
        // F9 in the script triggers the help hook, which copies the screen while the dialog is
        // still open; Esc then ends it.
        const Image open = WhileOpen([&] { ViewRotationDialog(xy, yz, mode, toggle, result); });
        // The first row the window covers.
        i32 top = 0;
        while (top < ScreenHeight && open.Row(top)[Left() + 100] == before.Row(top)[Left() + 100]) ++top;
        // Scanning down one column inside the window, the first changed row is 175 without modes
        // and 113 with them. If nothing had been drawn, the scan would end at ScreenHeight and
        // fail here.
        EXPECT_EQ(top, Top0() - (startMode > 0 ? 62 : 0));
        EXPECT_EQ(result, 3);
    }
}

}  // namespace
}  // namespace quor::test

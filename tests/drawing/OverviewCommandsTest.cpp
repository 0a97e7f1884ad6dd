// The overview navigator and panning by drag under scripted input: keys
// page and size the frame and a click takes it; a cancel (right button,
// cancel button, Esc) leaves the view window as it was, also when the
// start frame was not the view; views too small for the overview; drags
// of nothing, of a distance, with the right button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "drawing/DrawingFixture.h"
#include "drawing/OverviewCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

// 300 x 200 mm: frames of 100 x 100 give three columns and two rows.
const TExtent2D kLimits = MakeBox(0, 0, 300, 200);
const TExtent2D kFirstFrame = MakeBox(0, 100, 100, 200);

class Overview : public HeadlessTest {
protected:
    Overview() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        TopStripHeight = 51;
        RightColumnLeft = 624;
        PlaceView(TestView{0, 51, 623, 599, 155.75f, 137.0f, 100.0f, 75.0f});
        LoadTestPalette();
        WriteRecords("Layer0.TMP", {MakeRecord(11, 20, 20), MakeRecord(10, 280, 180)});
        for (int n = 1; n < 4; ++n) WriteRecords("Layer" + std::to_string(n) + ".TMP", {});
        CountAllLayerRecords();
        LayoutLimits = kLimits;
    }
    void Drain() {
        while (!Backend().ScriptEmpty()) MouseButtonState();
    }
    // The view at a window, as a redraw leaves it.
    void ViewAt(const TExtent2D& window) {
        RedrawView(std::string(), window, kModeDrawing);
        ASSERT_EQ(ViewWindowSet, 1);
    }
    static std::string At(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
    static std::string Click(i32 x, i32 y, const char* button = "left") {
        const std::string at = std::string(button) + " " + At(x, y) + "\n";
        return "down " + at + "polls 3\nup " + at + "polls 3\n";
    }
    static std::string Keys(const std::string& names) {
        std::string s;
        std::size_t i = 0;
        while (i < names.size()) {
            std::size_t j = names.find(' ', i);
            if (j == std::string::npos) j = names.size();
            s += "key " + names.substr(i, j - i) + "\npolls 5\n";
            i = j + 1;
        }
        return s + "polls 10\n";
    }
    static std::string Text(const TExtent2D& e) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "(%g %g %g %g)", double(e.min.x), double(e.min.y), double(e.max.x),
                      double(e.max.y));
        return buf;
    }
};

TEST_F(Overview, KeysPageAndSizeTheFrameAndAClickTakesIt) {
    struct Case {
        const char* keys;
        TExtent2D taken;
    } cases[] = {
        {"Tab", MakeBox(100, 100, 200, 200)},
        {"Tab Space PgDn", MakeBox(0, 0, 100, 100)},          // the second row
        {"Right Down Tab Tab Tab Tab", kFirstFrame},          // past the last frame: the first
        {"Left", MakeBox(200, 0, 300, 100)},                  // before the first: the last
        {"Left Up PgUp", MakeBox(0, 0, 100, 100)},            // back along the last row
        {"M", MakeBox(100, 100, 200, 200)},                   // the letter of Right's scan code
        {"m x 1", kFirstFrame},                               // other keys do nothing
        // "+" stops at twice the work area.
        {"+ + + + + + + + + + + + + + + + + + + + + + + + + + + + + +", MakeBox(-250, -50, 350, 350)},
    };
    for (const Case& c : cases) {
        ViewAt(kFirstFrame);
        // Outside the overview and off its cancel button: the frame as it is.
        // The keys come once the overview is drawn.
        Script("polls 20\n" + Keys(c.keys) + Click(700, 500));
        OverviewNavigator();
        Drain();
        EXPECT_TRUE(ExtentsNear(ViewBox, c.taken, 0.01f)) << c.keys << ": " << Text(ViewBox);
        EXPECT_EQ(ViewWindowSet, 1);
    }
    // "-" stops at 1/20 of the work area; Enter takes the frame too.
    ViewAt(kFirstFrame);
    std::string minus;
    for (int i = 0; i < 60; ++i) minus += "- ";
    minus.pop_back();
    Script("polls 20\n" + Keys(minus + " Enter"));
    OverviewNavigator();
    Drain();
    EXPECT_TRUE(ExtentsNear(ViewBox, MakeBox(42.5f, 145, 57.5f, 155), 0.01f)) << Text(ViewBox);
}

TEST_F(Overview, ACancelKeepsTheViewWindowAlsoWhenTheStartFrameWasSubstituted) {
    TOverviewLayout lay;
    ASSERT_TRUE(OverviewLayout(lay));
    const i32 cx = (lay.area.left + lay.area.right) / 2, cy = (lay.area.top + lay.area.bottom) / 2;
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"right button", "move " + At(cx, cy) + "\npolls 2\n" + Click(cx, cy, "right")},
        {"cancel button", Click((lay.cancel.left + lay.cancel.right) / 2, (lay.cancel.top + lay.cancel.bottom) / 2)},
        {"Esc", Keys("Tab Esc")},
    };
    // The whole work area in view: the overview starts at its top-left part.
    const TExtent2D wide = MakeBox(-10, -10, 310, 210);
    for (const auto& c : cases) {
        ViewAt(wide);
        const TExtent2D box = ViewBox, visible = VisibleWindow();
        const i16 left = ViewLeft, top = ViewTop, right = ViewRight, bottom = ViewBottom;
        const Image before = Screen();
        Script("polls 3\n" + c.script);
        OverviewNavigator();
        Drain();
        EXPECT_TRUE(ExtentsNear(ViewBox, box)) << c.what << ": " << Text(ViewBox);
        EXPECT_EQ(ViewWindowSet, 1) << c.what;
        EXPECT_TRUE(ExtentsNear(VisibleWindow(), visible)) << c.what;
        EXPECT_EQ(ViewLeft, left);
        EXPECT_EQ(ViewTop, top);
        EXPECT_EQ(ViewRight, right);
        EXPECT_EQ(ViewBottom, bottom);
        EXPECT_TRUE(Screen().px == before.px) << c.what << ": the window closes without a trace";
        // The next redraw shows the same window, not the overview's start frame.
        RedrawScreen(kModeDrawing);
        EXPECT_TRUE(ExtentsNear(ViewBox, box)) << c.what << " after the redraw: " << Text(ViewBox);
    }
}

TEST_F(Overview, AClickInTheOverviewTakesTheFrameThere) {
    TOverviewLayout lay;
    ASSERT_TRUE(OverviewLayout(lay));
    // Where the overview shows the point (200, 60) of the work area.
    ViewLeft = i16(lay.area.left + 1);
    ViewTop = i16(lay.area.top + 1);
    ViewRight = i16(lay.area.right - 1);
    ViewBottom = i16(lay.area.bottom - 1);
    ZoomToBox(kLimits);
    i32 px, py;
    WorldToScreen32(200, 60, px, py);
    ASSERT_TRUE(px > lay.area.left && px < lay.area.right && py > lay.area.top && py < lay.area.bottom);
    PlaceView(TestView{0, 51, 623, 599, 155.75f, 137.0f, 100.0f, 75.0f});
    LayoutLimits = kLimits;
    ViewAt(kFirstFrame);
    const std::string png = RunPath("overview.png");
    Script("polls 20\nmove " + At(px, py) + "\npolls 3\npng " + png + "\n" + Click(px, py));
    OverviewNavigator();
    Drain();
    // There, to a pixel of the overview (about 2 mm), with the start
    // frame's size.
    const f32 mx = (ViewBox.min.x + ViewBox.max.x) / 2, my = (ViewBox.min.y + ViewBox.max.y) / 2;
    EXPECT_NEAR(mx, 200, 3) << Text(ViewBox);
    EXPECT_NEAR(my, 60, 3) << Text(ViewBox);
    EXPECT_NEAR(ViewBox.max.x - ViewBox.min.x, 100, 0.01);
    EXPECT_NEAR(ViewBox.max.y - ViewBox.min.y, 100, 0.01);
    EXPECT_TRUE(Exists(png));
    // The view was drawn anew at that window: it shows all of it.
    const TExtent2D visible = VisibleWindow(), box = ViewBox;
    EXPECT_LE(+visible.min.x, +box.min.x);
    EXPECT_GE(+visible.max.x, +box.max.x);
    EXPECT_LE(+visible.min.y, +box.min.y);
    EXPECT_GE(+visible.max.y, +box.max.y);
}

TEST_F(Overview, ViewsOfFortyTwoPixelsOrLessHaveNoOverview) {
    const struct {
        i16 width, height;
        bool opens;
    } cases[] = {{42, 300, false}, {300, 42, false}, {40, 40, false}, {43, 43, true}, {623, 548, true}};
    for (const auto& c : cases) {
        ViewLeft = 0;
        ViewTop = 51;
        ViewRight = c.width;
        ViewBottom = i16(51 + c.height);
        TOverviewLayout lay;
        EXPECT_EQ(OverviewLayout(lay), c.opens) << c.width << " x " << c.height;
        if (c.opens) continue;
        // Nothing opens and nothing waits for input.
        const Image before = Screen();
        const TExtent2D box = ViewBox;
        OverviewNavigator();
        EXPECT_TRUE(Screen().px == before.px);
        EXPECT_TRUE(ExtentsNear(ViewBox, box));
    }
    // The window of the full view: centred, a quarter of the view plus frame.
    PlaceView(TestView{0, 51, 623, 599, 155.75f, 137.0f, 100.0f, 75.0f});
    TOverviewLayout lay;
    ASSERT_TRUE(OverviewLayout(lay));
    EXPECT_EQ(lay.window.right - lay.window.left, 156 + 8);
    EXPECT_EQ(lay.window.bottom - lay.window.top, 137 + 32);
    EXPECT_EQ(+lay.window.left, 311 - 78 - 4);
    EXPECT_EQ(+lay.cancel.right, lay.window.right - 3);
    EXPECT_EQ(+lay.area.top, lay.window.top + 28);
}

TEST_F(Overview, PanDragMovesTheViewWindowByTheDraggedDistance) {
    const TExtent2D start = MakeBox(50, 40, 150, 140);
    struct Case {
        const char* what;
        std::string script;
        f32 dx, dy;  // the drag in pixels, y up: the window moves the other way
        bool redrawn;
    } cases[] = {
        {"nothing", "move 300 300\npolls 2\ndown left 300 300\npolls 3\nup left 300 300\npolls 3\n", 0, 0, true},
        {"right and up",
         "move 300 300\npolls 2\ndown left 300 300\npolls 3\nmove 320 290\npolls 3\nmove 340 280\npolls 3\n"
         "up left 340 280\npolls 3\n",
         40, 20, true},
        {"right button", "move 300 300\npolls 2\ndown right 300 300\npolls 3\nup right 340 280\npolls 3\n", 0, 0,
         false},
        {"Esc", "move 300 300\npolls 2\nkey Esc\npolls 3\n", 0, 0, false},
    };
    for (const Case& c : cases) {
        ViewAt(start);
        const f32 sx = ViewScaleX, sy = ViewScaleY;
        const TExtent2D box = ViewBox;
        u32& probe = Screen().px[std::size_t(300 * Screen().w + 5)];
        probe = 0x123456;  // a redraw paints over it
        Script(c.script);
        PanViewByDrag(false, kModeDrawing);
        Drain();
        CamError = 0;
        const TExtent2D want = MakeBox(box.min.x - c.dx / sx, box.min.y - c.dy / sy, box.max.x - c.dx / sx,
                                       box.max.y - c.dy / sy);
        EXPECT_TRUE(ExtentsNear(ViewBox, want, 0.01f)) << c.what << ": " << Text(ViewBox) << " want " << Text(want);
        EXPECT_FLOAT_EQ(ViewScaleX, sx) << c.what;
        EXPECT_EQ(probe != 0x123456, c.redrawn) << c.what;
    }
}

}  // namespace
}  // namespace quor::test

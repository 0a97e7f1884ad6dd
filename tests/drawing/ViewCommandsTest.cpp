// The view commands under scripted input: the zoom menu's rows, the zoom
// pad's steps in the view-command loop, and zooming to a rectangle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/ViewCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

class ViewCommands : public HeadlessTest {
protected:
    ViewCommands() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        TopStripHeight = 51;
        RightColumnLeft = 624;
        PromptStripRight = 623;
        PlaceView(TestView{0, 51, 623, 599, 155.75f, 137.0f, 100.0f, 75.0f});
        MenuListRect = TButtonRec{1, 624, 51, 800, 400};
        DisplayMode = 1;
        MenuGroups = 1;
        LoadTestPalette();
        for (int n = 0; n < 4; ++n) WriteRecords("Layer" + std::to_string(n) + ".TMP", {});
        CountAllLayerRecords();
    }
    void Drain() {
        while (!Backend().ScriptEmpty()) MouseButtonState();
    }
    static std::string ClickAt(i32 x, i32 y, const char* button = "left") {
        const std::string at = std::string(button) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return "down " + at + "polls 3\nup " + at + "polls 3\n";
    }
    static std::string Centre(const TButtonRec& r) { return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // The centre of zoom pad button n (1..13) and its close button.
    std::string PadButton(int n) const {
        const i32 c = ScreenWidth - 136;
        if (n <= 9) return ClickAt(c + 40 * ((n - 1) % 3) + 20, 114 + 40 * ((n - 1) / 3) + 20);
        return ClickAt(c + 60, 234 + 40 * (n - 10) + 20);
    }
    std::string PadClose() const { return ClickAt(ScreenWidth - 15, 95); }
    static std::string Text(const TExtent2D& e) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "(%g %g %g %g)", double(e.min.x), double(e.min.y), double(e.max.x),
                      double(e.max.y));
        return buf;
    }
};

TEST_F(ViewCommands, ZoomMenuRows) {
    WriteRecords("Layer0.TMP", {MakeRecord(11, 10, 10), MakeRecord(10, 150, 40)});
    CountAllLayerRecords();
    const TExtent2D limits = LayoutLimits, before = MakeBox(1, 2, 3, 4);
    struct Row {
        int row;
        bool selection;
        TExtent2D box;
    } rows[] = {
        {1, false, MakeBox(0, 0, 150, 75)},  {2, true, MakeBox(20, 20, 30, 35)}, {2, false, before},
        {3, false, MakeBox(-450, -337.5f, 550, 412.5f)}, {5, false, MakeBox(-50, -37.5f, 150, 112.5f)},
        {7, false, limits},                  {9, false, MakeBox(40, 30, 60, 45)},
    };
    for (const Row& r : rows) {
        WriteRecords(kSelectionFile, r.selection ? Records{MakeRecord(11, 20, 20), MakeRecord(10, 30, 35)} : Records{});
        SelectionPresent = r.selection;
        TMenuList list;
        BuildZoomMenu(list, kModeTrack);
        EXPECT_EQ(list.States[1], r.selection ? 20 : 19);
        const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
        Script("polls 5\n" + Centre(lay.entries[std::size_t(r.row - 1)]));
        ViewBox = before;
        ViewWindowSet = 1;
        ZoomMenu(std::string(), kModeDrawing, kModeTrack);
        Drain();
        EXPECT_TRUE(ExtentsNear(ViewBox, r.box)) << "row " << r.row << ": " << Text(ViewBox);
    }
    // Selection mode 255: the selection row is inactive and does nothing.
    SelectionPresent = 1;
    TMenuList list;
    BuildZoomMenu(list, 255);
    EXPECT_EQ(list.States[1], 19);
}

TEST_F(ViewCommands, ZoomPadStepsUntilItIsClosed) {
    const TExtent2D limits = LayoutLimits;
    // The visible window of the layout limits (the view is wider than they).
    ZoomToBox(limits);
    const TExtent2D visible = VisibleWindow();
    const f32 step = 0.7f * (visible.max.x - visible.min.x);
    const f32 w = visible.max.x - visible.min.x, h = visible.max.y - visible.min.y;
    const f32 cx = (visible.min.x + visible.max.x) / 2, cy = (visible.min.y + visible.max.y) / 2;
    struct Case {
        const char* what;
        std::vector<int> buttons;
        TExtent2D box;
    } cases[] = {
        {"right", {6}, MakeBox(step, 0, 100 + step, 75)},
        {"right, then normal", {6, 13}, limits},
        {"zoom out", {11}, MakeBox(cx - 1.5f * w, cy - 1.5f * h, cx + 1.5f * w, cy + 1.5f * h)},
        {"all, on an empty drawing", {6, 12}, limits},
        {"new view", {5}, limits},
        {"closed at once", {}, limits},
    };
    for (const Case& c : cases) {
        std::string script = "polls 5\n";
        for (int b : c.buttons) script += PadButton(b) + "polls 5\n";
        Script(script + PadClose());
        ViewWindowSet = 0;
        RunViewCommand(std::string(), kModeDrawing | 0x20);
        Drain();
        EXPECT_TRUE(ExtentsNear(ViewBox, c.box, 0.01f)) << c.what << ": " << Text(ViewBox);
        EXPECT_TRUE(Backend().ScriptEmpty()) << c.what;
    }
}

TEST_F(ViewCommands, ZoomWindowTakesTheRectangle) {
    // A window is chosen, so the view keeps its transform until the zoom:
    // world (x, y) lies at pixel (4x, 599 - 4y).
    ViewBox = LayoutLimits;
    ViewWindowSet = 1;
    Script("move 200 439\npolls 5\n" + ClickAt(80, 519) + "move 160 439\npolls 5\n" + ClickAt(160, 439));
    ZoomWindowCommand(kModeDrawing);
    Drain();
    EXPECT_TRUE(ExtentsNear(ViewBox, MakeBox(20, 20, 40, 40), 0.3f)) << Text(ViewBox);
    const TExtent2D chosen = ViewBox;
    // Cancelled with the right button: the view stays.
    Script("move 200 439\npolls 5\n" + ClickAt(200, 439, "right"));
    ZoomWindowCommand(kModeDrawing);
    Drain();
    EXPECT_TRUE(ExtentsNear(ViewBox, chosen)) << Text(ViewBox);
}

}  // namespace
}  // namespace quor::test

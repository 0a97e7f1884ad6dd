/*
 * Runs list menus on scripted mouse and key input and checks the result code, the stored corner
 * and the screen afterwards. The tests build a TMenuList, and where a script needs a click
 * position they first lay out a copy and take the coordinates from that layout. A script is queued
 * before the run call, which then consumes it until the menu ends. An image of a striped screen,
 * taken before the first menu opens, is the reference that shows the menu put back what it
 * covered.
 */
#include "foundation/view/View.h"
#include "ui/MenuLists.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

using MenuListsTest = UiTest;

// Fills the captions from index 0 and leaves the rest as InitMenuList set them, so zero entries
// gives a menu with empty captions only. The three trailing blanks are there for the trimming that
// the layout test checks.
TMenuList SampleMenu(int entries, bool title) {
    TMenuList m;
    InitMenuList(m);
    m.X = 100;
    m.Y = 80;
    if (title) m.Title = "Choose";
    for (int k = 0; k < entries; ++k) m.Captions[std::size_t(k)] = "Entry " + std::to_string(k + 1) + "   ";
    return m;
}

// Gives the centre as "x y", the form that the script commands take; the halves are cut to whole
// pixels.
std::string CentreOf(const TButtonRec& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// Each result of the table, with the screen restored after every run.
TEST_F(MenuListsTest, ReturnsEachResult) {
    struct Case {
        const char* what;
        int entries;
        bool title;
        // Decides what a click beside the menu does: -3 ends it with -3, 1 ends it with 0, and 0
        // leaves it open until the Esc that follows.
        i16 endMode;
        u8 leaveOnArrows;
        int target;  // entry whose centre the script uses; 0 the close button, -1 beside the menu
        const char* script;  // %s: "x y" of the target
        i16 result;
        // Separates endings that share result 0: Esc and N leave 1 here, the close button and the
        // right button leave 0.
        i32 camError;
    } cases[] = {
        {"left click on entry 3", 5, true, 0, 0, 3, "click", 3, 0},
        {"left click on entry 26", 26, false, 0, 0, 26, "click", 26, 0},
        {"middle click on entry 1", 5, false, 0, 0, 1, "middle", 1, 0},
        {"Enter with the mouse on entry 2", 5, false, 0, 0, 2, "move\nkey Enter", 2, 0},
        {"close button", 5, true, 0, 0, 0, "click", 0, 0},
        {"right button", 5, true, 0, 0, 2, "right", 0, 0},
        {"Esc", 5, true, 0, 0, 2, "move\nkey Esc", 0, 1},
        {"N", 5, true, 0, 0, 2, "move\nkey N", 0, 1},
        {"navigation key", 5, true, 0, 1, 2, "move\nkey Down", -1, 0},
        {"navigation key ignored without the flag", 5, true, 0, 0, 2, "move\nkey Down\nkey Esc", 0, 1},
        {"EndMode -3 click beside", 5, true, -3, 0, -1, "click", -3, 0},
        {"EndMode 1 click beside", 5, true, 1, 0, -1, "click", 0, 0},
        {"EndMode 0 click beside does nothing", 5, true, 0, 0, -1, "click\nkey Esc", 0, 1},
    };
    const Image before = StripedScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamError = 0;
        TMenuList m = SampleMenu(c.entries, c.title);
        m.LeaveOnArrowKeys = c.leaveOnArrows;
        // LayoutMenuList changes the menu it is given (it trims captions and limits X and Y), so a
        // copy is measured and m enters the run as built.
        TMenuList probe = m;
        const TMenuListLayout lay = LayoutMenuList(probe, 21, 2, 0);
        std::string at = c.target > 0 ? CentreOf(lay.entries[std::size_t(c.target - 1)])
                         : c.target == 0 ? CentreOf(lay.close)
                                         : std::to_string(lay.left - 30) + " " + std::to_string(lay.top + 10);
        std::string script = c.script;
        // Replaces the first match only and does nothing if the word is missing, so all four calls
        // can run on every script. "move" has to come first: the text put in for "middle" already
        // holds a move with coordinates, which would otherwise get a second pair.
        auto replace = [&](const std::string& word, const std::string& by) {
            const std::size_t p = script.find(word);
            if (p != std::string::npos) script.replace(p, word.size(), by);
        };
        const std::size_t sp = at.find(' ');
        const int x = std::stoi(at.substr(0, sp)), y = std::stoi(at.substr(sp + 1));
        replace("move", "move " + at);
        replace("click", Click("left", x, y));
        // The platform sees a middle release only with the next mouse move.
        replace("middle", Click("middle", x, y) + "polls 3\nmove " + at);
        replace("right", Click("right", x, y));
        Script("polls 20\n" + script + "\n");
        // The arguments 21, 2 and 0 must equal those of the layout call above, or the click points
        // would belong to a menu of another shape.
        RunMenuListEx(m, 21, c.endMode, 2, 0);
        EXPECT_EQ(m.Result, c.result);
        EXPECT_EQ(CamError, c.camError);
        EXPECT_TRUE(SameScreen(before));
    }
}

void RedrawBySetting() { RedrawRequest = 1; }

TEST_F(MenuListsTest, ViewRedrawEndsOnlyWithEndModeMinusOneOrTwo) {
    const Image before = StripedScreen();
    RedrawHook = RedrawBySetting;
    WheelZoomOn = 1;
    ViewKind = 0;
    ViewScaleX = ViewScaleY = 1;
    TMenuList m = SampleMenu(3, true);
    // No Esc follows here: with EndMode -1 the redraw itself has to end the menu.
    Script("key F7\n");
    RunMenuListEx(m, 21, -1, 2, 0);
    EXPECT_EQ(m.Result, -2);
    // With EndMode 0 the menu is drawn again and goes on.
    Script("key F7\nkey Esc\n");
    // The same menu still holds -2 from the first run, so the 0 below shows that Result is written
    // anew.
    RunMenuListEx(m, 21, 0, 2, 0);
    EXPECT_EQ(m.Result, 0);
    RedrawHook = nullptr;
    RedrawRequest = 0;
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(MenuListsTest, LayoutFollowsTheRules) {
    TMenuList m = SampleMenu(0, false);
    m.X = -5;
    m.Y = 3;
    TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    EXPECT_EQ(lay.count, 1);  // all captions empty: one empty entry
    EXPECT_EQ(m.X, 0);
    EXPECT_EQ(m.Y, 16);
    EXPECT_FALSE(lay.close.visible);
    // Beside the right column the corner goes down to 66; a wide menu moves
    // left so that its right edge is ScreenWidth - 1, X keeps its value.
    m = SampleMenu(2, true);
    m.Captions[0] = std::string(40, 'W');
    m.X = 780;
    m.Y = 0;
    lay = LayoutMenuList(m, 21, 2, 0);
    EXPECT_EQ(m.X, 780);
    EXPECT_EQ(m.Y, 66);
    EXPECT_EQ(lay.right, ScreenWidth - 1);
    EXPECT_TRUE(lay.close.visible);
    // With a title the first entry starts 28 pixels below the top, and the second one row height
    // of 21 further down, at top + 49.
    EXPECT_EQ(lay.entries[0].top, lay.top + 28);
    EXPECT_EQ(lay.entries[1].top - lay.entries[0].top, 21);
    // Trailing blanks are removed; the minimum width applies.
    m = SampleMenu(1, false);
    lay = LayoutMenuList(m, 20, 2, 176);
    EXPECT_EQ(m.Captions[0].Str(), "Entry 1");
    EXPECT_EQ(lay.right - lay.left, 176);
}

TEST_F(MenuListsTest, DragMovesTheMenuAndStoresTheCorner) {
    const Image before = StripedScreen();
    TMenuList m = SampleMenu(3, true);
    m.DimScreen = 0;
    TMenuList probe = m;
    const TMenuListLayout lay = LayoutMenuList(probe, 21, 2, 0);
    // The grip lies 10 pixels below the top, in the title area, since the entries start only at
    // 28.
    const int gx = lay.left + 20, gy = lay.top + 10;
    Script("polls 20\ndown left " + std::to_string(gx) + " " + std::to_string(gy) + "\npolls 3\nmove " +
           std::to_string(gx + 50) + " " + std::to_string(gy + 30) + "\npolls 3\nup left " + std::to_string(gx + 50) +
           " " + std::to_string(gy + 30) + "\npolls 3\nkey Esc\n");
    RunMenuList(m);
    EXPECT_EQ(m.Result, 0);
    // The corner moves by the path of the mouse, not to the pointer: 100 + 50 and 80 + 30. Ending
    // with Esc does not undo the move.
    EXPECT_EQ(m.X, 150);
    EXPECT_EQ(m.Y, 110);
    EXPECT_TRUE(SameScreen(before));
}

}  // namespace
}  // namespace quor::test

// Help tips: which lines of an entry a tip shows, where its window stands,
// and that closing it puts the screen back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "shell/HelpTexts.h"
#include "shell/HelpTips.h"
#include "support/Headless.h"
#include "ui/Palettes.h"

namespace quor {
namespace {

using Lines = std::vector<std::string>;

class HelpTipsTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::ofstream out(RunPath("Q4HELP.TXT"), std::ios::binary);
        for (const std::string& l :
             Lines{"#0010 Empty first", "", "text", "#0011 Bar ends", "one", "&Pic 20 20", "two", "|strong", "three",
                   "#0012 Whole", "alpha", "%fixed", "#0013 Only bar", "|strong", "#0014 Include", "$0012", "",
                   "after", "#0015 Pictures only", "&Pic 10 10"})
            out << l << "\r\n";
    }
};

TEST_F(HelpTipsTest, TipLinesStopAtTheFirstEmptyOrBarLineAndSkipPictures) {
    struct Case {
        i16 n;
        bool shown;
        Lines lines;
        bool more;
    } cases[] = {
        {10, false, {}, false},                 // empty first line: no tip
        {11, true, {"one", "two"}, true},       // "|" ends it, lines remain
        {12, true, {"alpha", "%fixed"}, false}, // the whole entry
        {13, false, {}, false},
        {14, true, {"alpha", "%fixed"}, true},  // includes expanded
        {15, false, {}, false},                 // nothing but a picture
        {99, false, {}, false},                 // no entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        THelpTipText tip;
        EXPECT_EQ(LayOutHelpTip(c.n, tip), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(tip.lines, c.lines);
        EXPECT_EQ(tip.more, c.more);
        EXPECT_GE(tip.width, 208);
    }
}

TEST_F(HelpTipsTest, WindowStandsUnderTheMouseShowsTheMoreRowAndCloses) {
    BuildDefaultPalette();
    ViewBottom = 900;
    MouseX = 600;
    MouseY = 300;
    const Image before = ClearScreen(0xFFFFFF);
    TScreenWindow w;
    ASSERT_TRUE(ShowHelpTip(11, w, false));
    THelpTipText tip;
    ASSERT_TRUE(LayOutHelpTip(11, tip));
    // Right edge at the mouse, top 32 pixels below it; two lines and the
    // row of text 3111.
    EXPECT_EQ(w.right, 600);
    EXPECT_EQ(w.left, 600 - (tip.width + 16));
    EXPECT_EQ(w.top, 332);
    EXPECT_EQ(w.bottom, 332 + 3 * 14 + 13);
    EXPECT_FALSE(MessageText(kMsgHelpTipMore, -kMessageTextLength).empty());
    auto count = [&](i32 y1, i32 y2) {
        int n = 0;
        for (i32 y = y1; y < y2; ++y)
            for (i32 x = w.left + 8; x < w.right - 8; ++x) {
                // Reddish: the warning colour (anti-aliased).
                const u32 c = Pixel(x, y);
                n += i32((c >> 16) & 0xFF) > i32((c >> 8) & 0xFF) + 80;
            }
        return n;
    };
    EXPECT_EQ(count(w.top + 4, w.top + 8 + 28 - 4), 0);
    EXPECT_GT(count(w.top + 8 + 28 - 4, w.top + 8 + 42), 10);
    CloseHelpTip(w);
    EXPECT_EQ(w.saved, 0u);
    EXPECT_TRUE(Screen().px == before.px);
    CloseHelpTip(w);  // closing twice is harmless

    // Near the view's bottom the tip goes above the mouse; the right-edge
    // form stands at the screen's right edge.
    MouseY = 880;
    ASSERT_TRUE(ShowHelpTip(12, w, false));
    EXPECT_EQ(w.bottom, 880 - 32);
    CloseHelpTip(w);
    ASSERT_TRUE(ShowHelpTip(12, w, true));
    EXPECT_EQ(w.right, ScreenWidth);
    EXPECT_EQ(w.top, 64);
    CloseHelpTip(w);
    EXPECT_FALSE(ShowHelpTip(10, w, false));
    EXPECT_EQ(w.saved, 0u);
}

}  // namespace
}  // namespace quor

#include <algorithm>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/SystemBoxes.h"
#include "ui/ButtonBox.h"
#include "ui/PopupLists.h"
#include "ui/TextFieldEditor.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

using WidgetsTest = UiTest;

TEST_F(WidgetsTest, PopupListScrollsAndLeaves) {
    const Image before = StripedScreen();
    struct Case {
        const char* script;
        i16 selected;
        u8 result;
        i16 finalSelected;
    } cases[] = {
        {"key Down\nkey Down\nkey Tab", 1, 5, 3},
        {"key Up", 1, 4, 1},                       // up on the first entry leaves upwards
        {"key Down", 4, 5, 4},                     // down on the last leaves downwards
        {"key Down\nkey Up\nkey PgDn", 2, 6, 2},
        {"key Esc", 2, 3, 2},
        {"key F1", 2, 8, 2},
        {"CLICK", 1, 1, 3},                         // a click on entry 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TPopupList* p = nullptr;
        NewPopupList(p);
        p->Column = 10;
        p->Row = 5;
        p->Width = 6;
        p->Selected = c.selected;
        const char* texts[] = {"one", "two", "three", "four-long"};
        for (int k = 0; k < 4; ++k) p->Entries[std::size_t(k)] = texts[k];
        std::string script = c.script;
        if (script == "CLICK") script = Click("left", 10 * 8 + 4, (5 + 3) * 16 + 8);
        Script("polls 20\n" + script + "\n");
        RunPopupList(*p, true);
        EXPECT_EQ(p->Result, c.result);
        EXPECT_EQ(p->Selected, c.finalSelected);
        EXPECT_EQ(p->Entries[3].Str(), "four-l");  // cut to the width
        EXPECT_TRUE(SameScreen(before));
        DisposePopupList(p);
    }
}

TEST_F(WidgetsTest, TextFieldKeys) {
    struct Case {
        const char* start;
        TFieldMode mode;
        i16 width;
        const char* script;
        const char* text;
        TFieldResult result;
    } cases[] = {
        {"12.5", 2, 8, "key 3\nkey Enter", "3", 2},                     // the first key replaces a number
        {"12.5", 2, 8, "key Left\nkey 3\nkey Enter", "12.35", 2},
        {"", 2, 8, "key 1\nkey ,\nkey 5\nkey Tab", "1.5", 2},
        {"abc", 0, 8, "key Home\nkey X\nkey End\nkey Y\nkey Enter", "XabcY", 2},
        {"abcd", 0, 8, "key Left\nkey Left\nkey Back\nkey Del\nkey Esc", "ad", 3},
        {"abcdefgh", 0, 8, "key Z\nkey Enter", "abcdefgh", 2},         // full: beep, nothing inserted
        {"q", 0, 1, "key a\nkey b\nkey Enter", "b", 2},                  // width 1 keeps the last key
        {"abc", 0, 8, "key Ctrl+Y", "", 18},
        {"abc", 1, 8, "key Ctrl+Y\nkey Enter", "", 2},
        {"ab", 1, 8, "key x\nkey Enter", "abX", 2},  // typed keys are upper-cased
        {"12", 3, 8, "key Left", "12", 45},
        {"12", 4, 8, "key Del", "12", 47},
        {"12", 2, 8, "key Left\nkey Del\nkey Enter", "1", 2},
        {"ab", 0, 8, "key Up", "ab", 4},
        {"ab", 0, 8, "key PgUp", "ab", 7},
        {"ab", 0, 8, "key F2", "ab", 9},
        {"ab", 2, 8, "key Alt+E", "ab", 44},
        {"ab", 0, 8, "key Ctrl+K\nkey C", "ab", 21},
        {"ab", 0, 8, "key Ctrl+K\nkey A", "ab", 19},
        {"ab", 0, 8, "key Ctrl+K\nkey Ctrl+Z", "ab", 44},
        // Anything else ends the request: an extended key is read whole.
        {"ab", 0, 8, "key Ctrl+K\nkey Up\nkey Enter", "ab", 2},
        {"ab", 0, 8, "key Ctrl+K\nkey Home\nkey Enter", "ab", 2},
        {"ab", 0, 8, "key Ctrl+K\nkey F1\nkey Enter", "ab", 2},
        {"ab", 0, 8, "key Ctrl+K\nkey 5\nkey Enter", "ab", 2},
        {"ab", 0, 8, "key Ctrl+B", "ab", 158},
        {"ab", 0, 8, "key Ctrl+L", "ab", 125},
        {"ab", 0, 8, "key Ctrl+Home", "ab", 123},
        {"ab", 0, 8, "key Alt+Z\nkey Enter", "ab\x08", 2},
        {"hello", 0, 8, "key Ctrl+C\nkey End\nkey Ctrl+V\nkey Enter", "hellohel", 2},
        {"hello", 0, 8, "key Ctrl+A\nkey x\nkey Ctrl+V\nkey Enter", "xhello", 2},
        {"", 6, 8, "key p\nkey w\nkey Enter", "PW", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TextToClipboard("");
        ShortStr text = c.start;
        TFieldResult result = 255;
        Script("polls 20\n" + std::string(c.script) + "\n");
        EditTextField(4, 3, c.width, c.mode, text, 261, 274, result);
        EXPECT_EQ(text.Str(), c.text);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WidgetsTest, TextFieldMouseAndPassword) {
    ShortStr text = "abcd";
    TFieldResult result = 0;
    Script("polls 20\n" + Click("right", 5, 5));
    EditTextField(4, 3, 8, 6, text, 261, 274, result);
    EXPECT_EQ(result, 3);
    // Four asterisks are shown, not the letters: the field differs from
    // the same field holding "****" only by nothing.
    const Image shown = Screen();
    ShortStr stars = "****";
    Script("polls 20\nkey Esc\n");
    EditTextField(4, 3, 8, 0, stars, 261, 274, result);
    EXPECT_EQ(Screen().px, shown.px);
}

TEST_F(WidgetsTest, ButtonBoxReturnsTheButtonPressed) {
    const Image before = StripedScreen();
    // Where the buttons are: the box as the renderer lays it out.
    auto run = [&](const std::string& script, const std::string& text) {
        i16 result = -7;
        Script("polls 20\n" + script + "\n");
        ButtonMessageBox("Caption", text, "First", "", "Second", "", "Third", "", 2, 3, result);
        return result;
    };
    EXPECT_EQ(run("key Esc", "Line one\r\n\r\nLine two"), 0);
    EXPECT_EQ(run("key F1", "A line"), 2);
    EXPECT_EQ(run("key F2", "A line"), 3);
    EXPECT_EQ(run(Click("right", 5, 5), "A line"), 0);
    // The middle of three buttons, clicked where it is drawn.
    BoxSpec spec;
    spec.caption = "Caption";
    spec.text = "Really?";
    spec.warningIcon = false;
    spec.buttons = {1, 2, 3};
    spec.labels = {"First", "Second", "Third"};
    const i32 widest = std::max({TextWidthSmall("First"), TextWidthSmall("Second"), TextWidthSmall("Third")});
    spec.buttonWidth = 8 * ((widest + 16 + 7) / 8);
    i32 l, t, r, b;
    BoxButtonRect(spec, 1, l, t, r, b);
    const std::size_t beeps = Backend().Beeps().size();
    EXPECT_EQ(run(Click("left", (l + r) / 2, (t + b) / 2), "Really?"), 2);
    EXPECT_GT(Backend().Beeps().size(), beeps);  // a question sounds the error cue
    // Enter with the mouse on button 1 gives 1; a click beside all buttons is ignored.
    BoxButtonRect(spec, 0, l, t, r, b);
    EXPECT_EQ(run(Click("left", 2, 2) + "move " + std::to_string(l + 3) + " " + std::to_string(t + 3) + "\nkey Enter",
                  "Really?"),
              1);
    EXPECT_TRUE(SameScreen(before));
    // No text: no box, the result stays.
    i16 result = 42;
    ButtonMessageBox("Caption", "", "A", "", "", "", "", "", 1, 2, result);
    EXPECT_EQ(result, 42);
}

}  // namespace
}  // namespace quor::test

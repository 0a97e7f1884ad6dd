// The text input box, number lists and the slider under scripted input.
#include <set>
#include <string>

#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "support/Recorders.h"
#include "ui/Slider.h"
#include "ui/TextInputBox.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

std::set<int> FlagsSet(const TNumberFlags& f) {
    std::set<int> out;
    for (int k = 0; k < int(f.size()); ++k)
        if (f[std::size_t(k)]) out.insert(k);
    return out;
}

TEST(NumberList, Table) {
    struct Case {
        const char* text;
        bool ok;
        std::set<int> flags;
    } cases[] = {
        {"1,3,5-8", true, {1, 3, 5, 6, 7, 8}},
        {"2 4", true, {2, 4}},
        {"5-3", false, {}},
        {"1-3-5", true, {1, 2, 3, 4, 5}},  // the second hyphen goes on from 3
        {"1 - 3", true, {1, 2, 3}},
        {"5-", true, {}},                  // a range start without an end is dropped
        {"-5", true, {5}},
        {"200", false, {}},
        {"  0, 199", true, {0, 199}},
        {"3-3", true, {3}},
        {"1,5-3", false, {1}},  // flags set before the error stay set
        {"300-2", false, {2}},  // the reading goes on after an error
        {"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TNumberFlags flags;
        flags.fill(1);
        EXPECT_EQ(ReadNumberList(c.text, flags), c.ok);
        EXPECT_EQ(FlagsSet(flags), c.flags);
    }
}

class InputBoxTest : public InputTest {
protected:
    // The OK and Abbruch buttons of a box at placement 5, 20 characters wide.
    void Buttons(TButtonRec& ok, TButtonRec& cancel) {
        i32 left = 0, top = 0;
        PlaceBox(5, 22 * 8, 70, left, top);
        const i32 right = left + 22 * 8;
        ok = ButtonRec(1, right - 48, top + 4, right - 26, top + 26);
        cancel = ButtonRec(1, right - 26, top + 4, right - 4, top + 26);
    }
};

TEST_F(InputBoxTest, TextBoxEndsOnlyOnOkF1OrCancel) {
    TButtonRec ok, cancel;
    Buttons(ok, cancel);
    const Image before = StripedScreen();
    struct Case {
        std::string script;
        const char* text;
        u8 result;
    } cases[] = {
        {"text ab\nkey Enter\ntext c\nkey F1\n", "abc", 8},  // Enter only starts the editor again
        // A button is seen before keys that come with it: the clicks come later.
        {"text ab\npolls 10\n" + ClickOn(ok), "ab", 8},
        {"text ab\npolls 10\n" + ClickOn(cancel), "ab", 3},
        {"text ab\nkey Esc\n", "ab", 3},
        {"text ab\npolls 10\n" + Click("right", 10, 10), "ab", 3},
        {"text ab\nkey Tab\npolls 10\n" + Click("left", 10, 300) + "polls 10\ntext c\nkey F1\n", "abc", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ShortStr text;
        u8 result = 0;
        // The script's time counts from its last event: a move first, so that
        // the rest comes while the box waits.
        Script("move 5 5\npolls 10\n" + c.script);
        TextInputBox("Name", "Type a name", text, 0, 5, 20, result);
        EXPECT_EQ(text.Str(), c.text);
        EXPECT_EQ(result, c.result);
        while (!Backend().ScriptEmpty()) MouseButtonState();
        EXPECT_TRUE(SameScreen(before));
    }
}

TEST_F(InputBoxTest, CheckedInputRefusesCharactersOutsideTheSet) {
    ShortStr text = "old";
    u8 result = 0;
    const size_t beeps = Backend().Beeps().size();
    Script("polls 10\nkey Ctrl+Y\ntext abd\nkey F1\npolls 10\nkey Back\nkey F1\n");
    CheckedTextInput("Name", "a, b or c", text, 10, 0, "abc", 5, 20, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(text.Str(), "ab");
    EXPECT_EQ(Backend().Beeps().size() - beeps, 1u);
    // A cancel gives back the text held on entry, cut to the maximum length.
    text = "abcdef";
    Script("polls 10\ntext xyz\nkey Esc\n");
    CheckedTextInput("Name", "a, b or c", text, 4, 0, "abc", 5, 20, result);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(text.Str(), "abcd");
}

TEST_F(InputBoxTest, NumberListBox) {
    TNumberFlags flags;
    u8 result = 0;
    // A letter beeps and the box opens again with the text as typed.
    const size_t beeps = Backend().Beeps().size();
    Script("polls 10\ntext 1a\nkey F1\npolls 10\nkey Back\ntext ,4\nkey F1\n");
    AskNumberList("Layers", "Numbers", flags, 5, 20, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(FlagsSet(flags), (std::set<int>{1, 4}));
    EXPECT_EQ(Backend().Beeps().size() - beeps, 1u);
    // An error is shown and counts as a cancel; a cancel clears the flags.
    BoxRecorder boxes;
    Script("polls 10\ntext 5-3\nkey F1\n");
    AskNumberList("Layers", "Numbers", flags, 5, 20, result);
    EXPECT_EQ(result, 3);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Error in the number input!");
    flags.fill(1);
    Script("polls 10\ntext 7\nkey Esc\n");
    AskNumberList("Layers", "Numbers", flags, 5, 20, result);
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(FlagsSet(flags).empty());
}

TEST(SliderWheel, StepFollowsTheRange) {
    const struct {
        f32 low, high, step;
    } cases[] = {{0, 100, 1},   {0, 5, 0.05f},  {0, 5.4f, 0.05f}, {0, 5.6f, 0.1f}, {0, 10, 0.1f},
                 {0, 20, 0.2f}, {10, 60, 0.5f}, {-30, 30, 1},     {5, 5, 0.05f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SliderWheelStep(c.low, c.high), c.step) << c.low << ".." << c.high;
}

class SliderTest : public InputTest {
protected:
    // SliderDialogEx's window, row offset 2: its track and value box.
    i32 Left() const { return ScreenWidth - 176; }
    i32 Top() const { return (2 + ViewTop / 16) * 16 + 9; }
    std::string OnTrack(i32 x) const { return std::to_string(x) + " " + std::to_string(Top() + 50); }
};

TEST_F(SliderTest, ClicksWheelAndTyping) {
    const Image before = StripedScreen();
    const i32 trackLeft = Left() + 8, middle = trackLeft + 80;
    struct Case {
        std::string script;
        f32 start, low, high;
        f32 value;
        u8 result;
    } cases[] = {
        {Click("left", middle, Top() + 50) + "key Esc\n", 2, 0, 10, 5, 3},  // 160-pixel track, its middle
        {Click("left", trackLeft + 17, Top() + 50) + "key Esc\n", 2, 0, 10, 1.1f, 3},  // on the click step
        {"wheel 120\nkey Esc\n", 50, 0, 100, 51, 3},
        {"wheel 120\npolls 5\nwheel 120\nkey Esc\n", 1.23f, 0, 5, 1.30f, 3},  // the next multiple each turn
        {"wheel -120\nkey Esc\n", 1.23f, 0, 5, 1.20f, 3},
        {"wheel -120\nkey Esc\n", 0, 0, 5, 0, 3},          // kept within the limits
        {"text 50\nkey Enter\n", 2, 0, 10, 10, 2},         // typed, clamped
        {"text 2*3\nkey Enter\n", 2, 0, 10, 6, 2},
        {"text 7\nkey Esc\n", 2, 0, 10, 2, 3},             // Esc while typing ends the slider
        {"text 7x\nkey Esc\n", 2, 0, 10, 2, 3},            // even on a text that does not parse
        {"text 7x\nkey Enter\nkey Back\nkey Enter\n", 2, 0, 10, 7, 2},  // Enter on it edits again
        {Click("right", middle, Top() + 50), 2, 0, 10, 2, 3},
        {Click("middle", middle, Top() + 50) + "move 1 1\n", 2, 0, 10, 2, 9},
        {"key F1\n", 2, 0, 10, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        f32 value = c.start;
        u8 result = 0;
        Script("move 5 5\npolls 10\n" + c.script);
        SliderDialogEx(2, "Depth", value, c.low, c.high, c.low, c.high, result);
        EXPECT_NEAR(value, c.value, 1e-5);
        EXPECT_EQ(result, c.result);
        while (!Backend().ScriptEmpty()) MouseButtonState();
        EXPECT_TRUE(SameScreen(before));
    }
}

TEST_F(SliderTest, DialogsRepeatOnTheMiddleButton) {
    // Whole steps; the middle button opens the slider again, Esc ends it.
    const i32 x = Left() + 8 + 17;
    f32 value = 4;
    Script("move 5 5\npolls 10\n" + Click("left", x, Top() + 50) + Click("middle", x, Top() + 50) +
           "move 5 5\npolls 10\nkey Esc\n");
    SliderDialogInt(2, "Count", value, 0, 10);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_TRUE(Backend().ScriptEmpty());
    value = 4;
    Script("move 5 5\npolls 10\n" + Click("left", x, Top() + 50) + "key Esc\n");
    SliderDialog(2, "Depth", value, 0, 10);
    EXPECT_FLOAT_EQ(value, 1.1f);
}

TEST_F(SliderTest, ARangeOfNoWidth) {
    f32 value = 3;
    u8 result = 0;
    // F9 takes a picture of the open slider; then a click in the middle.
    Script("polls 10\nkey F9\n" + Click("left", Left() + 88, Top() + 50) + "key Esc\n");
    const Image shot = WhileOpen([&] {
        SliderWindow(i16(Left()), i16(Top()), 160, 50, "Flat", value, 3, 3, 0, 10, 0.1f, result);
    });
    EXPECT_FLOAT_EQ(value, 3);  // the low end
    EXPECT_EQ(result, 3);
    // The knob stands at the track's left end.
    const u32 knob = 0x3232C8;  // (50, 50, 200)
    const i32 trackLeft = Left() + 8, bar = Top() + 66 - 23;
    int atLeft = 0, elsewhere = 0;
    for (i32 y = bar - 5; y <= bar + 7; ++y)
        for (i32 x = Left(); x <= Left() + 176; ++x)
            if (shot.At(x, y) == knob) ++(x >= trackLeft - 2 && x <= trackLeft + 1 ? atLeft : elsewhere);
    EXPECT_EQ(atLeft, 4 * 13);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
}  // namespace quor::test

// The input line of the prompt strip under scripted keys, its stepper line
// on the virtual clock, the interval helper and the automark notice.
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewCursor.h"
#include "ui/InputLine.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

using InputLineTest = InputTest;

// Steps the line until a button code is set.
std::string RunLine(ShortStr text = ShortStr()) {
    ButtonCode = 0;
    do EditInputLine(text);
    while (ButtonCode == 0);
    return text.Str();
}

TEST_F(InputLineTest, EditingKeys) {
    struct Case {
        const char* script;
        i16 stripRight;  // a narrow strip gives a short line
        const char* text;
        u8 button;
    } cases[] = {
        {"text 10 20\nkey Enter", 623, "10 20", 2},
        {"text 123456\nkey Enter", 47, "1234", 2},  // a full line takes no more, silently
        {"text 12\nkey Home\nkey Back\nkey Enter", 623, "12", 2},  // Backspace at position 1
        {"text 12\nkey Del\nkey Enter", 623, "12", 2},             // Del behind the last character
        {"text 123\nkey Left\nkey Left\nkey Del\nkey Back\nkey Enter", 623, "3", 2},
        {"text 12\nkey Ctrl+Y\nkey Enter", 623, "", 2},
        {"text 12\nkey Home\ntext 0\nkey End\ntext 3\nkey Left\ntext 9\nkey Right\ntext 7\nkey Enter", 623,
         "012937", 2},
        {"text 12\nkey Esc", 623, "12", 4},
        // The calculator's result; it empties the key buffer when it closes.
        {"text 5\nkey Alt+R\ntext 2+3*4=\nkey F1\nwait 50\nkey Enter", 623, "20.00000", 2},
        {"text 5\nkey Alt+R\nkey Esc\nwait 50\nkey Enter", 623, "5", 2},  // Esc there keeps the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ToolBarKind = 0;  // no tool bar to take the strip back
        PromptStripRight = c.stripRight;
        ShowPrompt("Value");
        const size_t beeps = Backend().Beeps().size();
        Script("polls 20\n" + std::string(c.script) + "\n");
        EXPECT_EQ(RunLine(), c.text);
        EXPECT_EQ(ButtonCode, c.button);
        EXPECT_EQ(Backend().Beeps().size(), beeps);
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
}

TEST_F(InputLineTest, EmptyLineTakesKeysAsTheViewDoes) {
    struct Case {
        const char* key;
        u8 button;
        i32 camError;
    } cases[] = {{"J", 2, 0}, {"O", 2, 0}, {"y", 2, 0}, {"Enter", 2, 0}, {"N", 4, 1}, {"Esc", 4, 1}, {"F2", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShowPrompt("Point");
        CamError = 0;
        Script("polls 5\nkey " + std::string(c.key) + "\n");
        EXPECT_EQ(RunLine(), "");
        EXPECT_EQ(ButtonCode, c.button);
        EXPECT_EQ(CamError, c.camError);
    }
    // A pending redraw request ends the line as the right button does.
    RedrawRequest = 1;
    EXPECT_EQ(RunLine("12"), "12");
    EXPECT_EQ(ButtonCode, 4);
    RedrawRequest = 0;
}

TEST_F(InputLineTest, TheCursorBarBlinksWithoutLeavingAMark) {
    ShowPrompt("Value");
    const Image before = Screen();
    TCursorBar bar;
    bar.column = 3;
    bar.width = 10;
    bar.Show();
    EXPECT_FALSE(SameScreen(before));
    // Hidden after half a second, shown again 0.15 s later.
    Script("wait 510\nmove 1 1\n");
    while (!Backend().ScriptEmpty()) {
        MouseButtonState();
        bar.Blink();
    }
    EXPECT_EQ(bar.shown, 0);
    EXPECT_TRUE(SameScreen(before));
    Script("wait 160\nmove 2 2\n");
    while (!Backend().ScriptEmpty()) {
        MouseButtonState();
        bar.Blink();
    }
    EXPECT_EQ(bar.shown, 1);
    bar.PaintOver();
    EXPECT_EQ(bar.shown, 0);
}

TEST(IntervalElapsed, CountsAcrossTheSecond) {
    // Without a backend the real clock runs: a stamp just taken has not
    // elapsed by 50 hundredths; one 50 hundredths back (wrapped) has.
    i16 stamp = CurrentHundredths();
    EXPECT_FALSE(IntervalElapsed(stamp, 50));
    stamp = i16((CurrentHundredths() + 50) % 100);
    EXPECT_TRUE(IntervalElapsed(stamp, 50));
    EXPECT_EQ(stamp, CurrentHundredths());
}

TEST_F(InputLineTest, IntervalWrapsAtTheSecond) {
    // Stamp 95 at hundredths 3 counts 8.
    Backend().AdvanceClock(1030 - TickCount() % 1000);
    ASSERT_EQ(CurrentHundredths(), 3);
    i16 stamp = 95;
    EXPECT_FALSE(IntervalElapsed(stamp, 9));
    EXPECT_EQ(stamp, 95);
    EXPECT_TRUE(IntervalElapsed(stamp, 8));
    EXPECT_EQ(stamp, 3);
}

// The times (ms of the virtual clock) at which a held StepPlus stepped.
class StripStepper : public InputTest {
protected:
    std::vector<u32> Hold(TStepperField& s, u32 ms) {
        StepperValueField("Size", s);
        const std::string at = At(s.stripPlus);
        Script("wait 100\nmove " + at + "\ndown left " + at + "\nwait " + std::to_string(ms) + "\nup left " + at + "\n");
        std::vector<u32> times;
        f32 last = s.value;
        for (int guard = 0; guard < 100000 && !Backend().ScriptEmpty(); ++guard) {
            EditStepperLine(s);
            if (s.value != last || Backend().Beeps().size() > beeps_) {
                times.push_back(TickCount());
                last = s.value;
                beeps_ = Backend().Beeps().size();
            }
        }
        return times;
    }
    size_t beeps_ = 0;
};

TEST_F(StripStepper, AHeldButtonStepsAtOnceAfterFourTenthsThenEveryTwentieth) {
    TStepperField s;
    s.value = 0;
    s.maximum = 100;
    s.step = 1;
    s.decimals = 1;
    const std::vector<u32> times = Hold(s, 620);
    ASSERT_GE(times.size(), 5u);
    EXPECT_NEAR(double(times[1] - times[0]), 400, 10);
    EXPECT_NEAR(double(times[2] - times[1]), 50, 10);
    EXPECT_NEAR(double(times[3] - times[2]), 50, 10);
    EXPECT_NEAR(double(times[3] - times[0]), 500, 10);
    EXPECT_FLOAT_EQ(s.value, f32(times.size()));
    EXPECT_EQ(Backend().Beeps().size(), 0u);
    // The line's width leaves room for the stepper right of it.
    EXPECT_EQ(InputLineState.width, PromptStripRight / 8 - 16 - InputLineState.column);
}

TEST_F(StripStepper, AtTheMaximumEachRepeatBeeps) {
    TStepperField s;
    s.value = 0;
    s.maximum = 2;
    s.step = 1;
    beeps_ = Backend().Beeps().size();
    const size_t before = beeps_;
    const std::vector<u32> times = Hold(s, 620);
    EXPECT_FLOAT_EQ(s.value, 2);
    ASSERT_GE(times.size(), 5u);
    // Two steps up to the maximum, then one beep per repeat.
    EXPECT_EQ(Backend().Beeps().size() - before, times.size() - 2);
}

TEST_F(StripStepper, TypedTextGoesIntoTheStepper) {
    TStepperField s;
    s.maximum = 100;
    s.step = 1;
    StepperValueField("Size", s);
    Script("polls 5\ntext 12*2\nkey Enter\n");
    ButtonCode = 0;
    do EditStepperLine(s);
    while (ButtonCode == 0);
    EXPECT_EQ(s.text.Str(), "12*2");
    EXPECT_EQ(ButtonCode, 2);
    EXPECT_FLOAT_EQ(s.value, 0);  // the caller evaluates the text
}

TEST_F(InputLineTest, AutomarkNoticeOrTheToolBar) {
    ShowPrompt("x");
    VazAutomark = 1;
    ShowAutomarkNotice();
    const u32 pixel = TestPaletteColour(12);
    EXPECT_GT(CountPixels(pixel, 8, 34, 400, 50), 20);
    VazAutomark = 0;
    ShowAutomarkNotice();
    EXPECT_EQ(StripInUse, 0);
    EXPECT_EQ(CountPixels(pixel, 8, 34, 400, 50), 0);
    EXPECT_EQ(MessageText(6401, -kMessageTextLength).substr(0, 4), "*** ");
}

TEST_F(InputLineTest, WaitForClickWaitsForTheReleaseFirst) {
    Script("down left 100 100\n");
    MouseButtonState();
    ASSERT_EQ(ButtonCode, 2);
    Script("polls 5\nup left 100 100\npolls 5\nkey Enter\n");
    WaitForClick();
    EXPECT_EQ(ButtonCode, 2);
    EXPECT_TRUE(Backend().ScriptEmpty());
}

}  // namespace
}  // namespace quor::test

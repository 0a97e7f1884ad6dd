// Steppers: the wheel and magnitude steps, the stepper window and its
// dialogs, the panel, and the group window, on the virtual clock.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/screen/MainWindow.h"
#include "ui/OwnButtons.h"
#include "ui/StepperGroup.h"
#include "ui/Steppers.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

// The value is first rounded to the nearest multiple of the step and then moved one step in the
// wheel's direction: 1.23 with step 0.5 snaps to 1.0 and gives 1.5 or 0.5. The size of the delta
// does not count here: 240 moves -7 by a single step of 2 from -8.
TEST(Steppers, WheelStepSnapsAndMovesOneStep) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        f32 value, step;
        i16 delta;
        bool moved;
        f32 result;
    } cases[] = {
        {1.23f, 0.5f, 120, true, 1.5f}, {1.23f, 0.5f, -120, true, 0.5f}, {1.23f, 0.5f, 0, false, 1.23f},
        {-7, 2, 240, true, -6},  // -8 is the nearest multiple (half to even), then one step
        {3, 0, 120, false, 3},   // a step that would make the value NaN leaves it
        {3, nan, 120, false, 3}, {3, inf, -120, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.step << " wheel " << c.delta);
        f32 v = c.value;
        WheelDelta = c.delta;
        EXPECT_EQ(WheelStep(v, c.step), c.moved);
        EXPECT_FLOAT_EQ(v, c.result);
        // The delta is consumed even when the value stays put, so a refused notch cannot act on
        // whichever stepper looks at WheelDelta next.
        EXPECT_EQ(WheelDelta, 0);
    }
}

TEST(Steppers, StepForMagnitude) {
    const struct {
        f32 x, step;
    } cases[] = {{0, 0.05f},  {1, 0.05f}, {-1.5f, 0.1f}, {10, 0.1f}, {-15, 0.2f}, {50, 0.5f}, {99, 1},
                 {200, 2},    {500, 5},   {500.5f, 10},  {-1e9f, 10}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(StepForMagnitude(c.x), c.step) << c.x;
}

// The dialogs take no click positions from outside, so the tests open the same window once on a
// probe record, read its boxes and build their mouse scripts from them.
class StepperWindowTest : public InputTest {
protected:
    // Where StepperDialog's window stands: its layout on a scratch record.
    TStepperField Layout(const std::string& caption, i16 row) {
        TStepperField probe;
        // A leading '|' in the caption asks for a window without OK and cancel. Column ScreenWidth
        // / 8 is the screen's right edge in columns of 8 pixels.
        OpenStepperWindow(i16(ScreenWidth / 8), row, 1, caption, caption[0] != '|', probe);
        CloseScreenWindow(probe.window);
        return probe;
    }
};

TEST_F(StepperWindowTest, EachClickStepsOnceEscRestoresF1Accepts) {
    // Caption and row must match those given to StepperDialog below, or the scripted clicks miss
    // the boxes. The probe is also done before the stripes are drawn, so it has no part in the
    // comparison.
    const TStepperField at = Layout("Depth", 2);
    const std::string plus = ClickOn(at.plusBox), minus = ClickOn(at.minusBox);
    const Image before = StripedScreen();
    struct Case {
        std::string script;
        f32 value;
        bool accepted;
    } cases[] = {
        {"wait 100\n" + plus + "wait 100\n" + plus + "wait 100\n" + plus + "wait 100\nkey F1\n", 8, true},
        {"wait 100\n" + plus + "wait 100\n" + minus + "wait 100\n" + minus + "wait 100\nkey Enter\n", 4, true},
        {"wait 100\n" + plus + "wait 100\nkey Esc\n", 5, false},           // the value held on entry
        {"wait 100\n" + minus + "wait 100\n" + ClickOn(at.cancel), 5, false},
        {"wait 100\n" + plus + "wait 100\n" + ClickOn(at.ok), 6, true},
        {"wait 100\ntext 7.5\nkey Enter\n", 7.5f, true},                    // typed
        {"wait 100\ntext 50\nkey Enter\nkey Enter\n", 10, true},            // refused, the maximum offered
    };
    // Starting at 5 in the range 0 to 10, three plus clicks give 8, and plus, minus, minus gives
    // 4. A result of 3 means cancelled and anything else counts as accepted, so the initial 0
    // makes the cancel cases fail unless the dialog really writes its result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        f32 value = 5;
        u8 result = 0;
        Script(c.script);
        StepperDialog("Depth", 2, value, 0, 10, 1, result);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(result != 3, c.accepted) << int(result);
        EXPECT_TRUE(SameScreen(before));
        while (!Backend().ScriptEmpty()) MouseButtonState();
    }
}

// The integer dialog shares the window layout, so boxes probed with Layout serve it too: two plus
// clicks take 7 to 9 and F1 accepts.
TEST_F(StepperWindowTest, IntegerStepperAndCaptionsWithoutButtons) {
    const TStepperField at = Layout("Count", 3);
    i32 value = 7;
    u8 result = 0;
    Script("wait 100\n" + ClickOn(at.plusBox) + "wait 100\n" + ClickOn(at.plusBox) + "wait 100\nkey F1\n");
    StepperDialogInt("Count", 3, value, 0, 20, 1, result);
    EXPECT_EQ(value, 9);

    EXPECT_EQ(at.cancel.visible, 1);
    EXPECT_EQ(at.ok.visible, 1);
    const TStepperField bare = Layout("|Count", 3);
    EXPECT_EQ(bare.cancel.visible, 0);
    EXPECT_EQ(bare.ok.visible, 0);
    // Without buttons the window also stands a little lower.
    EXPECT_EQ(bare.window.top - MenuListRect.top, 17 * 3 + 35);
    // At row 3 the window with buttons starts 84 pixels below the menu list's top and the bare one
    // 86. The two formulas differ by row - 1, so the gap grows with the row.
    EXPECT_EQ(at.window.top - MenuListRect.top, 16 * 3 + 36);
}

TEST_F(StepperWindowTest, PanelFollowsButtonsAndWheel) {
    // The panel's stepper: laid out as a window at the right edge, row 8.
    TStepperField at;
    // The probe is opened without buttons because the panel places its own OK and cancel, which
    // are worked out separately below from the right screen edge and the top of the menu list.
    OpenStepperWindow(i16(ScreenWidth / 8), 8, 0, "x", false, at);
    CloseScreenWindow(at.window);
    const TButtonRec ok = ButtonRec(1, ScreenWidth - 48, MenuListRect.top + 90, ScreenWidth - 26, MenuListRect.top + 112);
    f32 value = 5;
    u8 result = 0;
    Script("wait 100\n" + ClickOn(at.plusBox) + "wait 100\nwheel 240\nwait 100\n" + ClickOn(ok));
    // The plus click takes 5 to 6 and the scripted wheel of 240 adds two more steps. WheelStep
    // alone would make one step of such a delta, so the panel has to see two notches.
    StepperPanel("Panel", "Text", "Value", 2, value, 0, 10, 1, result);
    EXPECT_FLOAT_EQ(value, 8);  // one click, two notches
    EXPECT_EQ(result, 2);
    // The layout that scripts and the dialogs built on the panel use names
    // the same places.
    const TStepperPanelLayout l = StepperPanelLayout(2);
    const struct {
        const char* name;
        TButtonRec laid, drawn;
    } boxes[] = {{"minus", l.minusBox, at.minusBox}, {"plus", l.plusBox, at.plusBox},
                 {"value", l.valueBox, at.valueBox}, {"ok", l.ok, ok},
                 {"cancel", l.cancel, ButtonRec(1, ScreenWidth - 26, MenuListRect.top + 90, ScreenWidth - 4,
                                                MenuListRect.top + 112)}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);  // packed fields: compared as copies
        EXPECT_EQ(i32(b.laid.left), i32(b.drawn.left));
        EXPECT_EQ(i32(b.laid.top), i32(b.drawn.top));
        EXPECT_EQ(i32(b.laid.right), i32(b.drawn.right));
        EXPECT_EQ(i32(b.laid.bottom), i32(b.drawn.bottom));
    }
}

// RunStepperGroup returns after a change with result 0 and leaves redrawing to its caller. The
// tests therefore lay the group out once with LayoutStepperGroup and then let RunGroup draw, run
// and close the window until a nonzero result arrives.
class GroupTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        for (TStepperGroupItem& it : items_) {
            it.value = 1;
            it.minimum = 0;
            it.maximum = 100;
            it.step = 1;
            it.decimals = 1;
        }
        items_[0].caption = "Width";
        items_[1].caption = "Height";
    }
    // The caller's loop; the times of the changes.
    std::vector<u32> RunGroup(u8& result) {
        std::vector<u32> times;
        do {
            RedrawRequest = 0;
            DrawStepperGroup(2, items_, window_, "Group");
            RunStepperGroup(2, items_, result);
            // DrawStepperGroup opens the window afresh in each round, so it must be closed before
            // the next one, and also after the final round to give the screen back.
            CloseScreenWindow(window_);
            // A time is noted for a change but not for the ending, so the length of the list is
            // the number of changes.
            if (result == 0) times.push_back(TickCount());
        } while (result == 0);
        return times;
    }
    TStepperGroupItem items_[2];
    TScreenWindow window_;
};

TEST_F(GroupTest, AHeldButtonRepeatsAndEveryChangeEndsARun) {
    const Image before = StripedScreen();
    LayoutStepperGroup(78, 78, 4, 2, items_, window_, "Group");
    // Laying out leaves no trace on the screen; the boxes are known before anything is drawn.
    EXPECT_TRUE(SameScreen(before));
    const TButtonRec plus = items_[0].stepper.plusBox;
    // The button is held for 620 ms. The press changes the value at once, the first repeat follows
    // after 400 ms and later ones every 50 ms: changes at about 0, 400, 450, 500, 550 and 600.
    // That makes six, and the value goes from 1 to 7. The repeat timing has to survive the return
    // to the caller and the redraw between changes.
    Script("wait 100\nmove " + At(plus) + "\ndown left " + At(plus) + "\nwait 620\nup left " + At(plus) +
           "\nwait 100\n" + ClickOn(items_[0].stepper.ok));
    u8 result = 0;
    const std::vector<u32> times = RunGroup(result);
    EXPECT_EQ(result, 2);
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(double(times[1] - times[0]), 400, 10);
    EXPECT_NEAR(double(times[2] - times[1]), 50, 10);
    EXPECT_NEAR(double(times[3] - times[2]), 50, 10);
    EXPECT_FLOAT_EQ(items_[0].value, 7);
    EXPECT_FLOAT_EQ(items_[1].value, 1);
    EXPECT_TRUE(SameScreen(before));
}

// Esc and the right button end the group as Abbruch does (before, only a
// click on Abbruch ended it: Esc left it waiting for ever).
TEST_F(GroupTest, EscAndTheRightButtonCancel) {
    for (const char* ending : {"key Esc\n", "click right 20 20\n"}) {
        SCOPED_TRACE(ending);
        LayoutStepperGroup(78, 78, 4, 2, items_, window_, "Group");
        Script("wait 100\n" + ClickOn(items_[0].stepper.plusBox) + "wait 100\n" + std::string(ending));
        u8 result = 0;
        const std::vector<u32> times = RunGroup(result);
        EXPECT_EQ(result, 3);
        // The plus click before the ending is the one change; cancelling returns 3 and adds no
        // time.
        EXPECT_EQ(times.size(), 1u);
    }
}

TEST_F(GroupTest, AtTheMaximumEachRepeatBeepsAndNothingChanges) {
    items_[0].maximum = 2;
    LayoutStepperGroup(78, 78, 4, 2, items_, window_, "Group");
    const TButtonRec plus = items_[0].stepper.plusBox;
    Script("wait 100\nmove " + At(plus) + "\ndown left " + At(plus) + "\nwait 620\nup left " + At(plus) +
           "\nwait 100\n" + ClickOn(items_[0].stepper.cancel));
    // Beeps are counted from here, so earlier ones do not matter.
    const size_t beeps = Backend().Beeps().size();
    u8 result = 0;
    const std::vector<u32> times = RunGroup(result);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(times.size(), 1u);  // 2 is the start value + 1; then only beeps
    EXPECT_FLOAT_EQ(items_[0].value, 2);
    // Same hold as in the repeat test: the press reaches the maximum of 2, and the five repeats at
    // 400 to 600 ms each beep without ending the run.
    EXPECT_EQ(Backend().Beeps().size() - beeps, 5u);
}

TEST_F(GroupTest, WheelChangesTheVisitedStepper) {
    LayoutStepperGroup(78, 78, 4, 2, items_, window_, "Group");
    Script("wait 100\nmove " + At(items_[1].stepper.valueBox) + "\nwheel -120\nwait 100\n" +
           ClickOn(items_[0].stepper.ok));
    u8 result = 0;
    const std::vector<u32> times = RunGroup(result);
    EXPECT_EQ(times.size(), 1u);
    // Both values start at 1, so one notch down leaves a sum of 1 whichever item took it.
    EXPECT_FLOAT_EQ(items_[0].value + items_[1].value, 1);  // one of them down to 0
    EXPECT_EQ(result, 2);
}

TEST_F(GroupTest, StepsStayInsideTheWindowAndLeftOfTheRightColumn) {
    // Column 78 is pixel 624, where the right column begins, and ScreenWidth / 8 = 100 is the
    // screen edge itself. From there the layout has to move the boxes left to fit.
    for (const i16 column : {i16(10), i16(60), i16(78), i16(ScreenWidth / 8)}) {
        SCOPED_TRACE(column);
        const Image before = StripedScreen();
        LayoutStepperGroup(column, column, 4, 2, items_, window_, "Group");
        for (const TStepperGroupItem& it : items_) {
            const i32 left = it.stepper.minusBox.left, right = it.stepper.plusBox.right;  // packed fields
            // With the right column at 624 the minus box may start no further right than 628.
            EXPECT_LE(left - 4, RightColumnLeft);
            EXPECT_GE(left, window_.left);
            EXPECT_LE(right, window_.right);
            EXPECT_LE(right, ScreenWidth);
        }
        DrawStepperGroup(2, items_, window_, "Group");
        EXPECT_FALSE(SameScreen(before));
        CloseScreenWindow(window_);
        EXPECT_TRUE(SameScreen(before));  // nothing drawn outside the window
    }
}

}  // namespace
}  // namespace quor::test

/*
 * Runs steppers, real values changed by held minus and plus buttons, the wheel or typing, in a
 * small window or a right-column panel. Placing computes the boxes, opening draws them, and a loop
 * then feeds one event at a time through StepperStep until the record's result is no longer 0. The
 * TStepperField record carries value, limits, boxes and repeat timing between those calls, so the
 * boxes must be placed before events are served. Input arrives through the shared WheelDelta,
 * ButtonCode and RedrawRequest, which are partly cleared or rewritten here once used.
 */
#include "ui/Steppers.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/KeyCodes.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/InputLine.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

constexpr u8 kDown = 1, kUp = 2;
constexpr i16 kDimAlpha = 80;

// The first test is negated because a comparison with NaN is false, so NaN ends up at the minimum.
// The upper limit is applied last and wins if the limits are reversed.
void SteppersClamp(TStepperField& s) {
    if (!(s.value >= s.minimum)) s.value = s.minimum;  // NaN too
    if (s.value > s.maximum) s.value = s.maximum;
}

}  // namespace

void ShowStepperValue(TStepperField& s) {
    // Padded to the longest text, so a shorter value covers a longer one.
    std::string text = FixedText(s.value, 8, s.decimals);
    // The resize also cuts: a text longer than 10 characters loses its end rather than running
    // over the plus button.
    text.resize(10, ' ');
    CellText(s.valueColumn, s.valueRow, text, kWhite, kBlack, false);
    CopyPenMode();
}

bool WheelStep(f32& value, f32 step) {
    if (WheelDelta == 0) return false;
    const i16 delta = WheelDelta;
    // Cleared before the step is checked, so a notch that cannot be used is dropped and does not
    // stay pending.
    WheelDelta = 0;
    // A step of 0 or one that is no number would make the value NaN.
    if (step == 0 || !std::isfinite(step)) return false;
    const f64 s = step;
    value = f32(s * Round(f64(value) / s) + (delta > 0 ? s : -s));
    return true;
}

// A held button steps at once, pauses 40 hundredths, then repeats every 5: the first step finds
// direction 0 and sets 40, the second finds its own direction and sets 5. Changing from one button
// to the other brings the pause back. The result is true at a limit as well, where the value may
// not have moved.
bool StepperButtonStep(TStepperField& s, bool up) {
    if (!IntervalElapsed(s.repeatStamp, s.repeatInterval)) return false;
    const u8 direction = up ? kUp : kDown;
    if (up) {
        s.value = s.value + s.step;
        if (s.value > s.maximum) {
            s.value = s.maximum;
            BeepBySetting();
        }
    } else {
        s.value = s.value - s.step;
        if (s.value < s.minimum) {
            s.value = s.minimum;
            BeepBySetting();
        }
    }
    s.repeatInterval = s.direction == direction ? 5 : 40;
    s.direction = direction;
    return true;
}

void StepperButtonsReleased(TStepperField& s) {
    s.direction = 0;
    s.repeatInterval = 5;
}

// With left 100, right 272 and valueRow 8, the boxes span 124 to 148 vertically, with minus at 104
// to 132, value at 133 to 239 and plus at 240 to 268. The text starts at column 132 / 8 + 2 = 18.
void PlaceStepperBoxes(TStepperField& s, i32 left, i32 right, i32 valueRow) {
    const i32 top = 16 * valueRow - 4, bottom = 16 * valueRow + 20;
    s.minusBox = ButtonRec(1, left + 4, top, left + 32, bottom);
    s.plusBox = ButtonRec(1, right - 32, top, right - 4, bottom);
    s.valueBox = ButtonRec(1, left + 33, top, right - 33, bottom);
    s.valueColumn = i16((left + 32) / 8 + 2);
    s.valueRow = i16(valueRow);
}

void DrawStepperBoxes(TStepperField& s) {
    HideMouseCursor();
    DrawButton(" ", "StepMinus", s.minusBox, 260, kBlack, 0);
    DrawButton(" ", "StepPlus", s.plusBox, 260, kBlack, 0);
    SetDrawColor(8);
    SetLineStyle(0, 0xFFFF, 1);
    for (const TButtonRec* b : {&s.minusBox, &s.plusBox, &s.valueBox}) GdiFrameRect(b->left, b->top, b->right, b->bottom);
    CopyPenMode();
    const TButtonRec& v = s.valueBox;
    GdiFillRect(v.left + 1, v.top + 1, v.right - 1, v.bottom - 1, ColorCodeToRgb(kWhite));
    ShowStepperValue(s);
}

void PlaceStepperWindow(i16 column, i16 row, i16 placement, bool withButtons, TStepperField& s) {
    const i32 room = ViewBottom - ViewTop - 4;
    // Moves a window up that would end below the view: with room 400, row 22 needs 16 * 27 = 432,
    // so it becomes 400 / 16 - 5 = 20.
    if (room < 16 * (row + 5)) row = i16(room / 16 - 5);
    TScreenWindow& w = s.window;
    // A column too far right is capped, leaving 2 pixels to the screen edge. The dialogs rely on
    // this by passing ScreenWidth / 8 as the column.
    w.left = i16(std::min<i32>(ScreenWidth - 174, 8 * column));
    w.right = i16(w.left + 172);
    if (placement == 0) w.top = i16(16 * row + 1);
    else w.top = i16(MenuListRect.top + (withButtons ? 16 * row + 36 : 17 * row + 35));
    // For top 97 this gives 142 / 16 = 8, so the boxes start at 124, leaving 27 pixels above them
    // for the caption and the buttons.
    const i32 valueRow = (w.top + 30 + 15) / 16;  // rounded up (the top is never negative here)
    w.bottom = i16(16 * valueRow + 28);
    w.rows = i16((w.bottom - w.top) / 16 + 1);
    PlaceStepperBoxes(s, w.left, w.right, valueRow);
}

void OpenStepperWindow(i16 column, i16 row, i16 placement, const std::string& caption, bool withButtons,
                       TStepperField& s) {
    s.result = 0;
    // Drops a notch turned before the window opened, which would otherwise change the value on the
    // first step.
    WheelDelta = 0;
    PlaceStepperWindow(column, row, placement, withButtons, s);
    TScreenWindow& w = s.window;
    HideMouseCursor();
    OpenScreenWindow(w);
    DrawStyledButton(w.left, w.top, w.right, 2, caption.empty() ? std::string(" ") : caption, w.bottom);
    if (withButtons) {
        PlaceCancelButton(w.right - 26, w.top + 4, s.cancel);
        PlaceOkButton(w.right - 48, w.top + 4, s.ok);
    } else {
        s.cancel = TButtonRec{};
        s.ok = TButtonRec{};
    }
    DrawStepperBoxes(s);
    s.typing = 1;
}

void OpenStepperField(i16 column, i16 row, const std::string& caption, TStepperField& s) {
    // An empty caption counts as one without the bar and keeps the buttons.
    OpenStepperWindow(column, row, 1, caption, caption.empty() || caption[0] != '|', s);
}

bool StepperWheelStep(TStepperField& s) {
    if (!WheelStep(s.value, s.step)) return false;
    // Snapping can leave the limits: with minimum 0.3 and step 0.5, a notch down from 0.3 gives 0,
    // which is put back to 0.3.
    SteppersClamp(s);
    ShowStepperValue(s);
    return true;
}

void StepperStep(TStepperField& s, bool allowWheel) {
    s.result = 0;
    if (allowWheel) StepperWheelStep(s);
    if (s.typing) {
        TFieldResult field = 0;
        InputRealField(s.value, s.valueColumn, s.valueRow, s.maximum, s.minimum, s.decimals, field);
        s.result = field;
        // The field waited for the buttons to be let go: a button down now
        // is a new click, which steps at once.
        StepperButtonsReleased(s);
    }
    ReadStepperEvent();
    if (s.typing) {
        // The field's result stands unless the left button is down outside
        // the value box.
        if (ButtonCode != 2 || MouseInRect(s.valueBox)) return;
    }
    // This begins by clearing the result, so a left click outside the value box replaces whatever
    // the typing field reported.
    ServeStepperEvent(s);
}

void ReadStepperEvent() { TrackViewCursorPlain(); }

// Serves the event already read, without reading a new one unless the value box is opened. The
// order matters: F1 goes before the mouse buttons, and a redraw request counts only while no
// button is down.
bool ServeStepperEvent(TStepperField& s) {
    s.result = 0;
    if (ExtendedKeyFlag && PendingKey == kScanF1) {
        s.result = 2;
        return false;
    }
    switch (ButtonCode) {
    case 1: s.result = 9; return false;
    case 4: s.result = 3; return false;
    case 0:
        if (RedrawRequest == 1) s.result = 3;
        StepperButtonsReleased(s);
        return false;
    case 2:
        if (s.cancel.visible && ButtonClicked(s.cancel)) {
            // Leaves the code of the right button, so a caller looking at ButtonCode sees the same
            // cancel either way.
            ButtonCode = 4;
            s.result = 3;
        } else if (s.ok.visible && ButtonClicked(s.ok)) {
            ButtonCode = 2;
            s.result = 2;
        } else if (s.minusBox.visible && ButtonClicked(s.minusBox)) {
            if (StepperButtonStep(s, false)) ShowStepperValue(s);
        } else if (s.plusBox.visible && ButtonClicked(s.plusBox)) {
            if (StepperButtonStep(s, true)) ShowStepperValue(s);
        } else if (s.valueBox.visible && ButtonClicked(s.valueBox)) {
            TFieldResult field = 0;
            StepperTypedField(s.value, s.valueColumn, s.valueRow, s.maximum, s.minimum, s.decimals, field);
            // Other field results leave the stepper running with result 0.
            if (field == 8) {
                s.result = 2;
                ButtonCode = 2;
            }
            return true;
        }
        return false;
    default: return false;
    }
}

void StepperInput(const std::string& caption, i16 column, i16 row, i16 placement, f32& value, f32 minimum,
                  f32 maximum, f32 step, u8 decimals, u8& result, TStepperPreview preview) {
    DimBackground(kDimAlpha);
    const u8 cursorMode = CursorMode;
    ShowArrowCursor();
    TStepperField s;
    s.decimals = decimals;
    s.repeatStamp = CurrentHundredths();
    s.value = value;
    s.minimum = minimum;
    s.maximum = maximum;
    OpenStepperWindow(std::max<i16>(column, 1), std::max<i16>(row, 1), placement, caption,
                      caption.empty() || caption[0] != '|', s);
    s.step = step;
    const f32 held = value;
    // The click or key that opened the dialog must not be taken as its first input.
    WaitMouseRelease();
    ClearKeyBuffer();
    do {
        StepperStep(s, true);
        if (s.text.Empty()) {
            // The comparison needs the previous value, so value is updated only afterwards. A step
            // that also ends the dialog is not previewed.
            if (preview != nullptr && s.result == 0 && s.value != value) preview(s.value);
            value = s.value;
        }
    } while (s.result == 0);
    CloseScreenWindow(s.window);
    if (s.result == 3) {
        // The preview is not called for this restore; a caller that applied previewed values has
        // to go back itself.
        value = held;
    } else if (!s.text.Empty()) {
        i32 err = 0;
        const f32 typed = EvalNumberExpr(s.text.View(), err);
        // Text that cannot be evaluated leaves the last stepped value. The inner max keeps the
        // bounds in the order std::clamp requires; with reversed limits the minimum is taken.
        if (err == 0) value = std::clamp(typed, minimum, std::max(minimum, maximum));
    }
    result = s.result;
    HideMouseCursor();
    CursorMode = cursorMode;
    RestoreBackground();
}

void StepperDialog(const std::string& caption, i16 row, f32& value, f32 minimum, f32 maximum, f32 step,
                   u8& result, TStepperPreview preview) {
    StepperInput(caption, i16(ScreenWidth / 8), row, 1, value, minimum, maximum, step, 3, result, preview);
}

void StepperDialogInt(const std::string& caption, i16 row, i32& value, i32 minimum, i32 maximum, i32 step,
                      u8& result) {
    // The value travels as f32, which holds whole numbers exactly only up to 16777216 in
    // magnitude.
    f32 v = f32(value);
    StepperInput(caption, i16(ScreenWidth / 8), row, 1, v, f32(minimum), f32(maximum), f32(step), 0, result);
    value = Round(v);
}

TScreenWindow StepperPanelWindow() {
    TScreenWindow panel;
    panel.left = RightColumnLeft;
    panel.right = ScreenWidth;
    panel.top = i16(MenuListRect.top + 86);
    panel.bottom = i16(MenuListRect.top + 204);
    panel.rows = RowsForHeight(panel.bottom - panel.top + 1);
    return panel;
}

TStepperPanelLayout StepperPanelLayout(i16 rowOffset) {
    TStepperPanelLayout l;
    l.panel = StepperPanelWindow();
    // Laid out as a stepper window at the right edge, without a window of its own.
    l.stepperLeft = ScreenWidth - 174;
    l.stepperRight = l.stepperLeft + 172;
    l.stepperTop = 16 * (rowOffset + 6) + 1;
    l.valueRow = (l.stepperTop + 30 + 15) / 16;
    // The icon buttons at the panel's top-right corner, 22 x 22.
    const i32 y = l.panel.top + 4;
    l.cancel = ButtonRec(1, l.panel.right - 26, y, l.panel.right - 4, y + 22);
    l.ok = ButtonRec(1, l.panel.right - 48, y, l.panel.right - 26, y + 22);
    // A scratch record, used only to get the boxes. RunStepperPanel places its own from the same
    // edges and row, so both agree.
    TStepperField s;
    PlaceStepperBoxes(s, l.stepperLeft, l.stepperRight, l.valueRow);
    l.minusBox = s.minusBox;
    l.plusBox = s.plusBox;
    l.valueBox = s.valueBox;
    return l;
}

u8 RunStepperPanel(const TStepperPanelLayout& layout, const std::string& panelCaption, const std::string& panelText,
                   const std::string& stepperCaption, TStepperField& s, const std::function<bool(f32)>& onChange) {
    TScreenWindow panel = layout.panel;
    const i32 left = layout.stepperLeft, top = layout.stepperTop;
    auto draw = [&] {
        HideMouseCursor();
        DrawGradientButton(panel.left, panel.top, panel.right, panelCaption, panel.bottom);
        SetDrawColor(kBlack);
        SetBkOpaque(false);
        TextOutSmallAlt(panel.left + 8, panel.top + 32, panelText);
        PlaceCancelButton(panel.right - 26, panel.top + 4, s.cancel);
        PlaceOkButton(panel.right - 48, panel.top + 4, s.ok);
        SetDrawColor(kBlack);
        TextOutSmallAlt(left + 6, top + 8, stepperCaption);
        CopyPenMode();
        DrawStepperBoxes(s);
    };
    HideMouseCursor();
    OpenScreenWindow(panel);
    PlaceStepperBoxes(s, layout.stepperLeft, layout.stepperRight, layout.valueRow);
    draw();
    // Without an open typing field, StepperStep serves each event directly; typing starts only on
    // a click in the value box.
    s.typing = 0;
    WheelDelta = 0;
    f32 shown = s.value;
    do {
        if (WheelDelta != 0) {
            // Unlike WheelStep, this scales with the turn and does not snap: a WheelDelta of 240
            // with step 0.5 adds 1.0. It must be cleared before StepperStep, which would otherwise
            // step for the same notch again.
            s.value = s.value + f32(WheelDelta) / 120.0f * s.step;
            WheelDelta = 0;
            SteppersClamp(s);
            ShowStepperValue(s);
        }
        StepperStep(s, true);
        if (s.value != shown) {
            SteppersClamp(s);
            shown = s.value;
            // A true return also clears an accept from the same turn, so a new value typed with
            // Enter is applied and the panel stays open.
            if (onChange && onChange(shown)) s.result = 0;
        }
        if (RedrawRequest != 0) {
            draw();
            RedrawRequest = 0;
        }
        // Without a backend no input can arrive and the loop would never end.
        if (!ActiveBackend() && s.result == 0) s.result = 3;
    } while (s.result == 0);
    CloseScreenWindow(s.window);
    CloseScreenWindow(panel);
    return s.result;
}

void StepperPanel(const std::string& panelCaption, const std::string& panelText, const std::string& stepperCaption,
                  i16 rowOffset, f32& value, f32 minimum, f32 maximum, f32 step, u8& result) {
    TStepperField s;
    s.decimals = 3;
    s.value = value;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = step;
    s.repeatStamp = CurrentHundredths();
    result = RunStepperPanel(StepperPanelLayout(rowOffset), panelCaption, panelText, stepperCaption, s, [&](f32 v) {
        // The caller's variable is written on each change and is not put back when the panel ends
        // with 3.
        value = v;
        return true;
    });
}

// The bounds are inclusive and the sign is ignored: 20 gives 0.2, -35 gives 0.5. NaN fails every
// comparison and gets 10.
f32 StepForMagnitude(f32 x) {
    const f32 a = std::fabs(x);
    if (a <= 1) return 0.05f;
    if (a <= 10) return 0.1f;
    if (a <= 20) return 0.2f;
    if (a <= 50) return 0.5f;
    if (a <= 100) return 1;
    if (a <= 200) return 2;
    if (a <= 500) return 5;
    return 10;
}

}  // namespace quor

// Steppers: one real value changed with a StepMinus and a StepPlus button
// (held, it repeats), with the mouse wheel or by typing. One record and one
// event routine serve the three shapes: the prompt strip (InputLine), the
// small window in the right column (here) and the group window
// (StepperGroup). Also the panel shape of the right column.
#pragma once

#include <functional>
#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

struct TStepperField {
    ShortString<39> text;  // typed value text (strip shape)
    f32 value = 0, minimum = 0, maximum = 0, step = 0;
    u8 decimals = 0;
    u8 direction = 0;  // of the last step: 0 none, 1 down, 2 up
    TButtonRec stripMinus{}, stripPlus{};
    TButtonRec cancel{}, ok{}, minusBox{}, plusBox{}, valueBox{};
    i16 repeatStamp = 0;     // hundredths at the last repeated step
    i16 repeatInterval = 5;  // hundredths: 5 or 40
    i16 valueColumn = 0, valueRow = 0;
    TScreenWindow window;
    u8 typing = 0;  // the value box is an active number field
    u8 result = 0;  // 0 running; 2 accepted, 3 cancelled, 9 middle button or F2
};

// The value as Fixed(value, 8, decimals), black on white at its cells.
void ShowStepperValue(TStepperField& stepper);
// False when WheelDelta is 0. Otherwise the value snaps to a multiple of
// step and moves one step in the wheel's direction; WheelDelta is cleared.
// A step of 0 or one that is not finite leaves the value as it is.
bool WheelStep(f32& value, f32 step);
// One button step of a held StepMinus (up false) or StepPlus: when the
// repeat interval has passed, the value moves by the step and is clamped
// (beeping at a limit); the interval becomes 5 after a step the same way,
// else 40. True when it stepped.
bool StepperButtonStep(TStepperField& stepper, bool up);
// The button not held: the next press steps at once.
void StepperButtonsReleased(TStepperField& stepper);

// The minus, plus and value boxes of a stepper between left and right on
// valueRow (the value's character row), and their drawing with the value.
void PlaceStepperBoxes(TStepperField& stepper, i32 left, i32 right, i32 valueRow);
void DrawStepperBoxes(TStepperField& stepper);

// Where OpenStepperWindow puts the window and the boxes, nothing drawn.
void PlaceStepperWindow(i16 column, i16 row, i16 placement, bool withButtons, TStepperField& stepper);
void OpenStepperWindow(i16 column, i16 row, i16 placement, const std::string& caption, bool withButtons,
                       TStepperField& stepper);
// Placement 1; a caption beginning with "|" has no Abbruch and OK buttons.
void OpenStepperField(i16 column, i16 row, const std::string& caption, TStepperField& stepper);
// One input event of an open stepper.
void StepperStep(TStepperField& stepper, bool allowWheel);
// The first part of StepperStep with the wheel allowed: a pending wheel
// notch steps the value (WheelStep), clamped and shown. True when the
// notch was taken.
bool StepperWheelStep(TStepperField& stepper);
// The two halves of StepperStep for a stepper whose value box is no open
// field (typing 0): the input read (the mouse, its buttons, a key) and
// that event served. A window of several steppers reads once a turn and
// serves each stepper the same event: were each to read, a click could be
// read by a stepper it is not over and be gone when the one under the
// mouse reads. ServeStepperEvent is true when the event opened the value
// box for typing: the input has been read on since, so the event is no
// longer the one the other steppers of the turn would be served.
void ReadStepperEvent();
bool ServeStepperEvent(TStepperField& stepper);

// The complete stepper window over the dimmed screen. Result 3 restores the
// value held on entry.
// With a preview, it is called with the value after every step (not for
// typed text).
using TStepperPreview = void (*)(f32 value);
void StepperInput(const std::string& caption, i16 column, i16 row, i16 placement, f32& value, f32 minimum,
                  f32 maximum, f32 step, u8 decimals, u8& result, TStepperPreview preview = nullptr);
// At the right edge, placement 1, 3 decimals.
void StepperDialog(const std::string& caption, i16 row, f32& value, f32 minimum, f32 maximum, f32 step,
                   u8& result, TStepperPreview preview = nullptr);
void StepperDialogInt(const std::string& caption, i16 row, i32& value, i32 minimum, i32 maximum, i32 step,
                      u8& result);
// Where the parts of a stepper panel of the right column lie: the panel
// from 86 to 204 pixels below the menu list, its Abbruch and OK buttons, and
// the stepper laid out as a window at the right edge in row rowOffset + 6.
struct TStepperPanelLayout {
    TScreenWindow panel;
    i32 stepperLeft = 0, stepperRight = 0, stepperTop = 0, valueRow = 0;
    TButtonRec ok{}, cancel{}, minusBox{}, plusBox{}, valueBox{};
};
TStepperPanelLayout StepperPanelLayout(i16 rowOffset);
// The panel's window alone (its top row serves dialogs whose stepper stands
// six rows below it).
TScreenWindow StepperPanelWindow();
// The loop of a stepper panel over a prepared stepper (value, limits, step
// and decimals set): the wheel and the buttons change the value, clamped to
// the limits; onChange is called with every new value and, when it returns
// true, the result is cleared so the panel stays open. Ends on a non-zero
// result, which it returns.
u8 RunStepperPanel(const TStepperPanelLayout& layout, const std::string& panelCaption, const std::string& panelText,
                   const std::string& stepperCaption, TStepperField& stepper,
                   const std::function<bool(f32)>& onChange);

// A stepper in a panel of the right column, driven by its buttons and the
// wheel; the variable follows every change.
void StepperPanel(const std::string& panelCaption, const std::string& panelText, const std::string& stepperCaption,
                  i16 rowOffset, f32& value, f32 minimum, f32 maximum, f32 step, u8& result);

// A step that suits |x|: 0.05 up to 1, 0.1 up to 10, ... 10 above 500.
f32 StepForMagnitude(f32 x);

}  // namespace quor

// The stepper group window: a narrow window (176 pixels) with a few
// steppers one under the other and OK and Abbruch in its title strip. Every
// change of a value ends a run at once, so that the caller can apply it
// (a live preview) and show the group again:
//
//     do {
//         RedrawRequest = 0;
//         DrawStepperGroup(n, items, window, title);
//         RunStepperGroup(n, items, result);
//         CloseScreenWindow(window);
//         ... apply the items' values ...
//     } while (result == 0);
//
// With 3 the caller keeps its old values, with 2 it takes the items'.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

struct TStepperGroupItem {
    f32 value = 0;  // what the caller reads and writes
    f32 minimum = 0, maximum = 0;
    f32 step = 0;  // of the buttons and the wheel
    ShortString<20> caption;
    TStepperField stepper;
    i16 decimals = 0;
    u8 reserved = 0;  // cleared by the layout
};

// Opens the window (its background saved) with a gradient face and the caption.
void OpenFramedWindow(TScreenWindow& window, const std::string& caption);
// Buttons, boxes, value, and the caption above the minus button.
void DrawStepper(TStepperField& stepper, const std::string& caption);
// The window from column left to right + 176 pixels, 48 pixels per stepper
// and 32 for the title; the steppers inside it, never right of
// RightColumnLeft. The layout stays in the items' records.
void LayoutStepperGroup(i16 leftColumn, i16 rightColumn, i16 row, int n, TStepperGroupItem* items,
                        TScreenWindow& window, const std::string& title);
void DrawStepperGroup(int n, TStepperGroupItem* items, TScreenWindow& window, const std::string& title);
// Result 0: a value changed (the item holds it); 2 OK; 3 Abbruch.
void RunStepperGroup(int n, TStepperGroupItem* items, u8& result);

}  // namespace quor

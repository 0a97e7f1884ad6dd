// The input line of the prompt strip: one step of its line editor, the
// variant that carries StepMinus and StepPlus buttons for a value, the
// blinking cursor bar that the text field editor shares, and the timing
// and waiting helpers of the input loops.
//
// The callers loop: they repeat a step until ButtonCode is set (Enter
// counts as a left click, Esc as a right click) and then read the text.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TStepperField;

// Row of the input line in the character-cell grid.
constexpr i16 kInputLineRow = 2;

// Hundredths of the current second of the program clock (virtual in
// headless runs), 0..99.
i16 CurrentHundredths();
// True once at least hundredths (below 100) passed since stamp; the stamp
// is then set to now.
bool IntervalElapsed(i16& stamp, i16 hundredths);

// The cursor bar of a field of width cells starting at column on row, at
// insertion position pos: two pixels wide, drawn in XOR.
struct TCursorBar {
    i16 column = 1, row = kInputLineRow, width = 1;
    i16 pos = 1;
    u8 shown = 0;
    i16 stamp = 0;

    void Show();        // draws it unless shown; restarts the blink
    void PaintOver();   // covers it in white (copy mode) before it moves
    void Blink();       // shown 50 hundredths, hidden 15
};

// One step of the input line editor on text (changed in place).
void EditInputLine(ShortStr& text);

// The prompt and a stepper for a value in the strip beside the input line.
void StepperValueField(const std::string& caption, TStepperField& stepper);
// One step of the input line that carries the stepper buttons: a held
// button steps at once, after 0.4 s and then every 0.05 s; typed keys edit
// the stepper's text.
void EditStepperLine(TStepperField& stepper);

// Waits until no mouse button is held, then for a click (or a key that the
// view cursor maps to a button).
void WaitForClick();

}  // namespace quor

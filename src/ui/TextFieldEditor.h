// The text field editor: every typed input of the own dialogs. A single-line
// field of a fixed number of character cells with a blinking cursor,
// insertion editing, clipboard keys and a result that tells the dialog how
// the field was left.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// 0 plain text (extra control-key results, Alt special characters); 1 upper
// case; 2 number ("," becomes ".", the first key may replace the text, Alt-R
// the calculator); 3 as 2 and Left, Right, Del end the field; 4 as 2 and Del
// ends the field; 5 as 2 without the comma conversion; 6 password.
using TFieldMode = u8;

// 0 while editing; 2 Enter, Tab, left click; 3 Esc, right click, redraw;
// 4, 5 Up, Down; 6, 7 PgDn, PgUp; 8-15 F1-F8, 17 F10; 9 middle button;
// 18 Ctrl-Y (mode 0); 19-44 Ctrl-K and a letter (mode 0); 44 Alt-E;
// 45, 46, 47 Left, Right, Del (mode 3; Del also mode 4); 121, 122 Ctrl-Right,
// Ctrl-Left; 123, 124 Ctrl-Home, Ctrl-End; 125, 126, 127 Ctrl-L, Ctrl-E,
// Ctrl-S (mode 0); 155 + cursor (low byte) Ctrl-B (mode 0).
using TFieldResult = u8;

// Whether the last field ended on a left click (which the caller then acts
// on where it landed, though the button may be up by the time it reads).
extern bool TextFieldEndedByClick;
// Whether the last field ended on Tab (result 2, as Enter), for a dialog
// that gives Tab a meaning of its own.
extern bool TextFieldEndedByTab;

// Called with the field's text after every key the editor took, while set
// (a dialog that shows a value computed from the typed text keeps it in
// step). The dialog sets it around its own fields and clears it after.
extern void (*TextFieldTypingHook)(const std::string& text);

void EditTextField(i16 column, i16 row, i16 width, TFieldMode mode, ShortStr& text, i16 background,
                   i16 textColour, TFieldResult& result);

// The same with a text of up to maxLength characters (at most 255) in
// width cells: the field scrolls to keep the cursor in sight.
void EditScrollingTextField(i16 column, i16 row, i16 width, i32 maxLength, TFieldMode mode, ShortStr& text,
                            i16 background, i16 textColour, TFieldResult& result);

// After a 0 from ReadKey: reads the scan code and maps the function and
// cursor keys (F1-F8, F10, Up, Down, PgUp, PgDn); F9 calls the help hook.
void ReadKeyCode(TFieldResult& result);

// A key upper-cased as the fields read letters (a-z and the DOS umlauts).
u8 UpperKey(u8 c);
// Reads the buttons: the field result of a held button (left 2, right or
// both 3, middle 9), 0 while none is held.
TFieldResult FieldMouseResult();

}  // namespace quor

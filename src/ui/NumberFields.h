// Typed fields on the text field editor: integer and real fields with
// limits, letter and choice fields, the yes/no helpers, and the Esc test
// that every long loop polls.
//
// Numbers are edited as text and converted when the field is left. A value
// outside its limits is refused: a beep, and the field is shown again.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "ui/TextFieldEditor.h"

namespace quor {

// ---- Number fields ------------------------------------------------------------
// In the prompt strip's input line (row 2, width 8) below the prompt. A
// result of 3 (Esc) gives back the value held on entry.
void InputIntegerPrompt(const std::string& prompt, i16& value, i16 max, i16 min, TFieldResult& result);
// A real field of width 8 at (column, row), edited inverted. The text may
// be a sum such as 12+3.5 or an angle with W. The converted value is kept
// whatever the result; outside min..max (rounded to the decimals) it is
// refused unless the field was left with Esc.
void InputRealField(f32& value, i16 column, i16 row, f32 max, f32 min, i16 decimals, TFieldResult& result);
void InputRealField3(f32& value, i16 column, i16 row, f32 max, f32 min, TFieldResult& result);
void InputRealFieldWidth(f32& value, i16 column, i16 row, f32 max, f32 min, i16 width, i16 decimals,
                         TFieldResult& result);
// For a value typed into a stepper's box: outside the limits it only beeps
// and is clamped.
void StepperTypedField(f32& value, i16 column, i16 row, f32 max, f32 min, i16 decimals, TFieldResult& result);
// A real field of the given width whose value outside the limits beeps and
// is clamped (settings screens that take any number).
void InputRealFieldClamped(f32& value, i16 column, i16 row, f32 max, f32 min, i16 width, i16 decimals,
                           TFieldResult& result);
// A real in the input line under the prompt; false when left with Esc.
bool AskReal(const std::string& prompt, f32& value, i16 decimals, f32 max, f32 min);
// Integer fields edited inverted; Esc keeps the converted value.
void InputLongField(i32& value, i32 max, i32 min, i16 column, i16 row, TFieldResult& result);
// As InputLongField in a field of the given width (numbers of nine digits
// and a sign need 10).
void InputLongFieldWidth(i32& value, i32 max, i32 min, i16 width, i16 column, i16 row, TFieldResult& result);
void InputIntField(i16& value, i16 max, i16 min, i16 width, i16 column, i16 row, TFieldResult& result);

// ---- Letter and choice fields -----------------------------------------------------
// Mouse: left 2, right 3, middle 9. Keys: Tab 5, Enter 2, Esc 3, function
// and cursor keys as in the text field editor.
// A typed letter from allowed (as typed, else upper-cased) is taken and
// ends the field with 2; other keys are ignored.
void EditLetterField(char& letter, const std::string& allowed, i16 column, i16 row, TFieldResult& result);
// The mark of a row that only takes the field keys (a row whose value a
// menu chooses): shown as EditLetterField shows a letter, no letter taken.
// A redraw of the view ends it with 3 at once, as it ends the text field
// editor, so that the caller can build its window again.
void WaitOnMarkField(char mark, i16 column, i16 row, TFieldResult& result);

struct TChoiceOption {
    char letter = 0;  // 0: no option
    std::string text;
};
using TChoiceOptions = std::array<TChoiceOption, 6>;
constexpr int kChoiceTextMax = 20;
// Shows the text of the current letter's option (cut to 20 characters); a
// typed option letter selects it and the field stays open; "O" counts as
// "J" and a blank clears the choice.
void EditChoiceField(char& letter, const TChoiceOptions& options, i16 column, i16 row, TFieldResult& result);

// A two-entry list at pixel (x, y) titled with the question: yes gives 'J',
// no 'N'; closing it leaves the answer.
void AskYesNoList(i16 x, i16 y, const std::string& question, char& answer);
// PgDn 'N', PgUp 'J'; the middle button opens AskYesNoList below the row
// and clears the result.
void YesNoFromResult(char& answer, TFieldResult& result, i16 x, i16 row);
// Three blanks and the yes text ('J', 'O', 'Y') or the no text.
std::string YesNoText(char letter);
// The yes or the no text, blank-padded to the longer of the two, so that
// either covers the other in a field.
std::string YesNoFieldText(char letter);
// A yes/no field as the parameter dialog has it: the word shown, J, O or Y
// makes it 'J' and N 'N' while the field stays open (with letterEnds the
// letter ends it with 2, as EditLetterField does); the field keys and the
// mouse end it as in EditLetterField.
void EditYesNoField(char& answer, i16 column, i16 row, TFieldResult& result, bool letterEnds = false);
f32 IsYesLetter(char letter);

// ---- Esc test ------------------------------------------------------------------
// Takes a waiting key; Esc asks whether to abort. Any other key is dropped.
bool EscPressed();
// Yes: CamError 1 and a log line under the current command.
bool ConfirmEscAbort();
// EscPressed for loops that draw into a clipped view: the question is
// shown over the whole client area and the clip comes back unless the
// user aborted.
bool EscPressedKeepClip();

}  // namespace quor

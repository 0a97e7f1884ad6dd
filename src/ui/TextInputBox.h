// Small input boxes: a one-line text box with a prompt that may restrict the
// characters typed, and a number-list input on it that reads lists of
// numbers and ranges (1,3,5-8) into 200 flags.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "ui/TextFieldEditor.h"

namespace quor {

// One flag for each of the numbers 0..199.
using TNumberFlags = std::array<u8, 200>;

// Placement 1..9 as a telephone keypad over the graphic view and the
// screen (1 top left, 5 centre, 9 bottom right), any other value centred;
// the left edge then on a multiple of 8, the top on a multiple of 16.
void PlaceBox(i16 placement, i32 width, i32 height, i32& left, i32& top);

// Edits text until OK or F1 (result 8) or Abbruch, Esc or the right button
// (3); the other keys that end the field start the editor again. The title
// strip drags the box when the placement is above 0.
void TextInputBox(const std::string& title, const std::string& prompt, ShortStr& text, TFieldMode mode,
                  i16 placement, i16 width, u8& result);
// A masked text box: the caption in the frame, the label left of a field of
// fieldWidth characters that shows asterisks for the characters typed. The
// edit copy holds at most 20 characters; Enter or OK stores it cut to
// maxLength, Esc or Abbruch leaves the text as it was.
void TextInputBox(const std::string& caption, const std::string& label, ShortStr& text, i16 fieldWidth,
                  i16 maxLength);
// Where that box lies (a label wider than the caption sets the width, a
// long caption widens it to caption width + 64) and its field.
struct TMaskedBoxLayout {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i16 fieldColumn = 0, fieldRow = 0;
};
TMaskedBoxLayout MaskedTextBoxLayout(const std::string& caption, const std::string& label, i16 fieldWidth);
// The characters the masked box edits of a text (the first 20).
constexpr int kMaskedEditLength = 20;

// TextInputBox until 2 (OK counts as 2) or 3. With 2 every character must
// be in allowed (empty: anything), else a beep and the box opens again
// with the text kept; 3 gives back the text held on entry.
void CheckedTextInput(const std::string& title, const std::string& prompt, ShortStr& text, i16 maxLength,
                      TFieldMode mode, std::string_view allowed, i16 placement, i16 width, u8& result);
// A list of numbers and ranges into flags (all cleared first, also after a
// cancel). A number that does not convert, one outside 0..199 or a range
// that ends below its start is an error: a box says so and the result is 3
// (flags set so far stay set).
void AskNumberList(const std::string& title, const std::string& prompt, TNumberFlags& flags, i16 placement,
                   i16 width, u8& result);
// The reading alone: false on an error.
bool ReadNumberList(std::string_view text, TNumberFlags& flags);

}  // namespace quor

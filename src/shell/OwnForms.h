// Modal windows of the shell drawn on the toolkit: a framed window over the
// dimmed screen, buttons and labels, and the wait for a click or a key.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

struct TOwnForm {
    TScreenWindow window;
    i32 left = 0, top = 0, right = 0, bottom = 0;
    bool dimmed = false;
};

// Opens a window of width x height at (left, top), dims the screen behind
// it when dim is set and draws the styled frame with the caption (none when
// empty).
void OpenOwnForm(TOwnForm& form, i32 left, i32 top, i32 width, i32 height, const std::string& caption, bool dim);
void CloseOwnForm(TOwnForm& form);

// Results of WaitFormInput besides a button's index.
constexpr int kFormCancelled = -1;   // Esc, N, the right button or the program's close request
constexpr int kFormClickElsewhere = -2;
constexpr int kFormKey = -3;
// Waits for a left click on one of the visible buttons (its index), another
// left click, a key or a cancel. A close request is handed on to the main
// loop. key gets the key taken (255 none).
int WaitFormInput(const std::vector<TButtonRec>& buttons, u8& key);

// Text in the small font, centred between left and right when centred.
void FormText(i32 x, i32 y, const std::string& text, i32 rgb);
void FormTextCentred(i32 left, i32 right, i32 y, const std::string& text, i32 rgb);

}  // namespace quor

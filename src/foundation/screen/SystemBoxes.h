// The system's own message box: drawn with the drawing primitives over the
// screen (system-modal, with the warning icon), answered by mouse or keys, or
// by the script's "answer" lines in headless runs. The same pixels in every
// backend. The toolkit's button message box uses this renderer too.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "platform/Pascal.h"

namespace quor {

// Button groups beside those of the message texts (Windows numbering).
constexpr i32 kIdNone = 0;
constexpr u16 kMbOkCancel = 1, kMbAbortRetryIgnore = 2, kMbYesNoCancel = 3, kMbRetryCancel = 5;

struct BoxSpec {
    std::string caption;        // Windows-1252 bytes as shown
    std::string text;           // Windows-1252 bytes; CR LF or LF break lines
    std::vector<i32> buttons;   // in order, the first is the default
    bool warningIcon = true;
    std::vector<std::string> labels;  // own captions of the buttons in order (else the standard ones)
    i32 buttonWidth = 0;              // pixels; 0 the standard width
};

// Shows the box and waits for the answer; the screen under it is restored.
// kIdNone when no box can be shown (no window).
i32 RunBox(const BoxSpec& spec);
// A box from Windows-style flags (button group in the low 4 bits); returns
// the chosen button.
i32 RunFlagsBox(const std::string& caption, const std::string& text, u16 flags);
// Waits until no mouse button is held (returns at once without a window).
void WaitButtonsReleased();
// The message-text boxes drawn by this renderer (their show hook).
i32 ShowMessageBox(std::string_view caption, std::string_view text, u16 flags);
// True for OK, Abort, Ignore and Yes.
bool IsPositiveAnswer(i32 id);
// Draws the box (without waiting) and gives back its rectangle; for tests
// and for the toolkit.
void DrawBox(const BoxSpec& spec, i32& left, i32& top, i32& right, i32& bottom);
// Where the box lies (before or after drawing it).
void BoxRect(const BoxSpec& spec, i32& left, i32& top, i32& right, i32& bottom);
// Where button k of the drawn box lies.
void BoxButtonRect(const BoxSpec& spec, std::size_t k, i32& left, i32& top, i32& right, i32& bottom);

}  // namespace quor

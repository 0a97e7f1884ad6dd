// The prompt strip along the top of the main window: the prompt, the input
// line's place and width, information lines and the status box. It covers
// the graphic window's tool bar while a command talks to the user and gives
// the tool bar back when the command ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

struct TInputLineState {
    i16 column = 1;      // first character column of the input line
    i16 width = 1;       // characters the line may hold
    i16 cursor = 1;      // insertion position 1..length + 1
    i16 blinkStamp = 0;  // hundredths stamp of the last blink change
    u8 cursorShown = 0;  // 1 while the cursor bar is drawn
};

extern TInputLineState InputLineState;
// Width of the last status box's text area (0 after clearing): the next box
// is drawn at least as wide, so it covers the previous one.
extern i16 StatusBoxWidth;
// Bit 0: the prompt area covers the tool bar; bit 1: an information line
// is shown.
extern u8 StripInUse;

void InitPromptStrip();

// The prompt in the default font at (0, 21); resets the input line.
void ShowPrompt(const std::string& text);
// Line n of the strip (n <= 0 clears the strip first and uses |n|).
void ShowInfoLine(int n, std::string_view text, int background, int textColour);
// A right-aligned box with an optional 16 x 16 icon (empty name: none).
void ShowStatusInfo(const std::string& iconName, const std::string& text);
void ShowStatusText(const std::string& text);
// A white sunken box over the strip.
void ClearPromptArea();
// Gradient over the whole width, the tool bar, strip at rest.
void RedrawToolBarStrip();
void RestoreToolBar();
// Called by every command loop before it reads the next command.
void ResetTopStrip();
// With VazAutomark on, the notice that it is on (line 1 of the strip);
// otherwise the tool bar comes back.
void ShowAutomarkNotice();

}  // namespace quor

// The tab box: a centred pop-up with a title, up to six tabs over one panel
// and a close button. One exists at a time; the settings menu runs on it.
#pragma once

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr int kTabCount = 6;
constexpr u8 kTabCancelled = 255;

struct TTabBox {
    ShortString<40> title;
    ShortString<10> tabs[kTabCount];  // an empty caption ends the row
    TButtonRec close;
    TButtonRec tabButtons[kTabCount];
    TScreenWindow window;
    i16 panelLeft = 0, panelRight = 0, panelTop = 0, panelBottom = 0;
    u8 lastTab = 0;
    u8 chosen = 0;  // 255: cancelled
};

void InitTabBox();

// Opens the box centred on the screen and draws it; the caller's record
// gets the layout back.
void OpenTabBox(TTabBox& box);
// Waits for a click: a tab makes it the chosen one, the close button, the
// right button, Esc, N or F1 give 255. The caller's record gets the choice.
void RunTabBox(TTabBox& box);
// Puts the background back and frees the box.
void CloseTabBox();
// The window's repaint: frame, close button, tabs and panel; tab 0 chosen.
void RepaintTabBox();
// The open box, null when none.
TTabBox* ActiveTabBox();

}  // namespace quor

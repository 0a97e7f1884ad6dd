// A small panel of text buttons: a title of up to 40 characters and up to
// six buttons of up to 10 characters stacked under it (an empty caption
// leaves its button out). The caller opens it, asks for one choice at a
// time and closes it; the panel restores what lay under it.
#pragma once

#include <array>
#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr int kButtonPanelButtons = 6;
constexpr int kButtonPanelTitleLength = 40;
constexpr int kButtonPanelCaptionLength = 10;

struct TButtonPanel {
    std::string title;
    std::array<std::string, kButtonPanelButtons> captions;
    std::array<TButtonRec, kButtonPanelButtons> buttons{};  // visible 0: left out
    TScreenWindow window;
    bool open = false;
};

// Lays the panel out in the middle of the screen and draws it.
void OpenButtonPanel(TButtonPanel& panel, const std::string& title,
                     const std::array<std::string, kButtonPanelButtons>& captions);
// Waits for the next choice: the index (0..5) of the button clicked with
// the left mouse button; -1 when the panel is to close (right mouse button,
// Esc, a left click outside the panel, no window to wait on).
i16 ButtonPanelStep(TButtonPanel& panel);
void CloseButtonPanel(TButtonPanel& panel);
// Where button k (0..5) of a panel with these captions lies on the current
// screen (visible 0 for a left-out button).
TButtonRec ButtonPanelButtonRect(const std::array<std::string, kButtonPanelButtons>& captions, int k);

}  // namespace quor

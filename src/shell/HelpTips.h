#pragma once
// Help tips: the first lines of a help entry in a small window beside the
// mouse while menus are browsed; one more row says that the entry goes on.
#include <string>
#include <vector>
#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i16 kMsgHelpTipMore = 3111;  // the row under a cut tip

struct THelpTipText {
    std::vector<std::string> lines;  // the lines shown, marks kept
    bool more = false;               // lines of the entry remain (row 3111)
    i32 width = 0;                   // text width in pixels
};

// The tip of entry n of the active help file: false when there is no entry
// or no line to show.
bool LayOutHelpTip(i16 n, THelpTipText& tip);
// Opens the tip window of entry n; with rightEdge at the right screen edge,
// 64 pixels from the top, else under the mouse with its right edge at the
// mouse (above it when it would reach below the view). False when nothing
// was opened.
bool ShowHelpTip(i16 n, TScreenWindow& w, bool rightEdge);
// Closes the tip when it is open and marks it closed.
void CloseHelpTip(TScreenWindow& w);

// The menu loop's tip: one window held here.
void ShowMenuHelpTip(i16 n);
void CloseMenuHelpTip();
const TScreenWindow& MenuHelpTipWindow();

// Byte 117 of the program settings: help tips shown.
bool HelpTipsEnabled();

void InitHelpTips();

}  // namespace quor

// The menu loop: the one place where the system waits for the user between
// commands. It tracks the cursor, takes keyboard shortcuts, menu-bar, list,
// icon-panel and view clicks, shows the menu help tips and, when a command
// was chosen, logs it and returns it in CurrentCommand.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Bit 0: the last command is repeatable (a left click into the view runs
// it again); bit 1: the left button was still held in the view.
extern u8 RepeatFlags;
extern u8 GripsPending;
extern u8 HelpModeOn;
// The tool-bar tip and the layer tip share this window.
extern TScreenWindow ToolTipWindow;
// The view's own button of command 1116, placed by the workspace that shows
// it (visible 0: not shown).
extern TButtonRec ViewModeButton;

// The command Esc chooses while the menu set EscChoosesInSet is shown, in a
// workspace that leaves on Esc; 0: Esc keeps its meaning in the drawing
// (the selection goes back into its layer). A list opened from the
// workspace (another set) keeps its own Esc.
extern TCommandCode EscChoosesCommand;
extern i16 EscChoosesInSet;
// EscChoosesInSet for a workspace whose lists all go back on Esc: Esc then
// chooses the entry the shown list goes back with (its 9900 or 9998, the
// last one it holds), whatever EscChoosesCommand says.
constexpr i16 kEscChoosesListBack = -2;
// The code of the shown list's back entry (9900 or 9998); 0 when it has none.
TCommandCode ShownListBackCode();

void ReadCommand();
// True when the last ReadCommand chose 9999 for the window's close request
// rather than from a menu (a workspace that ignores the menus' 9999 still
// hands that one on).
extern bool QuitRequestChosen;
// The tip of the tool-bar button (or lamp) under the cursor; closes the tip
// when there is none. Nothing opens in help mode.
void ShowToolBarTips();
// The tip of the layer row under the cursor: tool name and record count.
void ShowLayerTip();
void ReleaseToolBarButtons();
void CheckRepeatDrag();
void ReleaseMarkButton();
// Menu help tips: area 0 none, 1 menu bar, 2 menu list, 3 icon panel.
void HelpTipTimer(i16 area, i16 number);
void CloseHelpTipNow();
void ResetTipOutsideMenus();
void RestoreCursorMode();
void WaitReleaseTracking();
bool IsRepeatableCommand(TCommandCode code);
bool MouseOverRect(const TButtonRec& r);
void SetArrowCursorInWindow();
// Arms the select command 41 unless a redraw is pending.
void RequestSelectCommand();

// The prompt strip as the loops use it: a line of information (the command
// placeholder uses it), the strip's in-use bits, and giving it back.
void ShowPromptInfo(const std::string& text);
u8 StripInUseFlags();
void ResetPromptStrip();

void InitReadCommand();

}  // namespace quor

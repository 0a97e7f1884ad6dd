// Help lines on the screen: snapping points, the cursor and extents to them
// (10 pixels), drawing them as dotted guide lines, and the commands and the
// menu that place, move, delete and switch them (1695-1698). The table and
// its computations are in HelpLineRecord.
#pragma once

#include <string>

#include "cycles/HelpLineRecord.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The snap radius of help lines in pixels.
constexpr i16 kHelpLineSnapPixels = 10;
// HelpLineMenu: bit of the mode that suppresses every redraw of the view.
constexpr i16 kHelpLinesNoRedraw = 0x100;
// Cursor mode during a help-line command.
constexpr u8 kHelpLineCursorMode = 132;

// The working table of the help-line commands (read at the start of each).
extern THelpLineTable HelpLines;

void InitHelpLineCommands();

// When help-line snapping is on (StartupSettings.HelpLineSnap): the point
// snaps to the stored table with r = 10 / ViewScaleX; kind 10 when x or y
// moved, otherwise the point is unchanged.
void SnapToHelpLines(TQ2RRecord& point);
// CursorRec in place, the same way.
void SnapCursorRecToHelpLines();
// Help lines shown and snap set, and CursorRec less than 10 pixels from a
// line (in x from a vertical one, in y from a horizontal one).
bool CursorNearHelpLine();
// SnapExtentToHelpLineTable on the stored table with r = 10 / ViewScaleX;
// nothing unless shown and snap are set.
void SnapExtentToHelpLines(TExtent2D& extent);

// One dotted guide line across the view (pattern 0x3333), only when it lies
// within the visible window: copy pen colour 1 placed, ViewBackColor to
// erase, XOR colour 12 while it follows the mouse.
void DrawGuideLine(bool vertical, f32 position, i16 rop, i16 colour);

// The help-line menu for the table (title, eight entries, their states:
// grey while help lines are hidden, except entry 7).
void BuildHelpLineMenu(TMenuList& list, const THelpLineTable& table);

// Commands 1695 (mode 3), 1696 (1), 1697 (2), 1698 (0): HelpLineMenu with
// redraw mode 2.
void HelpLineCommand(i16 mode);
void HelpLineCommand1695();
void HelpLineCommand1696();
void HelpLineCommand1697();
void HelpLineCommand1698();
// Low byte of mode: 0 the menu, 1 new horizontal line, 2 new vertical line,
// 3 move a line; bit 0x100 suppresses redraws. redrawMode goes to the
// view's redraw.
void HelpLineMenu(i16 mode, i16 redrawMode);

// Lets the user place one line: the line follows the cursor (snapped to the
// data points of the snap source) or one typed number gives the position.
// Right button or Esc: the position is restored, false. Moving, Del gives
// -10000 (the line is to be deleted).
bool PlaceHelpLine(f32& position, bool moving, bool vertical);
// A new line by PlaceHelpLine into the working table (1137 when full).
void NewHelpLine(bool vertical);
// The line nearest to the cursor follows the mouse; out of the view (or
// Del) deletes it.
void MoveHelpLine();

}  // namespace quor

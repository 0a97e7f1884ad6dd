// Moving the current block of the text workspace: by the mouse or by typed
// coordinates, absolutely, relatively or along one axis, with the frame and
// the position mark following in XOR and the move shown in the status box.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Move modes: bit 1 x follows the mouse, bit 2 y, bit 4 typed values are
// absolute.
enum : u8 { kMoveAlongX = 1, kMoveAlongY = 2, kMoveRelative = 3, kMoveAbsolute = 7 };

// The list of the four modes (title, captions, keywords, place).
void MoveModeMenu(TMenuList& list);
// Runs it: the mode chosen, 0 when none was.
u8 ChooseMoveMode();

// A move under way: the start point s, the live point p and the point the
// frame was last shown at.
struct TTextMove {
    u8 mode = 0;
    f32 startX = 0, startY = 0;
    f32 x = 0, y = 0;
    f32 shownX = 0, shownY = 0;
};

// The status text of a move (the values against the start point).
std::string MoveDeltaText(const TTextMove& move);
// Moves the frame cache by what p moved since it was last shown and shows
// the move in the status box.
void ShowMoveDelta(TTextMove& move);

// Where the typed text puts the line: false when the move is cancelled (a
// count of numbers the mode does not take). An empty text takes the
// snapped cursor point for the axes of the mode.
bool TypedMoveTarget(u8 mode, const std::string& typed, f32 startX, f32 startY, f32 cursorX, f32 cursorY, f32& x,
                     f32& y);

// Mode 0 asks for the mode first.
void MoveTextLine(u8 mode);

}  // namespace quor

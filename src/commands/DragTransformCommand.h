// The drag transform of the selection: the selection follows the cursor as
// an XOR preview from a reference point (moved, scaled, stretched, sheared
// or turned), a click or typed numbers apply it to VekAR1.TMP. Moves can
// leave a copy behind and repeat while Ctrl is held.
#pragma once

#include <string>

#include "commands/SelectionCopies.h"
#include "platform/Pascal.h"

namespace quor {

// Repeat arguments: one placement; a copy stays behind each time; the first
// placement leaves none, later ones do, and ending without one clears the
// selection.
constexpr u8 kDragOnce = 0, kDragCopy = 1, kDragPlaceThenCopy = 2;
// From this many records on the preview is the extent box only.
constexpr i32 kDragFullPreviewLimit = 6001;

// mode: 1-8, plus 16 for absolute typed positions.
void DragTransform(u8 mode, u8 repeat);

// The drag in progress (also read by tests).
struct TDragState {
    u8 mode = 0;           // low four bits
    u8 fullMode = 0;
    u8 repeat = 0;
    bool ownReference = false;
    bool fullPreview = true;
    TDragFrame frame;
    TExtent2D extent{};
    TQ2RRecord start{}, end{};
    ShortStr text;
    std::vector<TVectorRecord> records;
};
extern TDragState DragState;

// Applies the drag that ended with button state `state` to the selection.
void ApplyDragTransform(u8 state);

}  // namespace quor

// The selection as the user makes it in the view: a click picks a contour,
// a drag of more than 6 pixels selects in a window, Shift adds to the
// selection, F1 takes the whole layer; the select command with Ctrl picks
// in whichever layer holds the nearest segment; a part of the selection is
// put back; and the check every selection-based command runs first.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Flags of InteractiveSelect.
constexpr u8 kSelectCrossing = 1;  // crossing window, pick by nearest point
constexpr u8 kSelectCopy = 4;      // the file keeps the picked objects
constexpr u8 kSelectErase = 8;     // drawn in the background colour, no merge
constexpr u8 kSelectNoUndo = 16;   // no undo level

// Mode bit of SelectNearestAnyLayer: the current layer stays.
constexpr u8 kKeepCurrentLayer = 0x80;

constexpr const char* kHeldSelectionFile = "VekARH0.TMP";
// Drags up to this many pixels are clicks.
constexpr i32 kDragPixels = 6;
// Command codes.
constexpr i16 kCmdSelectAll = 43;
constexpr i16 kCmdDeselectPart = 44;
constexpr i16 kCmdSelectPoint = 411;
constexpr i16 kCmdCut = 414;
constexpr i16 kCmdCopy = 415;
constexpr i16 kCmdPaste = 416;
constexpr i16 kCmdGroup = 417;
constexpr i16 kCmdUngroup = 418;
// Prompt of EnsureSelection.
constexpr u16 kMsgSelectObjects = 82;

// The click-or-drag loop on a vector file.
void InteractiveSelect(const std::string& file, u8 flags);
// Command 411 (current layer file, flags 1): the path-record check, then
// InteractiveSelect; with Ctrl held, SelectNearestAnyLayer(7) instead.
void SelectCommand(const std::string& file, u8 flags);
// Picks (low seven bits: SelectContourAt flags) in the layer whose file
// holds the nearest segment to the cursor; that layer becomes the current
// one unless kKeepCurrentLayer is set.
void SelectNearestAnyLayer(u8 mode);
// Command 44: what the user picks in the selection goes back to the
// current layer.
void DeselectPart();
// A selection to work on: when none is present the user is asked to pick
// one. True when a selection is present and holds records.
bool EnsureSelection();
// The same, after the path-record check of the current layer.
bool EnsureCheckedSelection();

}  // namespace quor

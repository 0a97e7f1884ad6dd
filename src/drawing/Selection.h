// The selection model. Picked objects are not referenced but moved: they
// leave their layer file for the selection file VekAR1.TMP (drawn red) and
// stay there until they are merged back into a layer. Here: emptying the
// selection, merging it into a layer, whole-layer selection and the pen-up
// conversion of a selection. Picking lives in Picking, the commands around
// it in SelectionCommands.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Colour code of selected objects.
constexpr i16 kSelectionColour = 12;
// A write stored fewer records than given.
constexpr u16 kMsgWriteFailed = 8;

// Empties VekAR1.TMP (created with length 0) and clears SelectionPresent.
void ClearSelection();
// Appends a present selection to the file, drawn in the current layer's
// colour, then clears it. When the append fails the file is as it was and
// the selection stays (false; the file error is pending in CamError).
bool MergeSelectionInto(const std::string& file);
// MergeSelectionInto the current layer and its record count refreshed.
bool MergeSelection();
// Command 43: the current layer moves into the selection (drawn red), after
// a present selection; an empty layer gives message 42. The layer is
// emptied only when all of it arrived; otherwise both stay as they were.
bool SelectAll();
// Commands 417 (mode 1) and 418 (mode 0) on a selection file, in place:
// mode 1 makes every contour start but the first a pen-up line (kind 10,
// value -10000), so the file becomes one chain; mode 0 turns every pen-up
// line (kind 10, value -10000 or less) back into a contour start (value 0).
void ConvertPenUpMoves(const std::string& file, u8 mode);

}  // namespace quor

// Command 1400: bends the whole current layer by one of the distortions
// (drawing/LayerDistortion.h) chosen from a list; the result replaces the
// layer.
#pragma once

#include "drawing/LayerDistortion.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kCmdDistortionMenu = 1400;

// Messages: the menu title, its seven entries, the screen's captions and
// field labels.
constexpr u16 kMsgDistortTitle = 1320;
constexpr u16 kMsgDistortFirstEntry = 791;    // .. 797
constexpr u16 kMsgDistortFirstCaption = 393;  // .. 398 by type
constexpr u16 kMsgDistortWidth = 399, kMsgDistortHeight = 400;
constexpr u16 kMsgDistortAxisX = 433, kMsgDistortAxisY = 434, kMsgDistortRadius = 435, kMsgDistortFineness = 436;

// The parameter screen of types 1..6; false when cancelled (Esc or the
// right button).
bool DistortionDialog(TDistortion& d);
// Distorts the current layer (the selection merged first) with an undo
// level; nothing happens (and no undo level) when the screen is cancelled
// or the layer cannot change.
void DistortLayer(i16 type);
// The list of the seven mappings, 32 pixels above the view cursor.
void FillDistortionMenu(TMenuList& list);
// Command 1400: the list of the seven mappings.
void DistortionMenu();

}  // namespace quor

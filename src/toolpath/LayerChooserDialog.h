// The layer chooser: one window over a dimmed screen that lists layers
// 0..LayerCount in two columns, each entry in its layer's colour with its
// number, its tool's name, its record count and its text lines, to pick a
// layer or to tick several. What each mode does is in toolpath/LayerChoice.
#pragma once

#include <array>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "toolpath/LayerChoice.h"

namespace quor {

// Where the chooser puts its parts. Button rectangles end before right and
// bottom (an entry is 280 x 20 pixels).
struct TLayerChoiceLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;  // right - left is the width
    int rows = 0;                                 // entries per column
    int textRows = 0;                             // the text rows reserved, cut to the screen
    std::array<TButtonRec, kMaxLayers> entries{}; // layers 0..layerCount
    std::array<TButtonRec, kMaxLayers> toggles{}; // mode 1: the input toggle beside each entry
    TButtonRec escButton{}, actionButton{};
    TButtonRec confirmArea{};  // spare, not drawn
    TButtonRec textField{};    // mode 7 with 3 text rows or more; else empty
    i16 textColumn = 0, textRow = 0;  // the field's character cells
};
TLayerChoiceLayout LayoutLayerChoice(int mode, int layerCount, int textRows, i16 screenWidth, i16 screenHeight);

// Characters of the text field.
constexpr int kLayerChoiceTextCells = 67;

// Runs the chooser in a mode on the caller's flags. A choice or a confirm
// writes the flags, and the text cut to textMax characters, back; a cancel
// (Esc, the right button, the Esc button, a click outside in mode 2, the
// current layer clicked in a picking mode) leaves both as they were. Mode 1's
// toggles act at once: they are written back however the chooser ends.
// Returns whether a choice was made or confirmed; mode 1 whether a toggle
// was used. The picking modes change CurrentLayer.
// Side effects: CurrentLayer (picking modes, mode 10); RedrawRequest is
// kept for the caller when a redraw was asked while the chooser ran.
bool RunLayerChoice(u8 mode, TLayerChoiceFlags& flags, int textRows, int textMax, ShortStr& text);
bool RunLayerChoiceSimple(u8 mode, TLayerChoiceFlags& flags);

// A layer for a caller's layer variable, shown as the current layer, without
// changing CurrentLayer: true and the chosen layer in the variable; false
// leaves it. A negative value starts at 0.
bool PickLayer(i16& layer);

void InitLayerChooser();

}  // namespace quor

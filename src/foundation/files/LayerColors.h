// The colour code of a drawing layer.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Colour code of the work-area background; 274 (black) is the dark layout.
// Set by the colour layout of the view.
extern i16 ViewBackColor;

// Colour code of layer n on a background of the given colour code.
u8 LayerColorOn(i16 layer, i16 backColor);
// Colour code of layer n on the current background.
inline u8 LayerColor(i16 layer) { return LayerColorOn(layer, ViewBackColor); }

void InitLayerColors();

}  // namespace quor

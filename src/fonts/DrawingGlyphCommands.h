// Glyphs built with the ordinary drawing tools: selected contours of the
// drawing stored as glyphs of the edited font one after another, the
// drawing of the current layer stored and the next glyph put into the
// layer for redrawing (with the same character of a reference font in
// layer 8), and the choice of those two fonts. One font unit is one
// millimetre of the drawing.
#pragma once

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TCommandCode kCmdGraphicToFont = 8989, kCmdNextGlyphInDrawing = 8992, kCmdChooseEditFonts = 8993;
// The layer that shows the reference glyph.
constexpr int kReferenceGlyphLayer = 8;

// Message texts of the commands.
constexpr u16 kMsgGlyphPutAt = 408, kMsgGlyphToTake = 407, kMsgGlyphToolNoData = 9488, kMsgGlyphToolChooseTarget = 9489,
              kMsgGlyphToolChooseChar = 9490, kMsgGlyphToolNothingSelected = 9491, kMsgGlyphToolCancelInput = 9492,
              kMsgGlyphToolChooseOriginal = 9493, kMsgGlyphToolChooseBackground = 9494, kMsgGlyphToolTargetIs = 9495;

void GraphicToFont();
void NextGlyphInDrawing();
void ChooseEditFonts();

}  // namespace quor

// The font editor's glyph commands: the character chooser strip, fetching
// a glyph into the glyph work file and storing it back, and setting a
// glyph's advance and left edge with the mouse.
#pragma once

#include "fonts/FontEditorWorkspace.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgGlyphQuestion = 40, kMsgGlyphAdvancePrompt = 421, kMsgGlyphLeftEdgePrompt = 422;
// The chooser strip's label before the font's file name.
constexpr u16 kMsgGlyphFontLabel = 32655;

// The chooser strip: mode 1 (kChooserFont) shows the loaded font, mode 2
// (kChooserCharSet) the loaded character set. character comes in as the
// default and goes out as the chosen code, 0 when cancelled.
void ChooseCharacter(int mode, TFontEditFont& font, u16& character);

void FetchGlyphForEdit();
bool StoreEditedGlyph();
void EditGlyphAdvance(TFontEditFont& font);
void EditGlyphLeftEdge(TFontEditFont& font);

}  // namespace quor

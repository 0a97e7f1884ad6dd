// The kerning command of the font editor (8986: the gap value, then the
// automatic kerning of the whole font), the kerning the font importers run,
// and the character spacing editor the text workspace opens on Ctrl+B: the
// character at the cursor between its neighbours, its start and end moved
// with two steppers and written back into the font.
#pragma once

#include <string>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgKerningGapTitle = 420;
constexpr u16 kMsgSpacingStart = 2126, kMsgSpacingEnd = 2127, kMsgSpacingApply = 739;
// The spacing preview: its size in pixels and the world box it shows.
constexpr i16 kSpacingPreviewWidth = 350, kSpacingPreviewHeight = 180;
constexpr f32 kSpacingPreviewMaxX = 45, kSpacingPreviewMinY = -3.75f, kSpacingPreviewMaxY = 13;
// The offsets of the spacing editor: limits and step, font units.
constexpr f32 kSpacingOffsetLimit = 20, kSpacingOffsetStep = 0.05f;

// Command 8986 in mode 1: asks for the gap value (0..2.55), kerns the font.
void AskKerningGap(TFontEditFont& font, int mode);
// The class matrix kerning with gap 0.2 for a reference with a name and
// state 1; the count of pairs computed.
int ComputeImportKerning(const TFontEditFont& font);

// The three characters the spacing editor shows for a cursor position
// (1-based; moved onto the text); false for an empty text.
struct TSpacingChars {
    u8 left = 'X', middle = 'X', right = 'X';
    int position = 1;
};
bool SpacingCharacters(const ShortString<100>& text, int position, TSpacingChars& out);
// Writes the offsets into the line's font: the middle glyph moves left by
// start, its advance becomes old - start + end (0..655.35).
void ApplyCharacterSpacing(const TTextLine& line, u8 middle, f32 start, f32 end);
// The menu of the spacing editor beside its preview.
struct TMenuList;
void FillSpacingMenu(TMenuList& list, f32 start, f32 end);
// The spacing editor on a line for the character at the 1-based position.
void EditCharacterSpacing(TTextLine& line, int position);

}  // namespace quor

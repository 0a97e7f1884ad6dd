// Font editor commands that rework a whole font or the direction of glyph
// contours: modifying a font by factor and offset (8995) with the optional
// normalising pass, normalising every glyph to start at x = 0 with its width
// as advance, and the contour direction menu (8979).
#pragma once

#include "fonts/FontEditorWorkspace.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgModifyTitle = 423, kMsgModifyOffset = 425, kMsgModifyFactor = 426, kMsgModifyNormalise = 1101;
// The normalising pass's line labels: the character, its width, the space's width.
constexpr u16 kMsgNormaliseChar = 32656, kMsgNormaliseWidth = 32657, kMsgNormaliseSpace = 32658;
constexpr u16 kMsgDirectionTitle = 1627, kMsgDirectionReverse = 1628, kMsgDirectionGlyph = 1629,
              kMsgDirectionFont = 1630;

// The values of the modify dialog.
struct TModifyFontValues {
    f32 offset = 0;
    f32 factor = 1;
    bool normalise = true;
};

// Rebuilds the loaded font with every glyph scaled (x * factor,
// factor * (y + offset), arc radii * factor); without normalising the
// advances grow with the factor. The class kerning matrix stays, its values
// scaled by the factor. False when writing failed.
bool ScaleFont(const TModifyFontValues& v);
// Command 8995: the dialog, a .BAK copy of the font, scaling, normalising.
void ModifyFont(TFontEditFont& font);
// Every glyph re-encoded with its left edge at x = 0 and its width as
// advance; progress lines from character row `row` on.
void NormaliseFont(int row, TFontEditFont& font);

// Command 8979 and its three entries; the menu for a mouse position.
struct TMenuList;
void FillDirectionMenu(TMenuList& list, i32 mouseX, i32 mouseY);
void DirectionMenu(TFontEditFont& font);
// Checks the glyph work file and reverses the contours that run the wrong
// way; true when it changed.
bool CorrectGlyphDirection(TFontEditFont& font);
void CorrectFontDirection(TFontEditFont& font);

}  // namespace quor

// The character chooser of the font editor's glyph commands, the extent of
// the glyph work file, and the two commands that set a glyph's advance and
// its left edge with the mouse.
#pragma once

#include <string>

#include "fonts/FontEditorWorkspace.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgGlyphQuestion = 40, kMsgGlyphAdvancePrompt = 421, kMsgGlyphLeftEdgePrompt = 422;

// The chooser strip: mode 1 shows the loaded font, mode 2 the loaded
// character set. character comes in as the default and goes out as the
// chosen code, 0 when cancelled.
constexpr int kChooserFont = 1, kChooserCharSet = 2;
void ChooseCharacter(int mode, TFontEditFont& font, u16& character);
// The map line of the chooser for a mode (224 or 100 characters).
std::string ChooserMapLine(int mode);
// One key of the chooser: a plain key of code 32 or more (extended false),
// or an extended key's scan code; the current code moves as the keys say.
void ChooserKey(u8 key, bool extended, u16& current);

// The extent of a glyph vector file; min starts at (900, 900), max at
// (-900, -900).
TExtent2D GlyphFileExtent(const std::string& file = kGlyphWorkFile);
// Subtracts amount from the x of every point record of the glyph work file.
void ShiftGlyphFileX(f32 amount, const std::string& file = kGlyphWorkFile);
// The x values the left edge snaps to: the points of kinds 10, 11, 16, 18
// and the end of every arc, at most 10,000.
std::vector<f32> LeftEdgeSnapCandidates(const std::string& file = kGlyphWorkFile);
// The candidate nearest to x (the first of equal distances); x itself when
// there are none.
f32 NearestSnapCandidate(const std::vector<f32>& candidates, f32 x);
// The advance after moving the left edge to x: never below 0.
f32 AdvanceAfterLeftEdge(f32 oldAdvance, f32 x);

void EditGlyphAdvance(TFontEditFont& font);
void EditGlyphLeftEdge(TFontEditFont& font);

}  // namespace quor

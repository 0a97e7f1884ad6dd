// The glyph metrics of the font editor: the extent of a glyph vector file,
// moving its left edge, the points the edge snaps to, and the keys and map
// line of the character chooser.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The chooser's modes: the loaded font, the loaded character set.
constexpr int kChooserFont = 1, kChooserCharSet = 2;
// The map line of the chooser for a mode (224 or 100 characters).
std::string ChooserMapLine(int mode);
// One key of the chooser: a plain key of code 32 or more (extended false),
// or an extended key's scan code; the current code moves as the keys say.
void ChooserKey(u8 key, bool extended, u16& current);

// The extent of a glyph vector file; min starts at (900, 900), max at
// (-900, -900).
TExtent2D GlyphFileExtent(const std::string& file);
// Subtracts amount from the x of every point record of the glyph work file.
void ShiftGlyphFileX(f32 amount, const std::string& file);
// The x values the left edge snaps to: the points of kinds 10, 11, 16, 18
// and the end of every arc, at most 10,000.
std::vector<f32> LeftEdgeSnapCandidates(const std::string& file);
// The candidate nearest to x (the first of equal distances); x itself when
// there are none.
f32 NearestSnapCandidate(const std::vector<f32>& candidates, f32 x);
// The advance after moving the left edge to x: never below 0.
f32 AdvanceAfterLeftEdge(f32 oldAdvance, f32 x);

}  // namespace quor

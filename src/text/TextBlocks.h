// The live line of the text workspace and the block rule: loading or
// creating line n, growing the store by one line at the current number,
// which lines follow one another as a block, carrying a property through a
// block, and the default line kept in parameter record 38.
#pragma once

#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

// Property codes of CarryLineProperty (fields carried to a block's lines).
enum : u8 {
    kPropDirection = 1,
    kPropCase = 2,
    kPropFont = 3,
    kPropAlignment = 4,
    kPropLayer = 5,
    kPropWidthMode = 8,
    kPropLineGap = 9,
    kPropWidthFactor = 10,
    kPropLineWidth = 11,
    kPropSpacing = 12,
    kPropRadius = 14,
    kPropHeight = 15,
    kPropSlant = 16,
    kPropAngle = 17
};

// Block mode of the text workspace: commands act on the current line's
// block when set.
extern u8 TextBlockMode;

// Loads line n of HS01.TMP into CurrentTextLine (record and extra block)
// when the file reaches the end of its extra block and n is not above the
// count; otherwise a fresh line from the default is written at n's place.
void LoadOrCreateTextLine(i16& n);

// Line b continues line a: both straight, same alignment and direction,
// b within 0.002 mm of where it would be stacked below a.
bool LinesFollow(const TTextLine& a, const TTextLine& b);
// First and last line number of n's block (n alone outside block mode).
void FindTextBlock(int n, bool blockMode, int& first, int& last);

// Copies the fields of a property code from one line into another.
void CopyLineProperty(const TTextLine& from, TTextLine& to, u8 code);
// The store side of ApplyLineProperty: writes the record as line n and
// carries the property through n's block (found by the old positions),
// re-stacking every line of the block after its first. The block found.
void CarryLineProperty(int n, const TTextLine& record, u8 code, bool blockMode, int& first, int& last);

// Whether the store has room for one line more than it holds; shows 2283
// when not.
bool TextStoreHasRoom();
// The current line number past the count: the count becomes that number
// and the line in memory, stacked below itself with an empty text, is
// written. Not past it: the line is loaded. False (nothing changed) when
// the store is full.
bool EnsureTextLine();
// Line 1's settings (position 0, 0, empty text, mode 'T' as 'V') into
// parameter record 38 when they are valid.
void StoreDefaultTextLine();
// The current line number within 1 .. count (at least 1).
void ClampCurrentTextLineNo();
// Writes CurrentTextLine at its number.
bool WriteCurrentTextLine();

void InitTextBlocks();

}  // namespace quor

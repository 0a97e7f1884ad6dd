// Font editor commands on whole characters of the target font: move, copy
// and delete characters, copy characters from another font, shift all
// characters by a number of code positions, and the font's data with its
// name.
#pragma once

#include <string>

#include "fonts/FontEditorWorkspace.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgCharDelete = 310, kMsgCharSameFont = 391, kMsgCharSource = 407, kMsgCharTarget = 408,
              kMsgCharOverwrite = 409, kMsgCharOverwrite2 = 122, kMsgCharFromFont = 411, kMsgCharIntoFont = 412;
constexpr u16 kMsgFontInfoCaption = 428, kMsgFontInfoFile = 429, kMsgFontInfoGap = 431, kMsgFontInfoName = 432;
constexpr u16 kMsgShiftOld = 4096, kMsgShiftOldIs = 4097, kMsgShiftNew = 4098, kMsgShiftNewIs = 4099;
constexpr const char* kShiftListFile = "VerschCharListe.txt";

// The next code after code that has a glyph in the loaded font; 256 when none.
int NextCodeWithGlyph(int code);
// Puts the glyph and advance of source at target in the loaded font; with
// move the source's glyph is emptied (its advance stays). False when a
// write failed.
bool TransferCharacter(int source, int target, bool move);

// Commands 8980 (mode 0 move) and 8981 (mode 1 copy).
void MoveCopyCharacters(int mode, TFontEditFont& font);
// Command 8982.
void DeleteCharacters(TFontEditFont& font);
// Command 8983.
void CopyCharactersFromFont(TFontEditFont& font);
// Command 8990 and its two steps.
void ShiftAllCharacters(TFontEditFont& font);
// The source code of target t for a shift (wrapped into 32..255).
int ShiftSource(int t, int shift);
// The text of the shift list (CR LF lines) and writing it.
std::string ShiftListText(int shift);
void WriteShiftList(int shift);
// Rebuilds the loaded font with every glyph and advance moved by shift
// codes; false (the font unchanged) when the write failed.
bool ApplyCharacterShift(int shift);
// Command 8987.
void FontInfoDialog(TFontEditFont& font);

}  // namespace quor

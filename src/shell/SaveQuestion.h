// The question before work data are thrown away (a new drawing, clearing
// chosen parts, quitting): save, delete or cancel; then the parts the
// answer allows are cleared. Also the commands that empty or blank the
// text store after a question.
#pragma once

#include <string>

#include "drawing/ClearWorkData.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kNewDrawingCommand = 38, kClearPartsCommand = 39, kDeleteAllTextsCommand = 7938;
constexpr i16 kMsgSaveFirst = 40, kMsgDrawingKind = 738, kMsgTextsKind = 2885, kMsgReliefKind = 697;
constexpr i16 kMsgSaveRelief = 1042, kMsgClearWhich = 1457, kMsgDeleteTexts = 3307, kMsgBlankTexts = 3308,
              kMsgGoOn = 1019;

// Answers: 1 save, 2 delete (or nothing needed asking), 3 or 0 cancel.
// mode 0 new drawing, 1 choose what to clear, -1 quitting; flags bit 1 a
// yes/no question, the rest 1 for the layout-limits dialog after clearing.
u16 SaveQuestion(i8 mode, u8 flags);
// The question on the kinds text: 1 save, 2 delete, 3 or 0 cancel.
u16 AskSaveOrDelete(const std::string& kinds, bool yesNo);
// On quitting: asks to save the relief; true when it was saved. True in
// every other mode.
bool AskSaveRelief(i8 mode);
// The kinds to clear; 0 when none is left or the choice was cancelled.
TClearParts ChooseDataToClear(i8 mode);
// Clears the parts (nothing when there are none).
void ApplyClear(TClearParts parts, u8 flags);
bool HelpLinesPresent();
// Command 7938: empties the text store after a question.
void DeleteAllTexts();
// The text workspace's blanking of every text line, after a question.
void BlankAllTextsAsked();

// The parts of the kinds text: bit 0 drawing, 1 texts, 2 relief.
std::string SaveKindsText(int present);

}  // namespace quor

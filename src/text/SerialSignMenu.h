// The serial-sign menu and its dialogs: the job's settings, the markers,
// the text list (edit, import from a table, preview), the generation loop
// that offers to shrink too-wide lines, and the guided command 36 from a
// new drawing to the NC output.
#pragma once

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "text/SerialSigns.h"

namespace quor {

constexpr i16 kMsgSerialDialogTitle = 1176, kMsgSerialMenuTitle = 1202, kMsgSerialCapacity = 2846,
              kMsgSerialStoreQuestion = 4707, kMsgSerialListNotWritten = 4708;

// The settings window: screen pixels from the top left corner, rows of 16
// pixels (2..28 the fields, 30 the grid capacity), values from cell 31.
constexpr i16 kSerialDialogWidth = 336, kSerialDialogHeight = 511;
constexpr int kSerialWinLastRow = 28, kSerialWinCapacityRow = 30;
constexpr i32 kSerialWinValueColumn = 31;

// Edits p in place; false (p restored) on Esc; on acceptance the grid
// preview runs.
bool SerialSignDialog(TSerialSignParams& p);
void PreviewSerialSignGrid(const TSerialSignParams& p);
void PickSignBorderKind(TSerialSignParams& p);
void ChooseFillDirection(TSerialSignParams& p);
void SignMarkerDialog(TSerialSignParams& p);
void EditSerialText();
// Rewrites SERTXT.TXT with every TAB-separated field on a line of its own;
// the old list stays when the new one cannot be written.
bool ImportSerialTextFromTable();
void ShowSerialTextPreview();
// Runs, offers to shrink too-wide lines or change the settings, repeats.
// True when the menu should close.
bool RunSerialSignGeneration(TSerialSignParams& p, int mode, bool& changed);
// The menu's list (entries 1-6) with its picture and help lines.
TMenuList SerialSignMenuList(const ShortString<39>* helpLines);
void SerialSignMenu();
// Command 36.
void NewSerialSignJob();

}  // namespace quor

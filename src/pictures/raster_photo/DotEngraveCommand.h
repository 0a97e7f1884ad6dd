// The dot engraving as commands: the dither picture of the raster-photo
// workspace (1793, DitherDotsCommand) and the machine variant of the main
// loop (1792, MachineDotsRun: picture, size, dots, NC program), each with
// its settings menu (DotDialog).
#pragma once

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kDitherDotsCommand = 1793, kMachineDotsCommand = 1792;
// Results of the dialog.
constexpr i16 kDotDialogOpen = 0, kDotDialogConfirmed = 2, kDotDialogCancelled = 3;
// The NC dialect of the machine variant ("WinPC-NC / PC-NC").
constexpr i16 kMachineDotsDialect = 58;
// What the machine variant stores in the first two reals of record 14: the
// dialect's "no fixed origin".
constexpr f32 kMachineDotsNoOrigin = -9999.999f;

// True when the dialog was confirmed (the dots are then written unless the
// tool check fails); false without a usable working relief (text 42).
bool DitherDotsCommand();
// Command 1792 after its screen set-up: picture chosen and sized, dialog,
// dots and NC program.
void MachineDotsRun();
// The WLayer files into VekAR1.TMP and, answered yes, the NC program.
void MachineDotsOutput();
// Variant 0 the dither picture, 1 the machine; result 2 confirmed (record
// 27 stored), 3 cancelled.
void DotDialog(u8 variant, i16& result);
// The menu as shown (run with RunMenuListEx(list, 21, -1, 0, 2)).
void BuildDotMenu(TMenuList& list, u8 variant, i16 toolSlot, i16 dotOrder, u8 invert);
constexpr i16 kDotMenuDown = 160;

// Texts: the menu titles, the two orders, the note before the NC question.
// 687 and 2214 hold other commands' texts (path kind, a volume note).
constexpr i16 kMsgDotTool = 501, kMsgDotInvert = 3929, kMsgDotHelp = 1154, kMsgDotOk = 2040,
              kMsgDotNcQuestion = 3926, kMsgDotOrder = 14201, kMsgDotsWritten = 14203, kMsgDotTitleDither = 14207,
              kMsgDotTitleMachine = 14208, kMsgDotRows = 14209, kMsgDotColumns = 14210;

}  // namespace quor

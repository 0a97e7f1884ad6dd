// The sign-set file menu: choosing a .SLA file in the sign-set folder,
// reading it into the sign-set state (with the sign's lines laid out and
// previewed), and saving the single sign, the table sign or the plate.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "text/SignSetFiles.h"

namespace quor {

constexpr i16 kMsgSignFileMenuTitle = 3816, kMsgSignFileOpen = 3817, kMsgSignFileSaveS = 3818,
              kMsgSignFileSaveK = 3819, kMsgSignFileSaveM = 3820, kMsgSignNoTable = 42;

// The file dialog in the folder of parameter record 73 (mode 0 open, 1
// save); the chosen name or empty. The chosen file's folder goes back into
// the record.
std::string SelectSignSetFile(u8 mode);
// Chooses and reads a file; the layout flags of its kind, or the flags
// given when nothing was read (no file chosen, or a file refused with a
// message).
TSignLayoutFlags ReadSignSetFile(TSignLayoutFlags flags);
void SignSetWriteS();
void SignSetWriteK();
void SignSetWriteM();
// The menu's list for the layout flags: at the right screen edge, 48 pixels
// above the mouse pointer; open always, each save with its flag.
TMenuList SignSetFileMenuList(TSignLayoutFlags flags);
// The menu on the caller's layout flags, which a read replaces.
void SignSetFileMenu(TSignLayoutFlags& flags);

}  // namespace quor

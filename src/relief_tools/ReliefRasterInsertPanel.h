// The screen half of placing relief files: the choice of a relief file
// (the folder remembered in parameter record 13) and the info panel with a
// preview of the form and its size in millimetres.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefFileCommands.h"

namespace quor {

// The folder of the last chosen relief file is kept in kReliefFolderRecord.
// .QRP / .QRL in the file dialog.
constexpr u8 kReliefFileKind = 13;

// name := the chosen .QRP or .QRL file (empty when the user cancels); its
// folder is written back to record 13.
void ChooseReliefFile(std::string& name, i32 maxLength);
// The panel left, top, right, bottom: a raised face captioned with the
// caption name without folder and extension, the preview of the file (a
// .QRP unpacked into RELAR2.TMR first) and "w mm x h mm" right-aligned at
// its top. Nothing for an empty file name.
void ShowReliefFileInfo(i32 left, i32 top, i32 right, i32 bottom, const std::string& caption,
                        const std::string& fileName);
// The size text of the panel.
std::string ReliefFileSizeText(const std::string& fileName);

}  // namespace quor

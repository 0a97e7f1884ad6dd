// The user's picture store: every picture of a chosen folder packed into
// the picture archive TKSBild.DAT in that folder.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The toolkit's file selection: the user picks a file starting in folder
// (kind 0 with the extension as its pattern, mode 0 to open); name receives
// its full path, empty when none was chosen. Starts as its stand-in and is
// filled by the program's wiring.
using SelectFileProc = void (*)(const std::string& folder, const std::string& extension, u8 kind, u8 mode,
                                std::string& name);
extern SelectFileProc SelectFileHook;

// Asks for any file of a folder and packs the folder's pictures into its
// TKSBild.DAT; without a choice nothing happens.
void BuildPictureArchive();

}  // namespace quor

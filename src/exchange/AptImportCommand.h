// Import command 3028: an APT cutter-location file chosen and appended to
// the target work file as one path block (AptImport.h).
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kAptFolderRecord = 50;  // the import folder (256 bytes)

// Nothing happens when no file is chosen. An empty target is the current
// layer's file.
void ImportApt(const std::string& target);

// Reads the file and appends its path block to the target, drawing the path
// and the tool and comment lines in the view. The target changes only when
// the whole block was written: Esc leaves it as it was, and so does a failed
// write (with message 8). False in both cases and when the file cannot be
// read. A file without its end statement keeps its block, shows the cut-file
// notice with its last line and answers false.
bool ReadAptFile(const std::string& aptFile, const std::string& target);

}  // namespace quor

// What a crash-safe save needs beyond the Pascal runtime: flushing a file to
// the disk, a second name for a file, and replacing a file by another in one
// step. Failures leave their I/O result pending, as the runtime does.
#pragma once

#include <string_view>

#include "platform/PascalFile.h"

namespace quor::sys {

// Flushes an open file's data to the disk.
void SyncFile(TFile& f);
// Makes newName a second name of the existing file (a hard link).
void LinkFile(std::string_view existing, std::string_view newName);
// Renames from to to, replacing an existing to in one step, and flushes
// the directory (unless flushDirectory is false: work files that need not
// survive a power cut).
void ReplaceFile(std::string_view from, std::string_view to, bool flushDirectory = true);

}  // namespace quor::sys

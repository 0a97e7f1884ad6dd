// What a crash-safe save needs beyond the Pascal runtime: flushing a file to
// the disk, a second name for a file, replacing a file by another in one
// step, and the save beside a file. Failures leave their I/O result pending,
// as the runtime does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/PascalFile.h"

namespace quor::sys {

// Flushes an open file's data to the disk.
void SyncFile(TFile& f);
// Makes newName a second name of the existing file (a hard link).
void LinkFile(std::string_view existing, std::string_view newName);
// Renames from to to, replacing an existing to in one step, and flushes
// the directory (unless flushDirectory is false: work files that need not
// survive a power cut). The fault seam fails it as a rename of from.
void ReplaceFile(std::string_view from, std::string_view to, bool flushDirectory = true);

// The save beside a file. A save never opens, cuts or erases the file it
// replaces: it writes the beside-file (BesideName, the name with ".part"
// added) and ends with PlaceBeside, which renames a whole beside-file over
// the name and removes any other. A kill at any moment leaves the old file
// or the new one under the name; the beside-file a killed save left is
// written over by the next save to the same name and put in place or
// removed with it (and the start removes those of the program's own
// folders: ClearBesideFiles).
std::string BesideName(std::string_view name);
// Ends a save beside name (system form). whole: the beside-file holds all
// of the new file; its data is flushed to the disk, it is renamed over
// name and the folder is flushed (durable false skips both flushes: work
// files that need not survive a power cut). Otherwise, and when a step
// fails, the beside-file is removed and name keeps what it held. True when
// name holds the new file; a failed step leaves its I/O result pending.
// The fault seam fails the rename as ReplaceFile's and the removal as an
// erase of the beside-file (which then stays).
bool PlaceBeside(std::string_view name, bool whole, bool durable = true);
// The same for a path of the operating system (UTF-8), for writers outside
// the runtime: 0 when the path holds the new file, else the errno of the
// failed step (-1 when whole was false).
int PlaceBesideAt(const std::string& osPath, bool whole, bool durable = true);
// Removes the beside-files in folder (system form, with its trailing
// backslash) whose file they were written for, their name without ".part",
// is one own accepts: the beside-files saves the program was killed in
// left there. Only plain files are removed. Answers how many went.
int ClearBesideFiles(std::string_view folder, const std::function<bool(std::string_view name)>& own);

}  // namespace quor::sys

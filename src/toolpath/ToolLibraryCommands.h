// The commands around tool libraries and the tools of path files: saving
// and loading .WZB libraries, editing the tools of a path file's headers in
// place, taking a layer's path tool into its slot, sorting path blocks.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "toolpath/ToolTable.h"

namespace quor {

// Command 3095: the stored table into a library.
void SaveToolLibrary();
// Command 3096: a library over the stored table.
void LoadToolLibrary();
// The tool dialog's buttons: the same on the dialog's own table. False
// when nothing was saved or loaded.
bool SaveToolLibraryFrom(const TToolTable& table);
bool LoadToolLibraryInto(TToolTable& table);

// Command 3099 and other callers: the tools of all path headers of a file.
void EditPathFileTools(const std::string& fileName);
// Command 945: the path tools of the current layer file when it has path
// headers, else the tool table.
void ToolCommand();
// Command 946: the tool of the current layer's paths into its slot.
void AdoptPathToolCommand();

// The criterion menu: result 1..15, negative when cancelled; the second
// form (forSortCommand) has an option switch at 14 and adds 256 to the
// result while it is on.
void ChooseToolSortCriterion(i16& result, bool forSortCommand);
void SortPathBlocksCommand(const std::string& fileName);

}  // namespace quor

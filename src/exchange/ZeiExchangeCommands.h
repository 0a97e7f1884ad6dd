// Drawings and projects exchanged as .ZEI character sets. A drawing goes
// out as the character "A" of one or more numbered files (base name cut to
// 6 characters, then 01, 02 ...); a project as one group of such files per
// path block, the group marked by a code letter or digit after the base
// name (cut to 5). The imports read one chosen character into the current
// layer, or the groups S, A, 5, 4, 3, 2, 1 of a project as path blocks.
//
// Commands 3101 (drawing out), 3127 (project out), 3002 (character in) and
// 3003 (project in).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kZeiDrawingExportCommand = 3101, kZeiProjectExportCommand = 3127;
constexpr i16 kZeiCharacterImportCommand = 3002, kZeiProjectImportCommand = 3003;
constexpr const char* kZeiExtension = ".ZEI";
constexpr const char* kZeiImportGroups = "SA54321";  // read in this order
constexpr u16 kMsgZeiProjectName = 2;                // a name outside the pattern
constexpr int kZeiHeaderRecords = 12;

// The group code of a layer: 0-8 "1"-"9", 9 "0", 10 "A", 11 "S", 12-28
// "B"-"R", 29-34 "T"-"Y", above "Z".
char ZeiLayerCode(int layer);

// The tool of the imported path blocks ("ZEI Projekt"), in the colour of
// the current layer.
TToolRecord ZeiProjectTool();

// The 12 header records of an imported group on layer n; extent, count
// and largest z as the caller fills them in.
std::array<TVectorRecord, kZeiHeaderRecords> ZeiGroupHeader(const TToolRecord& tool, int n);

// The .ZEI choice: export (save dialog in the export folder; an existing
// file of the chosen name is erased) or import (open dialog in the import
// folder). Empty when cancelled.
void ChooseZeiFile(std::string& name, bool exportFile);

// base: the chosen name without its extension, the part after the last
// ":" or "\" cut to length characters.
std::string ZeiBaseName(const std::string& chosen, std::size_t length);

bool ExportZeiDrawing(const std::string& jobFile);
bool ExportZeiProject(const std::string& jobFile);
void ImportZeiCharacter(const std::string& target);
void ImportZeiProject(const std::string& target);

// The project import of the set the chosen file belongs to; false (with
// message 2) when its name is outside the pattern.
bool ReadZeiProject(const std::string& chosen, const std::string& target);

}  // namespace quor

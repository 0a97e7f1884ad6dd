// Command 2903: the menu of the process scripts. A new script, the import
// of a binary process file as one script per process, LOAD lines added
// for part files, a script edited in the text editor, a script run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgScriptNewPrompt = 2989, kMsgScriptChoosePrompt = 2990, kMsgScriptLoadPrompt = 2991;
constexpr i16 kMsgScriptEditPrompt = 2993, kMsgScriptMenuExplain = 2994, kMsgScriptMenuTitle = 2997;
constexpr i16 kMsgScriptMenuFirst = 2998;  // entries 2998..3002
constexpr i16 kMsgScriptImportTitle = 1449, kMsgScriptImportConvert = 1447, kMsgScriptImportLayout = 1448;
constexpr i16 kMsgScriptChooseAbl = 3003, kMsgScriptAblTooLarge = 2987;

constexpr TCommandCode kProcessScriptCommand = 2903;
// Entries of the menu that stand in the menus as commands of their own.
constexpr TCommandCode kCmdScriptEdit = 2900, kCmdScriptRun = 2910, kCmdScriptAddLoadLines = 2920,
                       kCmdScriptImportSettings = 2911, kCmdScriptHelp = 2902;
constexpr int kScriptEntryAddLoadLines = 3, kScriptEntryEdit = 4, kScriptEntryRun = 5;

constexpr int kScriptFolderRecord = 50, kScriptPartFolderRecord = 9, kScriptOptionsRecord = 21;

// The file chosen (empty when cancelled); the folder is remembered.
void ChooseScriptFile(bool save, std::string& name);
void ChooseScriptForEdit(std::string& name);
void EditScriptFile(const std::string& name);
void NewScriptFile();
// LOAD lines for chosen part files added to a chosen script (its name).
void AddLoadLines(std::string& script);
void ImportSettingsDialog();
// Reads a process file whole and writes its scripts; false (with a
// message) when the file is larger than any offset of it can reach.
bool ImportAblBytesFrom(const std::string& file);
void ImportAblFile();
// The menu of command 2903 as it opens after a click at (x, y).
TMenuList ProcessScriptMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines);
void ProcessScriptCommand();
// Entry 1..5 of that menu, once.
void RunProcessScriptEntry(int entry);
// 2920 entry 3 (LOAD lines, then the editor), 2900 entry 4 (the editor),
// 2910 entry 5 (the run); 0 for any other code.
int ProcessScriptEntryOf(TCommandCode code);
// The entry of the command in CurrentCommand; the view redrawn after.
void ProcessScriptEntryCommand();

}  // namespace quor

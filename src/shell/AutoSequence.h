// Auto-sequence scripts (.AST): lines "%KEYWORD args" run machining and
// export steps unattended, with a simple counted loop (SETNUM, REPEAT,
// UNTIL). Command 7911 shows a script or runs one.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kAutoSequenceCommand = 7911;
constexpr i16 kMsgScriptMissing = 49, kMsgExportNameMissing = 3236;
constexpr i16 kMsgAstLine1 = 3237;                       // ..3239
constexpr i16 kMsgAstStepMissing = 9000, kMsgAstUntilWithoutRepeat = 9001;
constexpr i16 kMsgAstTitle = 9002, kMsgAstShow = 9003, kMsgAstRun = 9004;
constexpr int kAstFolderRecord = 67;
constexpr const char* kAstSourceFile = "VekAR1.TMP";

void InitAutoSequence();

void AutoSequenceCommand();
// The chosen script's name, or empty; its folder goes back to record 67.
std::string ChooseAstFile();
void RunAutoSequence(const std::string& file);

// Within a run: one keyword with the current line's arguments.
void ExecuteAstKeyword(const std::string& keyword);
std::string NextAstWord();
i32 NextAstNumber();
void AstExportIso(i16 dialect);

// The loop counter of the run in progress (or of the last run).
i32 AstLoopCounter();

}  // namespace quor

// Tool words of the NC output: the tool call of each dialect (plain T words,
// TOOL CALL blocks, named tools, the lathe turret code, multi-spindle drill
// heads), the word naming the next path block's tool, the tool-change M
// word, and three line writers: the tool data variables, the
// tool-measuring line and the numbered condition lines. Words are texts
// without line end for the block writers; the line writers write through
// WriteNcLine.
#pragma once

#include <string>

#include "nc/NcContext.h"

namespace quor {

// Message texts of the note on an unnamed tool (dialects 36 and 51).
constexpr i16 kMsgNcToolNameLabel = 542;
constexpr i16 kMsgNcToolNameNote = 2610;

// The slot of JobTools that the path block being written reads:
// HeaderCount capped at the last slot, and -1 when that is no filled slot
// (below 0 or not below JobToolCount). Every word that reads the job's
// tool table, or names a slot, goes through it and writes nothing for -1.
i32 NcJobToolSlot(const TNcExportContext& ctx);

// The tool call for CurrentTool in the dialect's syntax. Raises the
// tool-call numbering flag first and sets CutLength last to the length the
// tool has cut so far in this export (0 the first time); dialect 12
// raises ToolCallFlag, the drill-head dialects keep DrillHead, the named
// tool dialects show their note on an unnamed tool once per run.
std::string NcToolCallWord(TNcExportContext& ctx);

// "T" and the station of the next path block's tool (the first block's
// after the last) in the dialects that name it; empty in the others.
// Raises the tool-call numbering flag and sets CutLength as the tool call
// does, in every dialect.
std::string NcNextToolWord(TNcExportContext& ctx);

// The tool-change M word with its leading blank, by the ToolChangeCode of
// the dialect's option block; a code outside 1..4 gives no word.
std::string NcToolChangeWord(const TNcExportContext& ctx);

// When the current slot's tool is the tool in the spindle: "//" and the
// five "$Tool..." / "$ZTIEFE=" variable lines of its geometry.
void NcToolVariableLines(TNcExportContext& ctx);

// "G188 G79", with "F" and the G188Feed in mm/min in front when that feed
// is above 0.01 m/min.
void NcG188Line(TNcExportContext& ctx);

// Counts UseCounter up and writes "if $nutze", the count and "==1".
void NcUseCounterLine(TNcExportContext& ctx);

}  // namespace quor

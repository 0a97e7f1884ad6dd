// The small writers of the NC program head that the title and start blocks
// share: the cutting-data comment of the job's tools, the cylinder comment,
// the user's four header lines, the workpiece path lines, the dialect's
// quoted name, an upper-case line, the first tool call and the approach of
// the start block, and the copy of a user snippet file into the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "nc/NcContext.h"

namespace quor {

// Message texts: the cylinder diameter label, the header-lines dialog.
constexpr i16 kMsgNcCylinderDiameter = 222;
constexpr i16 kMsgNcHeaderLines = 2521;

// True when both start coordinates of the settings are set (above -9999).
bool NcStartPositionSet(const TNcExportContext& ctx);

// Copies a text file into the program, each line through WriteNcLine (a
// line of more than 255 characters is cut, empty lines are dropped). A
// missing file writes nothing; open and read failures set CamError.
void WriteNcSnippetFile(std::string_view fileName, TNcExportContext& ctx);

// The first tool call of the start block: CurrentTool := FirstToolNumber
// (16 bits, unsigned), SpindleSpeed := FirstSpindleSpeed; the line tool
// call + a + spindle word + b; CoolantPending := 1.
void WriteStartToolLine(std::string_view a, std::string_view b, TNcExportContext& ctx);

// The approach to the start: a line made of the approach point. With the
// start position set it is the start position and LastWritten stays;
// otherwise it is the job's first move, and LastWritten x and y take it,
// rounded to the dialect's resolution, after the line is written. The
// line maker gets the point's coordinates.
using TNcApproachLine = std::function<std::string(f64 x, f64 y)>;
void WriteStartApproach(const TNcApproachLine& line, TNcExportContext& ctx);
// The same line, always to the job's first move.
void WriteFirstMoveApproach(const TNcApproachLine& line, TNcExportContext& ctx);

// The approach block: mode 0 "G0 X" x " Y" y as WriteStartApproach writes
// it; mode 1 "G0 Z" and the safety height before it, mode 2 after it.
void WriteStartPosition(int mode, TNcExportContext& ctx);

// A standing mould's program (NcMultiAxisWords 3) with its park point as
// the start position. Its work stands beside the tool: Z runs along the
// work's face, and the one way off the work is X. So the start block's
// first move, whatever the dialect, goes out in X to the start X alone:
// the lift line before the first rapid becomes that move in the lift's own
// words, and a start block that approaches first gets it before the
// approach (the block notation applies the rule, see NcBlockNotation.h).
bool NcStandingMouldStart(const TNcExportContext& ctx);
// The dialect's X word of the start X (its letter and factor), no blank.
std::string NcStartXWord(const TNcExportContext& ctx);

// The name of the dialect being written, without trailing blanks, in
// double quotes, followed by two blanks.
std::string NcDialectNameQuoted(const TNcExportContext& ctx);

// One line per tool of the job: prefix, "T" station, the tool's geometry,
// its name, suffix; numbered through WriteNcLine or raw with CR LF. Trims
// the names in JobTools in place. The dialects with tool variables (when
// their option says so) add three variable lines per tool.
void WriteToolDataComment(std::string_view prefix, std::string_view suffix, bool numbered, TNcExportContext& ctx);

// Message 222 and the cylinder diameter (width 8, three decimals).
std::string NcCylinderDiameterText(const TNcExportContext& ctx);

// With rotary output on (and always in the dialect that asks for it): one
// raw line prefix, message 222, the cylinder diameter, suffix.
void WriteDiameterComment(std::string_view prefix, std::string_view suffix, TNcExportContext& ctx);

// The four header lines of record 56, as the user edits them
// (NcWriterServices.editHeaderLines, captioned with the dialect's name):
// each one that is not empty becomes a raw line.
void WriteNcNoteLines(TNcExportContext& ctx);

// Two raw lines naming the NC file for a workpiece folder:
// "%_N_" name "_" extension, ";$PATH=/_N_WKS_DIR/_N_" folder "_WPD".
void WriteWorkpiecePathHeader(TNcExportContext& ctx);

// The text in upper case, umlauts included, as a numbered line.
void WriteUpperCaseLine(std::string_view text, TNcExportContext& ctx);

}  // namespace quor

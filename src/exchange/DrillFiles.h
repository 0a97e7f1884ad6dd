// Drill files of PCB programs read into vector records: every hole becomes a
// point (a move-to and a line-to at its position, value 0) and every tool
// change a layer-switch record (kind 128, x the layer), so that the holes of
// tool n land on layer n - 1 when the records are distributed to the layers.
//
// Two dialects:
// - the fixed-digit drill file (".NCD"): coordinates of three integer and up
//   to four decimal digits without a point, in mm (a coordinate written with
//   a decimal point is read as written);
// - Excellon: a unit line (METRIC or INCH, with LZ or TZ and an optional
//   digit format such as 000.000), integer or decimal coordinates.
// A file holding Gerber statements (%FS, %AD, G36, D01-D03 after a
// coordinate, ...) is an image, not a drill file: the readers refuse it.
// In both, tool lines count only after a line beginning with "%", a
// coordinate keeps its value until a later line gives it again, and a line
// with an unreadable coordinate (no digits after the letter, or a value no
// 32-bit float holds) gives no hole and changes nothing.
//
// The commands (import 3009 and 3023) are in DrillImportCommands.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kGerberDrillCommand = 3009;
constexpr i16 kExcellonCommand = 3023;
constexpr const char* kDrillExtension = ".NCD";
// The file kind of the drill dialogs: .DRL, .XLN, .TXT and .NCD.
constexpr u8 kDrillFileKind = 29;
constexpr u16 kMsgDrillGerber = 6890;  // "a Gerber image, not a drill file"
constexpr int kDrillLineMax = 255;  // characters of a line that are read
constexpr u8 kDrillLayerSwitch = 128;

struct TDrillRead {
    // Layer switches and hole points in file order.
    std::vector<TVectorRecord> records;
    i32 holes = 0;
    i32 skippedLines = 0;  // lines with a coordinate that does not read
    bool gerber = false;   // a Gerber image: nothing was read
    // The program end was read (Excellon M30 or M00, the fixed-digit file's
    // M02 or M30): without it the file is cut short. Lines counts every line.
    bool ended = false;
    i32 lines = 0;
};

// True for a line that only a Gerber image holds.
bool IsGerberLine(std::string_view line);

// The coordinate of a fixed-digit run s (the digits and points after the
// letter and its sign): the first three characters are the integer part,
// up to four further characters the fraction (k characters mean 10^-k); a
// part that holds a "." or an empty fraction gives 0.
f64 GerberDigitsValue(std::string_view s);

// A fixed-digit drill file. The records start with a switch to layer 0
// (holes before any tool line go there, whatever the current layer); tool t
// switches to layer t - 1 (0 for t = 0), at most layerCount. Lines that
// begin with "X" or "Y" are holes.
void ReadGerberDrillText(std::string_view text, int layerCount, TDrillRead& out);

// An Excellon drill file. Holes before the first tool change stay on the
// layer the records are distributed from (the current one); tool t >= 1
// switches to layer t - 1, at most layerCount; T0 changes nothing.
void ReadExcellonText(std::string_view text, int layerCount, TDrillRead& out);

}  // namespace quor

// Reading DIN/ISO (G-code) programs back into vector records: rapid moves,
// straight moves and circular arcs, in 2D as a drawing contour or in 3D as
// points with depths and tool blocks. The reader takes any text: words it
// does not know are skipped, a number that does not convert stops it.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// TDinIsoImportOptions: byte 31 of parameter record 0.
constexpr u8 kDinIsoCentreMask = 3;   // 1 automatic, 2 incremental, 3 or 0 absolute
constexpr u8 kDinIsoCentreAuto = 1;
constexpr u8 kDinIsoCentreIncremental = 2;
constexpr u8 kDinIsoCentreAbsolute = 3;
constexpr u8 kDinIso3D = 4;
constexpr u8 kDinIsoKeepHeaders = 8;
constexpr u8 kDinIsoInch = 16;
constexpr u8 kDinIsoRapidPoints = 32;
using TDinIsoImportOptions = u8;
constexpr i32 kDinIsoOptionsAt = 31;

// ImportDinIsoProgram call flags.
constexpr u8 kDinIsoAppend = 1;      // through VekAR3.TMP, appended to the destination
constexpr u8 kDinIsoNoDialog = 2;    // options 5, no dialog
constexpr u8 kDinIsoNoDepthAsk = 16; // no question about shifting the depths

constexpr u16 kMsgDinIsoNumberError = 58;
constexpr u16 kMsgDinIsoWriteError = 8;
constexpr u16 kMsgDinIsoReading = 663;
constexpr u16 kMsgDinIsoDialogTitle = 676;
constexpr u16 kMsgDinIsoCentreMode = 674;
constexpr u16 kMsgDinIso3D = 675;
constexpr u16 kMsgDinIsoKeepHeaders = 2034;
constexpr u16 kMsgDinIsoCentreAuto = 2671;
constexpr u16 kMsgDinIsoCentreRelative = 337;
constexpr u16 kMsgDinIsoCentreAbsolute = 336;
constexpr u16 kMsgDinIsoMetric = 2698;
constexpr u16 kMsgDinIsoRapidAsMoves = 4255;
constexpr u16 kMsgDinIsoKQuestion = 2323;
constexpr u16 kMsgDinIsoContinue = 15;
constexpr u16 kMsgDinIsoNothing1 = 1451;
constexpr u16 kMsgDinIsoNothing2 = 1452;
constexpr u16 kMsgDinIsoMixed1 = 2694;
constexpr u16 kMsgDinIsoMixed4 = 2697;
constexpr u16 kMsgDinIsoLongChords = 2693;

enum class DinIsoAbort : u8 { None, NumberError, WriteError, Stopped };

// What the reader needs of its caller: the K question (false stops the
// import), the tool block header of a tool change in 3D (12 records), and
// a per-line poll (bytes read so far; true stops reading like Esc).
struct TDinIsoReadHooks {
    std::function<bool()> askK;
    std::function<void(u16 tool, f32 feed, f32 speed, std::vector<TVectorRecord>& header)> toolHeader;
    std::function<bool(i64 bytesRead)> poll;
};

struct TDinIsoReadResult {
    std::vector<TVectorRecord> records;
    DinIsoAbort abort = DinIsoAbort::None;
    bool anyMotion = false;     // a straight move or an arc was written
    f64 highestZ = 0.0;         // of straight moves, program units
    i32 countIncremental = 0;   // automatic centre reading
    i32 countAbsolute = 0;
    i32 longChords = 0;         // R arcs too short for their chord, written as lines
    // The program's end was read (M2, M02, M30, the subprogram ends M17 and
    // M99, "END PGM", PROGEND, or a "%" line after the first line that holds
    // a word): without it the program is cut short. Lines counts the lines.
    bool programEnd = false;
    i64 lines = 0;
};

// Reads the program text with the options (TDinIsoImportOptions bits).
TDinIsoReadResult ReadDinIsoProgram(std::istream& in, u8 options, const TDinIsoReadHooks& hooks);

// The 2D clean-up of an imported record list: only the last of consecutive
// move-tos survives, a first line-to within 0.001 of its move-to is dropped
// unless it is a contour's only segment, layer markers (128) are dropped and
// a move-to at the end is dropped.
void CleanupImportedMoves(std::vector<TVectorRecord>& records);

// The options dialog (title 676, five fields); false when cancelled. The
// options byte in parameter record 0 is written back either way.
bool DinIsoImportDialog();

// Imports the program into the destination vector file (see the flags).
// False when nothing was written to the destination.
bool ImportDinIsoProgram(const std::string& program, const std::string& destination, u8 flags);

// Command 3027: chooses the program (import folder in record 50) and
// appends its moves to the target layer file.
void ImportDinIsoCommand(const std::string& target);

}  // namespace quor

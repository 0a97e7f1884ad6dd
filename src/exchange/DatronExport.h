// The DATRON program writer: a prepared job (13-byte vector records) written
// as a ".MCR" milling program for DATRON controllers. The program starts
// with a header comment, the list of the tools used and the workpiece
// definition ("wdef"), then rapid ("Axyz 1,") and feed ("Axyz 0,") moves in
// absolute coordinates with Z = 0 at the material surface, circles
// ("Kreis") for arcs, feed ("Vorschub"), spindle ("Drehzahl") and tool
// change lines ("Werkzeug", "Fdurch") taken from the path headers, and the
// retract and end block. Export code 3117 (DatronCommands) asks for the file
// and the settings.
//
// The program is written under a second name and put in place only once the
// end block is written: Esc or a failed write keep the user's old program,
// so a controller never runs a program that stops at cutting depth.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kDatronExportCommand = 3117;
constexpr const char* kDatronExtension = ".MCR";
constexpr const char* kDatronFittedJob = "VekAR2.TMP";
constexpr i16 kMsgDatronMaker = 27310;         // the maker named in the header comment
constexpr i16 kMsgDatronSkipped = 27311;       // records left out for values that are no positions
constexpr i16 kMsgDatronWriteError = 8;
// Coordinates beyond this are no machine's: such records are left out.
constexpr f64 kDatronLargestValue = 1.0e6;

// The DATRON settings in parameter record 2.
constexpr i32 kDatronToolChangerAt = 50;
constexpr i32 kDatronStartAt = 819;  // x, y, z as f32 at 819, 823, 827
constexpr i32 kDatronEndAt = 832;    // x, y, z as f32 at 832, 836, 840
constexpr i32 kDatronStartChoiceAt = 844;
constexpr i32 kDatronEndChoiceAt = 845;

struct TDatronSettings {
    char toolChanger = 'N';  // 'J' numbered tool changes
    f32 startX = 0, startY = 0, startZ = 0;
    f32 endX = 0, endY = 0, endZ = 0;
    char startChoice = '0';  // 'N' the given position, 'J' the job's first point, '0' none
    char endChoice = '0';    // 'N' the given position, 'J' retract only, '0' park
};
void ReadDatronSettings(TDatronSettings& s);
void WriteDatronSettings(const TDatronSettings& s);

// Four decimals in a 10-character field, trailing zeros dropped (up to four,
// the fourth also takes the point), leading blanks removed: 12.3400 gives
// "12.34", 12 gives "12".
std::string FormatDatronNumber(f64 v);

// What the writer draws while it goes: the pen moved to a contour start, a
// line to a point, a small square at an arc's end. Empty entries draw nothing.
struct TDatronView {
    void (*moveTo)(f32 x, f32 y) = nullptr;
    void (*lineTo)(f32 x, f32 y) = nullptr;
    void (*arcEnd)(f32 x, f32 y) = nullptr;
};

// The program's text (CR LF lines) for the job's records; the tool summary
// lines and the workpiece line come from the caller. escaped is set when the
// Esc test after a block of 5000 records asked to stop: the text then ends
// after that block. skipped counts records whose numbers are no positions
// (not finite or beyond 1,000,000 mm).
struct TDatronProgram {
    std::string text;
    bool escaped = false;
    i32 skipped = 0;
};
void BuildDatronProgram(const std::vector<TVectorRecord>& job, const TDatronSettings& s,
                        const std::vector<std::string>& toolLines, const std::string& workpieceLine,
                        const std::string& makerLine, const TDatronView& view, TDatronProgram& out);

// Writes the job file as a DATRON program to output (through the aside file).
// True when the output now holds the whole program; false after Esc (the old
// file stays) or a failed write (message 8). skipped as above.
bool WriteDatronFile(const std::string& jobFile, const std::string& output, const TDatronSettings& s,
                     const TDatronView& view, i32& skipped);

// Esc during the writing (confirmed; the kernel signal); replaceable by tests.
extern bool (*DatronEscPressed)();

}  // namespace quor

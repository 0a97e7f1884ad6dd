// The plain HP-GL export (code 3103): a prepared job (13-byte vector
// records) written as a two-dimensional pen-plotter file. Pens follow the
// layers (layer n draws with pen n + 1) or the tool stations of the path
// headers; moves are pen-up, lines and points pen-down, absolute, in plotter
// units (mm / StepSize + offset). Heights, feeds and arcs are not used.
// The plotter settings (parameter record 2) give step size, separator,
// offsets, speed and file extension. The writer can also send the text over
// the serial port (mode 0); the export command always writes a file.
#pragma once

#include <memory>
#include <string>

#include "exchange/FileExchangeServices.h"
#include "exchange/PlotterSettings.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

constexpr i16 kHpglExportCommand = 3103;
constexpr i32 kHpglCoordLimit = 1000000;
constexpr std::size_t kHpglBufferSize = 5000;
constexpr i16 kMsgHpglAborted = 8;
constexpr i16 kMsgHpglClamped = 27330;  // coordinates written at the limit

// Writer state of one export.
struct THpglWriter {
    i32 mode = 1;  // 0 serial port, 1 file
    TPlotterSettings settings{};
    std::unique_ptr<AsideFile> file;  // mode 1: beside the name until whole
    bool fileOpen = false;
    std::string buffer;  // mode 1: up to 5000 bytes before they are written
    std::string* sink = nullptr;  // tests: the text goes here instead of a file
    bool failed = false;
    bool aborted = false;
    i16 pen = 0;
    u8 dot = 0;  // 0; 1 after a move; 2 after a first draw onto the move's own point
    TVectorRecord lastMove{};
    i32 clamped = 0;  // coordinates written at the limit
    void (*moveTo)(f32 x, f32 y) = nullptr;  // the view follows the pen
    void (*drawTo)(f32 x, f32 y) = nullptr;
};

// The plotter coordinate of v: rounded to the nearest integer (ties to
// even), limited to -1000000..1000000, in decimal. Values that are no
// numbers are written as 0. clamped counts the values that were limited.
std::string HpglCoord(f64 v, i32* clamped = nullptr);
// CR LF appended; to the serial port (mode 0) or the buffer (mode 1).
void HpglOutLine(THpglWriter& w, const std::string& text);
// "SP" n ";" when n is not the current pen.
void SelectHpglPen(THpglWriter& w, i16 n);
// "IN;" and the speed line "VS" speed ";" that open every file.
void HpglStartLines(THpglWriter& w);
// Writes the buffered text to the output file (or the test sink).
void FlushHpglBuffer(THpglWriter& w);
// The start lines, the records' lines and (after a whole walk) the end
// lines for a job held in memory; false after Esc.
bool WriteHpglRecords(THpglWriter& w, const TVectorRecord* records, std::size_t count);

// The commands (HpglExportCommands.cpp):
// The output name: empty when none was chosen (a blank in mode 0).
void ChoosePlainHpglName(i32 mode, std::string& name);
// Writes the job file; nothing happens for an empty output name. A file is
// written beside the name and takes its place only when whole: after Esc
// or a failed write the chosen file stays as it was. False when nothing or
// not all went out (no name, port not ready, Esc, failed write).
bool WritePlainHpgl(const std::string& jobFile, const std::string& outputName, i32 mode);
// The export command: the name, then the writing.
bool ExportPlainHpgl(const std::string& jobFile, i32 mode);

// Esc during the walk (confirmed); replaceable by tests.
extern bool (*HpglEscPressed)();
// Coordinates limited in the last WritePlainHpgl.
i32 LastHpglClamped();

}  // namespace quor

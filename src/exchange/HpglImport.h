// HP-GL and plotter files read back into the layers (import code 3008).
// The pen movements of an HP-GL or HP-GL/2 file (and the one-letter
// commands "A ", "D ", "U " of some other plotter sets) become moves and
// draws in mm (plotter units times StepSize); arcs, circles and rectangles
// are flattened into straight segments. Records go to the dispatcher's
// target until the first pen selection, then pen p to the file of layer
// p - 1. Commands without geometry are skipped and listed in the top strip.
//
// The reader works on a 3000-byte text buffer refilled from its input and
// writes through hooks, so that the command (HpglImportCommands.cpp) binds
// it to files and the view and tests to memory.
//
// Readings of this reader beyond the plain command table:
// - Label text (LB) is skipped up to its terminator (ETX, or the one DT
//   set), polyline-encoded data (PE) up to the next ';', and the parameters
//   of the other commands that take numbers (UL, FP, FR, FI, ...) up to the
//   next letter: none of them turns into strokes.
// - IP and IR read their pairs only when a number follows.
// - The arc through three points takes its centre from the determinant in
//   double; collinear points draw nothing. Arc sweeps are limited to one
//   turn; start angles are exact.
// - A point beyond +-1,000,000 mm or not finite stops the reading like a
//   malformed number (message 58).
#pragma once

#include <functional>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kHpglImportCommand = 3008;
constexpr i32 kPlotterTextBuffer = 3000;
constexpr i32 kPlotterParseReserve = 80;  // unparsed bytes kept for the next fill
constexpr i32 kPlotterRecordBlock = 5000;
constexpr f64 kPlotterCoordLimit = 1000000.0;  // mm
constexpr i16 kMsgPlotterIgnored = 284;
constexpr i16 kMsgPlotterStopped = 58;
constexpr u8 kPlotterFileKind = 19;
constexpr i16 kPlotterImportFolderRecord = 50;

struct TPlotterReadSettings {
    f64 stepSize = 0.025;       // mm per plotter unit
    i32 layerCount = 1;         // pens choose layers 0..layerCount - 1
    i32 screenResolution = 12;  // arc segments per radian without a chord value
    i32 listWidth = 80;         // characters of the ignored-command list shown
};

struct TPlotterReadHooks {
    // Fills up to n bytes; the count received (fewer at the end of the
    // file), negative when the file cannot be read on (the reading stops).
    std::function<i32(u8* dst, i32 n)> read;
    // Appends records to the current output; false on a short write.
    std::function<bool(const TVectorRecord* records, i32 count)> write;
    // The output becomes the file of the layer (its end); false when it
    // cannot be opened.
    std::function<bool(i32 layer)> openLayer;
    // Optional: the view follows the records written; the list of ignored
    // commands is shown (first: the heading's turn).
    std::function<void(const TVectorRecord& r)> draw;
    std::function<void(const std::string& list, bool first)> showIgnored;
    // Optional: bytes read so far, for the progress bar.
    std::function<void(i64 bytes)> progress;
};

struct TPlotterReadResult {
    bool stopped = false;   // malformed input, a failed write or a cut file
    std::string ignored;    // the list of the commands not taken over
    i64 records = 0;        // records written
    i32 outputLayer = -1;   // -1: still the target
};

// Reads the whole input through the hooks.
TPlotterReadResult ReadPlotterStream(const TPlotterReadSettings& settings, const TPlotterReadHooks& hooks);

// The command (HpglImportCommands.cpp): the open dialog in the folder of
// parameter record 50, then ReadPlotterFile. An empty target is the current
// layer's file.
void ImportPlotterFile(const std::string& target);
// Appends the plotter file's records to the target and the layer files;
// message 58 and CamError 1 when the reading stopped early (what was read
// stays), else CamError 0. False when it stopped or could not start.
bool ReadPlotterFile(const std::string& target, const std::string& plotterFile);

}  // namespace quor

// The isel ADI export (code 3108): a prepared job written as an isel ADI
// text file (".OUT"): the header line, a tool line per change of layer or
// tool station, a move or draw line per point in hundredths of a mm, and
// the end line. Heights, feeds and arcs of the job are not used.
#pragma once

#include <memory>
#include <string>

#include "exchange/FileExchangeServices.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kIselExportCommand = 3108;
constexpr i32 kIselCoordLimit = 200000;
constexpr std::size_t kIselBufferSize = 5000;
constexpr i16 kMsgIselStopped = 8;

// Writer state of one export.
struct TIselWriter {
    std::unique_ptr<AsideFile> file;  // beside the name until whole
    bool fileOpen = false;
    std::string buffer;           // up to 5000 bytes before they are written
    std::string* sink = nullptr;  // tests: the text goes here instead of a file
    bool failed = false;          // a block write stored fewer bytes
    bool aborted = false;
    i16 tool = -1;
    i32 clamped = 0;  // coordinates written at the limit
    void (*moveTo)(f32 x, f32 y) = nullptr;
    void (*drawTo)(f32 x, f32 y) = nullptr;
};

// A coordinate in hundredths of a mm: ties to even, limited to +-200000;
// a value that is no number is 0. clamped counts the limited values.
std::string IselCoord(f64 mm, i32* clamped = nullptr);
// Appends text and CR LF; the buffer is written first when it would reach
// 5000 bytes.
void IselOut(TIselWriter& w, const std::string& text);
// The buffered text to the file (or the test sink); a short write marks
// the writer failed.
void FlushIselBuffer(TIselWriter& w);
// "5," n ",0" when n is not the current tool.
void SelectIselTool(TIselWriter& w, i16 n);
// The header, the records' lines and the end line for a job in memory.
// After Esc or a failed write no end line is written and false returned.
bool WriteIselRecords(TIselWriter& w, const TVectorRecord* records, std::size_t count);

// Writes the job file to the output; false when not all went out (the
// file cannot be made or read, Esc, a failed write: message 8). The text
// is written beside the name and takes its place only when whole: after
// Esc or a failed write the chosen file stays as it was.
bool WriteIselAdi(const std::string& jobFile, const std::string& outputName);
// The export command: the save dialog (".OUT") in the folder of parameter
// record 11, then WriteIselAdi and the notice of limited coordinates.
bool ExportIselAdi(const std::string& jobFile);

// Esc during the walk (confirmed); replaceable by tests.
extern bool (*IselEscPressed)();
// Coordinates limited in the last WriteIselAdi.
i32 LastIselClamped();

}  // namespace quor

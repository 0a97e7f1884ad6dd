// The NC output buffer and line writer: every character of an NC program
// passes through here. Lines are block-number prefix, text and the
// dialect's line end; output is gathered in a 5000-byte buffer so that the
// file sees one block write per 5000 bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "nc/NcContext.h"

namespace quor {

// Longest composed line: prefix, text and line end.
constexpr int kNcMaxLine = 255;

// Writes the waiting bytes of OutBuffer to NcFile and empties the buffer.
// A short write sets WriteFailed, and no later flush clears it.
void FlushNcBuffer(TNcExportContext& ctx);

// Appends text unchanged (no prefix, no line end); flushes first when the
// buffer would reach 5000 bytes.
void AppendNcText(std::string_view text, TNcExportContext& ctx);

// The line end of the dialect.
std::string_view NcLineEnd(const TNcExportContext& ctx);

// The block-number prefix of the next line (may be empty); advances
// BlockNumber when it makes a number.
std::string NcLinePrefix(TNcExportContext& ctx);

// The pass over the job file before the program header: the tools of the
// path blocks (slot k holds the tool of the (k+1)-th block; blocks from the
// 200th on share slot 199), the extent, the first move and the first
// tool's values. A file that cannot be read leaves the defaults.
void ScanJobFile(TNcExportContext& ctx);

// The scan in parts, for callers that hold the records already: start,
// records in file order, finish.
struct TJobScanState {
    f32 greatestDepth = 0.0f;
    bool firstTool = true;
    bool firstMove = true;
};
void BeginJobScan(TNcExportContext& ctx, TJobScanState& st);
void ScanJobRecords(TNcExportContext& ctx, TJobScanState& st, const TVectorRecord* recs, int count);
void EndJobScan(TNcExportContext& ctx, TJobScanState& st);

// The writer's own Esc test, once after each block of job records: a
// waiting key other than Esc is dropped (false); Esc shows message 29 and
// gives the yes/no answer. Unlike the general Esc test it neither sets
// CamError nor logs.
bool NcAbortRequested();

// Parameter record 56: the user's four header lines, the defaults of the
// header-lines dialog.
constexpr int kNcHeaderLinesRecord = 56;
constexpr int kNcHeaderLineLength = 50;
using TNcHeaderLines = std::array<ShortString<kNcHeaderLineLength>, 4>;
static_assert(sizeof(TNcHeaderLines) == 204);

// What the writer reaches above the kernels; the program's wiring fills
// them. askAbortYesNo: the question after the Esc message, yes or no by
// key, with the drawing mode set back to copy in colour 13 (stand-in: no,
// the export goes on). editHeaderLines: the header-lines dialog (stand-in:
// the lines stay as given). The view entries draw the turned job of the
// job preparation, the sister-tool mark and the arc ends (stand-ins:
// nothing is drawn). programTitle, versionText and dateTimeText: the
// program's texts for the title lines of the program header (stand-ins:
// empty).
struct TNcWriterServices {
    QUOR_SEAM(NcWriterServices, askAbortYesNo, bool (*)());
    QUOR_SEAM(NcWriterServices, editHeaderLines, void (*)(const std::string& caption, TNcHeaderLines& lines));
    QUOR_SEAM(NcWriterServices, drawViewBackground, void (*)());
    QUOR_SEAM(NcWriterServices, zoomToBox, void (*)(const TExtent2D& box));
    QUOR_SEAM(NcWriterServices, setDrawMode, void (*)(i16 rop, i16 colour));
    QUOR_SEAM(NcWriterServices, setDrawColour, void (*)(i16 colour));
    QUOR_SEAM(NcWriterServices, viewMoveTo, void (*)(f32 x, f32 y));
    QUOR_SEAM(NcWriterServices, viewLineTo, void (*)(f32 x, f32 y));
    QUOR_SEAM(NcWriterServices, drawPointMark, void (*)(i16 type, f32 x, f32 y));
    QUOR_SEAM(NcWriterServices, drawSquareMark, void (*)(i16 size, f32 x, f32 y));
    QUOR_SEAM(NcWriterServices, programTitle, std::string (*)());
    QUOR_SEAM(NcWriterServices, versionText, std::string (*)());
    QUOR_SEAM(NcWriterServices, dateTimeText, std::string (*)());
    // The turret dialog of an interactive dialect-32 export (stand-in: the
    // flags stay as they are).
    QUOR_SEAM(NcWriterServices, turretDialog, void (*)(TNcExportContext& ctx));
    // The view drawn again with the job file after the export (stand-in:
    // the view keeps the written path).
    QUOR_SEAM(NcWriterServices, redrawView, void (*)(const std::string& file));
    // A wait with the screen shown, for the notes of the status line
    // (stand-in: none).
    QUOR_SEAM(NcWriterServices, pause, void (*)(i32 ms));
};
extern TNcWriterServices NcWriterServices;

// Writes one complete line: one leading blank of text dropped, nothing for
// an empty text; an over-long text is cut so that the line end stays.
void WriteNcLine(std::string_view text, TNcExportContext& ctx);

}  // namespace quor

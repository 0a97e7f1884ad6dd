// The EPS export: a prepared job (13-byte vector records) written as an
// Encapsulated PostScript file in the Illustrator path notation that drawing
// programs open: paths of moveto (m), lineto (L) and curveto (c), each ended
// by the paint operator of the target program (variant 1 strokes: s closed,
// S open; variant 2 fills and strokes: b, B). Coordinates go out in points
// (mm x 72 / 25.4), limited to -32768..32767, with three decimals.
//
// A path of more than 1000 segments is painted and continued as a new path
// from its last point. Export code 3102 asks for the settings and the file
// (EpsExportCommands).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kEpsExportCommand = 3102;
// Parameter record 0: arc-fit tolerance (f32), paint variant, curve mode.
constexpr i32 kEpsSettingsSize = 165;
constexpr i32 kEpsArcToleranceAt = 27, kEpsPaintAt = 159, kEpsCurveAt = 160;
constexpr int kEpsStroke = 1, kEpsFillStroke = 2;      // paint variants
constexpr int kEpsLinesOnly = 1, kEpsBezierArcs = 2;   // curve modes
constexpr i32 kEpsBufferSize = 10000;
constexpr i32 kEpsReadBlock = 5000;
constexpr i32 kEpsPathSegments = 1000;  // segments of one path at most (one more is written)
constexpr const char* kEpsFittedJob = "VekAR2.TMP";

// A coordinate (mm) as written: points, limited, three decimals, no blanks.
std::string EpsNumber(f64 mm);
// The line width line of a width in mm ("0.215 w" at least).
std::string EpsWidthLine(f64 mm);

// The path writer on records, output through a 10000-byte buffer handed to
// sink when the next line would not fit (and at the end).
struct TEpsWriter {
    int variant = kEpsFillStroke;
    bool pendingMove = true;
    bool pathOpen = false;
    bool closed = false;
    bool split = false;  // the pending move continues a path cut after 1000 segments
    i32 segments = 0;
    TVectorRecord move{}, last{}, control1{}, control2{};
    std::array<char, kEpsBufferSize> buffer{};
    i32 fill = 0;
    bool writeError = false;
    bool (*sink)(void* context, const char* bytes, i32 n) = nullptr;
    void* context = nullptr;

    // One line; CR LF is added.
    void Line(std::string_view text);
    void Flush();
    void Header(const TExtent3D& extent);
    // The opening lines of the first block of records.
    void Begin();
    void Record(const TVectorRecord& r);
    // Paints the open path and writes the trailer.
    void End();

private:
    void FinishPath();
    void Point(std::string& text, const TVectorRecord& r);
};

// Writes the vector file as EPS with the paint variant given. A file of no
// records writes nothing (no file). The file is written beside the output
// name and replaces it only when whole: after Esc (false) or a failed write
// (message 8, false) the output keeps what it held and nothing is left
// beside it.
bool WriteEpsFile(const std::string& input, const std::string& output, int variant);

// Esc during the writing (confirmed; the kernel signal); replaceable by tests.
extern bool (*EpsEscPressed)();

}  // namespace quor

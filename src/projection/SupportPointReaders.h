// Measured points from the files of probing machines and other programs,
// turned into point work files of 13-byte vector records: a move (kind 11,
// value 0) starts a row, points (kind 12) carry their depth in the value.
//
// - WinPC-NC measuring files (".MES"): a header line of nine integers (the
//   7th and 8th the grid steps, the 9th the reference height, all in
//   micrometres), then lines of X, Y and Z words in micrometres; a point
//   more than 1.9 steps away from the previous one starts a new row.
// - Kuhlmann IBL: lines of x, y, z; any line that does not start with a
//   number starts a new row.
// - Kuhlmann MF: lines "m x y z" start a row, "d x y z" continue it; other
//   lines are passed over.
// - DXF support points: the first point after every move of the DXF
//   reader's output, chained into rows while neighbours are closer than
//   twice the grid diagonal.
//
// Every reader refuses, before it writes anything, a source that is
// missing, holds at most one byte or (MES) starts with an empty line, and a
// coordinate that is no number or lies beyond 100000 mm; CamError is then
// 1. Esc while reading sets ReliefIoState 1 and keeps what was read.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The point work files of the imports.
constexpr const char* kSupportPointsFile1 = "VekAR1.TMP";
constexpr const char* kSupportPointsFile2 = "VekAR2.TMP";
constexpr const char* kSupportPointsFile3 = "VekAR3.TMP";
// The largest coordinate a measured point may have, in mm.
constexpr f64 kSupportCoordinateLimit = 100000.0;
// Tolerances under which a point repeats the previous one.
constexpr f64 kMesTolerance = 0.001, kKuhlmannTolerance = 0.0005;

// How a reader ended.
enum class TSupportRead : u8 {
    kOk = 0,
    kNoSource,        // missing, at most one byte, or not readable
    kEmptyHeader,     // a MES file whose first line is empty
    kBadCoordinate,   // a coordinate that is no number or beyond the limit
    kWriteFailed,     // the work file could not be written
};

struct TSupportReadResult {
    TSupportRead status = TSupportRead::kOk;
    f32 stepX = 0, stepY = 0;  // the MES header's steps
    i32 records = 0;           // records written
    i32 line = 0;              // the line of a refused coordinate
};

// Field helpers. The number starts at the first character that may begin
// one (signs and digits; TakeRealField also "."), runs while such
// characters follow, and leaves the line with the one character after it.
// A run that does not convert counts as 0; a line without one gives 0 and
// is emptied.
f64 TakeIntField(std::string& line);
f64 TakeRealField(std::string& line);
void SkipLeadingBlanks(std::string& line);

TSupportReadResult ReadMesFile(std::string_view source, std::string_view output);
TSupportReadResult ReadIblFile(std::string_view source, std::string_view output);
TSupportReadResult ReadMfFile(std::string_view source, std::string_view output);

// The support points of a DXF reader output (see above) into output;
// limit is the chaining distance. Returns the records written.
i32 ThinDxfPoints(std::string_view dxfVectors, std::string_view output, f64 limit);

// The grid steps of a point work file: the commonest distance between
// consecutive points (kinds 10, 11, 12) in x and in y, positions rounded to
// 0.001 mm, at most 100 distinct distances counted (0 when none).
void DetectGridSteps(std::string_view pointFile, f32& stepX, f32& stepY);

}  // namespace quor

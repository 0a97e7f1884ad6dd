// Generic CADD macro files (.MCR): text lines of two-letter commands with
// comma-separated numbers, coordinates in mm both ways. The writer gives a
// line drawing as LI line pairs (one per segment) with YC layer changes
// between an opening and a closing block of settings; the reader takes LI
// (lines), PO (points), C2 (circles by a diameter) and A3 (arcs through
// three points) into records and reads over everything else.
//
// Export code 3124 and import code 3017 are in CaddMcrCommands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMcrExportCommand = 3124, kMcrImportCommand = 3017;
constexpr i32 kMcrBufferSize = 5000;
constexpr i32 kMcrReadBlock = 5000;
constexpr int kMcrLayerMax = 199;
constexpr int kMcrNumberMax = 39;  // characters of one number
// A coordinate beyond this (mm) or one that is no number stops the import
// with the number error.
constexpr f64 kMcrLargestMm = 1000000.0;

// A number as written: three decimals at width 9, trailing zeros of the
// fraction and a bare point dropped, no leading blanks.
std::string McrNumber(f64 v);

// The writer's lines on records (every line ends with CR LF).
struct TMcrWriter {
    f64 lastX = 0, lastY = 0;
    int layer = 0;
    std::string Opening() const;
    // The lines of one record (empty for a record that writes nothing).
    std::string Record(const TVectorRecord& r);
    std::string Closing() const;
};

// How a reading ended.
enum : i16 { kMcrEnded = 0, kMcrMissingNumber = 1, kMcrNumberError = 2 };

struct TMcrRead {
    std::vector<TVectorRecord> records;
    i16 end = kMcrEnded;
};

// The text into move (11) and line-to (10) records; arcs and circles in
// segments of 1/resolution radians (resolution segments per radian).
TMcrRead ReadMcrText(std::string_view text, int resolution);

// The arc through three points as records: nothing when they lie on one
// line; a move-to first when withMove.
void McrArcThrough(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, int resolution, bool withMove,
                   std::vector<TVectorRecord>& out);

}  // namespace quor

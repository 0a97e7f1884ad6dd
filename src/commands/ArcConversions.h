// Conversions of arc records (kind 13: x radius, y start angle, value the
// signed sweep; the arc starts at the preceding point) for exporters that
// cannot take them as they are: a closed contour made of arcs of one circle
// becomes one full-circle arc, and arcs become cubic Bezier records (kinds
// 14, 15, 16) of at most 35 degrees each.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Sweep of one Bezier piece at most (35 degrees).
constexpr f64 kBezierPieceSweep = 0.6108652381980153519;
// Arcs at most this long (mm) become two line records.
constexpr f64 kBezierShortArc = 0.1;

// Replaces every closed run of 2 to 8 records with at least two arcs of one
// circle (within the tolerance) by a move, one full arc of the runs' sense
// and a line back to the start. The file is rewritten from its ".BAK" copy,
// which stays. Files of fewer than 4 records stay as they are. False when a
// file failed; the file then holds its former contents.
bool MergeArcsToCircles(const std::string& fileName, f32 tolerance);
// The same on records in memory.
std::vector<TVectorRecord> MergeArcsToCircleRecords(const std::vector<TVectorRecord>& records, f32 tolerance);

// Replaces every arc by Bezier pieces in place. A line record right after an
// arc that ends within 0.001 mm of the arc's end is taken into the curve.
// False when the file could not be read or written (it is then unchanged).
bool ArcsToBezierCurves(const std::string& fileName);
std::vector<TVectorRecord> ArcsToBezierRecords(const std::vector<TVectorRecord>& records);

}  // namespace quor

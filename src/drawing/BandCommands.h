// Selection commands that reshape contours with the correction machinery:
// the band outline of a width around the selected lines (56), the linear
// depth ramp along one open path (708) and the zigzag band around closed
// contours (11).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Parameter record 0: the band width (f32) and the corner flag (1 round).
constexpr i32 kBandWidthAt = 119, kBandRoundAt = 123;
// Parameter record 28: the ramp's start and end depth (f32).
constexpr i16 kRampRecord = 28;
constexpr i32 kRampStartAt = 279, kRampEndAt = 283;

// Widths up to this are made by the outline stroke alone.
constexpr f32 kBandStrokeOnly = 0.02f;

// Command 56: the list of width, corner kind and start.
void BandOutlineCommand();
// The band outline of source into destination (see the list's start entry).
void BandOutline(const std::string& source, const std::string& destination, bool round, f32 width);

// The travelled length of a single path (line-to and point records, each
// from the previous point); 0 when it holds more than one move-to.
f64 RampPathLength(const std::vector<TVectorRecord>& records);
// The depth ramp on a single path in memory: a point record with the start
// depth after the first record unless the second already is one; every
// record but move-tos gets z := previous z + slope x step length and
// line-tos become points. False when the path has no length.
bool ApplyLinearRamp(std::vector<TVectorRecord>& records, f32 startDepth, f32 endDepth);
// Asks the depths (record 28) and ramps the path file. True when changed.
// The file is written under its backup name first and renamed over only
// when the whole write succeeded (else message 8, the file stays).
bool Edit3DLinearRamp(const std::string& file);
// The ramp on the selection, for the operation row.
void LinearRampOnSelection();

// The contours of VekAR1.TMP offset on a side (1 right, 0 left) by d into
// VekAR10.TMP. False when nothing was made or the correction failed (the
// error has been shown).
bool OffsetSelection(u8 side, f32 d);
// One contour's path resampled at steps equal parts of its length: the
// first record kept, a line-to at every multiple of the step, the last point
// added when it lies more than half a step beyond the last one placed.
std::vector<TVectorRecord> ResampleEvenly(const std::vector<TVectorRecord>& path, i32 steps);
// The zigzag between two resampled offsets: pairs (a_i, b_i) for even i and
// (b_i, a_i) for odd i, the first point a move-to.
std::vector<TVectorRecord> ZigzagBetween(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b);
// Command 11: a zigzag 2 mm to either side of every closed contour of the
// selection. Works on a copy of the selection; the selection comes back
// whole. Contours whose offsets fail are skipped and counted.
void ZigzagBandCommand();

}  // namespace quor

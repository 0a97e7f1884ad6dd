// The centre spiral: one continuous toolpath that starts at a seed point
// inside a closed contour and widens ring by ring, each ring a scaled copy
// of the contour about the seed, until it runs on the contour itself. The
// clearing strategies, the relief and dental clearing and the spiral pocket
// call it.
//
// Errors come back in CamError: 130 the seed is not inside its contour, 310
// a spoke from the seed to a vertex crosses the contour (the pocket is not
// star-shaped about the seed; the spoke is marked in the view), 311 the
// output reached its limit of 5,000,000 records (the output is cut there, a
// valid prefix, and no further contour is processed), 312 a contour that
// cannot be spiralled: more than 200,000 records, or a stepover that is not
// a positive number.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kSpiralOutputLimit = 5000000;
constexpr i32 kSpiralContourLimit = 200000;
constexpr i32 kCamErrSpiralSeedOutside = 130;
constexpr i32 kCamErrSpiralSpokeCrosses = 310;
// A full output is a failure of its own, shown as "Error: 131" (the
// contour spiral of the clearing strategies has 310 and 311).
constexpr i32 kCamErrSpiralOutputFull = 131;
constexpr i32 kCamErrSpiralRefused = 312;
// The kind of the statistics record behind the counted output.
constexpr u8 kKindSpiralStatistics = 255;

// Spirals every contour of the records (seed mode 1: the whole array about
// one seed; any other mode: one seed per contour) into output, whose first
// outputCount records are the path (a move-to at each contour's start, then
// line-to records, value 0). When a contour was spiralled, output holds one
// more record at index outputCount: kind 255, x the shortest and y the
// longest spoke of the last contour. entryPoint receives the seed (kind 11
// when entryRadius exceeds 0.1 mm, then no point within that radius of the
// seed is emitted until the spiral has left it; else the first emitted
// point, kind 10). Points closer than minSpacing to the last emitted point
// are dropped. With finalPass the contour itself follows the rings. A
// preview colour of 0 or more draws the path.
void SpiralToContour(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output, i32& outputCount,
                     TVectorRecord& entryPoint, i32 seedMode, f32 stepover, f32 minSpacing, f32 entryRadius,
                     bool finalPass, i32 previewColour);

// Runs SpiralToContour with entry radius 0 and writes the counted records
// (no statistics record) to the file, created or replaced; the preview
// draws in colour code 12. File failures are reported in CorrIoState.
void WriteSpiralToContour(const TVectorRecord* records, i32 count, const std::string& fileName, i32 seedMode,
                          f32 stepover, f32 minSpacing, bool finalPass, bool preview);

}  // namespace quor

// Making a relief coarser: a relief file resampled into fewer rows and
// columns (width and depth in mm kept) and the working relief resampled
// with an undo level; beside them the header of the working relief
// replaced with a backup copy first. The scale menu's reduce commands
// (ReliefGridReductionCommands) and other relief commands use them.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// A resampled relief needs at least this many rows and columns.
constexpr i32 kResampleMinPoints = 2;

// The size a relief of rows x columns takes at factor f: Round(rows f) and
// Round(columns f). False when either falls below two points or f is not
// within 0 < f <= 1.
bool ResampledSize(i32 rows, i32 columns, f32 f, i32& newRows, i32& newColumns);
// Reads the 16-bit relief file, resamples it by f (ResampleFloatRelief:
// width and depth in mm kept), writes the target beside and in its place
// when whole. ReliefIoState 0 done, 1 a factor or a result size refused,
// the load's and the write's codes otherwise; the target then stays.
void ResampleReliefFile(std::string_view from, std::string_view to, f32 f);
// The working relief resampled by f with an undo level: the relief is moved
// to "RELAR0.BAK" first, so the backup always holds the relief being
// reduced; a refusal or failure puts it back. True when resampled.
bool ResampleWorkRelief(f32 f);

// Copies the working relief to "RELAR0.BAK", then writes the header over
// the old one. A failed copy shows message 8 and changes nothing.
bool ReplaceReliefHeader(const TReliefHeader& header);

}  // namespace quor

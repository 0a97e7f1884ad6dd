// Block-maximum reduction of relief files for milling: each cell of the
// reduced copy is the highest of a block of rx x ry source cells, so a
// cutter working on the reduced relief never goes below the real surface.
// The relief milling reduces the working relief into "RELAR1.TMR" for its
// step width before it computes paths; the relief tools reduce a file by
// one factor in both directions.
//
// Target geometry: columns' = ceil(columns / rx), rows' = ceil(rows / ry),
// dx' = rx dx, dy' = ry dy; origin, dz, z0 and the mm range copied; the name
// "reduziert mit rx=" + rx + " ry=" + ry (each number right-aligned in two
// characters); zmin and zmax (16-bit) those found while writing. Rows beyond
// the source and columns beyond its last count as unset and never win.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Factors are clamped to 1..50.
constexpr i32 kReduceFactorMax = 50;

// The name field of a reduced relief.
std::string ReducedReliefName(i32 rx, i32 ry);
// The factors for a step width (mm): Trunc(step / dx), at most columns and
// at most Round(columns / 600) (so an axis of fewer than 900 cells is never
// reduced); the same for ry with dy and rows.
void ReductionFactorsForStep(const TReliefHeader& header, f32 step, i32& rx, i32& ry);

// A step not above 0 copies the source byte for byte; otherwise the
// factors of the step reduce it (16-bit or float by the header's sub-kind),
// or, when both are 1, the plain copy.
void ReduceReliefForStep(std::string_view source, std::string_view target, f32 step);
// From the working relief to "RELAR1.TMR".
void ReduceWorkReliefForStep(f32 step);
// The header of "RELAR1.TMR", repaired; false when it holds none.
bool ReadReducedReliefHeader(TReliefHeader& header);

// 16-bit relief files, guarded I/O: nothing when ReliefIoState is set on
// entry. A source that fails CheckReliefFile is refused before anything is
// allocated or created (1102 missing, 2 damaged). 1011 a short header read
// or write, 1080 no memory. Esc during the rows leaves a target with fewer
// rows than its header states (CamError 1).
void ReduceReliefMax(std::string_view source, std::string_view target, i32 rx, i32 ry);
// The same for float files (sub-kind 10): f32 heights, unset at or below
// -9999.999, the range kept in the mm fields; more than 32768 columns or a
// size that is not the grid's refused (ReliefIoState 1 and 2).
void ReduceFloatReliefMax(std::string_view source, std::string_view target, i32 rx, i32 ry);
// The relief tools' variant: the same reduction of a 16-bit file; any error
// shows message 8. ReliefIoState is left as it was.
void ReduceReliefFileMax(i32 rx, i32 ry, std::string_view source, std::string_view target);

// One block row of the reduction, the kernel the file routines stream
// through: rows[0..ry) hold columns values each (nil for a row beyond the
// source); out receives ceil(columns / rx) maxima. Unset is the value that
// pads and that a missing row counts as.
void ReduceBlockRow(const i16* const* rows, i32 ry, i32 columns, i32 rx, i16* out, i16* scratch);
void ReduceBlockRowFloat(const f32* const* rows, i32 ry, i32 columns, i32 rx, f32* out, f32* scratch);

constexpr i16 kReliefIoNoMemory = 1080;

}  // namespace quor

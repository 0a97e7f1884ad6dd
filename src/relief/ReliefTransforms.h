// Geometric transforms of a relief held as a TReliefRaster: mirroring,
// rotating by 90 degrees, resampling to a coarser grid, tilting the heights
// sideways, and new grid and height steps. Two file wrappers load a relief
// file (either kind), transform it and write it back. Beside them the two
// file helpers the whole-relief operations share: the check of a 16-bit
// source and the raster written whole or not at all.
//
// Mirroring and rotating move the stored values themselves (16-bit grid
// values or float heights), so a transform and its inverse give back the
// file byte for byte. Rasters of more than 32768 columns are refused
// (ReliefIoState 1, the raster unchanged); so are rotations whose result
// would be that wide. docs/relief-reshaping.md holds the readings.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The widest row these routines handle.
constexpr i32 kReshapeMaxColumns = 32768;
// Resampling factors outside 0 < f <= 1 (and not-a-number) are refused.
constexpr i16 kReliefIoBadFactor = 1;

// ---- File helpers ---------------------------------------------------------------

// The state a 16-bit relief file gives before anything trusts it: 0 intact,
// 1102 missing, 2 damaged (CheckReliefFile refuses it, or a float header).
i16 ReliefSourceState(std::string_view name);
// The raster (memory row 0 first) written beside the target and put in its
// place only when whole. False (ReliefIoState 1008, the target as it was)
// otherwise.
bool WriteRasterFile(const TReliefRaster& raster, std::string_view target);

// ---- Raster transforms -------------------------------------------------------------

// Every row reversed (left becomes right).
void MirrorRasterColumns(TReliefRaster& raster);
// The order of the rows reversed (top becomes bottom).
void MirrorRasterRows(TReliefRaster& raster);
// Heights turned upside down within the range of the set points: a 16-bit
// value v becomes zmax + zmin - v when zmax - zmin <= 32767, else -v; a
// float height max + min - v. Unset points stay unset.
void InvertRasterHeights(TReliefRaster& raster);
// Loads the source (by its kind), mirrors it (kind 1 columns, 2 rows),
// recomputes the range and writes it to the target. Any other kind:
// ReliefIoState 1, nothing written.
void TransformReliefFile(std::string_view source, std::string_view target, i32 kind);
// Rows and columns exchanged, dx and dy exchanged. Counterclockwise: new (i,
// j) = old (j, columns - 1 - i); clockwise: new (i, j) = old (rows - 1 - j,
// i) (memory row 0 the top row).
void RotateRaster90(TReliefRaster& raster, bool counterclockwise);
// Load, rotate, write (the range as it was). Nothing is written on failure.
void RotateReliefFile(std::string_view source, std::string_view target, bool counterclockwise);
// Round(rows f) rows and Round(columns f) columns (at least one each), the
// products columns dx and rows dy kept. Each target row takes the first
// source row that maps onto it; each target column the largest height of
// the source columns that fall on it (unset points lose to any set one).
// A factor outside 0 < f <= 1 or not a number: ReliefIoState 1, the raster
// unchanged.
void ResampleFloatRelief(TReliefRaster& raster, f32 factor);
// Leans every height by the angles (radians, kept within +-89 degrees):
// its top moves sideways by h sin a / step and drops to h cos a above the
// lowest height, and the cells it passes get a straight ramp up to it; the
// highest of the meeting ramps wins. x tilt along the rows, y tilt along
// the columns (towards the top for a positive angle). With setRange the
// target's range becomes the source's times cos a. The target takes the
// source's size; a target of another size is first filled with the
// source's lowest height. Angles that are not numbers count as 0.
void TiltRaster(const TReliefRaster& source, TReliefRaster& target, bool setRange, f32 angleX, f32 angleY,
                bool progress);
// The same lean as a shear: every top keeps its height h (the ramps rise
// to h), the range stays; the relief tilt of the workspace.
void ShearRaster(const TReliefRaster& source, TReliefRaster& target, f32 angleX, f32 angleY, bool progress);
// New steps for a relief (the header only; the caller writes it back).
// Mode 'M': the values are the size in mm (an axis of one point keeps its
// step; the heights span vz mm); any other mode: percentages. zRatio is new
// dz / old dz.
void SetReliefSize(TReliefHeader& header, std::string_view name, char mode, f32 vx, f32 vy, f32 vz, f32& zRatio);

}  // namespace quor

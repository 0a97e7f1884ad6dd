// The tool envelope relief: the relief the tip of an upright cutter follows
// when it is lowered onto a relief over every grid point until it touches.
// Each result height is the highest of the point's own height and, for every
// neighbour within the cutter's footprint, the neighbour's height less the
// height of the cutter surface above its tip at that distance (a grey
// dilation with the cutter as a non-flat structuring element). The relief
// milling builds its finishing, stage and rest reliefs with it; the relief
// filters widen raised shapes with a ball or a flat cylinder.
//
// The cutter: FrS the radius of the flat bottom, FWi the flank angle from
// the axis (degrees), FrK the corner radius, SnR the largest radius (mm).
// docs/relief-milling-kernels.md holds the readings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// The footprint sampling: 0 the cross (row and column through the point),
// 1 the star (cross and diagonals), 2 and 3 the whole disk. Above 3: not
// handled (ReliefIoState 1105).
using TEnvelopeKind = u8;
constexpr TEnvelopeKind kEnvelopeCross = 0, kEnvelopeStar = 1, kEnvelopeDisk = 2, kEnvelopeDisk3 = 3;

// A footprint entry outside the cutter.
constexpr i32 kFootprintOutside = 31767;
// Footprint tables above this many bytes are refused (ReliefIoState 1).
constexpr i64 kFootprintByteLimit = i64(256) << 20;

// Height of the cutter surface above its tip at distance rho from the axis
// (mm); negative outside the cutter. The angles are held as 32-bit floats:
// with FWi 0 and a corner radius the flank is vertical, and every radius
// beyond the corner arc comes out negative (outside).
f32 ToolProfileHeight(f32 rho, f32 FrS, f32 FWi, f32 FrK, f32 SnR);
// The radius at which the cutter surface reaches the height D above its
// tip, never more than SnR.
f32 ToolReachRadius(f32 D, f32 FrS, f32 FWi, f32 FrK, f32 SnR);

// The footprint of a cutter on a grid: ny rows of nx entries (both odd), the
// centre at (cy, cx) counted from 0; an entry holds the cutter height in raw
// height units (Round(z / dz), ties to even) or kFootprintOutside.
struct TToolFootprint {
    i32 nx = 0, ny = 0, cx = 0, cy = 0;
    f32 snr = 0;  // SnR as used: lowered to the reach radius of the relief's height range
    std::vector<i32> entries;
    i32 At(i32 row, i32 column) const { return entries[std::size_t(row) * std::size_t(nx) + std::size_t(column)]; }
};

// Whether the four values describe a cutter: all finite, SnR > 0, FrS and
// FrK not negative, FWi within 0..89.99.
bool ToolShapeUsable(f32 FrS, f32 FWi, f32 FrK, f32 SnR);
// Builds the table from a relief header (dx, dy, dz and the raw range
// zmin..zmax). False with ReliefIoState 1 for an unusable cutter, a table
// above kFootprintByteLimit, or Esc (polled after each table column when the
// table is wider than 1000 columns).
bool BuildToolFootprint(const TReliefHeader& header, f32 FrS, f32 FWi, f32 FrK, f32 SnR, TToolFootprint& footprint);

// "WZ: FrS=..mm FrK=..mm FWi=..<degree byte 0xB0> Snr=..mm", two decimals
// each, cut to 63 characters.
std::string ToolParameterText(f32 FrS, f32 FWi, f32 FrK, f32 SnR);

// The number of passes of a run: a ball (FrS 0, FWi 0) larger than 15 grid
// steps is split into up to 4 passes of a ball of radius FrK / passes.
i32 EnvelopePassCount(TEnvelopeKind kind, f32 FrS, f32 FWi, f32 FrK, f32 dx);

// One pass of a kernel over rows in file order (row 0 the top row): out
// receives the envelope of src. Both hold rows x columns values. False when
// Esc was confirmed (ReliefIoState 1). Progress shows progressBase + row.
bool EnvelopeKernel(TEnvelopeKind kind, const TToolFootprint& footprint, const i16* const* src, i16* const* out, i32 rows,
                    i32 columns, i32 progressBase);

// Reads the source relief file, computes the envelope and writes the target
// (kind 255, mm range zmin dz .. zmax dz, the tool text as its name).
// ReliefIoState: 0 done; 1 aborted, unusable cutter or memory refused; 2
// damaged source; 1011 block I/O; 1102 source missing; 1105 kind not
// handled. The target is written only by a run that ends with 0.
void ToolEnvelopeRelief(std::string_view sourceName, std::string_view targetName, TEnvelopeKind kind, f32 FrS, f32 FWi,
                        f32 FrK, f32 SnR);

}  // namespace quor

// The relief as cell quadrilaterals for the 3D relief view: the quad files
// REL4PKT0.TMR (fine) and REL4PKT1.TMR (coarse) hold, without a header,
// 52-byte records of four 13-byte point records per cell (corner 1 kind 11,
// corners 2 to 4 kind 12; x, y, z in mm). Cells that lie flat at the base
// are left out, which keeps the view's mesh small.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr const char* kQuadFileFine = "REL4PKT0.TMR";
constexpr const char* kQuadFileCoarse = "REL4PKT1.TMR";
constexpr i32 kQuadRecordBytes = 52;
constexpr i32 kQuadBufferQuads = 20000;
// A corner within this distance of the relief's base (z0) lies flat.
constexpr f32 kQuadFlatTolerance = 0.002f;

struct TQuadRecord {
    TVectorRecord corner[4];
};
static_assert(sizeof(TQuadRecord) == kQuadRecordBytes);

// Writes the quads of a 16-bit raster in file order (row 0 the top row, at
// y0 + (rows - 1) dy). The cell between columns i - 1 and i and the rows
// j - 1 (upper) and j: corners (i - 1, upper), (i - 1, lower), (i, lower),
// (i, upper). A corner is flat when it is unset or within flatTolerance mm
// of z0; a cell with four flat corners is left out, and an unset corner of
// a cell that is written stands at z0. The extent gets the raster's x and y
// range and the z range of the corners written (100000 / -100000 when none
// was). False when the file could not be written whole (ReliefIoState 1).
bool WriteReliefQuadFile(const TReliefRaster& raster, std::string_view fileName, TExtent3D& extent,
                         f32 flatTolerance);

// The resample fractions of the 3D view in parameter record 58 (bytes 12
// and 16) from its point counts (bytes 20 and 22) and the size of the
// working relief: min(1, c^2 / (rows x columns)); a count below 1 counts 1.
void UpdateViewPointFractions();
// The fraction for a count over a relief of n points.
f32 ViewPointFraction(i32 count, i64 points);

}  // namespace quor

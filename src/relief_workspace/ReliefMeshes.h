// The relief as an adaptive mesh: binary STL (plain, connected, closed)
// and DXF 3DFACE entities of flat blocks. The grid is cut into square
// blocks of about a sixth of its shorter side; a block is split further
// only where its heights leave the bilinear surface of its four corners by
// more than the tolerance, so flat regions become few large facets.
//
// The plain STL writes every flat block as two triangles and keeps the
// T-junctions where blocks of different sizes meet. The connected STL fans
// each block over the corners of its smaller neighbours lying on its
// edges (every shared edge is split alike on both sides). The closed STL
// is a solid: the corners of small blocks moved onto the edge of their
// larger neighbour, every block split at the T-junctions on its edges as
// the connected STL splits it, walls from the rim down to the base (the
// relief's zero, or its lowest point when that lies deeper) and the base;
// its facets carry the unit normals of their corners, pointing outward.
// The DXF writer writes one 3DFACE per flat block. Neighbours are found
// through an index of block edges.
//
// Unset grid points (-32767) are written at the relief's lowest set height.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/Stl.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Export format codes (the relief export menus choose them).
constexpr u8 kMeshStlPlain = 0, kMeshDxfFaces = 1, kMeshStlConnected = 10, kMeshStlClosed = 11;

// The block file of the connected and closed variants, in the work folder.
constexpr const char* kFacetBlockFile = "STLRecSi.TMP";
// The header text: "TKS: " and the relief name (a path with slashes), at most
// this many characters.
constexpr i32 kStlHeaderTextMax = 68;

// The progress text routine: the facet count written so far.
using TFacetCountShow = void (*)(u32 count);

// Writes the raster (memory row 0 the top row, as ReadReliefRecord reads
// it) to the output file in the format; divisor 6 gives about six outer
// blocks across the shorter side. Tolerance in mm. A confirmed Esc stops
// the blocks (and the connected fans); the file still gets its head, its
// count and its tail for what was written. Returns the facet count (faces
// for the DXF format). Block file deleted at the end.
u32 WriteReliefFacetFile(const TReliefRaster& raster, std::string_view outputName, i32 divisor,
                         TFacetCountShow show, u8 format, f32 tolerance);

// One export run: the state the block subdivision works on.
struct TFacetExport {
    const TReliefRaster* raster = nullptr;
    u8 format = kMeshStlPlain;
    f64 rawTolerance = 0;  // tolerance / dz
    i16 lowest = 0;        // what unset points are written as
    u32 count = 0;         // facets (faces) written
    std::string pending;   // bytes not yet written to the output
    TFile out{};           // the output file (record size 1)
    TFile blocks{};        // the block file (record size 32)
    // The height of a grid point, unset points at the lowest set height.
    i16 Height(i32 column, i32 row) const {
        const i16 v = raster->Row(row)[column];
        return v < kReliefUnsetBelow ? lowest : v;
    }
};

// Splits the block (first and last column, first and last row) until its
// parts are flat and emits them. Blocks are clamped to the grid; a block
// of no width or height emits nothing.
void SubdivideFacetBlock(TFacetExport& run, i32 c0, i32 r0, i32 c1, i32 r1);
// The flatness test: every grid height within the tolerance of the
// bilinear surface of the corners (true for a block of no area).
bool FacetBlockFlat(const TFacetExport& run, i32 c0, i32 r0, i32 c1, i32 r1);
// Emits one flat block in the run's format (nothing for a block of no area).
void EmitFacetQuad(TFacetExport& run, i32 c0, i32 r0, i32 c1, i32 r1);

// The STL facet normal from the two edge slopes: x from the triangle's edge
// along x, y from its edge along y, z to make a unit vector (0 when the
// slopes leave nothing); a triangle without such edges gets its upward
// cross-product normal.
void FacetNormal(const f32 v[3][3], f32 n[3]);

// The relief's lowest set height (0 when no point is set).
i16 LowestSetHeight(const TReliefRaster& raster);
// A real with 4 decimals and no leading blanks (12.3457, -0.5000).
std::string DxfFaceNumber(f32 x);
// The counts line: columns "Pkte. x " rows "Pkte. / " width "mm x " height "mm".
std::string ReliefCountsLine(const TReliefHeader& header);

}  // namespace quor

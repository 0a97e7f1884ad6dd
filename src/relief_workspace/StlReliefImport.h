// The arithmetic of the STL import to a relief: the rotation centre and
// preview cube of a model, the thinned preview triangles, the orientation
// angles (wrap and wheel), the preview display flags, the extent of the
// rotated model and the relief name after the zero shift. The dialogs and
// the import itself are in StlImportCommands.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/TriangleRaster.h"

namespace quor {

// The triangle work file of the import.
constexpr const char* kStlTriangleFile = "VekAR2.TMP";
// A model larger than this (mm) in any axis is scaled to 1000 mm.
constexpr f32 kStlLargeModel = 9999, kStlScaledSize = 1000;
// Preview triangles: at most this many records are loaded into memory.
constexpr i64 kStlPreviewRecordsMax = 4500000;

// The rotation centre (the middle of the extent) and the preview cube
// around it: half-width 1.04 x the half-diagonal of the extent.
void StlBoundingCube(const TExtent3D& extent, TVectorRecord& centre, TExtent3D& cube);

// The factor a model is scaled by (1000 / its largest extent) when an
// extent exceeds 9999 mm, else 1. Extents that are not finite give 1.
f32 StlLargeModelFactor(const TExtent3D& extent);
// The extent multiplied by the factor (the model is scaled the same way).
void ScaleStlExtent(TExtent3D& extent, f32 factor);

// The preview step: 1 up to 200,000 triangles, 2 up to 500,000, 3 up to
// 1,000,000, else 4.
i32 StlPreviewStep(i64 triangles);
// Loads the preview triangles of a triangle file: every k-th triangle (the
// last of each group of k). Returns the count, -1 (nothing loaded: the
// preview reads the file) for more than 4,500,000 records.
i32 LoadStlPreviewTriangles(std::string_view triangleFile, std::vector<TTriangleRecord>& buffer);

// The edges of a mesh that is not closed: an edge of one facet only is
// open, one of more than two facets is shared beyond a surface. Corners
// are the same point when their coordinates agree to 0.0001 mm. Meshes of
// more than kStlEdgeCheckMax triangles are not checked (checked false).
struct TStlMeshEdges {
    bool checked = false;
    i64 open = 0;
    i64 overShared = 0;
};
constexpr i64 kStlEdgeCheckMax = 1000000;
TStlMeshEdges CountStlMeshEdges(std::string_view triangleFile);

// An angle of more than 180 degrees in magnitude brought back by 360
// (subtracted when it is 0 or more).
f32 StlWrapAngle(f32 angle);
// A wheel turn (delta in 120ths of a notch) on an angle: 5 degrees a notch,
// wrapped.
f32 StlWheelTurn(f32 angle, i32 wheelDelta);

// The preview display flags: bit 1 wire triangles, bit 2 grey relief, bit
// 4 lit relief (2 and 4 exclude each other; never none). 5 at start.
extern u8 StlPreviewDisplayFlags;
// The flags after choosing entry 1, 2 or 3 of the display menu.
u8 StlPreviewDisplayChoice(u8 flags, i32 entry);

// The extent of the model of a triangle file rotated about the centre by
// the angles (radians; XY, then YZ, then XZ). False when no corner is
// finite.
bool RotatedTriangleExtent(std::string_view triangleFile, const TVectorRecord& centre, f32 angleXY, f32 angleYZ,
                           f32 angleXZ, TExtent3D& extent);
// The XY extent widened by 5 % of the larger half extent on each side.
void WidenStlExtent(TExtent3D& extent);

// The relief name after the top was moved to Z = 0 by shift mm (z0 + s):
// "STL #ZKORR " and the value with 4 decimals, cut to 63 characters.
std::string StlZeroShiftName(f32 value);
constexpr const char* kStlUnshiftedName = "STL #ZKORR 0.0";

}  // namespace quor

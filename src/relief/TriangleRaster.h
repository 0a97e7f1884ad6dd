// Triangles into a relief layer. Meshes (STL models, crowns, relief exports
// read back) reach the relief as triangles of three vector records; each is
// rotated about a centre and rasterised row by row: along every grid row
// that crosses it the height runs linearly between the two edge crossings,
// and a grid point keeps the higher of its old and new height, so the layer
// ends up holding the upper surface of the mesh. Beside it: the float scan
// helpers of the relief tools (twins of those in ContourFill.h).
//
// Triangles with a corner that is not a finite number are skipped and
// counted; when every triangle of a call was skipped ReliefIoState is 1.
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ContourFill.h"
#include "relief/ReliefLayers.h"

namespace quor {

#pragma pack(push, 1)
// Three corners; of each only x, y and z (the value field) are used.
struct TTriangleRecord {
    TVectorRecord corners[3];
};
#pragma pack(pop)
static_assert(sizeof(TTriangleRecord) == 39);

constexpr i32 kTriangleReadBlock = 9999;         // triangles per file read
constexpr i32 kRecordsExtentCheckedMax = 199999;  // RecordsExtentChecked measures at most this many
constexpr i16 kReliefIoTooManyRecords = 1101;
constexpr i32 kTriangleProgressFlag = 2;         // RasterizeTriangleArray: progress display

// One crossing of a scan line with a triangle edge.
struct TTriangleCrossing {
    f32 x, y, z;
};

// The state of one rasterising call.
struct TTriangleJob {
    TReliefRaster* raster = nullptr;
    TVectorRecord centre{};
    f32 angleXY = 0, angleYZ = 0, angleXZ = 0;
    f32 step = 0;                 // dy / 20: how far a scan line moves after a vertex hit
    TVectorRecord corners[4]{};   // corners 0, 1, 2 and corner 0 again
    f32 yMin = 0, yMax = 0;       // the rotated triangle's y range
};

// Rotates the point about the centre: (x, y) by angle XY, then (y, z) by
// angle YZ, then (x, z) by angle XZ; a zero angle skips its plane.
void RotatePoint3D(f32& x, f32& y, f32& z, const TVectorRecord& centre, f32 angleXY, f32 angleYZ, f32 angleXZ);
// (x, y) by angle XY, then (y, z) by angle YZ, both applied unless both are 0.
void RotatePointZX(f32& x, f32& y, f32& z, const TVectorRecord& centre, f32 angleXY, f32 angleYZ);

// Rasterises the 39-byte records of a triangle file (a tail shorter than a
// record is ignored). With progress, the progress bar runs over the
// triangles; Esc after each block read ends it. Returns the number of
// triangles skipped for coordinates that are not finite numbers.
i32 RasterizeTriangleFile(std::string_view fileName, TReliefRaster& raster, const TVectorRecord& centre,
                          f32 angleXY, f32 angleYZ, f32 angleXZ, bool progress);
// The same for count / 3 triangles of records in memory; flag bit 1 (value
// 2) shows progress. No Esc test.
i32 RasterizeTriangleArray(const TVectorRecord* records, i32 count, const TVectorRecord& centre,
                           TReliefRaster& raster, f32 angleXY, f32 angleYZ, f32 angleXZ, i32 flags);

// The steps of one triangle: copy and rotate (false for a corner that is
// not finite), the crossings of a scan line (0 or 2), the row scan, the
// span between two crossings and the single point.
bool PrepareTriangle(TTriangleJob& job, const TTriangleRecord& triangle);
i32 TriangleCrossings(const TTriangleJob& job, f32 y, TTriangleCrossing crossings[2]);
void ScanTriangle(TTriangleJob& job);
void FillTriangleSpan(TReliefRaster& raster, i16* row, f32 leftX, f32 rightX, f32 leftZ, f32 rightZ);
void SetHigherHeight(TReliefHeader& header, i16* row, f32 z, i32 column);

// Scan helpers of the relief tools.
void FloatScanCrossings(const TVectorRecord* records, i32 count, TCrossingList& crossings, i32& n, f32 step, f32 y);
f32 SnapRowYFloat(const TReliefHeader& header, f32 y);
// As GridScanRange with 0.2 dy in place of 0.1 dy.
void FloatScanRange(f32& yStart, f32& yEnd, const TReliefHeader& header, const TExtent2D& extent);
void FloatMaxCrossing(const TCrossingList& crossings, i32 n, i32& index);
// The extent of the records without messages: more than 199999 records set
// ReliefIoState 1101 and measure nothing; n <= 1 leaves it empty. Kind-10
// records with z at or below -10000 become kind 11 in place.
void RecordsExtentChecked(TVectorRecord* records, i32 n, TExtent2D& extent);

}  // namespace quor

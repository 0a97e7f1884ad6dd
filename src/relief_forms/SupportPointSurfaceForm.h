// The surface tool's computation: a free-form surface through a grid of
// support points over the area of closed contours, interpolated piecewise
// linearly between the grid rows or as a smooth spline surface. The grid
// file (VekAR2.TMP while the tool runs) holds per row a move record at the
// row's first point and nx point records (kind 12, x, y, height); it
// travels with the object's contours behind the join mark. Objects are
// "SURFAS" lines (op -980): base height, nx, ny, interpolation, mode.
//
// SupportPointGridEditor.h generates and edits the grid,
// SupportPointSurfaceFormMenu.h is the tool.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kSurfaceCommand = 1726;
constexpr const char* kSupportGridFile = "VekAR2.TMP";
// Rows and points per row of a grid, and the records read of a grid file.
constexpr i32 kSupportGridMinCount = 3, kSupportGridMaxCount = 50, kSupportGridRecordsMax = 5000;
// Fine-grid nodes per grid segment of the spline surface, and the points
// per piece of the smoothed chains.
constexpr i32 kSurfaceFineSteps = 20;
// Shown when a grid or the contours give no surface.
constexpr i16 kMsgSurfaceNoContours = 1289;

constexpr u8 kSurfaceLinear = 0, kSurfaceSpline = 1;

// A grid as read: its records and its counts (taken from the records).
struct TReliefSupportGrid {
    i32 nx = 0, ny = 0;
    std::vector<TVectorRecord> records;
    // Record index of row j's point i.
    std::size_t At(i32 row, i32 point) const { return std::size_t(row) * std::size_t(nx + 1) + 1 + std::size_t(point); }
};

// The grid of the records: rows are the move records, each followed by
// its points (kind 12). False, the grid empty, for fewer than 3 or more
// than 50 rows or points, rows of different length, records of another
// kind, or coordinates that are not finite numbers.
bool SupportGridOf(const std::vector<TVectorRecord>& records, TReliefSupportGrid& grid);
// The first 5000 records of a grid file as a grid.
bool ReadSupportGrid(const std::string& file, TReliefSupportGrid& grid);

// The linear height at (x, y): the vertical line through x crosses the
// rows' segments (0 < t < 1; segments of equal x skipped; a line within
// 0.00001 mm of a point's x moved 0.0001 mm to minus x, ten times at
// most); the nearest crossing at or above y and the nearest below give z
// by linear interpolation in y. Not a number when either is missing.
f64 SurfaceLinearHeight(const TReliefSupportGrid& grid, f64 x, f64 y);

// The spline surface's fine grid over the extent: NX = 20 (nx - 1) by NY =
// 20 (ny - 1) nodes, node (c, r) at index c NY + r.
struct TSurfaceSpline {
    i32 nx = 0, ny = 0;  // NX, NY
    f64 xmin = 0, ymin = 0, sx = 1, sy = 1;
    std::vector<f32> nodes;
};
// False for an extent of no width or height (no steps).
bool BuildSurfaceSpline(const TReliefSupportGrid& grid, const TExtent2D& extent, TSurfaceSpline& spline);
// Bilinear between the four nodes around (x, y).
f64 SurfaceSplineHeight(const TSurfaceSpline& spline, f64 x, f64 y);

// The values of one surface.
struct TSurfaceValues {
    TCombineMode mode = cmAdd;
    f32 baseHeight = 0;
    u8 interpolation = kSurfaceSpline;
};

// Into the open layer: the grid of VekAR2.TMP over the contours of
// VekAR1.TMP. False (nothing computed) for a grid the file does not hold
// whole or contours without extent.
bool SurfaceLayer(const TSurfaceValues& v, TReliefRaster& layer, i32& rowIndex);
// The whole computation with the merge; text 1289 when refused.
void ComputeSurface(u8 interpolation, TCombineMode mode, f32 baseHeight);

}  // namespace quor

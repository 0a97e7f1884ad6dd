// Level curves of the working relief: the relief cut at a height becomes a
// 1-bit slice in the scan raster's layout (ReliefSlices.h), which the
// scanner's contour tracer turns into closed contours. One curve at a
// picked height (optionally moved inward), curves of equal slope (from the
// slope map of the relief), and a stack of 2 to 50 equally spaced layers;
// the curves go into the parked selection "VekArZw.TMP", so they are the
// selected contours when the drawing workspace takes it back. Beside them
// the wire grid of the working relief that the relief workspace shows in
// its 3D view. The commands (1720, 1748) are LevelCurveCommands.h.
//
// Every slice puts the user's scan raster and the scanner settings aside
// while it runs (TScanRasterKeep): a loaded scan picture survives.
//
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Work files.
constexpr const char* kLevelCurvesFile = "VekArZw.TMP";
constexpr const char* kLevelLayerFile = "VekAR3.TMP";
constexpr const char* kSlopeSwapRelief = "RELAR2.TMR";
constexpr const char* kWireGridFile = "VekAR2.TMP";

constexpr i32 kLevelMinLayers = 2, kLevelMaxLayers = 50;

// The slope map of a relief file: each height becomes the slope angle in
// hundredths of a degree (0..9000, dz 0.01) along x (mode 0), along y
// (mode 1) or the steeper of both; along y is also measured over dx. Output
// row j comes from rows j - 1 and j (row 0 from itself); the last column
// is 0. zmin and zmax are the range written, starting from the source's
// zmax and zmin. Returns the source's check: anything but Ok writes no
// target.
TReliefCheck SlopeRelief(const std::string& sourceName, const std::string& targetName, i16 mode);

// Traces the slice in Scan0.TMP into smoothed, arc-fitted closed contours
// in the target; the origin is (x0 - dx, y0 - 2 dy) of the sliced relief.
void TraceSliceContours(const TReliefHeader& header, const std::string& targetName, f32 xOrigin, f32 yOrigin);
// The relief cut at the absolute height (z0 + dz v), traced unsmoothed into
// the target; an empty target when the relief is refused. Returns the
// relief's check.
TReliefCheck SliceToContours(const std::string& reliefName, const std::string& targetName,
                             const TReliefHeader& header, f32 height);
// Appends the contours of "VekAR3.TMP" to "VekArZw.TMP" with every line-to
// and point as a point at z = level (move-tos unchanged). False when a file
// failed.
bool AppendLevelContours(f32 level);
// Level curves of the working relief at count (2..50) equally spaced
// heights zmin + 1 + k b, b = (zmax - zmin) div count, into "VekArZw.TMP"
// (emptied first), with the progress bar. Returns the working relief's
// check; a refused relief leaves "VekArZw.TMP" as it was.
TReliefCheck TraceLayerCurves(i32 count);
// The level curve of the working relief at the absolute level, its set
// area shrunk by Round(offset / dx) pixels (0..10), into "VekArZw.TMP".
void TraceLevelCurve(const TReliefHeader& header, f32 level, f32 offset);
// The wire grid of the working relief in the target: move-to and points
// along every sy-th row and every sx-th column (sx = Round(spacing / dx),
// sy = Round(spacing / dy), at least 1), x from 0, the top row at
// y = rows dy, z = (zmax - h) dz factor. False when the relief was refused
// or the target not written.
bool ReliefLineGrid(const std::string& targetName, f32 spacing, f32 zFactor);

// The 3D vector view of the relief tools, filled by them.
struct TReliefView3DServices {
    QUOR_SEAM(ReliefView3DServices, reliefView3D, void (*)(const std::string& name));
};
extern TReliefView3DServices ReliefView3DServices;

}  // namespace quor

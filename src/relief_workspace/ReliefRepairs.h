// Measures and repairs of the working relief without screen or input: the
// volume and surface area above the lowest level, the rectangle
// interpolation, the write-back of a closed region, the apex relief, the
// shape test and the lowered floor of the demoulding slope. Unset heights
// (below -32766) stay unset and count in no sum. The commands around them
// are ReliefRepairCommands.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"

namespace quor {

// ---- Raster helpers -------------------------------------------------------------------

// A raster of the header's size (its row table cleared), every cell the
// value; false (nothing allocated) when it is refused.
bool AllocFilledRaster(TReliefRaster& raster, const TReliefHeader& header, i16 value);
// zmin and zmax (and their mm fields) from the set heights; 0 and 0
// without one.
void SetRasterLimits(TReliefRaster& raster);

// ---- Volume and area --------------------------------------------------------------

struct TReliefVolumeArea {
    f32 volume = 0;  // mm3 above the lowest set height
    f32 area = 0;    // mm2 of the surface above that height
    TReliefCheck check = TReliefCheck::Missing;
};
// The file checked first (CheckReliefFile; anything but Ok gives 0 and 0);
// the lowest level is the lowest set height of the grid, not the header's.
// rowDone, when given, hears each row as it is summed (1..rows - 1).
TReliefVolumeArea ReliefVolumeArea(const std::string& name, const std::function<void(i32)>& rowDone = {});
// The same over a raster in memory (rows in file order).
TReliefVolumeArea RasterVolumeArea(const TReliefRaster& raster, const std::function<void(i32)>& rowDone = {});

// ---- Rectangle interpolation --------------------------------------------------------

// The cells strictly inside the grid rectangle x1..x2, y1..y2 (file rows)
// become the rounded linear interpolation between its borders: along the
// rows when the rectangle is narrower than high, else along the columns;
// the start is the cell before x1 (y1), or x1 (y1) itself on the first
// column (row). A row or column whose start or end is unset is left as it
// is. The rectangle is clamped to the grid; returns the cells changed.
// changed, when given, hears every cell given a new value (column, file
// row, value) at once.
i32 InterpolateRasterRectangle(TReliefRaster& raster, i32 x1, i32 y1, i32 x2, i32 y2,
                               const std::function<void(i32, i32, i16)>& changed = {});

// ---- Region write-back ------------------------------------------------------------

// The grid box x1..x2, y1..y2 (file rows, both ends included) of the
// raster copied into a raster of its own (same steps, placed where it lies).
bool CopyRasterBox(const TReliefRaster& source, i32 x1, i32 y1, i32 x2, i32 y2, TReliefRaster& box);
// The rows of the region replace the box x1..x2, y1..y2 of the relief
// (clamped to it, both ends included) as far as the region reaches.
void WriteBackRasterRegion(TReliefRaster& relief, const TReliefRaster& region, i32 x1, i32 y1, i32 x2, i32 y2);
// zmin and zmax of the file's header from its set heights.
TReliefCheck UpdateReliefLimits(const std::string& name);

// ---- Apex relief ----------------------------------------------------------------------

constexpr i32 kApexLines = 12;
constexpr i16 kApexMark = 1000;
constexpr i32 kApexThresholdMax = 5;
// Whether the seven heights a, b, r (before), c (centre), p, q, s (after)
// of a line report an apex point at c.
bool ApexOnLine(i32 a, i32 b, i32 r, i32 c, i32 p, i32 q, i32 s);
// How many of the twelve lines through the cell (row, column; at least 3
// cells from every edge) report an apex point. Lines touching an unset
// height report none.
i32 ApexLineCount(const TReliefRaster& raster, i32 row, i32 column);
// The apex relief of the source into the target: the source's grid and
// origin, dz 0.001, z0 0, raw limits 0 and 1000, exactly as many rows as
// the source; a cell holds 1000 where more than threshold lines report an
// apex point. The three edge rows and columns are 0; Esc ends the rows
// computed (the rest stay 0). The source is checked first; false (nothing
// written) when it is refused or the target not written whole.
bool BuildApexRelief(const std::string& source, const std::string& target, i32 threshold);

// ---- Demoulding ------------------------------------------------------------------------

// Parameter record 48, shared with the correction filter (which owns the
// radius at 16 and the side at 20).
constexpr i16 kDemouldRecord = 48;
constexpr i32 kDemouldRecordSize = 21;
struct TDemouldSettings {
    f32 angle = 0;      // degrees, 0..45
    f32 depth = 0;      // mm, 0..1000
    i16 walls = 0;      // 0/1
    i16 toolKind = 2;
    i16 sweep = 0;      // 0/1
    i16 border = 0;     // 0/1
    std::array<u8, kDemouldRecordSize> bytes{};
};
constexpr f32 kDemouldAngleMax = 45, kDemouldDepthMax = 1000;
// Record 48 read; values out of their limits brought into them.
TDemouldSettings ReadDemouldSettings();
void WriteDemouldSettings(const TDemouldSettings& s);

// The shape test: five rows (k rows / 6, k = 1..5) scored 0 (an edge cell
// at or above the tenth of the range), 2 (an inner cell above an edge
// cell) or 1; the sum, or -1 when the file is refused.
i32 CheckReliefShape(const std::string& name);
// The floor lowered: every set height below lowest + dz sinks by depth,
// the grid rescaled to the new range (step HeightStepForRange(range / 2 x
// 1.2), origin in the middle), values within -32766..32767, unset cells
// unset. Heights are z0 + dz v. Source and target may not be the same
// file; false when the source is refused or the target not written.
bool LowerReliefFloor(const std::string& source, const std::string& target, f32 depth);

}  // namespace quor

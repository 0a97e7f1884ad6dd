// The grey view of a relief in the graphic window: the visible part of a
// relief on the screen, the column maps that turn screen pixels into grid
// columns, and the grey picture of the working relief drawn row by row
// from the file (each height through the height colour table). The
// milling simulation and the relief milling draw through here; the column
// maps also serve the previews of the relief imports.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

constexpr i32 kColumnMapEntries = 3200;
constexpr i32 kReliefPixelRunMax = 3198;
// Entry k: the grid column shown by pixel k of the relief's run on a row.
using TColumnMap = std::array<u16, kColumnMapEntries>;

// The visible grid indices; rows count from the bottom row (at y0).
struct TReliefVisibleRange {
    i32 FirstColumn = 0, FirstRow = 0, LastColumn = 0, LastRow = 0;
};

// The grid index of a world coordinate clamped to the view: the value
// clamped to viewMin..viewMax, (value - origin) / step clamped to 0..count,
// rounded.
i32 VisibleGridIndex(i32 count, f64 value, f64 step, f64 origin, f64 viewMin, f64 viewMax);
// The visible part of a relief: its grid range, the visible columns, the
// screen x of its pixel run and the run's width (at most 3198 pixels). The
// relief covers half a step beyond its first and last column centres.
void ReliefScreenWindow(const TReliefHeader& header, TReliefVisibleRange& range, i32& visibleColumns, i32& screenX,
                        i32& pixelWidth);
// Absolute grid columns of the pixels from screenX on.
void BuildColumnMap(i32 pixelWidth, i32 columns, i32 screenX, TColumnMap& map, f32 x0, f32 dx);
// Columns counted from the first visible one (rasters in memory).
void BuildRelativeColumnMap(i32 pixelWidth, i32 columns, TColumnMap& map, f32 dx);
// Entry k = round(k / pixelsPerColumn), at most columns - 1 (previews).
void BuildScaledColumnMap(i32 pixelWidth, i32 columns, TColumnMap& map, f32 pixelsPerColumn);

// The relief row (from the top) shown on screen row i; negative above the
// relief, rows and more below it.
i32 ReliefRowOfScreenRow(const TReliefHeader& header, i32 screenRow);

// The grey view of the working relief: one image row per screen row of the
// view, a relief row read only when the screen row shows another one.
void DrawGreyRelief();
// The same, limited to the screen rows between the two corners of the
// extent (minimum corner at the bottom).
void DrawGreyReliefRows(const TExtent2D& extent);
// The grey view of any relief file between two screen rows (inclusive).
// Unset cells show the view's background colour; heights outside the
// file's range take the colour table's ends.
void DrawGreyReliefFile(std::string_view fileName, i32 firstScreenRow, i32 lastScreenRow);
// Variants of the grey view: height 0 in a palette index of its own (the
// zero-background views), the colour scale times a contrast factor, and
// Esc tested after every drawn row.
struct TGreyReliefOptions {
    i32 zeroIndex = -1;  // 0..255: the index of height 0; below 0: none
    f32 contrast = 1.0f;
    bool escTest = false;
};
void DrawGreyReliefFileWith(std::string_view fileName, i32 firstScreenRow, i32 lastScreenRow,
                            const TGreyReliefOptions& options);
// The screen pixel (0x00RRGGBB) of the view's background colour.
u32 ReliefViewBackgroundPixel();
// One image row of palette indices at (x, y); cells flagged unset are
// drawn in the view's background colour.
void DrawReliefPixelRow(i32 x, i32 y, const std::vector<u8>& pixels, const std::vector<u8>& unset, bool anyUnset);

}  // namespace quor

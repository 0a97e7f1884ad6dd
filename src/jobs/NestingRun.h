// Automatic nesting: the parts of a drawing (an outer contour with the
// contours inside it) placed one after another on a rectangular sheet. The
// sheet and each part (its outline offset by the cutter's gap) are
// rasterised into occupancy grids of one cell size; a part is tried in a
// fixed number of orientations, each put at the first free position in row
// order, and the orientation that keeps the occupied area furthest to the
// left wins.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// The nesting settings (parameter record 82, 36 bytes).
#pragma pack(push, 1)
struct TNestSettings {
    i32 toolSlot = 0;        // tool table slot 0..199 (read as 16 bits)
    i32 targetLayer = 16;    // 0..LayerCount
    f32 contourOffset = 1;   // mm, -99.999..99.999
    f32 margin = 3;          // mm at the plate edge, 0..100
    i32 turning = 5;         // 1..7
    i32 accuracy = 2;        // 1..4
    i32 stride = 2;          // 3, 3, 2, 1 for accuracy 1..4
    i32 plateMode = 1;       // 1 fixed, 2 fit x and y, 3 fit x, 4 fit y
    i32 partOrder = 1;       // 1 box area, 2 box width, 3 box height
};

// One entry of the parts table.
struct TNestPart {
    u8 toPlace = 0;   // 1: not yet taken by the run
    i32 first = 0;    // first record in the loaded group file
    i32 count = 0;    // records of kinds 10 to 12
    TExtent2D box{};
    f32 area = 0, width = 0, height = 0;
};
#pragma pack(pop)
static_assert(sizeof(TNestSettings) == 36);

constexpr int kNestSettingsRecord = 82;
// The parts table holds this many entries.
constexpr i32 kNestPartCapacity = 65536;
// A grid dimension above this is refused (CamError 300).
constexpr i32 kNestGridMaxCells = 32768;
// The value a part adds to every cell it covers; a sum above kNestCellLimit
// is a collision.
constexpr u16 kNestCellFull = 100;
constexpr u16 kNestCellLimit = 100;
// Record kinds of the part's own records behind the outline.
constexpr u8 kNestPartLine = 201, kNestPartMove = 202;

// The nesting errors (in CamError).
constexpr i32 kNestGridTooLarge = 300;
constexpr i32 kNestNoPlace = 301;
constexpr i32 kNestOutlineTooShort = 302;
constexpr i32 kNestGapTooWide = 303;

// An occupancy grid: the relief header layout (16-bit cells, named
// "Nesting") and its rows of cells, 0 free or a sum of 100 per part.
struct TNestGrid {
    TReliefHeader header{};
    i32 rows = 0, columns = 0;
    f32 step = 0, x0 = 0, y0 = 0;
    std::vector<u16> cells;  // row r at r * columns
    // The last occupied column of every row (-1 none), kept up to date by
    // AddPartToSheet so that scoring need not scan the rows.
    std::vector<i32> rowLast;
    // Sheets only (NestIndexSheet): for every cell the column of the first
    // occupied cell at or right of it in its row (columns when none), so
    // that a span of a part is tested against a row in one look.
    std::vector<u16> nextUsed;
    u16* Row(i32 r) { return cells.data() + std::size_t(r) * std::size_t(columns); }
    const u16* Row(i32 r) const { return cells.data() + std::size_t(r) * std::size_t(columns); }
};

// The grid step for the larger plate side and an accuracy choice (whole
// hundredths of a millimetre); 0 when the plate is too small for it.
f32 NestGridStep(f32 largerSide, i32 accuracy);
i32 NestTurnCount(i32 turning);
i32 NestStride(i32 stored);
// The search stride belonging to an accuracy choice (3, 3, 2, 1).
i32 NestStrideOfAccuracy(i32 accuracy);
// Settings out of their dialog ranges brought back into them.
void ClampNestSettings(TNestSettings& s, i32 layerCount);

// False (CamError 300) for more than 32768 rows or columns, a step not
// above 0 or an extent that is not finite.
bool NewNestGrid(TNestGrid& grid, const TExtent2D& extent, f32 step);

// The crossings of a scanline with the segments ending in a kind-10 record
// (a scanline through a vertex is lowered by shift, up to ten times).
void ScanlineCrossings(const TVectorRecord* recs, i32 count, f32 y, f32 shift, std::vector<f32>& xs);
void FillCrossingPairs(TNestGrid& grid, i32 row, std::vector<f32>& xs);
// Rasterises the first outlineCount records into the grid; false on Esc
// (CamError 1).
bool RasterisePart(TNestGrid& grid, const TVectorRecord* recs, i32 outlineCount, const TExtent2D& box);
// The first position in row order (column offsets a multiple of stride)
// where the part collides with nothing.
bool FindFirstFit(const TNestGrid& sheet, const TNestGrid& part, i32 stride, i32& row, i32& column);
// Sum over the sheet rows of the last occupied column with the part put
// at (row, column).
i64 PlacementScore(const TNestGrid& sheet, const TNestGrid& part, i32 row, i32 column);
void AddPartToSheet(TNestGrid& sheet, const TNestGrid& part, i32 row, i32 column);
// Builds the sheet's index of occupied cells; AddPartToSheet keeps it.
void NestIndexSheet(TNestGrid& sheet);
// The used height of the sheet in percent.
f32 SheetUsage(const TNestGrid& sheet);

// The next part by the part order (1 area, 2 width, 3 height): the largest
// value above 0 among the parts still to place, the first of equal ones;
// its flag is cleared. -1 when none is left.
i32 TakeLargestArea(std::vector<TNestPart>& parts, i32 last);
i32 TakeLargestWidth(std::vector<TNestPart>& parts, i32 last);
i32 TakeLargestHeight(std::vector<TNestPart>& parts, i32 last);

// The parts table of a loaded group file (kind-12 records become kind 10;
// a group of fewer than three records joins the next one). Returns the
// index of the last part, -1 for none, -2 when the table would overflow.
i32 BuildNestParts(std::vector<TVectorRecord>& recs, std::vector<TNestPart>& parts);
void ResetNestParts(std::vector<TNestPart>& parts, i32 last);

// The outline of a part offset by the gap g (kinds 10 and 11); false with
// CamError above 0 when the correction failed, 302 for an outline of two
// records or fewer.
using TNestOutlineProc = bool (*)(const std::vector<TVectorRecord>& part, f32 g, std::vector<TVectorRecord>& outline);
bool OffsetPartOutline(const std::vector<TVectorRecord>& part, f32 g, std::vector<TVectorRecord>& outline);

struct TNestRunIo {
    // Draws a placed part (kinds 10 and 201 draw, 11 and 202 move); none
    // headless.
    void (*drawPart)(const std::vector<TVectorRecord>& recs, i16 colour) = nullptr;
    // The part outline; OffsetPartOutline when empty.
    TNestOutlineProc outline = nullptr;
};

// One adjustment step of the automatic plate size after a trial run: a
// failed trial (a part found no place) enlarges the plate while it was
// never shrunk (mode 2 both sides by 1.12, mode 3 the width, mode 4 the
// height by 1.25; used then counts as 101); a used height below 93 percent
// shrinks it by f = used / 94 (mode 2 both sides by the square root of f).
// Each change counts one adjustment.
struct TPlateStep {
    f32 width = 0, height = 0;
    f32 used = 0;
    bool shrunk = false;
    int adjustments = 0;
};
void AdjustPlateSize(i32 plateMode, bool trialFailed, TPlateStep& p);

// The run. CamError afterwards: 0 or below completed, 1 Esc, 300 to 303
// the nesting errors. The tool's radius comes in as gap's FrS part:
// gap = 2 * toolRadius + contour offset. output empty: a trial (nothing
// written). usedHeight: percent of the sheet's rows used.
void NestingRun(TNestSettings settings, f32 toolRadius, std::vector<TVectorRecord>& groupRecs,
                std::vector<TNestPart>& parts, const std::string& output, i16 colour, f32& usedHeight,
                const TExtent2D& sheet, i32 lastPart, f32 largerPlateSide, const TNestRunIo& io = {});

}  // namespace quor

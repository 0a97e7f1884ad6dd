// The support-point surface: measured heights on a grid of nodes laid over
// the work area, with a ring of border cells one step outside, and the
// smooth surface through them (cubic splines along every row and column of
// cells, joined across the rows by cubic Hermite segments evaluated on 11
// samples).
//
// The grid files (the work file QProjSPK.TMP and user files .SPT) hold the
// 46-byte header and count f32 heights in cell order, nothing else. A file
// is taken only when its whole header is consistent (see
// CheckSupportGridHeader) and its size is exactly that of its heights, all
// of them finite; a refused file leaves the grid in memory as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TProjectionSettings;

#pragma pack(push, 1)
struct TSupportGrid {
    u16 count;       // (nx + 2) x (ny + 2); 0 = no grid
    u16 nx, ny;      // measured nodes along X and Y (3..998)
    u16 rowLength;   // nx + 2
    u16 rows;        // ny + 2
    char mirror;     // '0', 'X' or 'Y'
    char heightMode; // 'N' node values are depths, 'K' heights
    u16 intervalsX;  // nx - 1, doubled in mirror mode 'X'
    u16 intervalsY;  // ny - 1, doubled in mirror mode 'Y'
    f32 stepX, stepY;
    f32 highest;     // highest node height
    TExtent2D limits;
};
#pragma pack(pop)
static_assert(sizeof(TSupportGrid) == 46);
static_assert(offsetof(TSupportGrid, mirror) == 10);
static_assert(offsetof(TSupportGrid, heightMode) == 11);
static_assert(offsetof(TSupportGrid, intervalsX) == 12);
static_assert(offsetof(TSupportGrid, stepX) == 16);
static_assert(offsetof(TSupportGrid, highest) == 24);
static_assert(offsetof(TSupportGrid, limits) == 28);

constexpr const char* kSupportGridWorkFile = "QProjSPK.TMP";
constexpr i32 kSupportCellsMin = 4, kSupportCellsMax = 16370;
constexpr i32 kSupportNodesMin = 3, kSupportNodesMax = 998;
constexpr f32 kSupportHeightLimit = 1000.0f;
constexpr i32 kSupportBasisIntervals = 10;

// Texts.
constexpr i16 kMsgSupportGridData = 28, kMsgSupportGridNone = 42, kMsgSupportGridSize = 264,
              kMsgSupportGridLimits1 = 265, kMsgSupportGridLimits2 = 266, kMsgSupportGridClamped = 1166;

// The grid with its five cell arrays and what the preparation derives.
struct TSupportSurface {
    TSupportGrid grid{};
    std::vector<f32> heights, rowTx, rowTz, colTy, colTz;
    f32 zmin = 0, zmax = 0;
    f32 axis = 0;  // the mirror axis
    f32 basis[kSupportBasisIntervals + 1][4] = {};
};

// A fresh header over the current LayoutLimits.
TSupportGrid DefaultSupportGrid();
// Frees the arrays and sets the default header.
void InitSupportGrid(TSupportSurface& s);
// count from nx and ny; outside 4..16370 the count becomes 0 (message
// 264). The arrays get count zeros. False when refused.
bool AllocSupportGrid(TSupportSurface& s);
void FreeSupportGrid(TSupportSurface& s);
// Heights beyond +-1000 mm (or no number) are brought to the limit (0);
// when one was changed, the question of text 1166 may drop the grid.
void ClampSupportHeights(TSupportSurface& s);
// The heights clamped; true when one had to be changed.
bool ClampSupportHeightValues(std::vector<f32>& heights);

// Whether a header is whole: nx, ny 3..998 and count, row length, rows and
// intervals as they follow from them and the mirror mode; modes valid;
// steps finite and positive; limits finite with min < max; and, when
// fileSize is not negative, the size 46 + 4 x count.
bool CheckSupportGridHeader(const TSupportGrid& g, i64 fileSize);

// The file image: header and heights, written beside the name and put in
// its place when whole (false: a file of that name stays as it was).
// WriteSupportGridFile clamps first and writes nothing without a grid.
bool WriteSupportGridImage(std::string_view name, const TSupportGrid& g, const std::vector<f32>& heights);
void WriteSupportGridFile(TSupportSurface& s);
// Reads and checks a whole image; 0 taken, else the message number of the
// refusal (42 missing or short header, 28 inconsistent, 264 size). The
// node counts are checked against 3..998 before anything is computed.
i16 ReadSupportGridImage(std::string_view name, TSupportGrid& g, std::vector<f32>& heights);
// A grid file into the grid: read and checked whole (a refusal shows its
// message and keeps the grid), with adaptLimits the header's work area
// checked against the current one (CheckGridLimits), then taken with
// arrays of its size.
bool TakeSupportGridFile(TSupportSurface& s, std::string_view name, bool adaptLimits);
// The work file into the grid (TakeSupportGridFile), then the heights
// clamped.
bool ReadSupportGridFile(TSupportSurface& s);

// Row length, rows, intervals and steps for the current LayoutLimits,
// which the header takes.
void UpdateGridGeometry(TSupportGrid& g);
// When the header's limits differ from LayoutLimits, the question of texts
// 265/266: yes spreads the grid over the current limits (true); no makes
// the grid's limits the current ones.
bool CheckGridLimits(TSupportGrid& g);

// The tangents and zmin/zmax; with toolCorrection the heights are moved
// towards the top by the slope lift of the settings' corner radius.
void PrepareSupportSurface(TSupportSurface& s, bool toolCorrection, const TProjectionSettings& settings);
// The spline tangents of one line of cells (both parts solved together).
void SupportSplineTangents(const f32* position, const f32* height, i32 cells, std::ptrdiff_t stride, f32* tPosition,
                           f32* tHeight);
// The Hermite segment (p0, p1 with tangents t0, t1; each position, height)
// at abscissa a, by the 11 samples of the basis table.
f32 EvalHermiteAtX(const TSupportSurface& s, f32 p0x, f32 p0z, f32 p1x, f32 p1z, f32 t0x, f32 t0z, f32 t1x, f32 t1z,
                   f32 a);
f32 SupportSurfaceHeight(const TSupportSurface& s, f32 x, f32 y);
// The body depth of a path point (0 at the top of the body).
f32 SupportBodyDepth(const TSupportSurface& s, const TProjectionSettings& settings, f32 x, f32 y);

// Cell index of (i, j).
inline i32 SupportCell(const TSupportGrid& g, i32 i, i32 j) { return j * i32(g.rowLength) + i; }
// After the node editor: the highest node height (from 0) and the border
// ring extrapolated linearly from the nodes, the corners the mean of their
// two border neighbours.
void CompleteGridBorder(TSupportSurface& s);

}  // namespace quor

// Contour scan fill into a relief layer: which grid points lie inside a set
// of closed polylines. Scan lines run along the grid rows, 0.1 dy above
// each row; the crossings of a scan line are paired from the right with the
// even-odd rule and the grid points between each pair (rounded to columns)
// get the fill value. With a frame around the layer the outside of the
// contours is filled instead. Beside the fill: the crossing and snapping
// primitives the relief tools use for their own scans.
//
// Contour records: a record of kind 10 (line-to) forms a segment from the
// record before it, whatever that record's kind; kind 11 (move-to) starts
// a contour; other kinds form no segment.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

#pragma pack(push, 1)
// One crossing of a scan line: flag 1 while not yet paired, 0 when used;
// the coordinate is x for a row scan, y for a column scan.
struct TCrossing {
    u8 flag;
    f32 coordinate;
};
#pragma pack(pop)
static_assert(sizeof(TCrossing) == 5);

// The crossings of one scan line; it grows with the contours (no crossing
// is ever dropped).
using TCrossingList = std::vector<TCrossing>;

// RecordsExtent measures at most this many records (text 1097 above).
constexpr i32 kRecordsExtentLimit = 200000;
constexpr i16 kMsgRecordsExtentLimit = 1097;
// Kind-10 records at or below this z are breaks in a path.
constexpr f32 kPathBreakZ = -10000.0f;
// Tries of a scan line before it is left unfilled.
constexpr i32 kScanLineTries = 11;

// Extent of the records (empty when n <= 1); from 200000 records on, text
// 1097 and only the first 200000. Kind-10 records with z <= -10000 become
// kind 11 in place.
void RecordsExtent(TVectorRecord* records, i32 n, TExtent2D& extent);
// The x of the grid column nearest to x (kept within the grid); SnapRowY
// the same for rows.
f32 SnapColumnX(const TReliefHeader& header, f32 x);
f32 SnapRowY(const TReliefHeader& header, f32 y);
// The first and the last scan line for an extent: from 0.1 dy above the
// row of the extent's top down to 0.1 dy below its bottom, kept within
// the grid.
void GridScanRange(f64& yStart, f64& yEnd, const TReliefHeader& header, const TExtent2D& extent);
// Crossings of the horizontal line at y with the segments. A record lying
// exactly on the line, or an odd count, moves the line down by step and
// tries again (11 tries; then n = 0). crossings is resized as needed.
void ScanLineCrossings(const TVectorRecord* records, i32 count, TCrossingList& crossings, i32& n, f64 step, f64 y);
// The same for the vertical line at x (coordinate y).
void ScanColumnCrossings(const TVectorRecord* records, i32 count, TCrossingList& crossings, i32& n, f32 step, f32 x);
// The flagged entry with the largest coordinate (ties: the later one);
// entries below -10000 are never chosen; n when none is.
void MaxCrossingIndex(const TCrossingList& crossings, i32 n, i32& index);
// Appends the frame around the layer (y widened by 0.2 dy at both ends) as
// a closed contour of five records and widens the extent by it.
void AddFillFrame(const TReliefRaster& layer, std::vector<TVectorRecord>& records, i32& recordCount,
                  TExtent2D& extent);
// Pairs the free crossings from the largest coordinate down and fills each
// span into ReliefRowBuffer; an odd last crossing is dropped.
void FillCrossingPairs(TCrossingList& crossings, i32 n, const TReliefHeader& header, i16 fillValue);
// ReliefRowBuffer[Round((smaller - x0) / dx) .. Round((larger - x0) / dx)]
// := fill value, kept within the row; nothing when the span misses it.
void FillRowSpan(const TReliefHeader& header, f32 smaller, f32 larger, i16 fillValue);
// Fills the inside of the contours (with a frame unless noFrame is set:
// the outside) into the layer. The frame's records are appended to records
// (recordCount grows by 5). Esc sets CamError 1 and ends the fill.
void FillContours(TReliefRaster& layer, i32& rowIndex, std::vector<TVectorRecord>& records, i32& recordCount,
                  const TExtent2D& extent, i16 fillValue, u8 noFrame);

}  // namespace quor

// Command 1759: a deep relief milled in horizontal slices from the top
// down. Each band of heights becomes the working relief for one run of
// the staged relief milling (optionally cropped to where it holds
// material, with a margin), and after each band the slice menu views,
// outputs or deletes its stage paths before the next band is cut.
//
// While the command runs the full relief is kept as "RELAR2.TMR" beside
// the band in "RELAR0.TMR"; it is put back when the loop ends, however it
// ends, and by the exit procedure when the program quits during a band.
#pragma once

#include <string>

#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

constexpr const char* kSliceFullRelief = "RELAR2.TMR";
constexpr const char* kSliceUncroppedBand = "RELAR0.BAK";
constexpr TParamRecord kSliceMarginRecord = 29;
constexpr i32 kSliceMarginOffset = 19;

// The settings of the slicing: total depth T, slice depth D and count N,
// and which of the two was set last.
struct TSlicePlan {
    f32 total = 0, depth = 0;
    i32 count = 3;
    bool byCount = false;
};
// D = T / 3, N = 3, by depth.
TSlicePlan InitialSlicePlan(f32 total);
// N := whole part of T / D, one more when N D < T; by depth.
void SetSliceDepth(TSlicePlan& plan, f32 depth);
// N := n rounded (2..99); D := T / N; by count.
void SetSliceCount(TSlicePlan& plan, f32 n);

// The cells that hold material (raw height above the header's lowest):
// first and last column, first and last row (rows in file order, the top
// row first). An empty relief gives first > last. False when the file is
// missing or damaged (the box then is empty).
struct TReliefDataBox {
    i32 firstColumn = 0, firstRow = 0, lastColumn = -1, lastRow = -1;
    bool Empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
};
bool FindReliefDataBox(const std::string& reliefFile, TReliefDataBox& box);
// The box grown by Round(margin / dx) columns and Round(margin / dy) rows
// on each side, kept within the grid (0 .. count - 1).
void GrowReliefDataBox(TReliefDataBox& box, const TReliefHeader& header, f32 margin);

// The raw band limits of the slice bottom..top (mm, z0 included) within the
// header's range.
void SliceBandLimits(const TReliefHeader& header, f32 bottom, f32 top, i32& lower, i32& upper);

// The crop margin of record 29 (0..100).
f32 LoadSliceMargin();
void SaveSliceMargin(f32 margin);

// The menu after a band; false when the user stops the slicing.
bool SliceStageMenu();
// The slice loop over the working relief of the extent (z0 included).
void MillReliefSlices(const TExtent3D& extent, bool crop, f32 margin, f32 depth);
// Command 1759.
void ReliefMillBySlices();

// Texts.
constexpr i16 kMsgSliceReadyLine1 = 2580, kMsgSliceReadyLine2 = 2581, kMsgSliceMenuTitle = 2582,
              kMsgSliceOutput = 2583, kMsgSliceDelete = 2584, kMsgSliceNext = 2585, kMsgSliceStop = 2586,
              kMsgSlicesLine1 = 2587, kMsgSlicesLine2 = 2588, kMsgSlicesTitle = 2589, kMsgSliceDepth = 2590,
              kMsgSliceCrop = 2592, kMsgSliceMargin = 2593, kMsgSliceStart = 2594, kMsgSliceView = 1671,
              kMsgSliceViewZoomed = 1672, kMsgSliceYes = 100, kMsgSliceNo = 101;
// 2591 holds another text; an empty band.
constexpr i16 kMsgSliceCount = 18702, kMsgSliceEmpty = 18701;

}  // namespace quor

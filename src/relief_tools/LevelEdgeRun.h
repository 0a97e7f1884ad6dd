// Levelling of the working relief: every point of a region gets the
// kernel-weighted mean of the relief around it, times a level factor. The
// region is the inside of closed contours, a band around them (their
// offsets) or a strip along open paths. Without a run-out the kernel has a
// fixed radius R; with one (and along paths) a ramp layer gives each point
// its own radius, growing from nothing at the contour to R (the edge run),
// so that the levelled region runs out smoothly into the untouched relief.
//
// Kernel weights come from a gradient-type profile: with u = d / R, 1 for
// planar, 1 - u linear, sqrt(1 - u^2) radius, 1 - u^2 parabola and the
// cubic shape; type 3 (and any unknown type) is linear. Results are
// rounded halves to even and kept within -32766..32767.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"

namespace quor {

// Which region is levelled: 0 along the contours as paths, 1 their inside,
// 2 the right offset, 3 between the right and the left offset, 4 the right
// offset, 5 the left offset. The menu cycles 0, 1 and 3.
using TBandMode = u8;
constexpr TBandMode bmPath = 0, bmArea = 1, bmOffsetRight = 2, bmContourBand = 3, bmBandRight = 4,
                    bmBandLeft = 5;

// The parameters of one level object (the "RSSKAL" line).
struct TLevelParams {
    f32 level = 1.0f;
    TGradientType type = gtCubic;
    f32 radius = 0.5f;
    f32 runOut = 0.0f;
    TBandMode band = bmArea;
    TCombineMode mode = cmCopy;
    u8 frame = 0;
};
// Values out of range as a stored line reads them: level outside 0.1..10
// as 1, type above 5 as 5, radius below 0.01 as 0.5, band above 5 as 1,
// run-out below 0 or no number as 0, frame 0.
void ClampLevelParams(TLevelParams& p);

// Work files of the band modes.
constexpr const char* kLevelSavedInput = "VekAR8.TMP";
constexpr const char* kLevelBandRight = "VekAR4.TMP";
constexpr const char* kLevelBandLeft = "VekAR3.TMP";
// Run-outs at or below this are none.
constexpr f32 kLevelNoRunOut = 0.01f;
// Kernel sides are limited to this many points; the edge run to 100 grid
// steps of radius.
constexpr i32 kLevelKernelMax = 1000;
constexpr f32 kEdgeRunStepsMax = 100.0f;
// The index scale of the edge run: trunc(20 / sqrt(2)) * 100.
constexpr f64 kEdgeRunIndexScale = 1400.0;

// The fixed-radius kernel: n x n weights, weight (i, j) for offsets |i|, |j|.
struct TLevelKernel {
    i32 n = 0;
    std::vector<f32> weights;
    f32 At(i32 i, i32 j) const { return weights[std::size_t(i) * std::size_t(n) + std::size_t(j)]; }
};
// n = round(R / dx) within 1..1000.
void AllocLevelKernel(TLevelKernel& kernel, f32 radius, f32 dx);
void FillLevelKernel(TLevelKernel& kernel, TGradientType type, f32 radius, f32 dx);

// The new value of one point from the set points of the layer around it;
// a window without weight keeps the value.
i16 LevelPoint(const TReliefRaster& layer, const TLevelKernel& kernel, i32 row, i32 column, f32 level);
// Every set point of the layer levelled over the old values; Esc after a
// row sets CamError 1 and stops (the layer then is not merged).
void LevelLayer(TReliefRaster& layer, const TLevelKernel& kernel, f32 level);

// The edge run over a ramp layer (dz counts the radius share in thousandths)
// with the relief image (rows in layer order): each set point gets the
// kernel mean of the relief in a window of radius v dz R, in place.
void EdgeRunLayer(TReliefRaster& layer, const TReliefRaster& relief, TGradientType type, f32 radius, f32 level);
// One point of the edge run: the window's half sides in rows and columns
// (e - 1 each) and the index factors of rows and columns.
i16 EdgeRunPoint(const TReliefRaster& layer, const TReliefRaster& relief, const f32* samples, i32 row, i32 column,
                 i32 rowsOut, i32 columnsOut, f64 rowFactor, f64 columnFactor, f32 level);
// The same on a square grid (one radius for rows and columns).
i16 EdgeRunPointSquare(const TReliefRaster& layer, const TReliefRaster& relief, const f32* samples, i32 row,
                       i32 column, i32 out, f64 factor, f32 level);
// The weights of the edge run: the falling profile of the type, 2000
// samples over the length 1.
void EdgeRunKernelSamples(TGradientType type, f32* samples);

// The band contours of modes 2 to 5 into VekAR1.TMP (offsets at R; the
// correction side from a copy of parameter record 7).
void BuildBandContours(TBandMode mode, f32 radius);
// The three levellings into an open layer (over the working relief):
// inside the contours of VekAR1.TMP with a fixed radius, with a run-out
// (an edge run over a distance ramp), and along the contours as paths.
void LevelArea(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex);
void LevelAreaWithRunOut(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex);
void LevelAlongPath(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex, u8 flag);
// The cross profile of path levelling into SPVERL.TMP: flat at 1 out to R,
// or flat out to the run-out (at most R) and falling to 0 at run-out + R.
void WritePathProfile(f32 radius, f32 runOut);
// The region of the band mode levelled into an open layer; VekAR1.TMP is
// the same afterwards.
void ComputeLevelLayer(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex, u8 flag);
// The whole run on the working relief: a layer opened, levelled and merged
// with the mode (no layer kept).
void RunLevelTool(TGradientType type, TCombineMode mode, u8 frame, f32 radius, f32 level, f32 runOut, TBandMode band,
                  u8 flag);

}  // namespace quor

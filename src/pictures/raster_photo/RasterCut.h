// The raster cut engine: the grey picture held as the working relief (one
// i16 per pixel, light high) becomes one engraving path block for a V tool.
// The picture is cut into horizontal bands of the raster step R, every band
// into square cells; each cell whose mean is dark enough gets one mark by
// RasterMethod: a plunge, a V stroke, a 3D line or a stepped 3D line whose
// depth follows the darkness (1..4), a drill matrix (5, 6), plunges along
// the columns by accumulated darkness (7) or a dither cell of dots (8..10).
// Bands are walked alternately towards +x and -x. The block (12 header
// records carrying the tool values of record 27, then the marks; count 0
// and no end record) is appended to the output file, every WLayer file
// having been emptied first; marks are drawn into the view as they are
// computed. docs/raster-cut.md gives the rules, the sizes per method and
// the faults this engine refuses.
//
// The raster and dither cut commands and the one-step raster cut call
// RasterCutRun with record 27 as LoadRasterPhotoParams gives it.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "pictures/raster_photo/DitherPatterns.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

// The WLayer files emptied by every run.
constexpr i32 kRasterWorkLayers = 16;
// Output records per block; a mark writes the pending records first when
// it might not fit.
constexpr i32 kRasterBufferRecords = 5000;
constexpr i32 kRasterFlushBeforeMark = 4997, kRasterFlushBeforeDrill = 4998, kRasterFlushBeforeMove = 4999;
// A cell value below this (mm) is no mark.
constexpr f64 kRasterMinMark = 0.01;
// Reliefs that would need more cells across or more bands than this are
// not cut (the raster step is far below the picture's grid): the block
// keeps its header only.
constexpr i64 kRasterMaxCells = i64(1) << 20;
constexpr i64 kRasterMaxBands = i64(1) << 22;
// The tool name of the block, first half.
constexpr const char* kRasterToolName = "RasterCut2";
// Colour of the block's tool: blue 128 as a Windows colour value.
constexpr i32 kRasterToolColour = 8388608;

// The sizes of a run (the size table per method).
struct TRasterSizes {
    f32 cot = 0;   // cot(FlankAngle); methods other than 5..10 times (1 + DepthCorrection / 100)
    f32 S = 0;     // half the raster step, mm
    f32 R = 0;     // raster step: band height and cell width, mm
    f32 Hx = 0, Hy = 0;  // pattern offsets of the patterned methods, mm
};
// False when the record gives no usable step (R not positive, or R or cot
// not a finite number).
bool RasterSizes(const TRasterPhotoParams& params, TRasterSizes& sizes);

// The dither generator's seed: tests fix it, otherwise each run takes one
// from the clock.
void SetRasterCutSeed(u32 seed);
void ClearRasterCutSeed();
void InitRasterCut();

// The view of a run, taken once when it starts.
struct TRasterView {
    TReliefViewTransform t;
};

// The state of one run.
struct TRasterCutRun {
    TRasterPhotoParams params{};
    i16 method = 1;
    TRasterSizes sizes;
    TReliefHeader header{};
    i32 ncols = 0, nrows = 0;
    f32 totalHeight = 0;         // Y = nrows * dy
    TProfileCurve gradation;     // methods 8..10
    // The cells of a band: cell k takes the columns cellFirst[k] ..
    // cellFirst[k + 1] - 1 (the same for every band).
    std::vector<i32> cellFirst;
    std::vector<i32> columnSums;  // the band's sum per column
    std::vector<f32> cellValues;  // per cell its mark value, or -1
    i32 output = 0;               // output channel
    i32 pending = 0;              // records in VectorBuf13
    bool writeFailed = false;
    bool WalkForward = true;
    bool penUp = true;
    f32 SD = 0;                   // +S or -S by the walking direction
    DitherOrientation orientation;
    TRasterView view;
};

// Cuts the working relief into a raster path block appended to the output
// file (the callers pass WLayer0.TMP). Refusals: a record without a usable
// step sets CamError 51 (tool tip width 0) and leaves every WLayer file
// empty; a missing relief or one with a header shorter than 128 bytes
// leaves the output empty; a relief with no rows or columns, steps that are
// no positive number or a grid too fine for the step leaves the header
// block alone. A confirmed Esc (CamError 1) keeps the bands done so far.
void RasterCutRun(const std::string& outputFile, const TRasterPhotoParams& params);

// ---- The steps of a run ----------------------------------------------------------
// (named for the tests and the documentation; RasterCutRun runs them)

// The 12 header records of the block into the output buffer.
void WriteRasterPathHeader(TRasterCutRun& run);
// The pending records to the output channel; pending := 0.
void FlushRasterBuffer(TRasterCutRun& run);
// The cells of one band (methods other than 7): y the band's middle, c its
// rows.
void ProcessRasterBand(TRasterCutRun& run, f64 y, i32 c);
// Method 7: plunges along the band where the columns' darkness adds up.
void ProcessDotLineBand(TRasterCutRun& run, f64 y, i32 c);
// Cell k of the band in walking order.
void EmitRasterCell(TRasterCutRun& run, i32 k, f64 y);
// The records of one mark of value d at (x, y).
void EmitCellMark(TRasterCutRun& run, f32 d, f64 x, f64 y);
// A plunge: a move-to and a line-to at one point, value 0.
void EmitDrill(TRasterCutRun& run, f64 x, f64 y);
// A square outline of half-size h pixels (a dot for h = 0) at the world
// point, when it lies inside the view.
void DrawRasterMark(const TRasterView& view, f64 x, f64 y, i32 h);

}  // namespace quor

// Relief rasters of both kinds: whole-relief operations load a relief file
// into a TReliefRaster, work on it through accessors in millimetres and
// write it back. Two kinds of grid: the 16-bit grid of the relief files
// (mm = z0 + dz v) and a float grid of f32 heights in mm (header sub-kind
// 10; read where it is met, written only where one was loaded). Every
// accessor chooses by the header's sub-kind byte.
//
// Float grid file: the 128-byte header with bytes 0 and 1 = 10, then rows x
// columns f32 heights, top row first; at most 32768 columns; zmin mm and
// zmax mm hold the range, dz is 1. A height at or below -9999.999 is unset.
//
// Loaded rasters hold the file rows in file order (row 0 = top row) unless
// a routine says otherwise.
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr f32 kFloatReliefUnset = -9999.999f;
constexpr i32 kFloatReliefMaxColumns = 32768;
constexpr i32 kFloatHeaderRecords = 32;  // the header in 4-byte records
// ReliefIoState codes of the raster loaders.
constexpr i16 kReliefIoTooWide = 1;          // more than 32768 float columns; a raster refused
constexpr i16 kReliefIoHeightsUnset = 3;     // heights that were no numbers loaded as unset
constexpr i16 kReliefIoMissing = 1102;

// The grid indices an extent covers: first and last column, and the upper
// and lower row counted in file order from the top.
struct TRasterWindow {
    i32 firstColumn = 0, upperRow = 0, lastColumn = 0, lowerRow = 0;
};

// ---- Headers through 4-byte records (both kinds) ----------------------------------

// Quiet repair: an origin outside +-10000 (z0 +-5000) or not a number
// clears x0, y0, z0; a zero or non-finite step becomes 1; a mm range that
// is not positive becomes -1000..1000 with sub-kind 255. A float header
// with more than 32768 columns raises ReliefIoState 1 (no field changes).
void ValidateFloatHeader(TReliefHeader& header);
// Reads and repairs the header (guarded I/O); a missing or short file
// leaves a zeroed, repaired header and its state.
void ReadReliefFileHeader(std::string_view name, TReliefHeader& header);
// The same on a file already open with 4-byte records.
void ReadOpenReliefFileHeader(TFile& f, TReliefHeader& header);
void WriteReliefFileHeader(std::string_view name, const TReliefHeader& header);
// The extent of a header: (x0, y0) to (x0 + dx (columns - 1), y0 + dy (rows
// - 1)), z the mm range; kind 10, or 0 when a span was widened (x, y to
// 0.5, z to 0.005).
void ReliefExtentRecords(const TReliefHeader& header, TExtent3D& extent);
bool IsFloatReliefFile(std::string_view name);

// ---- Rasters ------------------------------------------------------------------------

// False (text 4105, a log line, ReliefIoState 1, nothing allocated) for 1
// GiB or more.
bool AllocRaster(TReliefRaster& raster);
// Float: every point := value; 16-bit: Round(value), a raw grid value.
void FillRaster(TReliefRaster& raster, f32 value);
void FreeReliefRecordRows(TReliefRaster& raster);
void FreeFloatRaster(TReliefRaster& raster);
// The loaders check the file's structure before they allocate: a damaged
// file, one whose size is not its grid's, or a raster of 1 GiB or more
// leaves the raster untouched with ReliefIoState 2.
// 16-bit file, file order; a missing file gives ReliefIoState 1102.
void LoadReliefRecord(std::string_view name, TReliefRaster& raster);
// Float file, file order (checked I/O).
void LoadFloatRasterFile(std::string_view name, TReliefRaster& raster);
// Chooses by the header; a float file of more than 32768 columns is not
// loaded (ReliefIoState 1).
void LoadRaster(std::string_view name, TReliefRaster& raster);
// Float file through guarded I/O, with the header as repaired.
void LoadFloatRasterChecked(std::string_view name, TReliefRaster& raster);
// A float file as a 16-bit raster over its mm range (z0 the middle, 32766
// steps); unset and not-a-number heights become -32767.
void LoadFloatFileAsInt16(std::string_view name, TReliefRaster& raster);
// Header image and rows: memory row 0 first, or with reversed the last.
void SaveInt16Raster(const TReliefRaster& raster, std::string_view name, bool reversed);
void SaveFloatRaster(const TReliefRaster& raster, std::string_view name, bool reversed);
void SaveRaster(const TReliefRaster& raster, std::string_view name, bool reversed);
// The row (kept within the raster) becomes ReliefRowBuffer; returned.
i16* SelectRasterRow(TReliefRaster& raster, i32 rowIndex);
i16* SelectRasterRowAtY(TReliefRaster& raster, f64 y);

// ---- Accessors in mm ------------------------------------------------------------------
// 16-bit heights from mm: Round((mm - z0) / dz) kept within -32766..32767,
// so a set height never becomes unset; unset or not-a-number mm give -32767.
// Out-of-range rows and columns are ignored (a get gives 0).

// 16-bit: -32767 gives -9999.999, any other value (-32768 too) its height;
// the header's mm range widens with every height (unset ones left out).
void GetRasterRowMm(TReliefRaster& raster, i32 row, f32* values);
// 16-bit: the header's raw range widens with every set value.
void SetRasterRowMm(TReliefRaster& raster, i32 row, const f32* values);
f32 RasterZminMm(const TReliefRaster& raster);
f32 RasterZmaxMm(const TReliefRaster& raster);
void SetRasterZminMm(TReliefRaster& raster, f32 mm);
void SetRasterZmaxMm(TReliefRaster& raster, f32 mm);
f32 GetRasterValueMm(const TReliefRaster& raster, i32 column, i32 row);
void SetRasterValueMm(TReliefRaster& raster, i32 column, i32 row, f32 mm);

// ---- Range and unset points -------------------------------------------------------------

// The height range of the set points (0..0 when none is set). Float: the
// mm fields, dz 1, zmin 0, zmax 1; 16-bit: zmin/zmax and mm = raw x dz.
void RasterMinMax(TReliefRaster& raster);
// Every unset point gets the height (in mm above z0).
void FillRasterUnset(TReliefRaster& raster, f32 height);
// The gap rule of the layers along rows / columns (float: without
// rounding); nothing while ReliefIoState is above 0.
void FillRasterRowGaps(TReliefRaster& raster, i32 maximumGap);
void FillRasterColumnGaps(TReliefRaster& raster, i32 maximumGap);

// ---- Geometry and helpers ----------------------------------------------------------------

void RasterWindow(const TReliefHeader& header, const TExtent2D& extent, TRasterWindow& window);
u16 ReliefIoStateValue();
void ReliefGdiMoveTo(i32 x, i32 y);
void ReliefGdiLineTo(i32 x, i32 y);
// A square frame of half size a around the screen point of (x, y), two
// pixels wide when a > 0.
void ReliefSquareMark(i32 a, f64 x, f64 y);

}  // namespace quor

// Relief layers: the one way every relief tool writes heights. A tool opens
// a layer the size of the working relief with every point unset, writes
// heights into its rows, and closes it; closing merges the layer into the
// working relief file with a TCombineMode and frees it. A merged layer can
// also be kept as the stored copy of a relief object ("ROSICH.TMR", which
// the relief objects rename to RO<n>.TMR) and merged again later.
//
// A tool runs: CheckReliefPresent; SaveUndoRelief; OpenLayer; for each row
// SelectLayerRow and writes into the row it returns (also ReliefRowBuffer);
// optional gap filling and smoothing (LayerGaps.h); CloseLayer;
// WarnHeightRangeLimit.
//
// Rows are separate blocks. Memory row i of a layer lies at y0 + i dy (row
// 0 at the bottom); relief files store the top row first, so memory row
// rows - 1 - j is file row j. docs/relief-layers.md has the mode table.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefGrid.h"

namespace quor {

// A relief grid in memory: the header image and a table of row blocks (i16
// values, or f32 heights in mm when the header's sub-kind is 10). The
// header's row-table bytes stay zero: the table is held beside it. Owns its
// rows; FreeLayer (or FreeReliefRecordRows) frees them early.
struct TReliefRaster {
    TReliefHeader header{};
    void** rowTable = nullptr;  // header.rows blocks; nil when nothing is allocated

    TReliefRaster() = default;
    TReliefRaster(const TReliefRaster&) = delete;
    TReliefRaster& operator=(const TReliefRaster&) = delete;
    TReliefRaster(TReliefRaster&& other) noexcept;
    TReliefRaster& operator=(TReliefRaster&& other) noexcept;
    ~TReliefRaster();

    bool IsFloat() const { return header.subKind == kReliefKindFloat; }
    i32 Rows() const { return rowTable ? i32(header.rows) : 0; }
    i32 Columns() const { return i32(header.columns); }
    i16* Row(i32 i) const { return static_cast<i16*>(rowTable[i]); }
    f32* FloatRow(i32 i) const { return static_cast<f32*>(rowTable[i]); }
};

// Bytes of free disk space below which object backups may be refused: 0 at
// start; the relief-object tools set it to the size of the working relief
// when the user accepts object backups with little free disk space.
extern i32 ObjectBackupLimit;

// ReliefIoState of a refused file or layer (damaged, or too large).
constexpr i16 kReliefIoRefused = 2;
// Rasters of this many bytes or more are refused.
constexpr f64 kReliefRasterByteLimit = 1073741823.5;
// Texts: a raster too large; the three lines of the height-range warning.
constexpr i16 kMsgRasterTooLarge = 4105;
constexpr i16 kMsgHeightLimit1 = 2607, kMsgHeightLimit2 = 2608, kMsgHeightLimit3 = 2609;

// Whether a raster of the header stays below the 1 GiB limit (2 bytes a
// point, 4 for float rasters).
bool ReliefRasterFits(const TReliefHeader& header);

// CamError := 0; reads the working relief header; allocates the layer with
// every point unset; row index 0 and ReliefRowBuffer on row 0. A layer too
// large (1 GiB) is refused with text 4105, ReliefIoState 2 and CamError 1:
// it has no rows, SelectLayerRow then hands out a scratch row and the
// close merges nothing.
void OpenLayer(TReliefRaster& raster, i32& rowIndex);
// Allocates the row table and one block of columns values per row. False
// (message 4105, ReliefIoState 2, nothing allocated) for 1 GiB or more or
// when memory runs out.
bool AllocLayerRows(TReliefRaster& raster);
// Every value := value; ReliefRowBuffer is left on row 0.
void FillLayer(TReliefRaster& raster, i16 value);
// Row index := Round((y - y0) / dy) kept within 0 .. rows - 1; that row
// becomes ReliefRowBuffer and is returned (workers without the global use
// the result). A layer without rows gives a scratch row of 65535 values.
i16* SelectLayerRow(TReliefRaster& raster, i32& rowIndex, f64 y);
// Merges the layer into the working relief: the merge is written to a new
// file beside it and replaces it only when every row arrived. Esc (polled
// every fourth row) sets CamError 1 and leaves the working relief as it
// was. Columns and rows beyond the layer stay as they are. zmin and zmax
// (and their mm fields) are rescanned without unset points. A working
// relief that CheckReliefFile refuses is left alone (ReliefIoState 2).
// True when the merged relief took the working relief's place.
bool MergeLayer(TReliefRaster& raster, TCombineMode mode);
// Writes the layer (bottom row first; nothing for a layer without rows) to
// "ROSICH.TMR" in the work
// directory (kReliefLayerFile), unless
// ObjectBackupLimit is positive and the free disk space less 500 MiB is
// below it.
void SaveLayerBackup(const TReliefRaster& raster);
// With CamError 0: MergeLayer and, when backupFlag >= 0 and the merge took
// place (not cancelled, refused or failed), SaveLayerBackup. Always
// FreeLayer.
void CloseLayer(TReliefRaster& raster, i32 backupFlag, TCombineMode mode);
void FreeLayer(TReliefRaster& raster);
// Reads a relief file into the raster, memory row i = file row i (the top
// row first). A missing file leaves the raster untouched; a damaged or too
// large one (CheckReliefFile, 1 GiB) too, with ReliefIoState 2.
void ReadReliefRecord(std::string_view name, TReliefRaster& raster);
// The same with file row j as memory row rows - 1 - j (the layer order).
void ReadReliefRecordFlipped(std::string_view name, TReliefRaster& raster);
// Creates the file with the header image and memory rows 0 .. rows - 1, or
// with flip rows - 1 down to 0 (a layer becomes a relief file).
void WriteReliefRecord(const TReliefRaster& raster, std::string_view name, bool flip);
// Merges the stored layer RO<n>.TMR of an object again with the mode: 0
// when n is not positive or the file is missing or refused, else 1.
i32 ReapplyObjectLayer(i32 objectNumber, TCombineMode mode);
// One information box (texts 2607-2609) when the working relief's zmin or
// zmax lies within 100 of the 16-bit limits.
void WarnHeightRangeLimit();

// The mode table over one row: relief values r[0..n) combined with layer
// values v[0..n); zmax and dz are the working relief's. ADD, SUB, INVERS,
// SKAL, -v and -OR saturate to -32766..32767, so no set height ever becomes
// unset; modes 20 and above (and the InActiv bit) first set unset layer
// values to 0 in the layer itself.
void CombineReliefRow(i16* r, i16* v, i32 n, TCombineMode mode, i16 zmax, f32 dz);

}  // namespace quor

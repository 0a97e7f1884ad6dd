/*
 * Holds relief layers in memory and merges them into the working relief file. A layer takes its
 * size from the working relief's header, starts with every point unset, is filled row by row
 * through a shared row pointer, and on closing is combined with the file one row at a time.
 * CamError links the steps: a failed opening or a cancelled merge sets it, and closing merges only
 * while it is 0. Whole grids are also read from and written to files, in memory order or flipped,
 * since layers keep the bottom row first and relief files the top row.
 */
#include "relief/ReliefLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefStreams.h"
#include "toolpath/PropertyContours.h"

namespace quor {

i32 ObjectBackupLimit = 0;

namespace {

constexpr TChannelMode kRlayWordRead = 11, kRlayWordWrite = 12;
constexpr i32 kRlaySetMin = -32766, kRlaySetMax = 32767;
constexpr i64 kRlayBackupReserve = 524288000;

// Where a layer without rows lets its writers write.
i16 RlayScratchRow[kReliefRowBufferValues];

// The i64 argument lets callers add, subtract or negate without overflow: 30000 + 5000 arrives as
// 35000 and leaves as 32767. The lower limit keeps results clear of the unset value.
i16 RlaySaturate(i64 v) { return i16(std::clamp<i64>(v, kRlaySetMin, kRlaySetMax)); }

// The row count comes from the header, so header.rows must still be the value the table was
// allocated with. Nil entries do no harm, which lets a half-filled table be freed here too.
void RlayFreeRows(TReliefRaster& raster) {
    if (!raster.rowTable) return;
    for (i32 i = 0; i < i32(raster.header.rows); ++i) delete[] static_cast<u8*>(raster.rowTable[i]);
    delete[] raster.rowTable;
    raster.rowTable = nullptr;
}

// The header through the shared row buffer, which the word channels move.
bool RlayChannelHeader(i32 channel, TReliefHeader& header, bool write) {
    alignas(2) i16 raw[kReliefHeaderRecords] = {};
    if (write) ReliefHeaderFileBytes(header, reinterpret_cast<u8*>(raw));
    // The channels transfer whatever ReliefRowBuffer points to, so it is aimed at the header words
    // for one call and put back before the result is checked; the caller's row stays untouched
    // even when the transfer is short.
    i16* saved = ReliefRowBuffer;
    ReliefRowBuffer = raw;
    i32 n = 0;
    if (write) WriteChannel(channel, kReliefHeaderRecords, n);
    else ReadChannel(channel, kReliefHeaderRecords, n);
    ReliefRowBuffer = saved;
    if (n != kReliefHeaderRecords) return false;
    if (!write) std::memcpy(&header, raw, sizeof header);
    return true;
}

void RlayRefuseSize() {
    const std::string text = MessageText(kMsgRasterTooLarge, -39);
    ShowInfo(text);
    LogCommand(1757, text);
}

// Writes the header image and the rows in the order given, 2-byte records.
void RlayWriteRaster(const TReliefRaster& raster, std::string_view name, bool reversed) {
    // Written beside the file and put in its place only when whole: a full
    // disk leaves the relief that was there as it was.
    TReliefOutStream out(name);
    if (!out.Ok()) {
        // A state set earlier is kept, so the first cause of a failure is the one reported.
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRewrite;
        return;
    }
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(raster.header, head);
    out.Put(head, kReliefHeaderSize);
    const i32 rows = raster.Rows();
    const i64 rowBytes = i64(raster.Columns()) * (raster.IsFloat() ? 4 : 2);
    for (i32 k = 0; k < rows && out.Ok(); ++k) out.Put(raster.rowTable[reversed ? rows - 1 - k : k], rowBytes);
    if (!out.Commit() && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
}

// Reads a 16-bit relief file that passed its checks into the raster: the
// header as stored, the rows in file order or flipped.
void RlayReadRelief(std::string_view name, TReliefRaster& raster, bool flipped) {
    if (!FileExistsWild(name)) return;
    if (CheckReliefFile(name) != TReliefCheck::Ok) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    TFile f;
    Assign(f, name);
    Reset(f, 2, 0);
    if (!f.IsOpen()) return;
    // Everything is read into a local raster, and the caller's raster is replaced only after the
    // last row has arrived. On failure the local one frees its own rows.
    TReliefRaster loaded;
    i32 done = 0;
    BlockRdL(f, &loaded.header, kReliefHeaderRecords, done);
    // A sub-kind of float grids on a 16-bit grid is damage, not a float grid.
    bool whole = done == kReliefHeaderRecords && loaded.header.subKind != kReliefKindFloat && AllocLayerRows(loaded);
    const i32 rows = loaded.Rows(), columns = loaded.Columns();
    for (i32 j = 0; j < rows && whole; ++j) {
        // Flipped, file row 0 of a 100-row relief goes to memory row 99, which puts the bottom row
        // at index 0 as layers need it.
        BlockRdL(f, loaded.Row(flipped ? rows - 1 - j : j), columns, done);
        whole = done == columns;
    }
    Close(f);
    if (!whole) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    std::memset(loaded.header.rowTable, 0, sizeof loaded.header.rowTable);
    FreeLayer(raster);
    raster = std::move(loaded);
}

}  // namespace

// ---- The raster -------------------------------------------------------------------

TReliefRaster::TReliefRaster(TReliefRaster&& other) noexcept : header(other.header), rowTable(other.rowTable) {
    // Ownership moves with the table pointer; without this both rasters would free the same rows.
    other.rowTable = nullptr;
}

TReliefRaster& TReliefRaster::operator=(TReliefRaster&& other) noexcept {
    if (this != &other) {
        RlayFreeRows(*this);
        header = other.header;
        rowTable = other.rowTable;
        other.rowTable = nullptr;
    }
    return *this;
}

TReliefRaster::~TReliefRaster() { RlayFreeRows(*this); }

// ---- The layer protocol ---------------------------------------------------------------

void OpenLayer(TReliefRaster& raster, i32& rowIndex) {
    CamError = 0;
    // The old rows must go before the new header is read, because freeing counts them by the
    // header's row count.
    FreeLayer(raster);
    ReadWorkReliefHeader(raster.header);
    if (raster.header.subKind == kReliefKindFloat) raster.header.subKind = 0;  // a layer is always 16-bit
    rowIndex = 0;
    if (!AllocLayerRows(raster)) {
        CamError = 1;
        ReliefRowBuffer = RlayScratchRow;
        return;
    }
    FillLayer(raster, kReliefUnset);
    if (!raster.rowTable) ReliefRowBuffer = RlayScratchRow;  // no working relief: nothing to hold
}

// Ties kReliefMaxPoints to the byte limit: it must be the largest count whose 16-bit raster still
// fits, which is 536870911.
static_assert(2.0 * f64(kReliefMaxPoints) < kReliefRasterByteLimit &&
              2.0 * f64(kReliefMaxPoints + 1) >= kReliefRasterByteLimit);

bool ReliefRasterFits(const TReliefHeader& header) {
    const f64 cell = header.subKind == kReliefKindFloat ? 4.0 : 2.0;
    return cell * f64(header.rows) * f64(header.columns) < kReliefRasterByteLimit;
}

bool AllocLayerRows(TReliefRaster& raster) {
    RlayFreeRows(raster);
    const i32 rows = raster.header.rows, columns = raster.header.columns;
    // True without a table, so callers that need rows must test rowTable or Rows() as well as the
    // result.
    if (rows == 0 || columns == 0) return true;  // nothing to hold
    const i32 cell = raster.IsFloat() ? 4 : 2;
    if (!ReliefRasterFits(raster.header)) {
        RlayRefuseSize();
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    // The parentheses set every entry to nil, which the clean-up after a failed row relies on. The
    // row blocks themselves are not initialised, so a fill or a full read has to follow.
    void** table = new (std::nothrow) void*[std::size_t(rows)]();
    if (!table) {
        RlayRefuseSize();
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    raster.rowTable = table;
    for (i32 i = 0; i < rows; ++i) {
        table[i] = new (std::nothrow) u8[std::size_t(columns) * std::size_t(cell)];
        if (!table[i]) {
            RlayFreeRows(raster);  // the rows so far (the rest are nil)
            RlayRefuseSize();
            ReliefIoState = kReliefIoRefused;
            return false;
        }
    }
    return true;
}

void FillLayer(TReliefRaster& raster, i16 value) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (rows == 0) return;
    ReliefRowBuffer = raster.Row(0);
    std::fill(ReliefRowBuffer, ReliefRowBuffer + columns, value);
    for (i32 i = 1; i < rows; ++i) std::memcpy(raster.Row(i), raster.Row(0), std::size_t(columns) * 2);
}

i16* SelectLayerRow(TReliefRaster& raster, i32& rowIndex, f64 y) {
    const i32 rows = raster.Rows();
    // With y0 = 0 and dy = 0.5, y = 10.2 gives 20.4 and so row 20. A y outside the layer lands on
    // its first or last row, so writes there change that edge row.
    rowIndex = Round((y - f64(raster.header.y0)) / f64(raster.header.dy));
    if (rowIndex < 0) rowIndex = 0;
    if (rowIndex >= rows) rowIndex = rows - 1;
    if (rows == 0) {
        rowIndex = 0;
        ReliefRowBuffer = RlayScratchRow;
        return RlayScratchRow;
    }
    ReliefRowBuffer = raster.Row(rowIndex);
    return ReliefRowBuffer;
}

void CombineReliefRow(i16* r, i16* v, i32 n, TCombineMode mode, i16 zmax, f32 dz) {
    // Unset layer points count as height 0 here, so relief outside the drawn shape is cut down to
    // 0: 500 becomes 0, while -200 stays. The zeros are written into the layer itself, and a
    // backup saved after the merge contains them.
    if (CombineModeInactive(mode) || mode >= cmClearMin) {
        for (i32 k = 0; k < n; ++k) {
            if (v[k] < kReliefUnsetBelow) v[k] = 0;
            r[k] = std::min(r[k], v[k]);
        }
        return;
    }
    // These modes leave both rows as they are.
    if (mode >= 9 && mode <= 18) return;
    const f64 step = f64(dz);
    for (i32 k = 0; k < n; ++k) {
        const i32 lv = v[k];
        if (lv <= kReliefUnset) continue;  // unset layer points leave the relief alone
        const i32 rv = r[k];
        switch (mode) {
        case cmCopy: r[k] = i16(lv); break;
        case cmMax: r[k] = i16(std::max(rv, lv)); break;
        case cmMin: r[k] = i16(std::min(rv, lv)); break;
        case cmAdd: r[k] = RlaySaturate(i64(rv) + lv); break;
        case cmSub: r[k] = RlaySaturate(i64(rv) - lv); break;
        // The layer value serves only as a mask here: wherever it is set, the relief is mirrored,
        // so with zmax 1000 a height of 300 becomes 700.
        case cmInvers: r[k] = RlaySaturate(i64(zmax) - rv); break;
        case cmScale: {
            // One factor is taken in mm: 200 x 500 with a step of 0.01 gives 1000. Clamping to
            // 40000 either way keeps Round within i32 yet still lets RlaySaturate see an overflow.
            // NaN passes through the clamp, and the old height is then kept.
            const f64 p = std::clamp(f64(rv) * f64(lv) * step, -40000.0, 40000.0);
            r[k] = RlaySaturate(std::isnan(p) ? rv : Round(p));
            break;
        }
        case cmNegMin: r[k] = i16(std::min(rv, i32(RlaySaturate(-i64(lv))))); break;
        default: r[k] = RlaySaturate(-i64(lv)); break;  // 3 and 19: -v
        }
    }
}

bool MergeLayer(TReliefRaster& raster, TCombineMode mode) {
    if (!raster.rowTable) return false;
    if (CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    const std::string mergeName = sys::BesideName(CurrentReliefFile);
    // Both channels work through ReliefRowBuffer, which SelectLayerRow may have left on a layer
    // row. The merge needs a row of its own, or reading the file would overwrite the layer.
    TReliefRowScope buffer;
    i32 source = 0, target = 0;
    OpenChannel(CurrentReliefFile, kRlayWordRead, source, 0);
    if (source == 0) return false;
    TReliefHeader h{};
    if (!RlayChannelHeader(source, h, false)) {
        CloseChannel(source);
        return false;
    }
    OpenChannel(mergeName, kRlayWordWrite, target, 2);
    if (target == 0) {
        CloseChannel(source);
        return false;
    }
    const i32 fileRows = h.rows, fileColumns = h.columns;
    const i32 layerRows = raster.Rows();
    const i32 n = std::min(raster.Columns(), fileColumns);
    i32 lo = 32767, hi = -32768;
    // This header still has the old height range and mainly holds the place; the final one
    // overwrites it after the rows. Until then h.zmax stays the old maximum, so every row is
    // mirrored about the same height in cmInvers.
    bool whole = RlayChannelHeader(target, h, true);
    i16* row = buffer.Values();
    for (i32 j = 0; j < fileRows && whole; ++j) {
        i32 got = 0;
        ReadChannel(source, fileColumns, got);
        if (got != fileColumns) {
            whole = false;
            break;
        }
        // File rows run from the top, layer rows from the bottom: with 100 layer rows, file row 0
        // meets layer row 99. File rows from 100 on give a negative index and are copied
        // unchanged.
        const i32 layerRow = layerRows - 1 - j;
        if (layerRow >= 0) CombineReliefRow(row, raster.Row(layerRow), n, mode, h.zmax, h.dz);
        for (i32 k = 0; k < fileColumns; ++k) {
            const i32 v = row[k];
            if (v < kReliefUnsetBelow) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        i32 put = 0;
        WriteChannel(target, fileColumns, put);
        if (put != fileColumns) whole = false;
        if (whole && j % 4 == 0 && ReliefEscPressed()) whole = false;
    }
    if (whole) {
        if (lo > hi) lo = hi = 0;  // nothing set
        h.zmin = i16(lo);
        h.zmax = i16(hi);
        h.zminMm = f32(lo) * h.dz;
        h.zmaxMm = f32(hi) * h.dz;
        SeekChannel(target, 0);
        whole = RlayChannelHeader(target, h, true);
    }
    // Both files are closed before PlaceBeside exchanges them, and whole tells it whether the new
    // file may take the old one's place.
    CloseChannel(target);
    CloseChannel(source);
    return PlaceBeside(CurrentReliefFile, whole);
}

void SaveLayerBackup(const TReliefRaster& raster) {
    if (!raster.rowTable) return;
    // A limit of 100000000 needs at least 624288000 bytes free. The signed subtraction goes
    // negative on a nearly full disk instead of wrapping to a huge number.
    if (ObjectBackupLimit > 0 && i64(ReliefDiskFree(0)) - kRlayBackupReserve < i64(ObjectBackupLimit)) return;
    RlayWriteRaster(raster, WorkDir + kReliefLayerFile, false);
}

void CloseLayer(TReliefRaster& raster, i32 backupFlag, TCombineMode mode) {
    if (CamError == 0) {
        // The backup comes after the merge, so a cancelled or failed merge does not overwrite the
        // stored layer file.
        if (MergeLayer(raster, mode) && backupFlag >= 0) SaveLayerBackup(raster);
    }
    FreeLayer(raster);
}

void FreeLayer(TReliefRaster& raster) { RlayFreeRows(raster); }

// ---- Layers as files -------------------------------------------------------------------

void ReadReliefRecord(std::string_view name, TReliefRaster& raster) { RlayReadRelief(name, raster, false); }

void ReadReliefRecordFlipped(std::string_view name, TReliefRaster& raster) { RlayReadRelief(name, raster, true); }

void WriteReliefRecord(const TReliefRaster& raster, std::string_view name, bool flip) {
    RlayWriteRaster(raster, name, flip);
}

i32 ReapplyObjectLayer(i32 objectNumber, TCombineMode mode) {
    if (objectNumber <= 0) return 0;
    const std::string name = ReliefBackupName(objectNumber);
    if (!FileExistsWild(name)) return 0;
    TReliefRaster raster;
    // SaveLayerBackup writes memory order, so the unflipped read puts the bottom row back at index
    // 0.
    ReadReliefRecord(name, raster);
    if (!raster.rowTable) return 0;
    // The -1 stops a new backup of a layer that came from one. CamError is not reset here, so a
    // value left from before skips the merge, and the 1 returned means only that the layer was
    // loaded.
    CloseLayer(raster, -1, mode);
    return 1;
}

void WarnHeightRangeLimit() {
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    // The limit is 32767 - 100: a zmax of 32667 passes silently, 32668 brings the warning.
    if (std::abs(i32(h.zmin)) <= 32667 && std::abs(i32(h.zmax)) <= 32667) return;
    ShowInfo(MessageText(kMsgHeightLimit1, -39) + "\r\n" + MessageText(kMsgHeightLimit2, -39) + "\r\n" +
             MessageText(kMsgHeightLimit3, -39));
}

}  // namespace quor

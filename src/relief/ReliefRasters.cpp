/*
 * Loads, converts, edits and saves relief height grids held as 16-bit steps or as float
 * millimetres, the header's sub-kind deciding which row type a routine touches. Float files pass a
 * structure check and are read into a local raster, which replaces the caller's once the whole
 * file has arrived. Accessors convert 16-bit heights through z0 and dz, so these two must be
 * settled before heights are set. Failures are left in the shared ReliefIoState, which callers
 * have to look at, since the loaders return nothing. Gap filling stands still while that state is
 * above 0.
 */
#include "relief/ReliefRasters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

bool RrasUnsetMm(f32 mm) { return !(mm > kFloatReliefUnset); }  // NaN counts as unset

// Written as a negated inside test, so a value that is not a number counts as outside; the limits
// themselves are still inside.
bool RrasOutside(f32 v, f32 limit) { return !(v >= -limit && v <= limit); }

void RrasRepairStep(f32& step) {
    if (step == 0.0f || !std::isfinite(step)) step = 1.0f;
}

// Turns mm into a grid value: 12.5 mm with z0 10 and dz 0.01 gives 250. The height is tested for
// unset first, since the mark -9999.999 would otherwise be scaled like a real height.
i16 RrasFromMm(f32 mm, f32 z0, f32 dz) {
    if (RrasUnsetMm(mm)) return kReliefUnset;
    const f64 v = (f64(mm) - f64(z0)) / f64(dz);
    if (std::isnan(v)) return kReliefUnset;
    // The inner clamp keeps the quotient small enough for the integer rounding, infinity included;
    // the outer one stops at kReliefUnsetBelow, so a very low height stays a set point instead of
    // turning into the unset mark.
    return i16(std::clamp<i64>(Round64(std::clamp(v, -40000.0, 40000.0)), kReliefUnsetBelow, 32767));
}

bool RrasInside(const TReliefRaster& raster, i32 column, i32 row) {
    return row >= 0 && row < raster.Rows() && column >= 0 && column < raster.Columns();
}

// A float grid file whose header and size agree: sub-kind 10, 1..32768
// columns, at least one row, 128 + 4 rows columns bytes. Read quietly.
bool RrasFloatFileSound(std::string_view name, TReliefHeader& header) {
    if (!sys::FileExists(name)) return false;
    const i64 size = FileSizeOf(name);
    if (size < kReliefHeaderSize || !ReadFileHead(name, &header, kReliefHeaderSize)) return false;
    if (header.subKind != kReliefKindFloat || header.rows < 1 || header.columns < 1 ||
        header.columns > kFloatReliefMaxColumns)
        return false;
    // Computed in 64 bits, as a large grid passes the 32-bit range. A grid of 3 rows and 5 columns
    // must be exactly 128 + 60 = 188 bytes long.
    return size == kReliefHeaderSize + 4 * i64(header.rows) * i64(header.columns);
}

// A raster of the header through the size limit.
bool RrasAllocFor(TReliefRaster& raster, const TReliefHeader& header) {
    raster.header = header;
    std::memset(raster.header.rowTable, 0, sizeof raster.header.rowTable);
    return AllocLayerRows(raster);
}

// Reads the float rows in file order; false when a row came short. With
// toInt16 the rows of the 16-bit raster receive converted heights.
bool RrasReadFloatRows(TFile& f, TReliefRaster& raster, bool guarded, bool toInt16, f32 z0, f32 dz) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    std::vector<f32> staging(toInt16 ? std::size_t(columns) : 0);
    bool notNumbers = false;
    for (i32 i = 0; i < rows; ++i) {
        f32* target = toInt16 ? staging.data() : raster.FloatRow(i);
        i32 done = 0;
        if (guarded) GuardedBlockRead(f, target, columns, done);
        else BlockRdL(f, target, columns, done);
        if (done != columns) return false;
        for (i32 k = 0; k < columns; ++k) {
            // Infinity and not-a-number become the unset mark before conversion, so both kinds of
            // raster receive them as unset points.
            if (!std::isfinite(target[k])) {
                target[k] = kFloatReliefUnset;
                notNumbers = true;
            }
        }
        if (toInt16) {
            i16* row = raster.Row(i);
            for (i32 k = 0; k < columns; ++k) row[k] = RrasFromMm(target[k], z0, dz);
        }
    }
    // Set after the last row, so a load that came short does not report this milder state. The
    // raster is still complete and the function returns true.
    if (notNumbers) ReliefIoState = kReliefIoHeightsUnset;
    return true;
}

void RrasWrite(const TReliefRaster& raster, std::string_view name, bool reversed) {
    TFile f;
    Assign(f, name);
    const i32 cell = raster.IsFloat() ? 4 : 2;
    Rewrite(f, cell);
    if (!f.IsOpen()) return;
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(raster.header, head);
    i32 done = 0;
    BlockWrL(f, head, kReliefHeaderSize / cell, done);
    const i32 rows = raster.Rows();
    for (i32 k = 0; k < rows && done > 0; ++k) {
        // With 3 rows, reversed writes memory rows 2, 1, 0, which turns a bottom-first raster into
        // the file's top-first order.
        BlockWrL(f, raster.rowTable[reversed ? rows - 1 - k : k], raster.Columns(), done);
        if (done != raster.Columns()) break;
    }
    Close(f);
}

// Walks one line with three states and fills gaps between two set points linearly. Unset points
// before the first and after the last set point stay unset, because there is no second height to
// lead to.
void RrasFloatLineGaps(f32* line, i32 count, std::ptrdiff_t stride, i32 maximumGap) {
    enum { kBefore, kInData, kInGap } state = kBefore;
    i32 s = 0;
    f32 b = 0;
    for (i32 t = 0; t < count; ++t) {
        const f32 v = line[t * stride];
        const bool set = !RrasUnsetMm(v);
        if (state == kBefore) {
            if (set) state = kInData;
        } else if (state == kInData) {
            if (!set) {
                s = t - 1;
                b = line[s * stride];
                state = kInGap;
            }
        } else if (set) {
            // The limit applies to the distance between the set points, so a maximumGap of 4
            // closes at most three unset ones. With height 2 at index 3 and 10 at index 7, d is 4,
            // m is 2, and the points between become 4, 6 and 8.
            const i32 d = t - s;
            if (d <= maximumGap) {
                const f32 m = (v - b) / f32(d);
                for (i32 i = 1; i < d; ++i) line[(s + i) * stride] = b + f32(i) * m;
            }
            state = kInData;
        }
    }
}

void RrasColumnGaps(TReliefRaster& raster, i32 maximumGap) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (raster.IsFloat()) {
        std::vector<f32> column(static_cast<std::size_t>(rows));
        for (i32 k = 0; k < columns; ++k) {
            for (i32 i = 0; i < rows; ++i) column[std::size_t(i)] = raster.FloatRow(i)[k];
            RrasFloatLineGaps(column.data(), rows, 1, maximumGap);
            for (i32 i = 0; i < rows; ++i) raster.FloatRow(i)[k] = column[std::size_t(i)];
        }
        return;
    }
    std::vector<i16> column(static_cast<std::size_t>(rows));
    for (i32 k = 0; k < columns; ++k) {
        for (i32 i = 0; i < rows; ++i) column[std::size_t(i)] = raster.Row(i)[k];
        FillLineGaps(column.data(), rows, 1, maximumGap);
        for (i32 i = 0; i < rows; ++i) raster.Row(i)[k] = column[std::size_t(i)];
    }
}

// count must be at least 1, as std::clamp requires its lower bound not to exceed the upper one;
// callers turn away empty grids first.
i32 RrasClampIndex(i32 v, i32 count) { return std::clamp(v, 0, count - 1); }

}  // namespace

// ---- Headers --------------------------------------------------------------------------

void ValidateFloatHeader(TReliefHeader& header) {
    if (RrasOutside(header.x0, 10000.0f) || RrasOutside(header.y0, 10000.0f) || RrasOutside(header.z0, 5000.0f)) {
        header.x0 = 0.0f;
        header.y0 = 0.0f;
        header.z0 = 0.0f;
    }
    f32 dx = header.dx, dy = header.dy, dz = header.dz;
    RrasRepairStep(dx);
    RrasRepairStep(dy);
    RrasRepairStep(dz);
    header.dx = dx;
    header.dy = dy;
    header.dz = dz;
    // A zeroed header ends up here too: its steps become 1, its range -1000 to 1000 and its
    // sub-kind kReliefZRangeRepaired. The negated test also catches a range that is no number.
    if (!(header.zmaxMm - header.zminMm > 0.0f)) {
        header.zminMm = -1000.0f;
        header.zmaxMm = 1000.0f;
        header.subKind = kReliefZRangeRepaired;
    }
    if (header.subKind == kReliefKindFloat && header.columns > kFloatReliefMaxColumns) ReliefIoState = kReliefIoTooWide;
}

void ReadOpenReliefFileHeader(TFile& f, TReliefHeader& header) {
    header = TReliefHeader{};
    i32 done = 0;
    // Read into a second record, so a short read leaves the caller's header zeroed instead of half
    // filled.
    TReliefHeader read{};
    GuardedBlockRead(f, &read, kFloatHeaderRecords, done);
    if (done == kFloatHeaderRecords) header = read;
    else if (ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    ValidateFloatHeader(header);
}

void ReadReliefFileHeader(std::string_view name, TReliefHeader& header) {
    header = TReliefHeader{};
    TFile f;
    GuardedReset(f, name, 4, 0);
    if (!f.IsOpen()) {
        ValidateFloatHeader(header);
        return;
    }
    ReadOpenReliefFileHeader(f, header);
    GuardedClose(f);
}

void WriteReliefFileHeader(std::string_view name, const TReliefHeader& header) {
    TFile f;
    // Reset opens the existing file instead of emptying it, so the rows behind the header remain
    // when the first 128 bytes are replaced.
    GuardedReset(f, name, 4, 2);
    if (!f.IsOpen()) return;
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(header, head);
    Seek(f, 0);
    i32 done = 0;
    GuardedBlockWrite(f, head, kFloatHeaderRecords, done);
    GuardedClose(f);
}

void ReliefExtentRecords(const TReliefHeader& header, TExtent3D& extent) {
    extent = TExtent3D{};
    // Points sit at the ends of the span, so 201 columns with dx 0.5 reach 100 mm from x0, not
    // 100.5. An empty grid counts as zero steps instead of minus one.
    const i32 columns = header.columns > 0 ? header.columns - 1 : 0;
    const i32 rows = header.rows > 0 ? header.rows - 1 : 0;
    extent.min.kind = 10;
    extent.max.kind = 5;
    extent.min.x = header.x0;
    extent.min.y = header.y0;
    extent.max.x = header.x0 + header.dx * f32(columns);
    extent.max.y = header.y0 + header.dy * f32(rows);
    if (header.subKind == kReliefKindFloat) {
        extent.min.value = header.zminMm;
        extent.max.value = header.zmaxMm;
    } else {
        extent.min.value = f32(header.zmin) * header.dz + header.z0;
        extent.max.value = f32(header.zmax) * header.dz + header.z0;
    }
    if (!(extent.max.x - extent.min.x >= 0.5f)) {
        extent.max.x = extent.min.x + 0.5f;
        extent.min.kind = 0;
    }
    if (!(extent.max.y - extent.min.y >= 0.5f)) {
        extent.max.y = extent.min.y + 0.5f;
        extent.min.kind = 0;
    }
    if (!(extent.max.value - extent.min.value >= 0.005f)) {
        extent.max.value = extent.min.value + 0.005f;
        extent.min.kind = 0;
    }
}

bool IsFloatReliefFile(std::string_view name) {
    TReliefHeader h;
    ReadReliefFileHeader(name, h);
    return h.subKind == kReliefKindFloat;
}

// ---- Rasters ------------------------------------------------------------------------------

bool AllocRaster(TReliefRaster& raster) {
    // The old rows go before the size is judged, so a refused raster is left without rows.
    FreeReliefRecordRows(raster);
    if (!ReliefRasterFits(raster.header)) {
        const std::string text = MessageText(kMsgRasterTooLarge, -39);
        ShowInfo(text);
        LogCommand(1757, text);
        ReliefIoState = kReliefIoTooWide;
        return false;
    }
    return AllocLayerRows(raster);
}

void FillRaster(TReliefRaster& raster, f32 value) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (rows == 0) return;
    if (raster.IsFloat()) {
        std::fill(raster.FloatRow(0), raster.FloatRow(0) + columns, value);
        for (i32 i = 1; i < rows; ++i) std::memcpy(raster.FloatRow(i), raster.FloatRow(0), std::size_t(columns) * 4);
        return;
    }
    // Here value is a raw step, not mm: 2.6 becomes 3, and z0 and dz play no part. The clamp lets
    // the unset mark through, so a layer can be cleared with -32767.
    FillLayer(raster, i16(std::clamp(Round(value), -32768, 32767)));
}

void FreeReliefRecordRows(TReliefRaster& raster) { FreeLayer(raster); }

void FreeFloatRaster(TReliefRaster& raster) { FreeLayer(raster); }

void LoadReliefRecord(std::string_view name, TReliefRaster& raster) {
    if (!ReliefFileExists(name)) {
        ReliefIoState = kReliefIoMissing;
        return;
    }
    ReadReliefRecord(name, raster);
}

void LoadFloatRasterFile(std::string_view name, TReliefRaster& raster) {
    TReliefHeader h{};
    if (!RrasFloatFileSound(name, h)) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    // Rows go into a local raster, so the caller's heights survive a refusal, a failed open or a
    // short read.
    TReliefRaster loaded;
    if (!RrasAllocFor(loaded, h)) return;
    TFile f;
    Assign(f, name);
    Reset(f, 4, 0);
    if (!f.IsOpen()) return;
    Seek(f, kFloatHeaderRecords);
    const bool whole = RrasReadFloatRows(f, loaded, false, false, 0.0f, 1.0f);
    Close(f);
    if (!whole) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    FreeLayer(raster);
    raster = std::move(loaded);
}

void LoadRaster(std::string_view name, TReliefRaster& raster) {
    TReliefHeader h;
    ReadReliefFileHeader(name, h);
    if (h.subKind == kReliefKindFloat) {
        // LoadFloatRasterFile would refuse the file as well, but with kReliefIoRefused, which
        // would replace the more exact state.
        if (h.columns > kFloatReliefMaxColumns) return;  // refused by the header check (state 1)
        LoadFloatRasterFile(name, raster);
    } else {
        LoadReliefRecord(name, raster);
    }
}

void LoadFloatRasterChecked(std::string_view name, TReliefRaster& raster) {
    // The structure is checked on the raw header first; the header used for the raster is then
    // read again through the guarded path and repaired, which leaves the file standing at the
    // first row.
    TReliefHeader h{};
    if (!RrasFloatFileSound(name, h)) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    TFile f;
    GuardedReset(f, name, 4, 0);
    if (!f.IsOpen()) return;
    ReadOpenReliefFileHeader(f, h);
    TReliefRaster loaded;
    bool whole = RrasAllocFor(loaded, h) && RrasReadFloatRows(f, loaded, true, false, 0.0f, 1.0f);
    GuardedClose(f);
    if (!whole) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    FreeLayer(raster);
    raster = std::move(loaded);
}

void LoadFloatFileAsInt16(std::string_view name, TReliefRaster& raster) {
    ReliefIoState = 0;
    TReliefHeader h{};
    if (!RrasFloatFileSound(name, h)) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    TFile f;
    Assign(f, name);
    Reset(f, 4, 0);
    if (!f.IsOpen()) return;
    i32 done = 0;
    BlockRdL(f, &h, kFloatHeaderRecords, done);
    // Spreads the mm range over 32766 steps around the middle. A range of 0 to 32.766 mm gives dz
    // 0.001 and z0 16.383, so 0 mm becomes -16383 and 32.766 mm becomes 16383. Heights beyond the
    // header's range still find room up to the limits of RrasFromMm.
    f32 range = h.zmaxMm - h.zminMm;
    if (!(range >= 0.01f)) range = 0.01f;  // a range that is no number counts as the least
    if (!std::isfinite(range)) range = 0.01f;
    h.dz = range / 32766.0f;
    h.z0 = h.zminMm + h.dz * 16383.0f;
    if (!std::isfinite(h.z0)) h.z0 = 0.0f;
    h.zmin = -16383;
    h.zmax = 16383;
    h.kind = 1;
    // The sub-kind must say 16-bit before the raster is allocated, because rows are addressed by
    // it from then on.
    h.subKind = 1;
    TReliefRaster loaded;
    bool whole = done == kFloatHeaderRecords && RrasAllocFor(loaded, h) &&
                 RrasReadFloatRows(f, loaded, false, true, h.z0, h.dz);
    Close(f);
    if (!whole) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    FreeLayer(raster);
    raster = std::move(loaded);
}

void SaveInt16Raster(const TReliefRaster& raster, std::string_view name, bool reversed) {
    RrasWrite(raster, name, reversed);
}

void SaveFloatRaster(const TReliefRaster& raster, std::string_view name, bool reversed) {
    RrasWrite(raster, name, reversed);
}

void SaveRaster(const TReliefRaster& raster, std::string_view name, bool reversed) {
    if (raster.IsFloat()) SaveFloatRaster(raster, name, reversed);
    else SaveInt16Raster(raster, name, reversed);
}

i16* SelectRasterRow(TReliefRaster& raster, i32 rowIndex) {
    // Without rows the result is null and ReliefRowBuffer keeps its former value, so callers must
    // test the returned pointer.
    if (raster.Rows() == 0) return nullptr;
    // The shared pointer aims into the raster itself: writes through it change the grid, and it
    // dangles once the rows are freed.
    ReliefRowBuffer = raster.Row(RrasClampIndex(rowIndex, raster.Rows()));
    return ReliefRowBuffer;
}

i16* SelectRasterRowAtY(TReliefRaster& raster, f64 y) {
    // Row 0 is taken to lie at y0 with rows counted along dy: y 12 with y0 10 and dy 0.5 selects
    // row 4. A y beyond the grid selects the nearest edge row.
    return SelectRasterRow(raster, Round((y - f64(raster.header.y0)) / f64(raster.header.dy)));
}

// ---- Accessors --------------------------------------------------------------------------

void GetRasterRowMm(TReliefRaster& raster, i32 row, f32* values) {
    if (row < 0 || row >= raster.Rows()) return;
    const i32 columns = raster.Columns();
    if (raster.IsFloat()) {
        std::memcpy(values, raster.FloatRow(row), std::size_t(columns) * 4);
        return;
    }
    TReliefHeader& h = raster.header;
    const i16* v = raster.Row(row);
    const f32 z0 = h.z0, dz = h.dz;
    // The range starts from what the header already holds, so it grows from row to row but does
    // not shrink.
    f32 lo = h.zminMm, hi = h.zmaxMm;
    for (i32 k = 0; k < columns; ++k) {
        if (v[k] == kReliefUnset) {
            values[k] = kFloatReliefUnset;
            continue;
        }
        const f32 mm = z0 + dz * f32(v[k]);
        values[k] = mm;
        lo = std::min(lo, mm);
        hi = std::max(hi, mm);
    }
    h.zminMm = lo;
    h.zmaxMm = hi;
}

void SetRasterRowMm(TReliefRaster& raster, i32 row, const f32* values) {
    if (row < 0 || row >= raster.Rows()) return;
    const i32 columns = raster.Columns();
    if (raster.IsFloat()) {
        std::memcpy(raster.FloatRow(row), values, std::size_t(columns) * 4);
        return;
    }
    TReliefHeader& h = raster.header;
    i16* v = raster.Row(row);
    const f32 z0 = h.z0, dz = h.dz;
    // The raw bounds also start from the header, so replacing the highest row by a lower one
    // leaves zmax where it was until RasterMinMax runs.
    i16 lo = h.zmin, hi = h.zmax;
    for (i32 k = 0; k < columns; ++k) {
        v[k] = RrasFromMm(values[k], z0, dz);
        if (v[k] == kReliefUnset) continue;
        lo = std::min(lo, v[k]);
        hi = std::max(hi, v[k]);
    }
    h.zmin = lo;
    h.zmax = hi;
}

f32 RasterZminMm(const TReliefRaster& raster) {
    return raster.IsFloat() ? raster.header.zminMm : f32(raster.header.zmin) * raster.header.dz + raster.header.z0;
}

f32 RasterZmaxMm(const TReliefRaster& raster) {
    return raster.IsFloat() ? raster.header.zmaxMm : f32(raster.header.zmax) * raster.header.dz + raster.header.z0;
}

void SetRasterZminMm(TReliefRaster& raster, f32 mm) {
    if (raster.IsFloat()) raster.header.zminMm = mm;
    else raster.header.zmin = RrasFromMm(mm, raster.header.z0, raster.header.dz);
}

void SetRasterZmaxMm(TReliefRaster& raster, f32 mm) {
    if (raster.IsFloat()) raster.header.zmaxMm = mm;
    else raster.header.zmax = RrasFromMm(mm, raster.header.z0, raster.header.dz);
}

f32 GetRasterValueMm(const TReliefRaster& raster, i32 column, i32 row) {
    if (!RrasInside(raster, column, row)) return 0.0f;
    if (raster.IsFloat()) return raster.FloatRow(row)[column];
    return f32(raster.Row(row)[column]) * raster.header.dz + raster.header.z0;
}

void SetRasterValueMm(TReliefRaster& raster, i32 column, i32 row, f32 mm) {
    // The header's range is not adjusted, unlike in SetRasterRowMm; after single points
    // RasterMinMax brings it up to date.
    if (!RrasInside(raster, column, row)) return;
    if (raster.IsFloat()) raster.FloatRow(row)[column] = mm;
    else raster.Row(row)[column] = RrasFromMm(mm, raster.header.z0, raster.header.dz);
}

// ---- Range and unset points ----------------------------------------------------------------

void RasterMinMax(TReliefRaster& raster) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    TReliefHeader& h = raster.header;
    if (raster.IsFloat()) {
        f32 lo = 10000.0f, hi = -10000.0f;
        for (i32 i = 0; i < rows; ++i) {
            const f32* v = raster.FloatRow(i);
            for (i32 k = 0; k < columns; ++k) {
                if (RrasUnsetMm(v[k])) continue;
                lo = std::min(lo, v[k]);
                hi = std::max(hi, v[k]);
            }
        }
        if (lo > hi) lo = hi = 0.0f;
        h.zminMm = lo;
        h.zmaxMm = hi;
        h.dz = 1.0f;
        h.zmin = 0;
        h.zmax = 1;
        return;
    }
    i32 lo = 32767, hi = -32768;
    for (i32 i = 0; i < rows; ++i) {
        const i16* v = raster.Row(i);
        for (i32 k = 0; k < columns; ++k) {
            if (v[k] < kReliefUnsetBelow) continue;
            lo = std::min<i32>(lo, v[k]);
            hi = std::max<i32>(hi, v[k]);
        }
    }
    if (lo > hi) lo = hi = 0;
    h.zmin = i16(lo);
    h.zmax = i16(hi);
    h.zminMm = f32(lo) * h.dz;
    h.zmaxMm = f32(hi) * h.dz;
}

void FillRasterUnset(TReliefRaster& raster, f32 height) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (raster.IsFloat()) {
        for (i32 i = 0; i < rows; ++i)
            for (f32* v = raster.FloatRow(i); v != raster.FloatRow(i) + columns; ++v)
                if (RrasUnsetMm(*v)) *v = height;
        return;
    }
    // The height is taken relative to z0, so it is divided by dz alone: 2 mm at dz 0.01 fills with
    // 200.
    const f64 units = f64(height) / f64(raster.header.dz);
    if (std::isnan(units)) return;
    const i64 v = Round64(std::clamp(units, -40000.0, 40000.0));
    if (v < kReliefUnset) return;
    const i16 fill = i16(std::min<i64>(v, 32767));
    for (i32 i = 0; i < rows; ++i)
        for (i16* p = raster.Row(i); p != raster.Row(i) + columns; ++p)
            if (*p < kReliefUnsetBelow) *p = fill;
}

void FillRasterRowGaps(TReliefRaster& raster, i32 maximumGap) {
    if (ReliefIoState > 0) return;
    for (i32 i = 0; i < raster.Rows(); ++i) {
        if (raster.IsFloat()) RrasFloatLineGaps(raster.FloatRow(i), raster.Columns(), 1, maximumGap);
        else FillLineGaps(raster.Row(i), raster.Columns(), 1, maximumGap);
    }
}

void FillRasterColumnGaps(TReliefRaster& raster, i32 maximumGap) {
    if (ReliefIoState > 0 || raster.Rows() == 0) return;
    RrasColumnGaps(raster, maximumGap);
}

// ---- Geometry and helpers ------------------------------------------------------------------

void RasterWindow(const TReliefHeader& header, const TExtent2D& extent, TRasterWindow& window) {
    window = TRasterWindow{};
    const i32 rows = header.rows, columns = header.columns;
    // An empty grid gives the all-zero window, which also describes the single cell 0, 0; callers
    // must tell the two apart by the header.
    if (rows == 0 || columns == 0) return;
    const f64 x0 = header.x0, y0 = header.y0, dx = header.dx, dy = header.dy;
    // Indices are rounded to the nearest column and kept inside the grid: with x0 0, dx 0.5 and
    // 101 columns, x 10 gives column 20 and x 80 gives 160, held at 100.
    window.firstColumn = RrasClampIndex(Round((f64(extent.min.x) - x0) / dx), columns);
    window.lastColumn = RrasClampIndex(Round((f64(extent.max.x) - x0) / dx), columns);
    window.upperRow = RrasClampIndex(rows - Round((f64(extent.max.y) - y0) / dy), rows);
    window.lowerRow = RrasClampIndex(rows - Round((f64(extent.min.y) - y0) / dy), rows);
}

u16 ReliefIoStateValue() { return u16(ReliefIoState); }

void ReliefGdiMoveTo(i32 x, i32 y) { ReliefViewServices.penMoveTo(x, y); }

void ReliefGdiLineTo(i32 x, i32 y) { ReliefViewServices.penLineTo(x, y); }

void ReliefSquareMark(i32 a, f64 x, f64 y) {
    const i32 sx = WorldToScreenX(x), sy = WorldToScreenY(y);
    ReliefViewServices.frameRect(sx - a, sy - a, sx + a, sy + a);
    // For a of 3 around a screen x of 100 the frames run from 97 to 103 and from 98 to 102. With a
    // of 0 the inner frame would have crossed corners, so it is left out.
    if (a > 0) ReliefViewServices.frameRect(sx - a + 1, sy - a + 1, sx + a - 1, sy + a - 1);
}

}  // namespace quor

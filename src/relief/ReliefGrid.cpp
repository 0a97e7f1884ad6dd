/*
 * Reads, checks, creates and rescales relief files, each a header followed by rows of 16-bit
 * heights. The word channels move data through the shared pointer ReliefRowBuffer, so the code
 * points it at a header buffer or at a TReliefRowScope block before each transfer and puts it back
 * afterwards. Clearing, normalising and rescanning first require CheckReliefFile to answer Ok,
 * because their row loops rely on the size it verifies. Where heights or their range change, the
 * header is written last, after a seek to the start.
 */
#include "relief/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// Mode 11 serves files that already exist, including those changed in place; mode 12 is used where
// a new relief is created.
constexpr TChannelMode kRgridWordRead = 11, kRgridWordWrite = 12;

// A header through the shared row buffer, which the word channels move.
bool RgridReadHeader(i32 channel, TReliefHeader& header) {
    alignas(2) i16 raw[kReliefHeaderRecords] = {};
    i16* saved = ReliefRowBuffer;
    ReliefRowBuffer = raw;
    i32 n = 0;
    ReadChannel(channel, kReliefHeaderRecords, n);
    // Put back before the count is tested, so that no path leaves the shared pointer aimed at this
    // function's local array.
    ReliefRowBuffer = saved;
    if (n != kReliefHeaderRecords) return false;
    std::memcpy(&header, raw, sizeof header);
    return true;
}

bool RgridWriteHeader(i32 channel, const TReliefHeader& header) {
    alignas(2) i16 raw[kReliefHeaderRecords];
    // The header goes out through ReliefHeaderFileBytes, so the row table kept in memory never
    // reaches the file.
    ReliefHeaderFileBytes(header, reinterpret_cast<u8*>(raw));
    i16* saved = ReliefRowBuffer;
    ReliefRowBuffer = raw;
    i32 n = 0;
    WriteChannel(channel, kReliefHeaderRecords, n);
    ReliefRowBuffer = saved;
    return n == kReliefHeaderRecords;
}

bool RgridUnset(i16 v) { return v < kReliefUnsetBelow; }

// Negated so that NaN, for which both comparisons are false, counts as outside.
bool RgridOutside(f32 v, f32 limit) { return !(v >= -limit && v <= limit); }

// A step that is zero or not a number or infinite becomes 1.
void RgridRepairStep(f32& step) {
    // A negative step is kept. Only zero and values that are not finite are replaced, since
    // heights and positions are multiplied and divided by the step.
    if (step == 0.0f || !std::isfinite(step)) step = 1.0f;
}

bool RgridStepOk(f32 step) { return step != 0.0f && std::isfinite(step); }

struct RgridStepRow {
    f32 upTo;
    f32 step;
};
// The limits must rise, because the first row that fits is taken. Each step divides its limit into
// about 30000 to 31250 counts, which stays below the i16 maximum of 32767: 3 mm at 0.0001 gives
// 30000.
constexpr RgridStepRow kRgridSteps[] = {
    {3.0f, 0.0001f},  {6.1f, 0.0002f}, {9.1f, 0.0003f},  {12.1f, 0.0004f}, {15.1f, 0.0005f},  {18.1f, 0.0006f},
    {21.1f, 0.0007f}, {25.0f, 0.0008f}, {28.0f, 0.0009f}, {31.0f, 0.001f},  {46.0f, 0.0015f},  {61.0f, 0.002f},
    {91.0f, 0.003f},  {121.0f, 0.004f}, {151.0f, 0.005f}, {181.0f, 0.006f}, {211.0f, 0.007f},  {241.0f, 0.008f},
    {271.0f, 0.009f}, {301.0f, 0.01f},  {451.0f, 0.015f}, {601.0f, 0.02f},  {901.0f, 0.03f},   {1501.0f, 0.05f},
    {3001.0f, 0.1f},
};

}  // namespace

// ---- The header --------------------------------------------------------------

void ReliefHeaderFileBytes(const TReliefHeader& header, u8 out[kReliefHeaderSize]) {
    std::memcpy(out, &header, kReliefHeaderSize);
    // Cleared in the output copy only; the caller's header keeps its row table.
    std::memset(out + offsetof(TReliefHeader, rowTable), 0, sizeof header.rowTable);
}

// The former buffer is remembered, so scopes may nest as long as they end in reverse order. The
// block starts zeroed.
TReliefRowScope::TReliefRowScope() : block_(new i16[kReliefRowBufferValues]()), previous_(ReliefRowBuffer) {
    ReliefRowBuffer = block_;
}

TReliefRowScope::~TReliefRowScope() {
    // The pointer is restored before the block is freed, so it never refers to released memory.
    ReliefRowBuffer = previous_;
    delete[] block_;
}

// ---- Reading and checking ------------------------------------------------------

bool ReadReliefHeaderFile(std::string_view name, TReliefHeader& header) {
    // Reset first, so every failing return leaves a default header and nothing of the caller's
    // former one.
    header = TReliefHeader{};
    if (!FileExistsWild(name)) return false;
    i32 ch = 0;
    OpenChannel(name, kRgridWordRead, ch, 0);
    if (ch == 0) return false;
    TReliefHeader read{};
    const bool whole = RgridReadHeader(ch, read);
    CloseChannel(ch);
    if (!whole) return false;  // a part of a header is no header
    header = read;
    // Repairs apply to the copy in memory; the file keeps its stored values until someone writes
    // the header back.
    ValidateReliefHeader(header);
    return true;
}

bool ReadWorkReliefHeader(TReliefHeader& header) { return ReadReliefHeaderFile(CurrentReliefFile, header); }

void WriteReliefHeaderFile(std::string_view name, const TReliefHeader& header) {
    // An existing relief is required, since a header alone, without rows, would not make a valid
    // file.
    if (!FileExistsWild(name)) return;
    i32 ch = 0;
    OpenChannel(name, kRgridWordRead, ch, 2);
    if (ch == 0) return;
    // Only the header's records at the start are overwritten; the rows behind them stay as they
    // are.
    RgridWriteHeader(ch, header);
    CloseChannel(ch);
}

void ValidateReliefHeader(TReliefHeader& header) {
    // One coordinate out of range discards all three: x0 12000 also sets y0 and z0 to 0, because
    // the origin is treated as a unit.
    if (RgridOutside(header.x0, 10000.0f) || RgridOutside(header.y0, 10000.0f) || RgridOutside(header.z0, 5000.0f)) {
        header.x0 = 0.0f;
        header.y0 = 0.0f;
        header.z0 = 0.0f;
    }
    f32 dx = header.dx, dy = header.dy, dz = header.dz;
    RgridRepairStep(dx);
    RgridRepairStep(dy);
    RgridRepairStep(dz);
    header.dx = dx;
    header.dy = dy;
    header.dz = dz;
    // Equal limits are valid and describe a flat relief. A reversed range is opened to the full
    // span, which holds whatever the cells contain until a rescan finds the true one. This path
    // shows a message, so even a plain header read can bring one up.
    if (header.zmax < header.zmin) {
        header.zmin = -32767;
        header.zmax = 32767;
        ShowInfo(MessageText(kMsgReliefWord, -19) + " - " + MessageText(kMsgRangeRepaired, -39));
        header.subKind = kReliefZRangeRepaired;
    }
}

TReliefCheck CheckReliefFile(std::string_view name) {
    if (name.empty() || !sys::FileExists(name)) return TReliefCheck::Missing;
    // Reading IOResult clears it, so an error still pending from the caller's own work is kept
    // here and put back at the end.
    const i32 pending = IOResult();
    const u8 mode = FileMode;
    TFile f;
    sys::Assign(f, name);
    // Mode 0 opens the file for reading only, so a write-protected relief can be checked too. The
    // global mode is restored directly after the open.
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    TReliefCheck result = TReliefCheck::Ok;
    TReliefHeader h{};
    if (IOResult() != 0) {
        result = TReliefCheck::Missing;
    } else {
        const i64 size = sys::FileSize(f);
        i64 done = 0;
        // Two bytes beyond the header are the least a relief can have, a single cell. A shorter
        // file skips the read, leaves done at 0 and is reported as too short.
        if (IOResult() == 0 && size >= kReliefHeaderSize + 2) sys::BlockRead(f, &h, kReliefHeaderSize, &done);
        if (IOResult() != 0 || done != kReliefHeaderSize) {
            result = TReliefCheck::TooShort;
        } else if (h.kind != kReliefKindI16 && h.kind != kReliefKindWhole) {
            result = TReliefCheck::BadKind;
        } else if (h.rows < 1) {
            result = TReliefCheck::BadRows;
        } else if (h.columns < 1 || h.columns > kReliefMaxColumns) {
            result = TReliefCheck::BadColumns;
        } else if (!RgridStepOk(h.dx) || !RgridStepOk(h.dy) || !RgridStepOk(h.dz)) {
            result = TReliefCheck::BadSteps;
        } else {
            // The offset of the row after the last one is the size the file must have. With a
            // 128-byte header, 100 columns and 50 rows make 128 + 10000 = 10128 bytes.
            const i64 wanted = ReliefRowOffset(h.columns, h.rows);
            // This kind may carry further data behind its rows, so only a shorter file is a
            // mismatch.
            const bool longerOk = h.kind == kReliefKindWhole && size > wanted;
            if (size != wanted && !longerOk) result = TReliefCheck::SizeMismatch;
        }
        sys::Close(f);
        // Clears whatever the close left behind, so the check itself never hands an error to the
        // caller.
        IOResult();
    }
    if (pending != 0) SetIOResult(pending);
    return result;
}

const char* ReliefCheckName(TReliefCheck check) {
    switch (check) {
    case TReliefCheck::Ok: return "ok";
    case TReliefCheck::Missing: return "missing";
    case TReliefCheck::TooShort: return "too short";
    case TReliefCheck::BadKind: return "bad kind";
    case TReliefCheck::BadRows: return "bad rows";
    case TReliefCheck::BadColumns: return "bad columns";
    case TReliefCheck::BadSteps: return "bad steps";
    case TReliefCheck::SizeMismatch: return "size mismatch";
    }
    return "unknown";
}

// ---- Geometry ----------------------------------------------------------------

void ReliefHeaderExtent(const TReliefHeader& header, TExtent3D& extent, bool addZ0) {
    // The extent runs from the first grid point to the last, one step fewer than there are points:
    // 101 columns at dx 0.5 span 50 mm.
    const i32 columns = header.columns > 0 ? header.columns - 1 : 0;
    const i32 rows = header.rows > 0 ? header.rows - 1 : 0;
    extent.min.kind = 10;
    extent.min.x = header.x0;
    extent.min.y = header.y0;
    extent.min.value = f32(header.zmin) * header.dz;
    extent.max.x = header.x0 + header.dx * f32(columns);
    extent.max.y = header.y0 + header.dy * f32(rows);
    extent.max.value = f32(header.zmax) * header.dz;
    if (addZ0) {
        extent.min.value += header.z0;
        extent.max.value += header.z0;
    }
    // The negated test also catches NaN and a negative step. Such an axis gets a small positive
    // size, so that later divisions by it work, and kind 0 instead of 10 tells the caller that the
    // extent was widened.
    if (!(extent.max.x - extent.min.x >= 0.1f)) {
        extent.max.x = extent.min.x + 0.1f;
        extent.min.kind = 0;
    }
    if (!(extent.max.y - extent.min.y >= 0.1f)) {
        extent.max.y = extent.min.y + 0.1f;
        extent.min.kind = 0;
    }
    if (!(extent.max.value - extent.min.value >= 0.005f)) {
        extent.max.value = extent.min.value + 0.005f;
        extent.min.kind = 0;
    }
}

void WorkReliefExtent(TExtent3D& extent, bool addZ0) {
    TReliefHeader h;
    // The result is not tested: a failed read leaves a default header, and the extent is filled
    // from that.
    ReadWorkReliefHeader(h);
    ReliefHeaderExtent(h, extent, addZ0);
}

void ReliefHeaderExtentOf(std::string_view name, TExtent3D& extent, bool addZ0) {
    TReliefHeader h;
    ReadReliefHeaderFile(name, h);
    ReliefHeaderExtent(h, extent, addZ0);
}

// ---- Creating and clearing ------------------------------------------------------

void InitReliefHeader(TReliefHeader& header, i32 rows, i32 columns, i16 zmin, i16 zmax, f32 dx, f32 dy, f32 dz,
                      f32 x0, f32 y0, f32 z0, std::string_view name) {
    if (columns > kReliefMaxColumns) {
        // Too many columns are cut to the maximum and dx is widened to keep the total width: twice
        // the permitted number gives exactly the maximum at double the step. dy and the rows stay
        // as given.
        dx = dx / f32(kReliefMaxColumns) * f32(columns);
        columns = kReliefMaxColumns;
    }
    header.kind = kReliefKindI16;
    header.subKind = 0;
    header.rows = u16(std::clamp(rows, 0, 65535));
    header.columns = u16(std::max(columns, 0));
    header.zmin = zmin;
    header.zmax = zmax;
    header.dx = dx;
    header.dy = dy;
    header.dz = dz;
    header.x0 = x0;
    header.y0 = y0;
    header.z0 = z0;
    header.zminMm = f32(zmin) * dz;
    header.zmaxMm = f32(zmax) * dz;
    std::memset(header.reserved, 0, sizeof header.reserved);
    header.label = "";
    header.name = name;
}

bool WriteRowsOfValue(const TReliefHeader& header, i32 channel, i16 value) {
    // Callers must have a TReliefRowScope alive, or there is no buffer to fill.
    if (!ReliefRowBuffer) return false;
    const i32 columns = std::min<i32>(header.columns, kReliefRowBufferValues);
    std::fill(ReliefRowBuffer, ReliefRowBuffer + columns, value);
    for (i32 row = 0; row < header.rows; ++row) {
        i32 n = 0;
        WriteChannel(channel, columns, n);
        // A short write, as on a full disk, ends the loop and marks the file as incomplete for the
        // caller.
        if (n != columns) return false;
    }
    return true;
}

bool CreateFlatRelief(const TReliefHeader& header, i16 value) {
    TReliefRowScope rows;
    i32 ch = 0;
    OpenChannel(CurrentReliefFile, kRgridWordWrite, ch, 2);
    if (ch == 0) return false;
    // The header has to be written first, as the rows simply continue from the channel's position.
    const bool whole = RgridWriteHeader(ch, header) && WriteRowsOfValue(header, ch, value);
    CloseChannel(ch);
    return whole;
}

void NewReliefFromExtent(const TExtent3D& extent, f32 factor) {
    const f64 sx = f64(extent.max.x) - f64(extent.min.x);
    const f64 sy = f64(extent.max.y) - f64(extent.min.y);
    const f64 sz = f64(extent.max.value) - f64(extent.min.value);
    TReliefViewTransform view;
    ReliefViewServices.viewTransform(view);
    const f64 width = f64(view.right - view.left), height = f64(view.bottom - view.top);
    // A degenerate extent or view has no grid step: refused.
    if (!(sx > 0.0 && sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz) ||
        !(width > 0.0 && height > 0.0) || !(f64(factor) > 0.0) || !std::isfinite(factor)) {
        CamError = 1;
        return;
    }
    // The factor is the wanted grid step in view units: 100 mm across a view 1000 wide with factor
    // 2 gives a trial step of 0.2 mm.
    const f64 trialX = sx / width * f64(factor), trialY = sy / height * f64(factor);
    // The step is adjusted to fit a whole number of times into the extent, at least once. The
    // larger of the two steps then serves both axes, so the cells are square.
    f64 dx = sx / std::max(1, Round(sx / trialX));
    f64 dy = sy / std::max(1, Round(sy / trialY));
    dx = dy = std::max(dx, dy);
    // The step is chosen for twice the height, which leaves room for later changes: 10 mm asks for
    // a range of 20, gets 0.0007 and uses counts up to 14285.
    const f32 dz = HeightStepForRange(f32(std::fabs(sz) * 2.0));
    const i32 rows = Trunc(sy / dy) + 1, columns = Trunc(sx / dx) + 1;
    // The header stores rows in 16 bits, and InitReliefHeader would cut the excess off silently.
    // Too many columns are not refused here, since that function widens dx for them.
    if (rows > 65535) {
        CamError = 1;
        return;
    }
    TReliefHeader h{};
    InitReliefHeader(h, rows, columns, 0, i16(std::clamp(Trunc(sz / f64(dz)), -32766, 32767)), f32(dx), f32(dy),
                     dz, extent.min.x, extent.min.y, 0.0f, "DEFREL");
    CreateFlatRelief(h, 0);
}

void ZeroWorkRelief() {
    if (CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) return;
    TReliefRowScope rows;
    i32 ch = 0;
    OpenChannel(CurrentReliefFile, kRgridWordRead, ch, 2);
    if (ch == 0) return;
    TReliefHeader h{};
    // Reading the header leaves the channel at the first cell, which is where the zeros must
    // start. The header itself, with its height range, is not changed.
    if (RgridReadHeader(ch, h)) WriteRowsOfValue(h, ch, 0);
    CloseChannel(ch);
}

f32 HeightStepForRange(f32 range) {
    // NaN fails every comparison with the table and would otherwise come back as the step.
    if (std::isnan(range)) return kRgridSteps[0].step;
    for (const RgridStepRow& r : kRgridSteps)
        if (range <= r.upTo) return r.step;
    // Beyond the table the range is split into 30000 counts: 6000 mm gives 0.2.
    return range / 30000.0f;
}

// ---- Height ranges ------------------------------------------------------------

namespace {

// Whether a relief opened in word mode holds a cell behind its header: the
// channel counts 2-byte records, the header is 64 of them.
bool RgridHoldsCells(i32 ch) { return ChannelRecordCount(ch) > kReliefHeaderRecords; }

}  // namespace

TReliefCheck NormaliseReliefHeights(std::string_view name) {
    const TReliefCheck check = CheckReliefFile(name);
    if (check != TReliefCheck::Ok) return check;
    TReliefRowScope buffer;
    i32 ch = 0;
    OpenChannel(name, kRgridWordRead, ch, 2);
    if (ch == 0) return TReliefCheck::Missing;
    TReliefHeader h{};
    if (RgridHoldsCells(ch) && RgridReadHeader(ch, h)) {
        // A stored mm range this wide is replaced by the one that follows from the counts and the
        // step.
        if (h.zminMm <= -1000.0f && h.zmaxMm >= 1000.0f) {
            h.zminMm = f32(h.zmin) * h.dz;
            h.zmaxMm = f32(h.zmax) * h.dz;
        }
        if (h.subKind < 10) {
            ValidateReliefHeader(h);
            const i32 d = i32(h.zmax) - i32(h.zmin);
            // A span above 32767 counts is squeezed into 0 to 32767. With zmin -20000, zmax 20000,
            // dz 0.001 and z0 0, the new dz is about 0.00122 and the new z0 -20. Count -20000
            // becomes 0 and 20000 becomes 32767, which still stands for 20 mm.
            if (d > 32767) {
                const f32 newDz = f32(d) * h.dz / 32767.0f;
                const f32 newZ0 = f32(h.zmin) * h.dz + h.z0;
                i16* v = buffer.Values();
                for (i32 row = 0; row < h.rows; ++row) {
                    // Positions count 2-byte records: with 100 columns, row 2 starts at 64 + 200 =
                    // 264.
                    const i32 at = kReliefHeaderRecords + i32(h.columns) * row;
                    SeekChannel(ch, at);
                    i32 n = 0;
                    ReadChannel(ch, h.columns, n);
                    if (n != h.columns) break;
                    for (i32 k = 0; k < n; ++k) {
                        if (RgridUnset(v[k])) continue;  // a hole stays a hole
                        const f64 scaled = f64(i32(v[k]) - i32(h.zmin)) / f64(d) * 32767.0;
                        // Limited from below so that a cell under the header's zmin does not turn
                        // into a hole.
                        v[k] = i16(std::clamp(Round(scaled), i32(kReliefUnsetBelow), 32767));
                    }
                    // Reading moved the channel to the next row, so it must return before the
                    // scaled row is written over its source.
                    SeekChannel(ch, at);
                    WriteChannel(ch, n, n);
                }
                // The header changes only after the loop, because the scaling of every row needs
                // the old zmin.
                h.dz = newDz;
                h.z0 = newZ0;
                h.zmax = 32767;
                h.zmin = 0;
            }
        }
        SeekChannel(ch, 0);
        RgridWriteHeader(ch, h);
    }
    CloseChannel(ch);
    return TReliefCheck::Ok;
}

TReliefCheck RescanReliefRange(std::string_view name) {
    const TReliefCheck check = CheckReliefFile(name);
    if (check != TReliefCheck::Ok) return check;
    TReliefRowScope buffer;
    i32 ch = 0;
    OpenChannel(name, kRgridWordRead, ch, 2);
    if (ch == 0) return TReliefCheck::Missing;
    TReliefHeader h{};
    if (RgridHoldsCells(ch) && RgridReadHeader(ch, h)) {
        ValidateReliefHeader(h);
        // Started the wrong way round, so the first set cell replaces both; if they are still
        // crossed afterwards, the relief consists of holes only.
        i32 lo = 32767, hi = -32768;
        const i16* v = buffer.Values();
        for (i32 row = 0; row < h.rows; ++row) {
            i32 n = 0;
            // No seek is needed: the rows follow the header directly and are read in order.
            ReadChannel(ch, h.columns, n);
            if (n != h.columns) break;
            for (i32 k = 0; k < n; ++k) {
                if (RgridUnset(v[k])) continue;
                lo = std::min<i32>(lo, v[k]);
                hi = std::max<i32>(hi, v[k]);
            }
        }
        if (lo > hi) lo = hi = 0;  // nothing set
        h.zmin = i16(lo);
        h.zmax = i16(hi);
        // The mm range leaves out z0, which ReliefHeaderExtent adds on request.
        h.zminMm = f32(lo) * h.dz;
        h.zmaxMm = f32(hi) * h.dz;
        SeekChannel(ch, 0);
        RgridWriteHeader(ch, h);
    }
    CloseChannel(ch);
    return TReliefCheck::Ok;
}

// ---- Names, presence and backups ---------------------------------------------------

bool CheckReliefPresent() {
    // A test of size alone, which opens no relief and checks no header field; code that goes
    // through the rows needs CheckReliefFile.
    if (FileSizeOf(CurrentReliefFile) > kReliefHeaderSize) return true;
    ShowInfo(MessageText(kMsgNoWorkRelief, -39));
    return false;
}

bool ReliefFileUsable(std::string_view name) { return FileSizeOf(name) > kReliefHeaderSize; }

void WorkReliefName(std::string& name) { name = CurrentReliefFile; }
void WorkReliefBakName(std::string& name) { name = kWorkReliefBakFile; }

// Without a working relief nothing is renamed, and no error is returned to the caller.
void MoveReliefToBak() { RenameIfExists(CurrentReliefFile, kWorkReliefBakFile); }
void MoveWorkReliefToBak() { MoveReliefToBak(); }

}  // namespace quor

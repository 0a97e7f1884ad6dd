// Block-maximum reduction: ry source rows are read into buffers padded to a
// whole number of blocks, the maximum is taken first across the rows, then
// along each block of rx cells, and the output row is written. One pass
// over the source; memory is ry + 1 rows.
#include "relief/ReliefReduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"

namespace quor {

namespace {

std::string RedTwoDigits(i32 v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? " " + s : s;
}

// A factor of 0 would divide by zero in the block count, and ReductionFactorsForStep can deliver 0
// for a small grid.
i32 RedClampFactor(i32 v) { return std::clamp(v, 1, kReduceFactorMax); }

// Folds the present rows into scratch cell by cell, then takes the maximum of each block. scratch
// needs the columns rounded up to whole blocks: 10 columns with rx 4 give 3 output cells and use
// 12 scratch cells. The unset mark lies below the set heights, so one set point is enough to make
// its block set.
template <typename T>
void RedBlockRow(const T* const* rows, i32 ry, i32 columns, i32 rx, T* out, T* scratch, T unset) {
    const i32 outColumns = (columns + rx - 1) / rx;
    const i32 padded = outColumns * rx;
    bool any = false;
    for (i32 b = 0; b < ry; ++b) {
        const T* row = rows[b];
        if (row == nullptr) continue;
        if (!any) std::copy(row, row + columns, scratch);
        else
            for (i32 i = 0; i < columns; ++i) scratch[i] = std::max(scratch[i], row[i]);
        any = true;
    }
    if (!any) std::fill(scratch, scratch + columns, unset);
    // Cells past the last column count as unset, so the last block is judged by its real cells
    // alone.
    std::fill(scratch + columns, scratch + padded, unset);
    if (rx == 1) {
        std::copy(scratch, scratch + columns, out);
        return;
    }
    for (i32 j = 0; j < outColumns; ++j) {
        const T* block = scratch + std::size_t(j) * std::size_t(rx);
        T m = block[0];
        for (i32 i = 1; i < rx; ++i) m = std::max(m, block[i]);
        out[j] = m;
    }
}

// Whether a float relief file holds exactly its grid: 0 sound, else the
// ReliefIoState to refuse it with.
i16 RedFloatFileState(std::string_view name) {
    if (!ReliefFileExists(name)) return kReliefIoMissing;
    TReliefHeader h{};
    const i64 size = FileSizeOf(name);
    if (size < kReliefHeaderSize || !ReadFileHead(name, &h, kReliefHeaderSize)) return kReliefIoRefused;
    if (h.subKind != kReliefKindFloat || h.rows < 1 || h.columns < 1) return kReliefIoRefused;
    // Tested before the file size, so a grid that is too wide gets its own state even if its
    // length is wrong as well.
    if (h.columns > kFloatReliefMaxColumns) return kReliefIoTooWide;
    if (size != kReliefHeaderSize + 4 * i64(h.rows) * i64(h.columns)) return kReliefIoRefused;
    return 0;
}

i16 RedInt16FileState(std::string_view name) {
    switch (CheckReliefFile(name)) {
        case TReliefCheck::Ok: {
            // A 16-bit grid whose sub-kind says float is damaged.
            TReliefHeader h{};
            return ReadFileHead(name, &h, kReliefHeaderSize) && h.subKind != kReliefKindFloat ? 0 : kReliefIoRefused;
        }
        case TReliefCheck::Missing: return kReliefIoMissing;
        default: return kReliefIoRefused;
    }
}

template <typename T>
void RedStream(std::string_view source, std::string_view target, i32 rx, i32 ry, T unset) {
    constexpr bool kFloat = sizeof(T) == 4;
    constexpr i32 cell = sizeof(T);
    constexpr i32 headerRecords = kReliefHeaderSize / cell;
    rx = RedClampFactor(rx);
    ry = RedClampFactor(ry);
    const i16 refused = kFloat ? RedFloatFileState(source) : RedInt16FileState(source);
    if (refused != 0) {
        ReliefIoState = refused;
        return;
    }
    TFile in;
    GuardedReset(in, source, cell, 0);
    if (ReliefIoState != 0) return;
    TReliefHeader h{};
    i32 done = 0;
    GuardedBlockRead(in, &h, headerRecords, done);
    if (done != headerRecords) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
        GuardedClose(in);
        return;
    }
    const i32 rows = h.rows, columns = h.columns;
    ValidateFloatHeader(h);
    if (ReliefIoState != 0) {
        GuardedClose(in);
        return;
    }
    // Rounded up, so leftover cells still get a block: 1000 rows with ry 3 make 334 output rows,
    // the last one built from a single row.
    const i32 outColumns = (columns + rx - 1) / rx, outRows = (rows + ry - 1) / ry;
    TReliefHeader t = h;
    t.rows = u16(outRows);
    t.columns = u16(outColumns);
    // Fewer points cover the same ground, so the steps grow by the factors; x0 and y0 stay as they
    // were.
    t.dx = f32(rx) * h.dx;
    t.dy = f32(ry) * h.dy;
    t.name = ReducedReliefName(rx, ry);
    std::memset(t.rowTable, 0, sizeof t.rowTable);
    TFile out;
    GuardedRewrite(out, target, cell);
    if (ReliefIoState != 0) {
        GuardedClose(in);
        return;
    }
    // Written now to put the rows at their place behind the header, and again at the end, when the
    // height range is known.
    GuardedBlockWrite(out, &t, headerRecords, done);
    if (done != headerRecords && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    std::vector<T> buffers, scratch, outRow;
    try {
        buffers.assign(std::size_t(ry) * std::size_t(columns), unset);
        scratch.assign(std::size_t(outColumns + 1) * std::size_t(rx), unset);
        outRow.assign(std::size_t(outColumns), unset);
    } catch (const std::bad_alloc&) {
        // The state keeps the loop below from running on empty buffers; the files are still closed
        // on the common path.
        if (ReliefIoState == 0) ReliefIoState = kReliefIoNoMemory;
    }
    // The bounds start crossed. hi starts at the unset mark, so unset cells cannot raise it and
    // are filtered for lo alone.
    f64 lo = kFloat ? 9999.999 : 32767.0, hi = kFloat ? -9999.999 : -32767.0;
    std::vector<const T*> present(std::size_t(ry), nullptr);
    for (i32 r = 0; r < outRows && ReliefIoState == 0; ++r) {
        for (i32 b = 0; b < ry; ++b) {
            T* buffer = buffers.data() + std::size_t(b) * std::size_t(columns);
            present[std::size_t(b)] = nullptr;
            // In the last block some rows may lie past the end of the source; their null entry
            // makes RedBlockRow pass over them.
            if (r * ry + b >= rows) continue;
            GuardedBlockRead(in, buffer, columns, done);
            // A row that came back short does not contribute.
            if (done == columns) present[std::size_t(b)] = buffer;
        }
        RedBlockRow<T>(present.data(), ry, columns, rx, outRow.data(), scratch.data(), unset);
        for (T v : outRow) {
            hi = std::max(hi, f64(v));
            if (kFloat ? f64(v) > f64(kFloatReliefUnset) : v >= kReliefUnsetBelow) lo = std::min(lo, f64(v));
        }
        GuardedBlockWrite(out, outRow.data(), outColumns, done);
        if (done != outColumns && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
        // Looked at once per output row, after that row is written; leaving the loop still runs
        // the closing header write and both closes.
        if (ReliefEscPressed()) break;
    }
    if (kFloat) {
        t.zminMm = f32(lo);
        t.zmaxMm = f32(hi);
    } else {
        t.zmin = i16(lo);
        t.zmax = i16(hi);
    }
    Seek(out, 0);
    const i16 before = ReliefIoState;
    GuardedBlockWrite(out, &t, headerRecords, done);
    if (before == 0 && done != headerRecords && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    GuardedClose(out);
    GuardedClose(in);
}

void RedCopy(std::string_view source, std::string_view target) {
    CopyFileBlocks(std::string(source), std::string(target), false);
}

}  // namespace

std::string ReducedReliefName(i32 rx, i32 ry) { return "reduziert mit rx=" + RedTwoDigits(rx) + " ry=" + RedTwoDigits(ry); }

void ReductionFactorsForStep(const TReliefHeader& header, f32 step, i32& rx, i32& ry) {
    const i32 columns = header.columns, rows = header.rows;
    // Truncated, so a reduced cell is not wider than the step: step 1 at dx 0.25 allows 4. The
    // last limit keeps about 600 columns: 3000 allow 5, so rx is 4, while 1200 allow 2 and 200
    // allow 0.
    rx = Trunc(f64(step) / f64(header.dx));
    rx = std::min({rx, columns, Round(f64(columns) / 600.0)});
    ry = Trunc(f64(step) / f64(header.dy));
    ry = std::min({ry, rows, Round(f64(rows) / 600.0)});
}

void ReduceReliefForStep(std::string_view source, std::string_view target, f32 step) {
    if (!(step > 0.0f)) {
        RedCopy(source, target);
        return;
    }
    TReliefHeader h{};
    // The repaired header has no zero steps, which the division in ReductionFactorsForStep relies
    // on.
    ReadReliefFileHeader(source, h);
    i32 rx = 1, ry = 1;
    ReductionFactorsForStep(h, step, rx, ry);
    // One factor above 1 is enough; the other may be 0 and is raised to 1 in RedStream.
    if (rx > 1 || ry > 1) {
        if (h.subKind == kReliefKindFloat) ReduceFloatReliefMax(source, target, rx, ry);
        else ReduceReliefMax(source, target, rx, ry);
        return;
    }
    RedCopy(source, target);
}

void ReduceWorkReliefForStep(f32 step) {
    std::string name;
    WorkReliefName(name);
    ReduceReliefForStep(name, kSecondReliefFile, step);
}

bool ReadReducedReliefHeader(TReliefHeader& header) { return ReadReliefHeaderFile(kSecondReliefFile, header); }

void ReduceReliefMax(std::string_view source, std::string_view target, i32 rx, i32 ry) {
    // An error still pending from an earlier step makes this a no-op, so a chain of calls keeps
    // its first state.
    if (ReliefIoState != 0) return;
    RedStream<i16>(source, target, rx, ry, kReliefUnset);
}

void ReduceFloatReliefMax(std::string_view source, std::string_view target, i32 rx, i32 ry) {
    if (ReliefIoState != 0) return;
    RedStream<f32>(source, target, rx, ry, kFloatReliefUnset);
}

void ReduceReliefFileMax(i32 rx, i32 ry, std::string_view source, std::string_view target) {
    // Runs with a state of its own: a pending error neither blocks this call nor gets lost, and a
    // failure here reaches the user as a message instead of staying in ReliefIoState.
    const i16 before = ReliefIoState;
    ReliefIoState = 0;
    RedStream<i16>(source, target, rx, ry, kReliefUnset);
    if (ReliefIoState != 0) ShowErrorNumber(kMsgReliefWriteFailed);
    ReliefIoState = before;
}

// Unlike RedStream this passes the factors on unclamped, so rx must be at least 1.
void ReduceBlockRow(const i16* const* rows, i32 ry, i32 columns, i32 rx, i16* out, i16* scratch) {
    RedBlockRow<i16>(rows, ry, columns, rx, out, scratch, kReliefUnset);
}

void ReduceBlockRowFloat(const f32* const* rows, i32 ry, i32 columns, i32 rx, f32* out, f32* scratch) {
    RedBlockRow<f32>(rows, ry, columns, rx, out, scratch, kFloatReliefUnset);
}

}  // namespace quor

// Resolution doubling and smoothing. The doubling streams rows: each source
// row is doubled along the row (D), the row between it and the previous
// doubled row (P) is interpolated (B), and B then D are written. Results go
// to a file beside the target that replaces it only when whole.
#include "relief/ReliefRefine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"

namespace quor {

namespace {

// Any height from kReliefUnsetBelow upward is a real one; everything below it marks a hole in the
// relief.
inline bool RefSet(i16 v) { return v >= kReliefUnsetBelow; }
// The sum is formed in 32 bits, so two large 16-bit heights cannot overflow. The division
// truncates toward zero: 3 and 4 give 3, -3 and -4 give -3.
inline i16 RefMid(i32 a, i32 b) { return i16((a + b) / 2); }

// Source points land on the odd places, and each even place takes the middle of its two
// neighbours. The first point has no left neighbour and is paired with itself, so the row 10, 20
// becomes 10, 10, 15, 20. A hole on either side leaves the even place unset. The output needs room
// for 2 x columns values.
void RefDoubleRow(const i16* v, i32 columns, i16* d) {
    for (i32 i = 0; i < columns; ++i) {
        const i16 left = i == 0 ? v[0] : v[i - 1];
        d[2 * i] = RefSet(left) && RefSet(v[i]) ? RefMid(left, v[i]) : kReliefUnset;
        d[2 * i + 1] = v[i];
    }
}

// Fills the row between two doubled rows from the pair above and below. Where that pair has a
// hole, one diagonal is tried, then the other: p[i + 1] = 30 with d[i - 1] = 10 gives 20. The
// outer columns have no diagonals and depend on the vertical pair alone.
void RefBetweenRow(const i16* p, const i16* d, i32 n, i16* b) {
    for (i32 i = 0; i < n; ++i) {
        if (RefSet(p[i]) && RefSet(d[i])) b[i] = RefMid(p[i], d[i]);
        else if (i > 0 && i < n - 1 && RefSet(p[i + 1]) && RefSet(d[i - 1])) b[i] = RefMid(p[i + 1], d[i - 1]);
        else if (i > 0 && i < n - 1 && RefSet(p[i - 1]) && RefSet(d[i + 1])) b[i] = RefMid(p[i - 1], d[i + 1]);
        else b[i] = kReliefUnset;
    }
}


// Turns the file check into a ReliefIoState code, 0 meaning the source can be read as a 16-bit
// relief.
i16 RefSourceState(std::string_view name) {
    switch (CheckReliefFile(name)) {
        case TReliefCheck::Ok: {
            // A 16-bit grid whose sub-kind says float is damaged.
            TReliefHeader h{};
            // A header that cannot be read is refused in the same way as a float sub-kind.
            return ReadFileHead(name, &h, kReliefHeaderSize) && h.subKind != kReliefKindFloat ? 0 : kReliefIoRefused;
        }
        case TReliefCheck::Missing: return kReliefIoMissing;
        default: return kReliefIoRefused;
    }
}

// The 5 x 5 and 7 x 7 weights, row by row, and their sums.
constexpr f64 kRefWeights5[25] = {
    0.007, 0.07,  0.213, 0.07,  0.007,  //
    0.07,  0.487, 0.7,   0.487, 0.07,   //
    0.213, 0.7,   1.0,   0.7,   0.213,  //
    0.07,  0.487, 0.7,   0.487, 0.07,   //
    0.007, 0.07,  0.213, 0.07,  0.007,
};
constexpr f64 kRefWeights7[49] = {
    0,     0.017, 0.088, 0.123, 0.088, 0.017, 0,      //
    0.017, 0.167, 0.282, 0.443, 0.282, 0.167, 0.017,  //
    0.088, 0.282, 0.668, 0.815, 0.668, 0.282, 0.088,  //
    0.123, 0.443, 0.815, 1.0,   0.815, 0.443, 0.123,  //
    0.088, 0.282, 0.668, 0.815, 0.668, 0.282, 0.088,  //
    0.017, 0.167, 0.282, 0.443, 0.282, 0.167, 0.017,  //
    0,     0.017, 0.088, 0.123, 0.088, 0.017, 0,
};
// Each divisor is the sum of its table, for the 5 x 5 one 4 x 0.007 + 8 x 0.07 + 4 x 0.213 + 4 x
// 0.487 + 4 x 0.7 + 1 = 7.188. That keeps level ground at its height, so a changed weight needs a
// changed divisor.
constexpr f64 kRefDivisor5 = 7.188, kRefDivisor7 = 12.96;

// The file is opened with records of 2 bytes, so one record is one height and the counts below are
// heights, not bytes.
void RefWriteRaster(const TReliefRaster& raster, std::string_view target) {
    const std::string scratch = sys::BesideName(target);
    TFile f;
    GuardedRewrite(f, scratch, 2);
    if (ReliefIoState != 0) return;
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(raster.header, head);
    i32 done = 0;
    GuardedBlockWrite(f, head, kReliefHeaderRecords, done);
    // A short write without an error code still counts as a failure; a code that is already set is
    // kept, as it names the first cause.
    if (done != kReliefHeaderRecords && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    for (i32 i = 0; i < raster.Rows() && ReliefIoState == 0; ++i) {
        GuardedBlockWrite(f, raster.Row(i), raster.Columns(), done);
        if (done != raster.Columns() && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    }
    GuardedClose(f);
    PutBesideInPlace(target, 0, false);
}

// zmin, zmax and the mm range from the set heights.
void RefHeightRange(TReliefRaster& raster) {
    i32 lo = 32767, hi = -32767;
    bool any = false;
    for (i32 r = 0; r < raster.Rows(); ++r)
        for (const i16* q = raster.Row(r); q != raster.Row(r) + raster.Columns(); ++q)
            if (RefSet(*q)) {
                lo = std::min<i32>(lo, *q);
                hi = std::max<i32>(hi, *q);
                any = true;
            }
    // Without a single set height the start values would stand as an inverted range, so the range
    // becomes 0 to 0.
    if (!any) lo = hi = 0;
    raster.header.zmin = i16(lo);
    raster.header.zmax = i16(hi);
    raster.header.zminMm = f32(lo) * raster.header.dz;
    raster.header.zmaxMm = f32(hi) * raster.header.dz;
}

// The file smoothed; with keepAbove no set point ends below its height.
void RefSmoothFile(std::string_view source, std::string_view target, u8 kernel, bool keepAbove) {
    ReliefIoState = 0;
    TReliefRaster raster;
    LoadReliefRecord(source, raster);
    // A load can end without an error code and still give no rows; that is reported as a refused
    // source.
    if (ReliefIoState != 0 || raster.Rows() == 0) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    const i32 rows = raster.Rows(), columns = raster.Columns();
    std::vector<i16> before;
    // SmoothRaster replaces the raster's contents, so the old heights must be copied before it
    // runs. An empty copy later means that nothing is to be lifted.
    if (keepAbove && !raster.IsFloat()) {
        before.resize(std::size_t(rows) * std::size_t(columns));
        for (i32 r = 0; r < rows; ++r) std::copy(raster.Row(r), raster.Row(r) + columns, &before[std::size_t(r) * columns]);
    }
    SmoothRaster(raster, kernel);
    // After Esc the raster is only partly smoothed; returning here keeps it out of the target.
    if (ReliefIoState != 0) return;
    if (!before.empty()) {
        for (i32 r = 0; r < rows; ++r) {
            i16* q = raster.Row(r);
            const i16* b = &before[std::size_t(r) * columns];
            // The higher of old and new height wins: a crest of 100 smoothed to 93 returns to 100,
            // a hollow of 80 raised to 85 stays at 85.
            for (i32 c = 0; c < columns; ++c)
                if (RefSet(q[c]) && RefSet(b[c])) q[c] = std::max(q[c], b[c]);
        }
        // Lifting points can raise the extremes, so the range that SmoothRaster found no longer
        // holds.
        RefHeightRange(raster);
    }
    RefWriteRaster(raster, target);
}

}  // namespace

void DoubleReliefResolution(std::string_view source, std::string_view target) {
    ReliefIoState = RefSourceState(source);
    if (ReliefIoState != 0) return;
    TReliefHeader h{};
    ReadReliefFileHeader(source, h);
    if (ReliefIoState != 0) return;
    const i32 rows = h.rows, columns = h.columns;
    // The header keeps the row count in 16 bits: 32767 rows double to 65534 and fit, 32768 would
    // give 65536 and wrap to 0.
    if (columns > kDoubleMaxColumns || 2 * rows > 65535) {
        ReliefIoState = kReliefIoAborted;
        return;
    }
    // The copied height range still bounds the result, because every interpolated height lies
    // between two source heights.
    TReliefHeader t = h;
    t.rows = u16(2 * rows);
    t.columns = u16(2 * columns);
    t.dx = h.dx / 2.0f;
    t.dy = h.dy / 2.0f;
    // With x0 = 10 and dx = 0.2 the target starts at 9.9 with steps of 0.1. Source column 3 at
    // 10.6 becomes column 7, again at 10.6.
    t.x0 = h.x0 - t.dx;
    std::memset(t.rowTable, 0, sizeof t.rowTable);
    TFile in;
    GuardedReset(in, source, 2, 0);
    if (ReliefIoState != 0) return;
    // The seek counts in 2-byte records and puts the file at the first height behind the header.
    Seek(in, kReliefHeaderRecords);
    const std::string scratch = sys::BesideName(target);
    TFile out;
    GuardedRewrite(out, scratch, 2);
    if (ReliefIoState != 0) {
        GuardedClose(in);
        return;
    }
    i32 done = 0;
    GuardedBlockWrite(out, &t, kReliefHeaderRecords, done);
    if (done != kReliefHeaderRecords && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    const i32 n = 2 * columns;
    std::vector<i16> v(static_cast<std::size_t>(columns)), p(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n)),
        b(static_cast<std::size_t>(n));
    ReliefProgressBegin(rows);
    for (i32 k = 0; k < rows && ReliefIoState == 0; ++k) {
        GuardedBlockRead(in, v.data(), columns, done);
        if (done != columns) {
            if (ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
            break;
        }
        RefDoubleRow(v.data(), columns, d.data());
        // The first row has no predecessor and serves as its own, so its between row repeats it
        // and the target gets exactly 2 x rows rows.
        if (k == 0) p = d;
        RefBetweenRow(p.data(), d.data(), n, b.data());
        GuardedBlockWrite(out, b.data(), n, done);
        // The doubled row is written only after a whole between row; the check below then covers
        // both writes.
        if (done == n) GuardedBlockWrite(out, d.data(), n, done);
        if (done != n && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
        // The current doubled row becomes the previous one without copying. The other buffer may
        // hold old values, as RefDoubleRow overwrites all of it.
        std::swap(p, d);
        ReliefProgressShow(k + 1);
        if (ReliefEscPressed() && ReliefIoState == 0) ReliefIoState = kReliefIoAborted;
    }
    GuardedClose(out);
    GuardedClose(in);
    // Both files are closed by now, so a target that is also the source is no longer open when it
    // is replaced.
    PutBesideInPlace(target, 0, false);
}

void SmoothRaster(TReliefRaster& raster, u8 kernel) {
    ReliefIoState = 0;
    const i32 size = kernel == 7 ? 7 : 5, half = size / 2;
    const f64* weights = size == 7 ? kRefWeights7 : kRefWeights5;
    const f64 divisor = size == 7 ? kRefDivisor7 : kRefDivisor5;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    // A raster left alone here ends with ReliefIoState 0, so the caller sees success and unchanged
    // heights.
    if (raster.IsFloat() || rows < size + 1 || columns < size) return;
    // Results go to a second raster, because the kernel must read unsmoothed neighbours in the
    // rows above and to the left.
    TReliefRaster smoothed;
    smoothed.header = raster.header;
    if (!AllocLayerRows(smoothed)) {
        ReliefIoState = kReliefIoAborted;
        return;
    }
    ReliefProgressBegin(rows);
    i32 reached = rows;
    for (i32 r = 0; r < rows; ++r) {
        const i16* own = raster.Row(r);
        i16* to = smoothed.Row(r);
        std::copy(own, own + columns, to);
        // Border rows and rows after an Esc are only copied. The limits here and on the columns
        // keep the whole kernel window inside the raster.
        if (r < half || r >= rows - half || r >= reached) continue;
        for (i32 c = half; c < columns - half; ++c) {
            if (!RefSet(own[c])) continue;
            f64 sum = 0, setWeight = 0;
            bool whole = true;
            for (i32 a = 0; a < size; ++a) {
                const i16* src = raster.Row(r + a - half) + (c - half);
                const f64* w = weights + a * size;
                for (i32 e = 0; e < size; ++e) {
                    if (RefSet(src[e])) {
                        sum += w[e] * f64(src[e]);
                        setWeight += w[e];
                    } else if (w[e] != 0.0) {
                        // A hole under a zero weight, as in the corners of the 7 x 7 table,
                        // changes nothing and leaves the full divisor in force.
                        whole = false;
                    }
                }
            }
            // A lone 200 on level ground of 100 becomes (718.8 + 100) / 7.188 = 113.9, so 114.
            // With one neighbour of weight 0.7 unset the divisor is 6.488. It cannot be 0, as the
            // centre is set and weighs 1.
            to[c] = i16(std::clamp(Round(sum / (whole ? divisor : setWeight)), -32766, 32767));
        }
        ReliefProgressShow(r + 1);
        if (ReliefEscPressed()) {
            ReliefIoState = kReliefIoAborted;
            // The loop runs on after Esc so that the remaining rows are still copied and the new
            // raster is complete.
            reached = r + 1;
        }
    }
    RefHeightRange(smoothed);
    // The raster is replaced after an Esc too; callers tell the two cases apart by ReliefIoState.
    raster = std::move(smoothed);
}

void SmoothReliefFile(std::string_view source, std::string_view target, u8 kernel) {
    RefSmoothFile(source, target, kernel, false);
}

void SmoothReliefFileAbove(std::string_view source, std::string_view target, u8 kernel) {
    RefSmoothFile(source, target, kernel, true);
}

void RefineReliefFile(std::string_view source, std::string_view target, u8 kernel) {
    DoubleReliefResolution(source, kRefineScratchFile);
    if (ReliefIoState == 0) SmoothReliefFile(kRefineScratchFile, target, kernel);
    // The outcome is saved around the deletion, so that removing the scratch file cannot change
    // what the caller sees. The scratch goes after a failed doubling as well.
    const i16 state = ReliefIoState;
    GuardedDeleteFile(kRefineScratchFile);
    ReliefIoState = state;
}

}  // namespace quor

// The tool envelope relief. The cutter surface is evaluated once per
// footprint position into a table of raw height units; the kernels then only
// take maxima and subtract integers, a whole row at a time: for a row offset
// k the rows above and below are folded into one padded row (their maximum),
// and each column offset i of the footprint updates the result row from that
// row shifted left and right. Subtraction saturates at -32768, which never
// wins against a cell's own height, so padding cells (-32768) drop out
// without tests in the inner loop.
#include "relief/ToolEnvelope.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quor {

namespace {

constexpr i16 kEnvPad = -32768;
constexpr f64 kEnvDegToRad = 3.14159265358979323846 / 180.0;

// Only the lower end is clamped, so t must not be negative: -32000 less 1000 gives -32768.
inline i16 EnvSubSat(i16 v, i32 t) { return i16(std::max(i32(v) - t, -32768)); }

// best[c] = max(best[c], max(m[c - i], m[c + i]) - t) for c in 0..n; m points
// at column 0 of a row padded by at least i cells on both sides.
void EnvShiftedMax(i16* best, const i16* m, i32 n, i32 i, i32 t) {
    i32 c = 0;
#if defined(__SSE2__)
    // t has to fit 16 bits, or i16(t) would wrap here while the scalar tail went on with the full
    // value. Callers pass only entries below kFootprintOutside.
    const __m128i tv = _mm_set1_epi16(i16(t));
    for (; c + 8 <= n; c += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c - i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c + i));
        const __m128i v = _mm_subs_epi16(_mm_max_epi16(a, b), tv);
        __m128i* out = reinterpret_cast<__m128i*>(best + c);
        _mm_storeu_si128(out, _mm_max_epi16(_mm_loadu_si128(out), v));
    }
#endif
    // Takes the cells left over by the blocks of eight, or the whole row without SSE2: of 21
    // columns, 16 go above and 5 here.
    for (; c < n; ++c) best[c] = std::max(best[c], EnvSubSat(std::max(m[c - i], m[c + i]), t));
}

// best[c] = max(best[c], a[c] - t).
void EnvRowMax(i16* best, const i16* a, i32 n, i32 t) {
    // Nothing is shifted here, so a needs no padding and can be a source row itself.
    i32 c = 0;
#if defined(__SSE2__)
    const __m128i tv = _mm_set1_epi16(i16(t));
    for (; c + 8 <= n; c += 8) {
        const __m128i v = _mm_subs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c)), tv);
        __m128i* out = reinterpret_cast<__m128i*>(best + c);
        _mm_storeu_si128(out, _mm_max_epi16(_mm_loadu_si128(out), v));
    }
#endif
    for (; c < n; ++c) best[c] = std::max(best[c], EnvSubSat(a[c], t));
}

// m[c] = max(a[c], b[c]).
void EnvFoldRows(i16* m, const i16* a, const i16* b, i32 n) {
    for (i32 c = 0; c < n; ++c) m[c] = std::max(a[c], b[c]);
}

// A row of columns values with pad cells of -32768 on both sides.
struct EnvPaddedRow {
    std::vector<i16> cells;
    i32 pad = 0;
    EnvPaddedRow(i32 columns, i32 padding) : cells(std::size_t(columns + 2 * padding), kEnvPad), pad(padding) {}
    // Copies through this pointer must stay within the columns given, so that the padding keeps
    // its -32768 and one row serves for every offset.
    i16* At0() { return cells.data() + pad; }
};

// The rows r - k and r + k that lie inside, folded into m (column 0); false
// when neither does.
bool EnvFoldPair(const i16* const* src, i32 rows, i32 columns, i32 r, i32 k, i16* m) {
    // Near an edge one row stands alone: with 10 rows, r = 2 and k = 3 only row 5 is copied. When
    // false comes back m still holds older cells, so the caller must not use it.
    const bool up = r - k >= 0, down = r + k < rows;
    if (up && down) EnvFoldRows(m, src[r - k], src[r + k], columns);
    else if (up) std::copy(src[r - k], src[r - k] + columns, m);
    else if (down) std::copy(src[r + k], src[r + k] + columns, m);
    return up || down;
}

// One table entry serves the four cells at r - k, r + k, c - i and c + i, so only the quarter from
// the centre outward is read. That holds because BuildToolFootprint fills the table from the
// distance to the centre alone. On Esc the rows of out not yet reached stay unfinished.
bool EnvDiskKernel(const TToolFootprint& fp, const i16* const* src, i16* const* out, i32 rows, i32 columns,
                   i32 progressBase) {
    // Larger offsets reach no cell of the raster, and the clipped imax also bounds the padding
    // that the shifted reads need.
    const i32 kmax = std::min(fp.cy, rows - 1), imax = std::min(fp.cx, columns - 1);
    EnvPaddedRow m(columns, std::max(imax, 0));
    // Progress and Esc after every B + 1 cells, B = 3,000,000 div (cx cy).
    const i32 block = 3000000 / std::max(1, (fp.cx + 1) * (fp.cy + 1));
    // The bigger the footprint, the fewer cells between two checks. With cx = cy = 9 block is
    // 3000000 / 100 = 30000, so at 1000 columns the counter falls below 0 after row 31.
    i64 counter = block;
    for (i32 r = 0; r < rows; ++r) {
        i16* best = out[r];
        // The cell's own height is the start value and stands for the centre entry, which is why
        // first is 1 when k is 0.
        std::copy(src[r], src[r] + columns, best);
        // The row and the column through the cell belong to the footprint as
        // well: a cutter beside a one-cell ridge must not cut into it.
        for (i32 k = 0; k <= kmax; ++k) {
            const i32* trow = &fp.entries[std::size_t(fp.cy + k) * std::size_t(fp.nx) + std::size_t(fp.cx)];
            const i32 first = k == 0 ? 1 : 0;
            bool any = false;
            // A footprint row with no cell of the cutter is left out before the cost of folding
            // two raster rows.
            for (i32 i = first; i <= imax && !any; ++i) any = trow[i] < kFootprintOutside;
            if (!any) continue;
            if (k == 0) std::copy(src[r], src[r] + columns, m.At0());
            else if (!EnvFoldPair(src, rows, columns, r, k, m.At0())) continue;
            for (i32 i = first; i <= imax; ++i)
                if (trow[i] < kFootprintOutside) EnvShiftedMax(best, m.At0(), columns, i, trow[i]);
        }
        counter -= columns;
        if (counter < 0) {
            counter = block;
            ReliefProgressShow(progressBase + r + 1);
            if (ReliefEscPressed()) {
                ReliefIoState = kReliefIoAborted;
                return false;
            }
        }
    }
    return true;
}

// Looks only along the row and the column through the cell, and with star along the two diagonals
// as well, so the work grows with the cutter's radius and not with its area.
bool EnvCrossKernel(bool star, const TToolFootprint& fp, const i16* const* src, i16* const* out, i32 rows, i32 columns,
                    i32 progressBase) {
    // The longer half-axis is walked cell by cell, the shorter one with
    // repeated offsets.
    const i32 cnt = fp.nx < fp.ny ? fp.cy : fp.cx;
    struct Step {
        i32 ix, iy, tx, ty, td;
    };
    std::vector<Step> steps;
    if (cnt > 0) {
        // With cx = 10 and cy = 5, cnt is 10, sx is 1 and sy is 0.5, so k = 4 gives the offsets ix
        // = 4 and iy = 2.
        const f32 sx = f32(fp.cx) / f32(cnt), sy = f32(fp.cy) / f32(cnt);
        for (i32 k = 1; k <= cnt; ++k) {
            Step s{};
            s.ix = Round(f64(k) * f64(sx));
            s.iy = Round(f64(k) * f64(sy));
            s.tx = fp.At(fp.cy, fp.cx + s.ix);
            s.ty = fp.At(fp.cy + s.iy, fp.cx);
            s.td = fp.At(fp.cy + s.iy, fp.cx + s.ix);
            steps.push_back(s);
        }
    }
    // An offset of the full row width or more meets no cell. Steps with ix above the padding are
    // skipped below, as their shifted reads would leave the buffer.
    const i32 padding = std::min(fp.cx, std::max(columns - 1, 0));
    EnvPaddedRow own(columns, padding), m(columns, padding);
    for (i32 r = 0; r < rows; ++r) {
        i16* best = out[r];
        std::copy(src[r], src[r] + columns, best);
        std::copy(src[r], src[r] + columns, own.At0());
        for (const Step& s : steps) {
            // Entries outside the cutter are no heights: they are skipped.
            if (s.tx < kFootprintOutside && s.ix <= padding && s.ix > 0)
                EnvShiftedMax(best, own.At0(), columns, s.ix, s.tx);
            // A step whose shorter offset rounds to 0 is the cell itself on that axis, which best
            // already holds.
            if (s.ty < kFootprintOutside && s.iy > 0) {
                if (r - s.iy >= 0) EnvRowMax(best, src[r - s.iy], columns, s.ty);
                if (r + s.iy < rows) EnvRowMax(best, src[r + s.iy], columns, s.ty);
            }
            // With ix or iy at 0 the diagonal falls onto an axis that tx or ty has handled.
            // EnvFoldPair stands last because it fills m, which the call below uses only if a row
            // was found.
            if (star && s.td < kFootprintOutside && s.ix <= padding && s.ix > 0 && s.iy > 0 &&
                EnvFoldPair(src, rows, columns, r, s.iy, m.At0()))
                EnvShiftedMax(best, m.At0(), columns, s.ix, s.td);
        }
        ReliefProgressShow(progressBase + r + 1);
        if (ReliefEscPressed()) {
            ReliefIoState = kReliefIoAborted;
            return false;
        }
    }
    return true;
}

std::string EnvNumber(f32 v) {
    std::string s = StrReal(v, 10, 2);
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// The pointers lead into the raster's own cells, so they are good only as long as the raster keeps
// its storage.
std::vector<i16*> EnvRowPointers(const TReliefRaster& raster) {
    std::vector<i16*> rows(std::size_t(raster.Rows()));
    for (i32 i = 0; i < raster.Rows(); ++i) rows[std::size_t(i)] = raster.Row(i);
    return rows;
}

// Records are 2 bytes, so a row counts as its columns and the header as kReliefHeaderRecords. The
// outcome is left in ReliefIoState; a short write without an error of its own becomes
// kReliefIoBlock.
void EnvWriteRaster(const TReliefRaster& raster, std::string_view name) {
    TFile f;
    GuardedRewrite(f, name, 2);
    if (ReliefIoState != 0) return;
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(raster.header, head);
    i32 done = 0;
    GuardedBlockWrite(f, head, kReliefHeaderRecords, done);
    if (done != kReliefHeaderRecords && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    for (i32 i = 0; i < raster.Rows() && ReliefIoState == 0; ++i) {
        GuardedBlockWrite(f, raster.Row(i), raster.Columns(), done);
        if (done != raster.Columns() && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    }
    GuardedClose(f);
}

}  // namespace

// The height of the cutter surface above its tip at radius rho: flat up to FrS, then an arc of
// radius FrK, then a straight flank, and -1 beyond SnR. With FrS = 0, FrK = 3, FWi = 0 and SnR =
// 3, a rho of 1.8 gives 3 - sqrt(9 - 3.24) = 0.6.
f32 ToolProfileHeight(f32 rho, f32 FrS, f32 FWi, f32 FrK, f32 SnR) {
    if (rho <= FrS) return 0.0f;
    if (rho > SnR) return -1.0f;
    if (FrK > 0.0f) {
        const f32 c = (SnR - FrS) / FrK;
        f32 a = f32((90.0 - f64(FWi)) * kEnvDegToRad);
        // Where SnR cuts the arc short, the arc ends at SnR and the flank is not reached.
        if (c < 1.0f) a = std::min(f32(std::asin(f64(c))), a);
        const f64 ad = f64(a);
        const f64 rhoA = f64(FrS) + f64(FrK) * std::sin(ad);
        const f64 d = f64(rho) - f64(FrS);
        // At rhoA both formulas give FrK x (1 - cos a), so the flank leaves the arc without a
        // step.
        if (f64(rho) > rhoA) return f32(d * std::tan(ad) - f64(FrK) / std::cos(ad) + f64(FrK));
        return f32(f64(FrK) - std::sqrt(std::max(0.0, f64(FrK) * f64(FrK) - d * d)));
    }
    // An angle of 0 would divide by tan 0; without an arc the face is then flat out to SnR.
    if (FWi == 0.0f) return 0.0f;
    return f32((f64(rho) - f64(FrS)) / std::tan(f64(FWi) * kEnvDegToRad));
}

// The reverse of ToolProfileHeight: the radius at which the surface has risen by D, at most SnR.
// With FrS = 0, FrK = 3, FWi = 0 and SnR = 3, a D of 0.6 ends on the arc at sqrt(9 - 2.4 x 2.4) =
// 1.8.
f32 ToolReachRadius(f32 D, f32 FrS, f32 FWi, f32 FrK, f32 SnR) {
    f64 r = FrS, b = 0.0;
    if (FrK > 0.0f) {
        f32 c = (SnR - FrS) / FrK;
        // Unlike in ToolProfileHeight, no earlier return keeps SnR above FrS here, so a negative
        // ratio is brought to 0.
        if (c < 0.0f) c = 0.0f;
        f32 a = f32((90.0 - f64(FWi)) * kEnvDegToRad);
        if (c < 1.0f) a = std::min(f32(std::asin(f64(c))), a);
        b = f64(FrK) * (1.0 - std::cos(f64(a)));
        if (b > f64(D)) {
            const f64 k = f64(FrK), e = k - f64(D);
            return std::min(SnR, f32(f64(FrS) + std::sqrt(std::max(0.0, k * k - e * e))));
        }
        r = f64(FrS) + f64(FrK) * std::sin(f64(a));
    }
    // The flank covers what the arc has left of D: with FrS = 1, no arc, 45 degrees and D = 2 the
    // radius is 3, unless SnR is smaller.
    if (FWi > 0.0f) r += std::tan(f64(FWi) * kEnvDegToRad) * (f64(D) - b);
    return std::min(f32(r), SnR);
}

bool ToolShapeUsable(f32 FrS, f32 FWi, f32 FrK, f32 SnR) {
    // The comparisons below would let an infinite radius pass. The limit of 89.99 degrees keeps
    // the tangent of FWi finite.
    if (!std::isfinite(FrS) || !std::isfinite(FWi) || !std::isfinite(FrK) || !std::isfinite(SnR)) return false;
    return SnR > 0.0f && FrS >= 0.0f && FrK >= 0.0f && FWi >= 0.0f && FWi <= 89.99f;
}

bool BuildToolFootprint(const TReliefHeader& header, f32 FrS, f32 FWi, f32 FrK, f32 SnR, TToolFootprint& footprint) {
    footprint = TToolFootprint{};
    const f64 dx = header.dx, dy = header.dy, dz = header.dz;
    const bool stepsOk = std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz) && dx > 0 && dy > 0 && dz > 0;
    if (!ToolShapeUsable(FrS, FWi, FrK, SnR) || !stepsOk) {
        ReliefIoState = kReliefIoAborted;
        return false;
    }
    // D is the largest height difference in the relief. Where the cutter surface stands higher
    // than D, a neighbour less that height cannot exceed the cell's own, so the table ends at the
    // radius reached at D. This relies on zmin and zmax enclosing all heights.
    const f32 D = f32((f64(header.zmax) - f64(header.zmin)) * dz);
    const f32 reach = ToolReachRadius(D, FrS, FWi, FrK, SnR);
    const f32 snr = reach < SnR ? std::max(reach, 0.0f) : SnR;
    const f64 wide = std::trunc(2.0 * f64(snr) / dx), high = std::trunc(2.0 * f64(snr) / dy);
    // Tested in floating point before the casts below, and written with a negation so that NaN is
    // refused too. The + 1 allows for the odd size, the 4 for the bytes of an entry.
    if (!(wide < 1e9 && high < 1e9) || (wide + 1.0) * (high + 1.0) * 4.0 > f64(kFootprintByteLimit)) {
        ReliefIoState = kReliefIoAborted;
        return false;
    }
    i32 nx = i32(wide), ny = i32(high);
    // An odd size gives the table a true centre cell: snr = 1.5 at dx = 0.25 gives 12, so 13 cells
    // and cx = 6.
    if (nx % 2 == 0) ++nx;
    if (ny % 2 == 0) ++ny;
    footprint.nx = nx;
    footprint.ny = ny;
    footprint.cx = nx / 2;
    footprint.cy = ny / 2;
    footprint.snr = snr;
    try {
        footprint.entries.assign(std::size_t(nx) * std::size_t(ny), kFootprintOutside);
    } catch (const std::bad_alloc&) {
        footprint = TToolFootprint{};
        ReliefIoState = kReliefIoAborted;
        return false;
    }
    for (i32 i = 0; i < nx; ++i) {
        const f64 ex = f64(footprint.cx - i) * dx;
        for (i32 k = 0; k < ny; ++k) {
            const f64 ey = f64(footprint.cy - k) * dy;
            const f32 z = ToolProfileHeight(f32(std::sqrt(ex * ex + ey * ey)), FrS, FWi, FrK, snr);
            // ToolProfileHeight answers -1 beyond snr, and such cells keep this value. The others
            // are turned into raw units, so 0.6 mm at a dz of 0.0001 becomes 6000.
            i32 t = kFootprintOutside;
            // A cutter surface higher than the 16-bit range counts as outside.
            if (z >= 0.0f) t = std::min(Round(f64(z) / dz), kFootprintOutside);
            footprint.entries[std::size_t(k) * std::size_t(nx) + std::size_t(i)] = t;
        }
        if (nx > 1000 && ReliefEscPressed()) {
            footprint.entries.clear();
            ReliefIoState = kReliefIoAborted;
            return false;
        }
    }
    return true;
}

// The degree sign is a single byte here, so the cut at 63 cannot split it.
std::string ToolParameterText(f32 FrS, f32 FWi, f32 FrK, f32 SnR) {
    std::string s = "WZ: FrS=" + EnvNumber(FrS) + "mm" + " FrK=" + EnvNumber(FrK) + "mm" + " FWi=" + EnvNumber(FWi) +
                    "\xB0" + " Snr=" + EnvNumber(SnR) + "mm";
    if (s.size() > 63) s.resize(63);
    return s;
}

// A ball of radius FrK equals n balls of FrK / n applied one after another, each with a much
// smaller table. FrK = 3 at dx = 0.1 gives 30 / 15 = 2 passes of radius 1.5. A flat or a flank
// rules this out, and a dx of 0 or NaN gives one pass.
i32 EnvelopePassCount(TEnvelopeKind kind, f32 FrS, f32 FWi, f32 FrK, f32 dx) {
    if (kind > kEnvelopeDisk3 || FrS != 0.0f || FWi != 0.0f || !(dx > 0.0f)) return 1;
    const i32 n = std::max(1, Round(f64(FrK) / f64(dx) / 15.0));
    return std::min(n, 4);
}

// src and out must be different rows, since both kernels still read source rows above r after
// their results are written.
bool EnvelopeKernel(TEnvelopeKind kind, const TToolFootprint& footprint, const i16* const* src, i16* const* out, i32 rows,
                    i32 columns, i32 progressBase) {
    if (kind == kEnvelopeCross || kind == kEnvelopeStar)
        return EnvCrossKernel(kind == kEnvelopeStar, footprint, src, out, rows, columns, progressBase);
    return EnvDiskKernel(footprint, src, out, rows, columns, progressBase);
}

void ToolEnvelopeRelief(std::string_view sourceName, std::string_view targetName, TEnvelopeKind kind, f32 FrS, f32 FWi,
                        f32 FrK, f32 SnR) {
    ReliefIoState = 0;
    if (!ToolShapeUsable(FrS, FWi, FrK, SnR)) {
        ReliefIoState = kReliefIoAborted;
        return;
    }
    TReliefRaster source;
    LoadReliefRecord(sourceName, source);
    // A load that reports no error but brings no rows gets a state of its own, so the caller does
    // not take it for success.
    if (ReliefIoState != 0 || source.Rows() == 0) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    TReliefRaster result;
    result.header = source.header;
    if (!AllocRaster(result)) return;
    const i32 rows = source.Rows(), columns = source.Columns();
    const i32 passes = EnvelopePassCount(kind, FrS, FWi, FrK, source.header.dx);
    TReliefRaster between;
    if (passes > 1) {
        between.header = source.header;
        if (!AllocRaster(between)) return;
    }
    TToolFootprint footprint;
    // Each pass gets its share of the radius; SnR is passed on undivided.
    if (!BuildToolFootprint(source.header, FrS, FWi, passes > 1 ? FrK / f32(passes) : FrK, SnR, footprint)) return;
    if (kind > kEnvelopeDisk3) {
        ReliefIoState = kReliefIoToolKind;
        return;
    }
    ReliefProgressBegin(passes * rows);
    std::vector<i16*> in = EnvRowPointers(source);
    const std::vector<i16*> resultRows = EnvRowPointers(result);
    const std::vector<i16*> betweenRows = EnvRowPointers(between);
    // Three passes write result, between, result; two write between, result. A pass therefore
    // never writes the rows it reads, and the source is only read.
    for (i32 p = 0; p < passes; ++p) {
        // Alternate so that the last pass writes the result.
        const std::vector<i16*>& to = (passes - 1 - p) % 2 == 0 ? resultRows : betweenRows;
        if (!EnvelopeKernel(kind, footprint, in.data(), to.data(), rows, columns, p * rows)) return;
        in = to;
    }
    // Frees both rasters before the file is written. The row pointers in in and betweenRows may
    // point into them and must not be used from here on.
    source = TReliefRaster{};
    between = TReliefRaster{};
    result.header.kind = kReliefKindWhole;
    // No cell falls below its own height or rises above the highest one, so the source's zmin and
    // zmax still enclose the result and the millimetre values can be taken from them.
    result.header.zminMm = f32(result.header.zmin) * result.header.dz;
    result.header.zmaxMm = f32(result.header.zmax) * result.header.dz;
    // The name carries the full FrK, not the share of one pass, and the radius the footprint
    // really used.
    result.header.name = ToolParameterText(FrS, FWi, FrK, footprint.snr);
    EnvWriteRaster(result, targetName);
}

}  // namespace quor

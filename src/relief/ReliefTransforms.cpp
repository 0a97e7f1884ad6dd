// Raster transforms of whole reliefs. Mirrors and rotations move the stored
// values (row pointers for the row mirror, a tiled gather for the
// rotation); the resampling, the tilt and the size work in mm.
#include "relief/ReliefTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefStreams.h"

namespace quor {

namespace {

constexpr f32 kTiltAngleLimit = 1.553343f;  // 89 degrees

// Written as a negated comparison so that NaN counts as unset too.
inline bool RshFloatUnset(f32 v) { return !(v > kFloatReliefUnset); }

// A raster the routines can take: rows present and at most 32768 columns.
bool RshUsable(const TReliefRaster& raster) {
    // An empty raster is turned away without an error state; only one that is too wide sets
    // ReliefIoState. Callers that must report an empty raster test for it themselves, as
    // TransformReliefFile does.
    if (raster.Rows() == 0) return false;
    if (raster.Columns() > kReshapeMaxColumns) {
        ReliefIoState = kReliefIoTooWide;
        return false;
    }
    return true;
}

// T must match the stored kind, f32 for a float raster and i16 otherwise, since the row pointers
// are untyped. The callers choose it by IsFloat.
template <typename T>
void RshReverseRows(TReliefRaster& raster) {
    for (i32 i = 0; i < raster.Rows(); ++i) {
        T* row = static_cast<T*>(raster.rowTable[i]);
        std::reverse(row, row + raster.Columns());
        ReliefProgressShow(i);
    }
}

// The rotation gathers in tiles so that both rasters are walked in cache-
// sized pieces.
template <typename T>
void RshRotate(const TReliefRaster& from, TReliefRaster& to, bool counterclockwise) {
    constexpr i32 kTile = 64;
    const i32 rows = from.Rows(), columns = from.Columns();  // to: columns rows of rows values
    // The outer loop walks target rows, which are source columns, so progress counts up to the row
    // count of the target.
    for (i32 i0 = 0; i0 < columns; i0 += kTile) {
        const i32 i1 = std::min(i0 + kTile, columns);
        for (i32 j0 = 0; j0 < rows; j0 += kTile) {
            const i32 j1 = std::min(j0 + kTile, rows);
            for (i32 i = i0; i < i1; ++i) {
                T* out = static_cast<T*>(to.rowTable[i]);
                if (counterclockwise) {
                    // Target row 0 takes the last source column read from row 0 downwards. With 3
                    // columns, target rows 0, 1, 2 come from source columns 2, 1, 0.
                    const i32 c = columns - 1 - i;
                    for (i32 j = j0; j < j1; ++j) out[j] = static_cast<const T*>(from.rowTable[j])[c];
                } else {
                    // Target row i takes source column i read from the last row upwards, so the
                    // last source row becomes the first target column.
                    for (i32 j = j0; j < j1; ++j) out[j] = static_cast<const T*>(from.rowTable[rows - 1 - j])[i];
                }
            }
        }
        ReliefProgressShow(i1);
    }
}

// Heights of a row in mm with unset points at -9999.999 (both kinds).
void RshRowMm(const TReliefRaster& raster, i32 row, f32* out) {
    const i32 columns = raster.Columns();
    if (raster.IsFloat()) {
        std::memcpy(out, raster.FloatRow(row), std::size_t(columns) * 4);
        return;
    }
    const i16* v = raster.Row(row);
    const f32 z0 = raster.header.z0, dz = raster.header.dz;
    // The unset test is made on the stored value, before scaling; afterwards an unset point could
    // look like an ordinary height.
    for (i32 k = 0; k < columns; ++k) out[k] = v[k] < kReliefUnsetBelow ? kFloatReliefUnset : z0 + dz * f32(v[k]);
}

}  // namespace

// ---- File helpers ---------------------------------------------------------------

i16 ReliefSourceState(std::string_view name) {
    // Gives 0 only for a relief that passes the check, whose header can be read and whose kind is
    // not float. A float relief is refused here although the raster routines below accept both
    // kinds.
    switch (CheckReliefFile(name)) {
        case TReliefCheck::Ok: {
            TReliefHeader h{};
            return ReadFileHead(name, &h, kReliefHeaderSize) && h.subKind != kReliefKindFloat ? 0 : kReliefIoRefused;
        }
        case TReliefCheck::Missing: return kReliefIoMissing;
        default: return kReliefIoRefused;
    }
}

// Writes the header and then the rows in the order of the row table, so swapped row pointers are
// enough to change the order in the file. A stream that does not open and a failed commit both
// give kReliefIoRewrite.
bool WriteRasterFile(const TReliefRaster& raster, std::string_view target) {
    TReliefOutStream out(target);
    if (!out.Ok()) {
        ReliefIoState = kReliefIoRewrite;
        return false;
    }
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(raster.header, head);
    out.Put(head, kReliefHeaderSize);
    // The row length is formed in 64 bits from the value size of the kind, 4 bytes for float and 2
    // for 16-bit heights.
    const i64 bytes = i64(raster.Columns()) * (raster.IsFloat() ? 4 : 2);
    for (i32 i = 0; i < raster.Rows(); ++i) out.Put(raster.rowTable[i], bytes);
    if (!out.Commit()) {
        ReliefIoState = kReliefIoRewrite;
        return false;
    }
    return true;
}

// ---- Raster transforms -------------------------------------------------------------

void MirrorRasterColumns(TReliefRaster& raster) {
    if (!RshUsable(raster)) return;
    // The last row reported is Rows() - 1, so that is the end of the scale.
    ReliefProgressBegin(raster.Rows() - 1);
    if (raster.IsFloat()) RshReverseRows<f32>(raster);
    else RshReverseRows<i16>(raster);
}

void MirrorRasterRows(TReliefRaster& raster) {
    if (!RshUsable(raster)) return;
    ReliefProgressBegin(2 * raster.Rows());
    // Only pointers are exchanged and the values stay where they are. Afterwards rows have to be
    // reached through rowTable, since their order in memory no longer follows the row number.
    std::reverse(raster.rowTable, raster.rowTable + raster.Rows());
    ReliefProgressShow(2 * raster.Rows());
}

// Turns heights upside down within their own range, so the lowest and the highest change places.
// Unset points stay unset.
void InvertRasterHeights(TReliefRaster& raster) {
    if (!RshUsable(raster)) return;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (raster.IsFloat()) {
        f32 lo = 0, hi = 0;
        bool any = false;
        for (i32 i = 0; i < rows; ++i)
            for (i32 k = 0; k < columns; ++k) {
                const f32 v = raster.FloatRow(i)[k];
                // Infinite values are kept out of the range as well, because a single one would
                // make the sum useless for the other points.
                if (RshFloatUnset(v) || !std::isfinite(v)) continue;
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
        // Subtracting from lo + hi maps the range onto itself: with heights from 2 to 10, 10
        // becomes 2 and 3 becomes 9.
        const f32 sum = lo + hi;
        for (i32 i = 0; i < rows; ++i)
            for (i32 k = 0; k < columns; ++k) {
                f32& v = raster.FloatRow(i)[k];
                if (!RshFloatUnset(v)) v = sum - v;
            }
        return;
    }
    const i32 zmin = raster.header.zmin, zmax = raster.header.zmax;
    // A mirror about the header's range is used while that range spans at most 32767 steps; a
    // wider one is negated instead. With zmin -10 and zmax 30, a stored 30 becomes -10 and 0
    // becomes 20.
    const bool mirror = zmax - zmin <= 32767;
    for (i32 i = 0; i < rows; ++i) {
        i16* v = raster.Row(i);
        for (i32 k = 0; k < columns; ++k) {
            if (v[k] < kReliefUnsetBelow) continue;
            const i32 w = mirror ? zmax + zmin - v[k] : -v[k];
            // The lower bound is the smallest value that still counts as set, so an inverted
            // height cannot turn into an unset point.
            v[k] = i16(std::clamp(w, i32(kReliefUnsetBelow), 32767));
        }
    }
}

// Kind 1 reverses the values within each row, kind 2 the order of the rows. The outcome is left in
// ReliefIoState, and the target is opened only after the transform has succeeded.
void TransformReliefFile(std::string_view source, std::string_view target, i32 kind) {
    ReliefIoState = 0;
    if (kind != 1 && kind != 2) {
        ReliefIoState = kReliefIoAborted;
        return;
    }
    TReliefRaster r;
    LoadRaster(source, r);
    if (ReliefIoState != 0 || r.Rows() == 0) {
        // A load that yields no rows without an error would otherwise look like success to the
        // caller.
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    if (kind == 1) MirrorRasterColumns(r);
    else MirrorRasterRows(r);
    if (ReliefIoState != 0) return;
    RasterMinMax(r);
    WriteRasterFile(r, target);
}

// Builds the turned raster beside the old one and replaces it at the end, so a failure on the way
// leaves the caller's raster as it was. Both exist in memory for a while.
void RotateRaster90(TReliefRaster& raster, bool counterclockwise) {
    if (!RshUsable(raster)) return;
    // The rows become the columns of the result, so they must keep to the column limit too.
    if (raster.Rows() > kReshapeMaxColumns) {
        ReliefIoState = kReliefIoTooWide;
        return;
    }
    TReliefRaster n;
    n.header = raster.header;
    // The copied header carries the row table of the source, which does not describe the new rows.
    std::memset(n.header.rowTable, 0, sizeof n.header.rowTable);
    n.header.rows = raster.header.columns;
    n.header.columns = raster.header.rows;
    // The steps are exchanged along with the counts, so cells keep their size in mm: 200 columns
    // at 0.1 become 200 rows at 0.1.
    n.header.dx = raster.header.dy;
    n.header.dy = raster.header.dx;
    if (!AllocLayerRows(n)) return;
    ReliefProgressBegin(n.Rows());
    if (raster.IsFloat()) RshRotate<f32>(raster, n, counterclockwise);
    else RshRotate<i16>(raster, n, counterclockwise);
    raster = std::move(n);
}

void RotateReliefFile(std::string_view source, std::string_view target, bool counterclockwise) {
    ReliefIoState = 0;
    TReliefRaster r;
    LoadRaster(source, r);
    if (ReliefIoState != 0 || r.Rows() == 0) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    RotateRaster90(r, counterclockwise);
    if (ReliefIoState != 0) return;
    // A rotation moves heights without changing them, so the range copied with the header still
    // holds and is not computed again.
    WriteRasterFile(r, target);
}

// Reduces the point count by a factor above 0 and up to 1 while keeping the extent in mm. Across a
// row the highest source point of each group is kept; between rows one source row is picked and
// the others are passed over. Both raster kinds are taken.
void ResampleFloatRelief(TReliefRaster& raster, f32 factor) {
    // The negated form also rejects NaN.
    if (!(factor > 0.0f && factor <= 1.0f)) {
        ReliefIoState = kReliefIoBadFactor;
        return;
    }
    if (!RshUsable(raster)) return;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    const f64 f = factor;
    // At least one row and one column remain, however small the factor, which also keeps the
    // divisions below away from zero.
    const i32 newRows = std::max(1, Round(f64(rows) * f)), newColumns = std::max(1, Round(f64(columns) * f));
    TReliefRaster n;
    n.header = raster.header;
    std::memset(n.header.rowTable, 0, sizeof n.header.rowTable);
    n.header.rows = u16(newRows);
    n.header.columns = u16(newColumns);
    // The step is taken from the rounded count and not from the factor, so count times step stays
    // the same: 1000 columns at 0.1 with factor 0.3 become 300 at 0.3333, still 100 mm.
    n.header.dx = f32(f64(columns) * f64(raster.header.dx) / f64(newColumns));
    n.header.dy = f32(f64(rows) * f64(raster.header.dy) / f64(newRows));
    if (!AllocLayerRows(n)) return;
    // Gives each cell a defined value in case the source rows run out before newRows is reached.
    FillRaster(n, 0.0f);
    std::vector<i32> map(std::size_t(newColumns), 0);
    // Holds the last source column that belongs to each new column. With factor 0.5 the entries
    // are 0, 2, 4, so new column 1 covers source columns 1 and 2.
    for (i32 j = 0; j < newColumns; ++j) map[std::size_t(j)] = std::clamp(Round(f64(j) / f), 0, columns - 1);
    // A 16-bit column keeps the stored value of its largest height; the
    // comparison is in mm (dz may be negative), unset points lowest.
    const bool isFloat = raster.IsFloat();
    const f32 dz = raster.header.dz;
    // z0 is left out because the same offset on both sides does not change which height is larger.
    auto key = [&](const void* row, i32 k) -> f32 {
        if (isFloat) return static_cast<const f32*>(row)[k];
        const i16 v = static_cast<const i16*>(row)[k];
        return v < kReliefUnsetBelow ? kFloatReliefUnset : dz * f32(v);
    };
    i32 d = 0;
    for (i32 s = 0; s < rows && d < newRows; ++s) {
        // Takes a source row once its scaled number reaches the next target row. With factor 0.4
        // the rows 0, 2, 4 and 7 are taken for targets 0 to 3.
        if (d > Round(f64(s) * f)) continue;
        const void* from = raster.rowTable[s];
        i32 next = 0;
        for (i32 j = 0; j < newColumns; ++j) {
            const i32 last = map[std::size_t(j)];
            // The search starts from the last column of the group and needs a strictly larger
            // height to move, so equal heights keep that column.
            i32 best = last;
            for (i32 k = next; k < last; ++k)
                if (key(from, k) > key(from, best)) best = k;
            if (isFloat) n.FloatRow(d)[j] = static_cast<const f32*>(from)[best];
            else n.Row(d)[j] = static_cast<const i16*>(from)[best];
            next = last + 1;
        }
        ++d;
    }
    raster = std::move(n);
}

namespace {

// The constants of one tilt along one axis. Heights are measured from base, leaned, and raised by
// addBack when stored; the sign of shift gives the direction, positive towards higher cell
// numbers.
struct TTiltPass {
    f32 base = 0, addBack = 0, cosine = 1, shift = 0;  // shift: cells per mm of height
};

// Set while ShearRaster runs: every top keeps its height.
bool gRshShearOnly = false;

// Every top drops to h cos a (the 45-degree column: 10 mm become 7.071 mm
// with or without setRange); setRange decides only the target's range and
// whether the base comes back scaled.
TTiltPass RshTiltPass(const TReliefRaster& source, TReliefRaster& target, bool setRange, f32 angle, f32 step) {
    TTiltPass p;
    p.base = RasterZminMm(source);
    p.cosine = std::cos(angle);
    if (setRange) {
        SetRasterZmaxMm(target, RasterZmaxMm(source) * p.cosine);
        SetRasterZminMm(target, p.base * p.cosine);
        p.addBack = p.base * p.cosine;
    } else {
        p.addBack = p.base;
    }
    // For 45 degrees and a step of 0.1 mm this is 7.071 cells per mm, so a top 10 mm above the
    // base moves by about 71 cells.
    p.shift = std::sin(angle) / step;
    // A shear keeps the sideways shift and drops only the lowering of the top.
    if (gRshShearOnly) p.cosine = 1.0f;
    return p;
}

// One height h > 0 at cell j of a line of n cells: its ramp and top, each
// cell keeping the larger value (put(cell, value)).
template <typename Put>
void RshLean(f32 h, i32 j, i32 n, const TTiltPass& p, Put put) {
    // l is the signed shift of the top in cells and m its new height. Cells passed on the way get
    // a ramp taken near their middle: with l = 3 and m = 6 cells j to j + 2 receive about 1, 3 and
    // 5, and the top of 6 lands on j + 3.
    const f32 l = h * p.shift, m = h * p.cosine;
    if (l > 0) {
        for (i32 k = 0;; ++k) {
            // Tested before the ramp is written, so a shift of less than about half a cell sets
            // just the top and does not divide by a tiny l.
            if (f32(k) + 0.49995f >= l) {
                const i32 c = Round(f64(j) + f64(l));
                if (c < n) put(c, m);
                return;
            }
            // The ramp ends at the edge of the line, and a top beyond it is dropped.
            if (j + k >= n) return;
            put(j + k, (f32(k) + 0.50005f) * m / l);
        }
    }
    // The same walk towards lower cells. A shift of exactly 0 also comes here and ends in the
    // first round with the top on its own cell, before the division by l.
    for (i32 k = 0;; --k) {
        if (f32(k) - 0.49995f <= l) {
            const i32 c = Round(f64(j) + f64(l));
            if (c >= 0) put(c, m);
            return;
        }
        if (j + k < 0) return;
        put(j + k, (f32(k) - 0.50005f) * m / l);
    }
}

// Leans each row by itself in a buffer of heights above the base and then stores the whole row, so
// earlier contents of the target are replaced.
void RshTiltX(const TReliefRaster& source, TReliefRaster& target, bool setRange, f32 angle, bool progress) {
    const TTiltPass p = RshTiltPass(source, target, setRange, angle, source.header.dx);
    const i32 rows = source.Rows(), columns = source.Columns();
    std::vector<f32> in(static_cast<std::size_t>(columns)), out(static_cast<std::size_t>(columns));
    if (progress) ReliefProgressBegin(rows);
    for (i32 i = 0; i < rows; ++i) {
        RshRowMm(source, i, in.data());
        std::fill(out.begin(), out.end(), 0.0f);
        for (i32 j = 0; j < columns; ++j) {
            const f32 h = in[std::size_t(j)] - p.base;
            // Points at the base, below it or unset cast no ramp. Where nothing leans over them,
            // the result shows the base.
            if (!(h > 0)) continue;
            // Ramps of neighbouring points overlap; the largest value wins, so the order of the
            // points does not matter.
            RshLean(h, j, columns, p, [&](i32 c, f32 v) { out[std::size_t(c)] = std::max(out[std::size_t(c)], v); });
        }
        if (p.addBack != 0)
            for (f32& v : out) v += p.addBack;
        SetRasterRowMm(target, i, out.data());
        if (progress) ReliefProgressShow(i + 1);
    }
}

void RshTiltY(const TReliefRaster& source, TReliefRaster& target, bool setRange, f32 angle, bool progress) {
    // Memory rows run from the top: a positive angle leans towards row 0.
    const TTiltPass p = RshTiltPass(source, target, setRange, -angle, source.header.dy);
    const i32 rows = source.Rows(), columns = source.Columns();
    // The whole source is converted to mm once, at four bytes a point, because the columns are
    // walked across the rows and converting per column would repeat the work.
    std::vector<f32> grid(std::size_t(rows) * std::size_t(columns));
    for (i32 i = 0; i < rows; ++i) RshRowMm(source, i, grid.data() + std::size_t(i) * std::size_t(columns));
    if (progress) ReliefProgressBegin(columns);
    for (i32 j = 0; j < columns; ++j) {
        for (i32 i = 0; i < rows; ++i) {
            const f32 h = grid[std::size_t(i) * std::size_t(columns) + std::size_t(j)] - p.base;
            if (!(h > 0)) continue;
            RshLean(h, i, rows, p, [&](i32 c, f32 v) {
                const f32 value = v + p.addBack;
                // Only raises cells, unlike RshTiltX, which overwrites its rows. Heights already
                // in the target therefore take part in the maximum, and the target has to hold the
                // base beforehand where nothing leans.
                if (value > GetRasterValueMm(target, j, c)) SetRasterValueMm(target, j, c, value);
            });
        }
        if (progress) ReliefProgressShow(j + 1);
    }
}

}  // namespace

// Tilts along x, y or both into target, which must be a different raster from source. A target of
// another size or kind is rebuilt and filled with the base; one that already matches keeps its
// contents going in.
void TiltRaster(const TReliefRaster& source, TReliefRaster& target, bool setRange, f32 angleX, f32 angleY,
                bool progress) {
    if (source.Rows() == 0 || source.Columns() > kReshapeMaxColumns) {
        if (source.Columns() > kReshapeMaxColumns) ReliefIoState = kReliefIoTooWide;
        return;
    }
    // An angle that is not finite counts as no tilt. The others are held to 89 degrees either way,
    // where the cosine is still above zero and tops keep some height.
    auto limit = [](f32 a) { return std::isfinite(a) ? std::clamp(a, -kTiltAngleLimit, kTiltAngleLimit) : 0.0f; };
    const f32 ax = limit(angleX), ay = limit(angleY);
    if (target.Rows() != source.Rows() || target.Columns() != source.Columns() ||
        target.IsFloat() != source.IsFloat()) {
        target.header = source.header;
        std::memset(target.header.rowTable, 0, sizeof target.header.rowTable);
        if (!AllocLayerRows(target)) return;
        // The fill value follows the stored kind: mm for float, the stored number for 16-bit
        // rasters.
        if (source.IsFloat()) FillRaster(target, RasterZminMm(source));
        else FillRaster(target, f32(source.header.zmin));
    }
    const i32 rows = source.Rows(), columns = source.Columns();
    const std::size_t bytes = std::size_t(columns) * (source.IsFloat() ? 4 : 2);
    // Without a tilt the stored values are copied as they are, which avoids a conversion to mm and
    // back.
    if (ax == 0 && ay == 0) {
        for (i32 i = 0; i < rows; ++i) std::memcpy(target.rowTable[i], source.rowTable[i], bytes);
        return;
    }
    // The y pass works on the result of the x pass, so both cosines apply: 10 mm above the base
    // with 60 degrees each way becomes 5 and then 2.5. The intermediate raster is filled with the
    // base like a rebuilt target.
    if (ax != 0 && ay != 0) {
        TReliefRaster m;
        m.header = source.header;
        std::memset(m.header.rowTable, 0, sizeof m.header.rowTable);
        if (!AllocLayerRows(m)) return;
        FillRaster(m, source.IsFloat() ? RasterZminMm(source) : f32(source.header.zmin));
        RshTiltX(source, m, setRange, ax, progress);
        RshTiltY(m, target, setRange, ay, progress);
        return;
    }
    if (ax != 0) RshTiltX(source, target, setRange, ax, progress);
    else RshTiltY(source, target, setRange, ay, progress);
}

void ShearRaster(const TReliefRaster& source, TReliefRaster& target, f32 angleX, f32 angleY, bool progress) {
    // The flag is shared state read by RshTiltPass, so no other tilt may run while it is set. It
    // is cleared here, after the call, because TiltRaster returns from several places.
    gRshShearOnly = true;
    TiltRaster(source, target, false, angleX, angleY, progress);
    gRshShearOnly = false;
}

// Changes only the header, since the stored heights are steps scaled by dz. Mode M takes the
// wanted size in mm, any other mode percentages, where 150 makes an axis half as large again.
void SetReliefSize(TReliefHeader& header, std::string_view name, char mode, f32 vx, f32 vy, f32 vz, f32& zRatio) {
    (void)name;
    const f32 oldDz = header.dz;
    zRatio = oldDz;
    if (mode == 'M') {
        // The size is measured between the first and last points, so 101 columns over 50 mm give a
        // step of 0.5. A single column has no span and keeps its step.
        if (header.columns > 1) header.dx = vx / f32(header.columns - 1);
        if (header.rows > 1) header.dy = vy / f32(header.rows - 1);
        const i32 n = i32(header.zmax) - i32(header.zmin);
        // The height is spread over the stored range: zmin 0, zmax 1000 and 20 mm give 0.02 per
        // step. A flat relief has no range to divide by and takes vz itself.
        header.dz = n >= 1 ? vz / f32(n) : vz;
    } else {
        header.dx = header.dx * vx / 100.0f;
        header.dy = header.dy * vy / 100.0f;
        header.dz = header.dz * vz / 100.0f;
    }
    // The range in mm depends on dz and has to follow the new value.
    header.zminMm = f32(header.zmin) * header.dz;
    header.zmaxMm = f32(header.zmax) * header.dz;
    // Reports the new height step relative to the old one, or 1 when the old step was 0 and no
    // ratio exists.
    zRatio = oldDz != 0.0f ? header.dz / oldDz : 1.0f;
}

}  // namespace quor

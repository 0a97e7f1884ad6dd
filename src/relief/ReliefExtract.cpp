// Crop, extraction under contours and border of 16-bit relief files. The
// crop reads its window twice (range, then the rebased rows); the border
// streams the source once; the extraction works on the source in memory
// and crops a scratch file of it.
#include "relief/ReliefExtract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "relief/ContourFill.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefStreams.h"
#include "relief/ReliefTransforms.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

// The checked header of a 16-bit source no wider than 32768 columns; false
// with ReliefIoState set otherwise.
bool RexSourceHeader(std::string_view source, TReliefHeader& h) {
    // ReliefIoState is the only error report here: it is set before each return of false, so
    // callers just return without setting a code of their own.
    ReliefIoState = ReliefSourceState(source);
    if (ReliefIoState != 0) return false;
    if (!ReadFileHead(source, &h, kReliefHeaderSize)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    ValidateReliefHeader(h);
    if (h.columns > kReshapeMaxColumns) {
        ReliefIoState = kReliefIoTooWide;
        return false;
    }
    return true;
}

// Reads the rows first .. first + count - 1 of an intact source, calling
// take(row) for each; false when a read came short.
template <typename Take>
bool RexReadRows(std::string_view source, const TReliefHeader& h, i32 first, i32 count, Take take) {
    // take has already run for the rows before a short read, so a caller that writes from take
    // must discard its output when the result is false.
    TReliefInStream in(source, 1 << 18);
    const i64 bytes = 2 * i64(h.columns);
    if (!in.Ok() || !in.Skip(kReliefHeaderSize + bytes * first)) return false;
    std::vector<i16> row(std::size_t(h.columns));
    for (i32 k = 0; k < count; ++k) {
        if (!in.Bytes(row.data(), bytes)) return false;
        take(row.data());
    }
    return true;
}

}  // namespace

// The first pass only finds the range, because the new header, with its shifted z0 and zmax, is
// written ahead of the rows. The second pass reads the same window again and writes the shifted
// heights, so memory holds single rows, not the grid.
bool CropReliefFile(std::string_view source, std::string_view target, const TRasterWindow& window,
                    u8 unsetAsMinus1, bool keepPosition) {
    TReliefHeader h{};
    if (!RexSourceHeader(source, h)) return false;
    const i32 rows = h.rows, columns = h.columns;
    const i32 c0 = std::max(window.firstColumn, 0), r0 = std::max(window.upperRow, 0);
    // The last column and row are exclusive bounds. In a grid of 100 columns a window 10..200 is
    // clamped to c1 = 99, which gives width 89 and keeps columns 10..98.
    const i32 c1 = std::min(window.lastColumn, columns - 1), r1 = std::min(window.lowerRow, rows - 1);
    const i32 width = c1 - c0, height = r1 - r0;
    if (width <= 0 || height <= 0) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    // The range over the cells kept.
    i32 lo = 32767, hi = -32767;
    bool any = false;
    if (!RexReadRows(source, h, r0, height, [&](const i16* row) {
            for (i32 k = c0; k < c0 + width; ++k) {
                // Unset points stay out of the range; otherwise their marker would become the
                // lowest height and set the shift.
                if (row[k] <= kReliefUnset) continue;
                lo = std::min<i32>(lo, row[k]);
                hi = std::max<i32>(hi, row[k]);
                any = true;
            }
        })) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    // With no set height in the window, lo and hi still hold their start values; 0 for both gives
    // a shift of 0 and leaves z0 unchanged.
    if (!any) lo = hi = 0;
    // A range wider than 15 bits is shifted only as far as the top allows.
    const i32 shift = std::max(lo, hi - 32767);
    const i16 unsetValue = unsetAsMinus1 == 1 ? -1 : 0;
    TReliefHeader t = h;
    std::memset(t.rowTable, 0, sizeof t.rowTable);
    t.rows = u16(height);
    t.columns = u16(width);
    // z0 takes up what the heights lose, so z0 + v dz gives the same absolute height before and
    // after the shift.
    t.z0 = f32(shift) * h.dz + h.z0;
    t.zmin = unsetValue;
    t.zmax = i16(hi - shift);
    // The two limits in mm come from the unshifted lo and hi, so they are measured from the
    // source's z0, not from the new one.
    t.zminMm = f32(lo) * h.dz;
    t.zmaxMm = f32(hi) * h.dz;
    if (keepPosition) {
        t.x0 = f32(c0) * h.dx + h.x0;
        // File rows count from the top but y0 belongs to the bottom row. With 100 rows and r1 = 40
        // the last row kept is file row 39, which lies 60 rows above the source's origin. Without
        // keepPosition the source's x0 and y0 stay in the header.
        t.y0 = f32(rows - r1) * h.dy + h.y0;
    }
    TReliefOutStream out(target, 1 << 18);
    if (!out.Ok()) {
        ReliefIoState = kReliefIoRewrite;
        return false;
    }
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(t, head);
    out.Put(head, kReliefHeaderSize);
    std::vector<i16> kept(std::size_t(width), 0);
    const bool whole = RexReadRows(source, h, r0, height, [&](const i16* row) {
        for (i32 k = 0; k < width; ++k) {
            const i16 v = row[c0 + k];
            // The unset test comes before the subtraction: the shift was computed from set heights
            // only, so only for these is the difference sure to fit an i16.
            kept[std::size_t(k)] = v <= kReliefUnset ? unsetValue : i16(v - shift);
        }
        out.Put(kept.data(), 2 * i64(width));
    });
    // The file may have come short in this pass although the first one succeeded; the rows written
    // so far are then dropped instead of committed.
    if (!whole) {
        out.Drop();
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    if (!out.Commit()) ReliefIoState = kReliefIoRewrite;
    return ReliefIoState == 0;
}

// Builds a second raster of the source's size that starts wholly unset, copies into it the cells
// between paired contour crossings, and passes it to CropReliefFile through the scratch file.
void ExtractReliefUnderContours(std::string_view source, std::string_view target, const TVectorRecord* records,
                                i32 count, const TExtent3D& extent, bool keepPosition) {
    TReliefHeader h{};
    if (!RexSourceHeader(source, h)) return;
    TReliefRaster src;
    LoadReliefRecord(source, src);
    // A load can end with state 0 and still have no rows; that counts as a refused source.
    if (ReliefIoState != 0 || src.Rows() == 0) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    h = src.header;
    const i32 rows = src.Rows(), columns = src.Columns();
    TReliefRaster kept;
    kept.header = h;
    if (!AllocLayerRows(kept)) return;
    FillLayer(kept, kReliefUnset);
    const f64 x0 = h.x0, y0 = h.y0, dx = h.dx, dy = h.dy;
    // The scan steps down by dy, so dy must be positive and finite. With fewer than 4 records
    // nothing is scanned and all cells stay unset.
    if (count >= 4 && records && dy > 0 && std::isfinite(dy)) {
        TExtent2D e;
        e.min = TQ2RRecord{1, extent.min.x, extent.min.y};
        e.max = TQ2RRecord{5, extent.max.x, extent.max.y};
        f32 y = 0, yEnd = 0;
        FloatScanRange(y, yEnd, h, e);
        TCrossingList crossings(64);
        // Lines beyond the grid are not rows of it.
        for (i64 line = 0; f64(y) >= f64(yEnd) && line <= i64(rows) + 4; ++line, y = f32(f64(y) - dy)) {
            i32 n = 0;
            FloatScanCrossings(records, count, crossings, n, f32(dy / 20.0), y);
            if (n < 1) continue;
            const i32 k = Round((f64(y) - y0) / dy);
            if (k >= 0 && k < rows) {
                // k counts rows from the bottom, the raster from the top: with 100 rows, k = 0 is
                // file row 99.
                const i32 fileRow = rows - 1 - k;
                const i16* from = src.Row(fileRow);
                i16* to = kept.Row(fileRow);
                for (;;) {
                    // The index n means that no crossing was found. Clearing the flag of the
                    // largest one makes the next call give the next largest, so crossings at 10,
                    // 20, 30 and 40 pair as 40 with 30 and 20 with 10, leaving the gap between 20
                    // and 30 unset. A single crossing left over copies nothing.
                    i32 a = n, b = n;
                    FloatMaxCrossing(crossings, n, a);
                    if (a >= n) break;
                    crossings[std::size_t(a)].flag = 0;
                    FloatMaxCrossing(crossings, n, b);
                    if (b >= n) break;
                    crossings[std::size_t(b)].flag = 0;
                    const f64 larger = crossings[std::size_t(a)].coordinate, smaller = crossings[std::size_t(b)].coordinate;
                    const i32 first = std::max(0, Round((smaller - x0) / dx));
                    const i32 last = std::min(columns - 1, Round((larger - x0) / dx));
                    // A span wholly beside the grid is skipped; its two flags are already cleared,
                    // so the loop moves on to the next pair.
                    if (first >= columns || last < 0) continue;
                    for (i32 c = first; c <= last; ++c) to[c] = from[c];
                }
            }
            // Esc leaves before the scratch file is written, so the target is not touched.
            if (ReliefEscPressed()) {
                ReliefIoState = kReliefIoAborted;
                return;
            }
        }
    }
    if (!WriteRasterFile(kept, kExtractScratchFile)) return;
    // Both rasters are released before the crop, which needs only the scratch file and its own row
    // buffers.
    kept = TReliefRaster{};
    src = TReliefRaster{};
    TExtent2D e;
    e.min = TQ2RRecord{1, extent.min.x, extent.min.y};
    e.max = TQ2RRecord{5, extent.max.x, extent.max.y};
    TRasterWindow window;
    RasterWindow(h, e, window);
    CropReliefFile(kExtractScratchFile, target, window, 1, keepPosition);
    // The crop's state is kept across the erase, so removing the scratch file cannot change the
    // result the caller sees.
    const i16 state = ReliefIoState;
    EraseIfExists(kExtractScratchFile);
    ReliefIoState = state;
}

void AddReliefBorder(std::string_view source, std::string_view target, char mode, f32 width, f32 fillHeight) {
    TReliefHeader h{};
    if (!RexSourceHeader(source, h)) return;
    const i32 rows = h.rows, columns = h.columns;
    // A width of 10 at dx 0.5 gives 20 columns; a width of 0.1 rounds to 0 and is raised to 1.
    const i32 c = std::max(1, Round(f64(width) / f64(h.dx))), n = std::max(1, Round(f64(width) / f64(h.dy)));
    // The row limit is what the header's 16-bit row count can hold; the sums are formed in 64 bits
    // so a huge width cannot overflow them.
    if (i64(columns) + 2 * i64(c) > kReshapeMaxColumns || i64(rows) + 2 * i64(n) > 65535) {
        ReliefIoState = kReliefIoBorderTooWide;
        return;
    }
    // Kept within the source's range, the fill lets the header's zmin and zmax be carried over
    // unchanged.
    const i16 fill = i16(std::clamp(Round(f64(fillHeight) / f64(h.dz)), i32(h.zmin), i32(h.zmax)));
    const bool edge = mode == 'J';
    TReliefHeader t = h;
    std::memset(t.rowTable, 0, sizeof t.rowTable);
    // The origin moves left and down by the border, so the source's points keep their world
    // positions.
    t.x0 = h.x0 - f32(c) * h.dx;
    t.y0 = h.y0 - f32(n) * h.dy;
    t.rows = u16(rows + 2 * n);
    t.columns = u16(columns + 2 * c);
    TReliefOutStream out(target, 1 << 18);
    if (!out.Ok()) {
        ReliefIoState = kReliefIoRewrite;
        return;
    }
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(t, head);
    out.Put(head, kReliefHeaderSize);
    const i32 wide = columns + 2 * c;
    const i64 bytes = 2 * i64(wide);
    std::vector<i16> bordered(std::size_t(wide), fill), flat(std::size_t(wide), fill);
    // Builds one widened row in bordered, which keeps its contents until the next call; the rows
    // below the relief rely on that.
    auto border = [&](const i16* row) {
        std::copy(row, row + columns, bordered.begin() + c);
        std::fill(bordered.begin(), bordered.begin() + c, edge ? row[0] : fill);
        std::fill(bordered.end() - c, bordered.end(), edge ? row[columns - 1] : fill);
    };
    i32 k = 0;
    const bool whole = RexReadRows(source, h, 0, rows, [&](const i16* row) {
        border(row);
        // The top border waits for the first source row, since mode 'J' repeats that row with its
        // side cells; the corners thus take the height of the corner point.
        if (k++ == 0)
            for (i32 r = 0; r < n; ++r) out.Put(edge ? bordered.data() : flat.data(), bytes);
        out.Put(bordered.data(), bytes);
    });
    // In mode 'J' bordered still holds the last source row here, and that row is repeated
    // downwards.
    for (i32 r = 0; r < n; ++r) out.Put(edge ? bordered.data() : flat.data(), bytes);
    if (!whole) {
        out.Drop();
        ReliefIoState = kReliefIoRefused;
        return;
    }
    if (!out.Commit()) ReliefIoState = kReliefIoRewrite;
}

}  // namespace quor

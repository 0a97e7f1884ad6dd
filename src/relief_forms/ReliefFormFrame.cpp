/*
 * Turns tool heights into layer cells. WalkSelectionSpans loads the selected contours and passes
 * them to WalkContourSpans, which runs WalkContourSpanRanges and asks the tool for a height at
 * each column of a span. Those heights go through StoreFormHeight, which scales and saturates them
 * with FormHeightValue. The layer must be open, since its header supplies the grid origin and
 * steps, and rowIndex follows the row being filled.
 */
#include "relief_forms/ReliefFormFrame.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "relief/ContourFill.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"

namespace quor {

i16 FormHeightValue(f64 heightMm, f64 dz) {
    if (!std::isfinite(heightMm) || !(dz > 0) || !std::isfinite(dz)) return kFormUnsetValue;
    // With dz 0.5 a height of 1.25 gives 2.5 and is stored as 2, while 1.75 gives 3.5 and is
    // stored as 4. The limits are tested on the f64 before the cast, because casting a number
    // outside the i16 range is undefined.
    const f64 v = std::nearbyint(heightMm / dz);
    if (!(v > f64(kFormLowestValue))) return kFormLowestValue;
    if (v > f64(kFormHighestValue)) return kFormHighestValue;
    return i16(v);
}

bool StoreFormHeight(i16* row, i32 column, i32 columns, f64 heightMm, f64 dz, bool keepLarger) {
    if (row == nullptr || column < 0 || column >= columns) return false;
    const i16 v = FormHeightValue(heightMm, dz);
    if (v == kFormUnsetValue) return false;
    // An unset cell holds -32767, below the lowest value a height can produce, so the first height
    // always wins here.
    if (keepLarger && v <= row[column]) return false;
    row[column] = v;
    return true;
}

void WalkContourSpanRanges(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                           const std::function<void(const TFormSpan&)>& span) {
    const i32 count = i32(records.size());
    if (count < 2 || !span) return;
    const f64 dy = layer.header.dy, dx = layer.header.dx;
    const f64 x0 = layer.header.x0;
    const i32 columns = layer.Columns();
    if (!(dy > 0) || !(dx > 0) || !std::isfinite(dy) || !std::isfinite(dx) || columns <= 0) return;
    TExtent2D extent{};
    RecordsExtent(records.data(), count, extent);
    f64 y = 0, yEnd = 0;
    GridScanRange(y, yEnd, layer.header, extent);
    // The count only scales the progress display: from 10 down to 4 with dy 0.5 it is 13 lines.
    // The clamp keeps the cast to i32 in range.
    const i32 total = i32(std::clamp((y - yEnd) / dy + 1, 1.0, 2e9));
    ReliefProgressBegin(total);
    TCrossingList crossings(5001);
    for (i32 done = 0; y >= yEnd; y -= dy, ++done) {
        i32 n = 0;
        ScanLineCrossings(records.data(), count, crossings, n, dy / 20.0, y);
        if (n > 1) {
            i16* row = SelectLayerRow(layer, rowIndex, y);
            // The grid row's own y: the cells lie on the row, not on the
            // scan line a little above it.
            const f64 rowY = f64(layer.header.y0) + f64(rowIndex) * dy;
            // Clearing a flag takes that crossing out of the next search, so each pass uses up the
            // two rightmost ones left. A single crossing left over at the left end is dropped.
            // Both flags are cleared before any continue, so the loop ends even when spans are
            // rejected.
            while (true) {
                i32 right = n, left = n;
                MaxCrossingIndex(crossings, n, right);
                if (right >= n) break;
                crossings[std::size_t(right)].flag = 0;
                MaxCrossingIndex(crossings, n, left);
                if (left >= n) break;
                crossings[std::size_t(left)].flag = 0;
                const f64 xl = crossings[std::size_t(left)].coordinate, xr = crossings[std::size_t(right)].coordinate;
                // With x0 0 and dx 0.5, crossings at 1.2 and 2.9 give columns 2 and 6. A span
                // wholly to the left or right of the grid is skipped, and one that overlaps it is
                // cut to the grid.
                f64 first = std::nearbyint((xl - x0) / dx), last = std::nearbyint((xr - x0) / dx);
                if (!(first >= 0)) first = 0;
                if (!(first < columns)) continue;
                if (last > columns - 1) last = columns - 1;
                if (!(last >= 0) || last < first) continue;
                span(TFormSpan{row, i32(first), i32(last), xl, xr, y, rowY});
            }
        }
        ReliefProgressShow(std::min(done, total));
        if (ReliefEscPressed()) {
            // Rows filled before the break keep their values; the caller has to look at CamError.
            CamError = 1;
            break;
        }
    }
}

void WalkContourSpans(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                      const TFormCellHeight& cell, bool keepLarger) {
    if (!cell) return;
    const f64 dx = layer.header.dx, dz = layer.header.dz, x0 = layer.header.x0;
    const i32 columns = layer.Columns();
    WalkContourSpanRanges(std::move(records), layer, rowIndex, [&](const TFormSpan& s) {
        for (i32 j = s.first; j <= s.last; ++j)
            StoreFormHeight(s.row, j, columns, cell(x0 + j * dx, s.rowY), dz, keepLarger);
    });
}

void WalkSelectionSpans(TReliefRaster& layer, i32& rowIndex, const TFormCellHeight& cell, bool keepLarger) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // The clamp prevents a count beyond the vector from adding blank records to the contours.
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    WalkContourSpans(std::move(records), layer, rowIndex, cell, keepLarger);
}

}  // namespace quor

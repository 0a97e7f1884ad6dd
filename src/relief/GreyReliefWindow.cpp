/*
 * Paints a relief file as grey pixels in the view, straight from disk. DrawGreyReliefFileWith
 * reads the header, takes the pixel run from ReliefScreenWindow, fills one map from pixels to
 * columns, then turns each screen row into a relief row and hands its pixels to
 * DrawReliefPixelRow. Scale, origin and edges come from the global view variables, so these must
 * be set before a call.
 */
#include "relief/GreyReliefWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/LayerColors.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "relief/ReliefStreams.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"

namespace quor {

namespace {

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2. The cast needs a
// finite value within i32, so callers clamp first.
i32 GreyRound(f64 v) { return i32(std::nearbyint(v)); }

// Starts at pixelWidth + 2, where GreyFillMap stops, so together they write the whole table and a
// lookup past the run still gives a column of the grid.
void GreyFillTail(i32 pixelWidth, i32 columns, TColumnMap& map) {
    const u16 last = u16(std::max(columns, 1) - 1);
    for (i32 k = std::max(pixelWidth + 2, 0); k < kColumnMapEntries; ++k) map[std::size_t(k)] = last;
}

template <typename F>
void GreyFillMap(i32 pixelWidth, i32 columns, TColumnMap& map, F column) {
    const i32 hi = std::max(columns, 1) - 1;
    const i32 end = std::min(pixelWidth + 1, kColumnMapEntries - 1);
    for (i32 k = 0; k <= end; ++k) {
        const f64 c = column(k);
        // A NaN, as from 0 / 0 with a zero step, would pass through clamp and make the cast
        // undefined, so it becomes column 0.
        map[std::size_t(k)] = u16(c != c ? 0 : std::clamp<f64>(std::nearbyint(c), 0.0, f64(hi)));
    }
    GreyFillTail(pixelWidth, columns, map);
}

}  // namespace

i32 VisibleGridIndex(i32 count, f64 value, f64 step, f64 origin, f64 viewMin, f64 viewMax) {
    // With step 0.5, origin 0 and a view from 10 to 20, the value 0 moves to 10 and gives index
    // 20. A grid wholly to one side of the view gives the same index for both its ends, which the
    // drawing takes as nothing to show.
    value = std::clamp(value, std::min(viewMin, viewMax), std::max(viewMin, viewMax));
    f64 g = (value - origin) / step;
    if (g != g) g = 0;
    return GreyRound(std::clamp(g, 0.0, f64(count)));
}

void ReliefScreenWindow(const TReliefHeader& h, TReliefVisibleRange& range, i32& visibleColumns, i32& screenX,
                        i32& pixelWidth) {
    const i32 columns = h.columns, rows = h.rows;
    const f64 dx = h.dx, dy = h.dy, x0 = h.x0, y0 = h.y0;
    range.FirstColumn = VisibleGridIndex(columns, x0, dx, x0, ViewOriginX, ViewMaxX);
    range.LastColumn = VisibleGridIndex(columns, x0 + dx * std::max(columns - 1, 0), dx, x0, ViewOriginX, ViewMaxX);
    range.FirstRow = VisibleGridIndex(rows, y0, dy, y0, ViewOriginY, ViewMaxY);
    range.LastRow = VisibleGridIndex(rows, y0 + dy * std::max(rows - 1, 0), dy, y0, ViewOriginY, ViewMaxY);
    visibleColumns = range.LastColumn - range.FirstColumn + 1;
    // For x0 = 10, dx = 0.5, 100 columns, origin 0 and 4 pixels per unit, the left edge lies at
    // 9.75 * 4 = 39 and the right one at 59.75 * 4 = 239, so the run is 200 pixels wide. A left
    // edge outside the view moves to 0 and the width counts from there.
    f64 k = (x0 - 0.5 * dx - f64(ViewOriginX)) * f64(ViewScaleX);
    if (k != k) k = 0;
    k = std::clamp(k, 0.0, 10000.0);
    screenX = GreyRound(k) + ViewLeft;
    f64 w = ((columns - 0.5) * dx + x0 - f64(ViewOriginX)) * f64(ViewScaleX) - k;
    if (w != w) w = 0;
    w = std::clamp(w, -1e9, 1e9);
    // The upper limit lets the maps write entry pixelWidth + 1, at most 3199, their last. The
    // width can be zero or negative, so callers must test it.
    pixelWidth = std::min({GreyRound(w), ViewRight - screenX, kReliefPixelRunMax});
}

void BuildColumnMap(i32 pixelWidth, i32 columns, i32 screenX, TColumnMap& map, f32 x0, f32 dx) {
    GreyFillMap(pixelWidth, columns, map, [&](i32 k) {
        return (f64(screenX + k - ViewLeft) / f64(ViewScaleX) + f64(ViewOriginX) - f64(x0)) / f64(dx);
    });
}

void BuildRelativeColumnMap(i32 pixelWidth, i32 columns, TColumnMap& map, f32 dx) {
    GreyFillMap(pixelWidth, columns, map, [&](i32 k) { return f64(k) / f64(ViewScaleX) / f64(dx); });
}

void BuildScaledColumnMap(i32 pixelWidth, i32 columns, TColumnMap& map, f32 pixelsPerColumn) {
    GreyFillMap(pixelWidth, columns, map, [&](i32 k) { return f64(k) / f64(pixelsPerColumn); });
}

i32 ReliefRowOfScreenRow(const TReliefHeader& h, i32 screenRow) {
    f64 r = (f64(ViewBottom - screenRow) / f64(ViewScaleY) + f64(ViewOriginY) - f64(h.y0)) / f64(h.dy);
    if (r != r) return -1;
    r = std::clamp(r, -1e9, 1e9);
    // Grid rows count up from y0, file rows down from the top: of 50 rows, the one at y0 is file
    // row 49, and one dy above the top row gives -1.
    return i32(h.rows) - 1 - GreyRound(r);
}

void DrawGreyReliefFile(std::string_view fileName, i32 firstScreenRow, i32 lastScreenRow) {
    DrawGreyReliefFileWith(fileName, firstScreenRow, lastScreenRow, TGreyReliefOptions{});
}

u32 ReliefViewBackgroundPixel() { return u32(SwapRedBlue(ColorCodeToRgb(ViewBackColor))) & 0xFFFFFFu; }

void DrawReliefPixelRow(i32 x, i32 y, const std::vector<u8>& pixels, const std::vector<u8>& unset, bool anyUnset) {
    if (pixels.empty()) return;
    if (!anyUnset) {
        DrawGreyImage(x, y, TGreyImage{u16(pixels.size()), 1, pixels.data()});
        return;
    }
    // The background has no palette index here, so one unset cell sends the whole row out as RGB.
    // unset must then be as long as pixels.
    TRgbBlock block;
    block.width = u16(pixels.size());
    block.height = 1;
    block.pixels.resize(pixels.size());
    const u32 back = ReliefViewBackgroundPixel();
    for (std::size_t k = 0; k < pixels.size(); ++k) block.pixels[k] = unset[k] ? back : GreyTable[pixels[k]];
    DrawRgbImage(x, y, block);
}

void DrawGreyReliefFileWith(std::string_view fileName, i32 firstScreenRow, i32 lastScreenRow,
                            const TGreyReliefOptions& options) {
    TReliefInStream probe(fileName, 1);
    if (!probe.Ok()) return;
    TReliefHeader h{};
    if (!probe.Bytes(&h, kReliefHeaderSize)) return;
    ValidateReliefHeader(h);
    if (h.rows < 1 || h.columns < 1 || h.columns > kReliefMaxColumns) return;
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, pixelWidth = 0;
    ReliefScreenWindow(h, range, visible, screenX, pixelWidth);
    if (range.LastColumn - range.FirstColumn <= 0 || range.LastRow - range.FirstRow <= 0 || pixelWidth <= 0) return;
    auto table = std::make_unique<std::array<u8, 65536>>();
    BuildHeightColourTableScaled(h.zmax, h.zmin, *table, options.contrast);
    auto map = std::make_unique<TColumnMap>();
    BuildColumnMap(pixelWidth, h.columns, screenX, *map, h.x0, h.dx);
    std::vector<i16> row(h.columns);
    std::vector<u8> pixels(static_cast<std::size_t>(pixelWidth), 0), unset(pixels.size(), 0);
    bool anyUnset = false;
    TFile f;
    // IOResult clears what it returns, so an error left by earlier code is kept here and put back
    // on exit; otherwise it would be taken for a failure of this open.
    const i32 pending = IOResult();
    sys::Assign(f, fileName);
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) {
        if (pending != 0) SetIOResult(pending);
        return;
    }
    i32 loaded = -1;
    bool stop = false;
    const i32 zmin = h.zmin;
    for (i32 i = std::max<i32>(firstScreenRow, ViewTop + 1); i <= std::min<i32>(lastScreenRow, ViewBottom) && !stop; ++i) {
        const i32 r = ReliefRowOfScreenRow(h, i);
        if (r < 0) continue;
        if (r != loaded) {
            i64 done = 0;
            if (r < h.rows) {
                sys::Seek(f, ReliefRowOffset(h.columns, r));
                sys::BlockRead(f, row.data(), 2 * i64(h.columns), &done);
            }
            // Below the relief nothing is read and done stays 0, so this ends the loop just as a
            // failed read does; later screen rows would lie lower still. IOResult stands first so
            // that it is called, and cleared, in both cases.
            if (IOResult() != 0 || done != 2 * i64(h.columns)) {
                stop = true;  // the previous pixels are shown once more
            } else {
                loaded = r;
                anyUnset = false;
                for (i32 k = 0; k < pixelWidth; ++k) {
                    const i16 v = row[(*map)[std::size_t(k)]];
                    // Unset cells show the view's background; heights
                    // outside the file's range take the table's ends.
                    unset[std::size_t(k)] = v < kReliefUnsetBelow;
                    anyUnset = anyUnset || v < kReliefUnsetBelow;
                    if (options.zeroIndex >= 0 && v == 0)
                        pixels[std::size_t(k)] = u8(options.zeroIndex);
                    else
                        pixels[std::size_t(k)] = (*table)[std::size_t(std::clamp(v - zmin, 0, 65535))];
                }
            }
        }
        if (loaded >= 0) DrawReliefPixelRow(screenX, i, pixels, unset, anyUnset);
        if (options.escTest && EscPressed()) break;
    }
    sys::Close(f);
    IOResult();
    if (pending != 0) SetIOResult(pending);
}

void DrawGreyRelief() { DrawGreyReliefFile(CurrentReliefFile, ViewTop + 1, ViewBottom); }

void DrawGreyReliefRows(const TExtent2D& extent) {
    i32 x = 0, top = 0, bottom = 0;
    // Screen rows grow downwards, so the maximum corner gives the top row; x is discarded because
    // whole runs are redrawn.
    WorldToScreen32(extent.max.x, extent.max.y, x, top);
    WorldToScreen32(extent.min.x, extent.min.y, x, bottom);
    DrawGreyReliefFile(CurrentReliefFile, top, bottom);
}

}  // namespace quor

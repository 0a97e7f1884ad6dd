#include "drawing/ScanRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/Redraw.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/PointInput.h"

namespace quor {

i32 ScanResolution = 300;
u8 ScanTypeCode1 = 0, ScanTypeCode2 = 0;
i32 ScanZoomFactor = 1;
bool ScanZoomReduces = false;

namespace {

constexpr i32 kScanDefaultDpi = 300;
constexpr f64 kScanMinScale = 0.0071425;
constexpr i32 kScanMaxMagnify = 8;
constexpr f64 kScanFullMaxScale = 4.0;
// Bytes of record 8 this module reads and writes.
constexpr i32 kScanSettingsBytes = 14;

std::string ScanRasterFile() { return WorkDir + kScanFile; }

i32 ScanRowBytes() { return ScanWidth / 8; }

// The rows of Scan0.TMP shown in the current view: the view's bottom edge
// lies on scan pixel row minYPx (counted from the bottom), its left edge on
// pixel column minXPx.
void DrawScanRowsInView(i32 minXPx, i32 minYPx) {
    const i32 rowBytes = ScanRowBytes();
    if (rowBytes <= 0 || ScanHeight <= 0) return;
    TFile f;
    Assign(f, ScanRasterFile());
    Reset(f, rowBytes, 0);
    if (!f.IsOpen()) return;
    const i32 rows = std::min<i64>(FileSize(f), ScanHeight);
    const i32 viewWidth = ViewRight - ViewLeft + 1;
    std::vector<u8> row(static_cast<std::size_t>(rowBytes));
    // One 4-byte aligned line of the 8-bit image.
    std::vector<u8> line((static_cast<std::size_t>(viewWidth) + 3) & ~std::size_t(3));
    const i32 n = std::max(ScanZoomFactor, 1);
    i32 loaded = -1;
    for (i32 sy = ViewBottom; sy >= ViewTop; --sy) {
        const i32 k = ViewBottom - sy;
        const i64 py = ScanZoomReduces ? i64(minYPx) + i64(k) * n : i64(minYPx) + k / n;
        const i64 r = i64(ScanHeight) - 1 - py;
        if (r < 0) break;  // above the scan's top row
        if (r >= rows) continue;
        if (r != loaded) {
            i32 done = 0;
            Seek(f, i32(r));
            BlockRdL(f, row.data(), 1, done);
            if (done != 1) break;
            loaded = i32(r);
        }
        const i32 w = ExpandScanRow(row.data(), rowBytes * 8, minXPx, n, ScanZoomReduces, line.data(), viewWidth);
        if (w <= 0) continue;
        DrawGreyImage(ViewLeft, sy, TGreyImage{u16(w), 1, line.data()});
    }
    Close(f);
}

// The factor in the coordinate panel.
void ShowScanZoomText(const std::string& text) {
    DrawCoordPanel(false);
    SetDrawMode(kRopCopy, 261);
    TextOutSmall(RightColumnLeft + 8, MenuListRect.top + 4, text);
}

std::string ScanZoomText(i32 n, bool reduces) { return (reduces ? "1/" : "") + std::to_string(n); }

}  // namespace

f32 ScanMmPerPixel() {
    const i32 dpi = ScanResolution >= 1 ? ScanResolution : kScanDefaultDpi;
    return f32(std::round(25.4 / dpi * 16384.0) / 16384.0);
}

void LoadScanSettings() {
    u8 r[kScanSettingsBytes] = {};
    ReadParamRecord(kScanSettingsRecord, r, kScanSettingsBytes);
    std::memcpy(&ScanWidth, r, 4);
    std::memcpy(&ScanHeight, r + 4, 4);
    std::memcpy(&ScanResolution, r + 8, 4);
    ScanTypeCode1 = r[12];
    ScanTypeCode2 = r[13];
    if (ScanWidth == 0) EraseIfExists(ScanRasterFile());
}

void StoreScanSettings() {
    u8 r[kScanSettingsBytes] = {};
    ReadParamRecord(kScanSettingsRecord, r, kScanSettingsBytes);
    std::memcpy(r, &ScanWidth, 4);
    std::memcpy(r + 4, &ScanHeight, 4);
    std::memcpy(r + 8, &ScanResolution, 4);
    r[12] = ScanTypeCode1;
    r[13] = ScanTypeCode2;
    WriteParamRecord(kScanSettingsRecord, r, kScanSettingsBytes);
}

bool ScanDataPresent() { return FileSizeOf(ScanRasterFile()) > 3 && ScanWidth > 4 && ScanHeight > 4; }

i32 ExpandScanRow(const u8* row, i32 rowPixels, i32 firstPixel, i32 n, bool reduces, u8* out, i32 count) {
    if (firstPixel < 0 || n < 1) return 0;
    i32 written = 0;
    if (reduces) {
        for (i64 px = firstPixel; written < count && px < rowPixels; px += n)
            out[written++] = (row[px >> 3] & (0x80 >> (px & 7))) ? kScanBlackPixel : kScanWhitePixel;
        return written;
    }
    for (i32 px = firstPixel; written < count && px < rowPixels; ++px) {
        const u8 v = (row[px >> 3] & (0x80 >> (px & 7))) ? kScanBlackPixel : kScanWhitePixel;
        const i32 m = std::min(n, count - written);
        std::memset(out + written, v, static_cast<std::size_t>(m));
        written += m;
    }
    return written;
}

void ScanZoomStep(f64 s, i32& n, bool& reduces) {
    if (!(s > 0)) s = kScanMinScale;  // no picture to fit: the smallest step
    if (s >= 1) {
        reduces = false;
        n = std::min(Round(s), kScanMaxMagnify);
        if (n == 7) n = 6;
        return;
    }
    reduces = true;
    s = std::max(s, kScanMinScale);
    n = Trunc(1.0 / s) + 1;
}

std::string SetScanZoom(f64 s) {
    ScanZoomStep(s, ScanZoomFactor, ScanZoomReduces);
    const f32 pixelsPerScanPixel = ScanZoomReduces ? 1.0f / f32(ScanZoomFactor) : f32(ScanZoomFactor);
    ViewScaleX = ViewScaleY = pixelsPerScanPixel / ScanMmPerPixel();
    RebuildCursorCircle();
    return ScanZoomText(ScanZoomFactor, ScanZoomReduces);
}

namespace {

// Sets the zoom for s screen pixels per scan pixel and shows the scan with
// the view's lower left corner at (x0, y0) mm: x on a whole byte, y on a
// whole pixel.
void ShowScanAtStep(i32 n, bool reduces, f32 x0, f32 y0) {
    const f32 mm = ScanMmPerPixel();
    ScanZoomFactor = n;
    ScanZoomReduces = reduces;
    ViewScaleX = ViewScaleY = (reduces ? 1.0f / f32(n) : f32(n)) / mm;
    RebuildCursorCircle();
    const std::string text = ScanZoomText(n, reduces);
    const i32 minXPx = std::max(Trunc(x0 / mm), 0) / 8 * 8;
    const i32 minYPx = std::max(Round(y0 / mm), 0);
    ViewOriginX = f32(minXPx) * mm;
    ViewOriginY = f32(minYPx) * mm;
    ViewMaxX = ViewOriginX + f32(ViewRight - ViewLeft) / ViewScaleX;
    ViewMaxY = ViewOriginY + f32(ViewBottom - ViewTop) / ViewScaleY;
    ViewBox = MakeBox(ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY);
    ViewPenMoved = true;
    DrawViewBackground();
    ShowScanZoomText(text);
    DrawScanRowsInView(minXPx, minYPx);
}

void ShowScanFrom(f64 s, f32 x0, f32 y0) {
    i32 n = 1;
    bool reduces = false;
    ScanZoomStep(s, n, reduces);
    ShowScanAtStep(n, reduces, x0, y0);
}

}  // namespace

void ShowScanWindow(f32 x0, f32 y0, f32 x1, f32 y1) {
    if (!ScanDataPresent()) {
        DrawViewBackground();
        return;
    }
    const f32 mm = ScanMmPerPixel();
    x0 = std::min(x0, f32(ScanWidth - 10) * mm);
    y0 = std::min(y0, f32(ScanHeight - 10) * mm);
    if (x0 < 0) {
        if (x1 < 0) return;
        x1 -= x0;
        x0 = 0;
    }
    if (y0 < 0) {
        if (y1 < 0) return;
        y1 -= y0;
        y0 = 0;
    }
    const f64 w = f64(x1) - x0, h = f64(y1) - y0;
    if (!(w > 0) || !(h > 0)) return;
    const f64 viewW = ViewRight - ViewLeft, viewH = ViewBottom - ViewTop;
    ShowScanFrom(std::min(viewH / h, viewW / w) * mm, x0, y0);
}

void RedrawScanRows(i32 width, i32 height) {
    if (!ScanDataPresent() || width <= 0 || height <= 0) {
        DrawViewBackground();
        return;
    }
    const f64 s = std::min(std::min(f64(ViewBottom - ViewTop + 1) / height, f64(ViewRight - ViewLeft + 1) / width),
                           kScanFullMaxScale);
    ShowScanFrom(s, 0, 0);
}

void ShowFullScan() { RedrawScanRows(ScanWidth, ScanHeight); }

void RedrawScan() {
    if (!ScanDataPresent()) {
        DrawViewBackground();
        return;
    }
    // The view still at a scan step keeps it (the reduction rule would take
    // the next smaller step for 1/n); any other scale is fitted anew.
    const f64 s = f64(ViewScaleX) * ScanMmPerPixel();
    const f64 step = ScanZoomReduces ? 1.0 / ScanZoomFactor : f64(ScanZoomFactor);
    if (std::abs(s - step) <= 1e-4 * step) {
        ShowScanAtStep(ScanZoomFactor, ScanZoomReduces, ViewOriginX, ViewOriginY);
        return;
    }
    ShowScanWindow(ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY);
}

void ZoomScan(u8 flag) {
    if (!ScanDataPresent()) {
        DrawViewBackground();
        return;
    }
    const f32 mm = ScanMmPerPixel();
    if (flag == 1) {
        TExtent2D rect;
        bool ok = false;
        InputRectangle(rect, ok);
        if (!ok) return;
        auto whole = [mm](f32 v, i32 limit) { return f32(std::clamp(Round(v / mm), 0, limit)) * mm; };
        const f32 x0 = whole(rect.min.x, ScanWidth), y0 = whole(rect.min.y, ScanHeight);
        const f32 x1 = whole(rect.max.x, ScanWidth), y1 = whole(rect.max.y, ScanHeight);
        if (!(x1 > x0 && y1 > y0)) return;
        ShowScanWindow(x0, y0, x1, y1);
        return;
    }
    const f32 cx = (ViewOriginX + ViewMaxX) / 2, cy = (ViewOriginY + ViewMaxY) / 2;
    const f32 hw = (ViewMaxX - ViewOriginX) * 1.5f, hh = (ViewMaxY - ViewOriginY) * 1.5f;
    ShowScanWindow(cx - hw, cy - hh, cx + hw, cy + hh);
}

void ScanExtent(TExtent2D& extent) {
    if (!ScanDataPresent()) return;
    const f32 mm = ScanMmPerPixel();
    extent.min = TQ2RRecord{10, 0, 0};
    extent.max = TQ2RRecord{10, f32(ScanWidth) * mm, f32(ScanHeight) * mm};
}

bool ScanToPcxFile(const std::string& fileName, i32 width, i32 height) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    const i32 rowBytes = width / 8;
    u8 header[128] = {};
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    header[4] = 1;
    header[6] = 1;
    header[8] = u8(width);
    header[9] = u8(width >> 8);
    header[10] = u8(height);
    header[11] = u8(height >> 8);
    for (int k = 19; k <= 23; ++k) header[k] = 255;
    header[65] = 1;
    header[66] = u8(rowBytes);
    header[67] = u8(rowBytes >> 8);
    TFile in, out;
    Assign(in, ScanRasterFile());
    Reset(in, 1, 0);
    if (!in.IsOpen()) return false;
    Assign(out, fileName);
    Rewrite(out, 1);
    if (!out.IsOpen()) {
        Close(in);
        return false;
    }
    i32 done = 0;
    BlockWrL(out, header, 128, done);
    bool ok = done == 128;
    std::vector<u8> row(static_cast<std::size_t>(rowBytes));
    std::vector<u8> coded;
    coded.reserve(row.size() * 2);
    for (i32 y = 0; ok && y < height; ++y) {
        BlockRdL(in, row.data(), rowBytes, done);
        if (done != rowBytes) {
            ok = false;
            break;
        }
        coded.clear();
        for (i32 k = 0; k < rowBytes;) {
            i32 run = 1;
            while (k + run < rowBytes && run < 63 && row[std::size_t(k + run)] == row[std::size_t(k)]) ++run;
            const u8 v = u8(~row[std::size_t(k)]);
            if (run > 1 || v >= 0xC0) coded.push_back(u8(0xC0 + run));
            coded.push_back(v);
            k += run;
        }
        BlockWrL(out, coded.data(), i32(coded.size()), done);
        ok = done == i32(coded.size());
    }
    Close(in);
    Close(out);
    return ok;
}

}  // namespace quor

#include "drawing/ScanViewCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/PointInput.h"

namespace quor {

u16& ViewWorkspaceMode = ViewContext;

namespace {

// A whole scan fitted into the view is magnified at most 4 times.
constexpr f64 kScanFullMaxScale = 4.0;

std::string ScanViewFile() { return WorkDir + kScanFile; }

i32 ScanRowBytes() { return ScanWidth / 8; }

// The rows of Scan0.TMP shown in the current view: the view's bottom edge
// lies on scan pixel row minYPx (counted from the bottom), its left edge on
// pixel column minXPx.
void DrawScanRowsInView(i32 minXPx, i32 minYPx) {
    const i32 rowBytes = ScanRowBytes();
    if (rowBytes <= 0 || ScanHeight <= 0) return;
    TFile f;
    Assign(f, ScanViewFile());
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

namespace {

// A point of the box input on the nearest pixel corner inside the scan.
void SnapToScanPixel(TQ2RRecord& point) {
    const f32 mm = ScanMmPerPixel();
    point.x = f32(std::clamp(Round(point.x / mm), 0, ScanWidth)) * mm;
    point.y = f32(std::clamp(Round(point.y / mm), 0, ScanHeight)) * mm;
}

}  // namespace

void DrawScanBoxXor(const TExtent2D& box) {
    SetDrawMode(kRopXor, 12);
    SetLineStyle(0, 0xFFFF, 1);
    ViewDrawBox(box);
    CopyPenMode();
}

void PickScanBox(TExtent2D& box, bool& ok) {
    ok = false;
    InputRectangleSnapping(box, ok, SnapToScanPixel);
    if (!ok) return;
    // A typed corner did not pass the snap: the outline is drawn again on
    // the snapped box.
    HideMouseCursor();
    DrawScanBoxXor(box);
    SnapToScanPixel(box.min);
    SnapToScanPixel(box.max);
    ok = box.max.x > box.min.x && box.max.y > box.min.y;
    if (ok) DrawScanBoxXor(box);
}

void ZoomToScan() {
    TExtent2D box{};
    ScanExtent(box);
    UnionExtent2D(box, MakeBox(ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY), box);
    ZoomToBox(box);
    DrawViewBackground();
    DrawWorkArea(false);
}

void ZoomScan(u8 flag) {
    if (!ScanDataPresent()) {
        DrawViewBackground();
        return;
    }
    if (flag == 1) {
        TExtent2D rect;
        bool ok = false;
        PickScanBox(rect, ok);
        if (!ok) return;
        ShowScanWindow(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
        return;
    }
    const f32 cx = (ViewOriginX + ViewMaxX) / 2, cy = (ViewOriginY + ViewMaxY) / 2;
    const f32 hw = (ViewMaxX - ViewOriginX) * 1.5f, hh = (ViewMaxY - ViewOriginY) * 1.5f;
    ShowScanWindow(cx - hw, cy - hh, cx + hw, cy + hh);
}

}  // namespace quor

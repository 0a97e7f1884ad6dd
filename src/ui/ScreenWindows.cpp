#include "ui/ScreenWindows.h"

#include <algorithm>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/Bitmaps.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"

namespace quor {

namespace {
// Shown when a window asks for a repaint slot and all 16 are taken.
constexpr u16 kMsgRepaintTableFull = 4981;
}  // namespace

TRepaintSlot RepaintTable[kRepaintSlots];
TScreenWindow* ViewSaveWindow = nullptr;

void InitScreenWindows() {
    ClearRepaintTable();
    delete ViewSaveWindow;
    ViewSaveWindow = nullptr;
}

void SaveWindowArea(i16 left, i16 right, i16 top, u32& saved, i16 rows) {
    // The view's cursor (its crosshair is drawn by XOR across the view) goes
    // first: kept in the saved background it would come back as a remnant
    // when the window closes.
    HideMouseCursor();
    i32 x1 = left > 0 ? left - 1 : left;
    i32 y1 = top > 0 ? top - 1 : top;
    HBitmap h = 0;
    SaveScreenRect(x1, y1, right, top - 1 + 16 * i32(rows), h);
    saved = u32(h);
}

void RestoreWindowArea(i16 left, i16 top, u32& saved) {
    HBitmap h = HBitmap(saved);
    RestoreScreenRect(left > 0 ? left - 1 : left, top > 0 ? top - 1 : top, h);
    saved = 0;
}

void OpenScreenWindow(TScreenWindow& w) {
    w.repaintSlot = kNoRepaintSlot;
    w.left = std::max<i16>(w.left, 0);
    w.right = std::min(w.right, ScreenWidth);
    w.top = std::max<i16>(w.top, 0);
    w.bottom = std::min(w.bottom, ScreenHeight);
    SaveWindowArea(w.left, w.right, w.top, w.saved, w.rows);
    w.textX = i16(w.left + 8);
    w.textY = i16(w.top + 38);
}

void OpenScreenWindowCB(RepaintCallback callback, TScreenWindow& w) {
    w.left = std::max<i16>(w.left, 0);
    w.right = std::min(w.right, ScreenWidth);
    w.top = std::max<i16>(w.top, 0);
    w.bottom = std::min(w.bottom, ScreenHeight);
    SaveWindowWithRepaint(callback, w);
    w.textX = i16(w.left + 8);
    w.textY = i16(w.top + 38);
}

void SaveWindowWithRepaint(RepaintCallback callback, TScreenWindow& w) {
    AllocRepaintSlot(callback, w.repaintSlot);
    SaveWindowArea(w.left, w.right, w.top, w.saved, w.rows);
    RecordRepaintRect(w);
}

void CloseScreenWindow(TScreenWindow& w) {
    if (w.saved == 0) return;
    HideMouseCursor();
    RestoreWindowArea(w.left, w.top, w.saved);
    w.saved = 0;
}

void ResaveScreenWindow(TScreenWindow& w) {
    HBitmap stale = HBitmap(w.saved);
    DeleteSavedBitmap(stale);
    w.saved = 0;
    SaveWindowArea(w.left, w.right, w.top, w.saved, w.rows);
}

void CloseScreenWindowCB(TScreenWindow& w) {
    if (w.saved == 0) return;
    HideMouseCursor();
    RestoreWindowArea(w.left, w.top, w.saved);
    w.saved = 0;
    FreeRepaintSlot(w);
}

void AllocRepaintSlot(RepaintCallback callback, u8& slot) {
    slot = kNoRepaintSlot;
    if (!callback) {
        CamError = 1;
        return;
    }
    for (int k = 0; k < kRepaintSlots; ++k)
        if (!RepaintTable[k].callback) {
            RepaintTable[k].callback = callback;
            slot = u8(k);
            return;
        }
    // A full table is a limit of the program, not a cancel by the user.
    ShowErrorNumber(kMsgRepaintTableFull);
}

void RecordRepaintRect(const TScreenWindow& w) {
    if (w.repaintSlot >= kRepaintSlots) return;
    TRepaintSlot& s = RepaintTable[w.repaintSlot];
    s.left = w.left;
    s.right = w.right;
    s.top = w.top;
    s.rows = w.rows;
}

void FreeRepaintSlot(TScreenWindow& w) {
    if (w.repaintSlot < kRepaintSlots) RepaintTable[w.repaintSlot] = TRepaintSlot();
    w.repaintSlot = kNoRepaintSlot;
}

void RunRepaintCallbacks() {
    for (int k = 0; k < kRepaintSlots; ++k)
        if (RepaintTable[k].callback) RepaintTable[k].callback();
}

void ClearRepaintTable() {
    for (TRepaintSlot& s : RepaintTable) s = TRepaintSlot();
}

void DrawScreenWindowFrame(const TScreenWindow& w, const std::string& caption) {
    DrawPlainButton(w.left, w.top, w.right, caption, w.bottom);
    DrawSunkenBox(w.left + 4, w.top + (caption.empty() ? 4 : 28), w.right - 4, 0, w.bottom - 4);
}

void OpenScreenWindowAt(TScreenWindow& w, i16 width, const std::string& caption) {
    w.left = 0;
    w.top = 0;
    w.right = width;
    w.bottom = i16(w.rows * 16 - 1);
    w.rowSized = 1;
    OpenScreenWindow(w);
    DrawScreenWindowFrame(w, caption);
}

void OpenViewWindow(TScreenWindow& w, const std::string& caption) {
    w.left = RightColumnLeft;
    w.top = i16(ViewTop + 16);
    w.right = ScreenWidth;
    w.bottom = i16(ViewTop + 16 * w.rows + 15);
    w.rowSized = 1;
    OpenScreenWindow(w);
    DrawScreenWindowFrame(w, caption);
}

void OpenDefaultWindow(TScreenWindow& w) {
    w.rows = 10;
    OpenScreenWindowAt(w, 416, "");
}

i16 RowsForHeight(i32 h) { return i16((h + 15) / 16); }

void SaveViewArea() {
    HideMouseCursor();
    delete ViewSaveWindow;
    ViewSaveWindow = new TScreenWindow();
    TScreenWindow& w = *ViewSaveWindow;
    w.left = 0;
    w.right = ViewRight;
    w.top = ViewTop;
    w.bottom = ViewBottom;
    w.rows = RowsForHeight(w.bottom - w.top);
    OpenScreenWindow(w);
}

void RestoreViewArea() {
    if (ViewSaveWindow) CloseScreenWindow(*ViewSaveWindow);
}

void FreeViewArea() {
    if (ViewSaveWindow) {
        HBitmap h = HBitmap(ViewSaveWindow->saved);
        DeleteSavedBitmap(h);
    }
    delete ViewSaveWindow;
    ViewSaveWindow = nullptr;
}

void SaveViewState(TViewStateSnapshot& s) {
    s.scaleX = ViewScaleX;
    s.scaleY = ViewScaleY;
    s.originX = ViewOriginX;
    s.originY = ViewOriginY;
    s.maxX = ViewMaxX;
    s.maxY = ViewMaxY;
    s.penX = ViewPenX;
    s.penY = ViewPenY;
    s.screenWidth = ScreenWidth;
    s.screenHeight = ScreenHeight;
    s.topStripHeight = TopStripHeight;
    s.viewFlag = ViewRulersOn;
    s.viewLeft = ViewLeft;
    s.viewTop = ViewTop;
    s.viewRight = ViewRight;
    s.viewBottom = ViewBottom;
}

void RestoreViewState(const TViewStateSnapshot& s) {
    ViewScaleX = s.scaleX;
    ViewScaleY = s.scaleY;
    ViewOriginX = s.originX;
    ViewOriginY = s.originY;
    ViewMaxX = s.maxX;
    ViewMaxY = s.maxY;
    ViewPenX = s.penX;
    ViewPenY = s.penY;
    ScreenWidth = s.screenWidth;
    ScreenHeight = s.screenHeight;
    TopStripHeight = s.topStripHeight;
    ViewRulersOn = s.viewFlag;
    ViewLeft = s.viewLeft;
    ViewTop = s.viewTop;
    ViewRight = s.viewRight;
    ViewBottom = s.viewBottom;
}

namespace {

void ScreenWindowsXorOutline(const TScreenWindow& w, i32 u, i32 v, i32 lower) {
    SetDrawMode(kRopXor, 7);
    SetLineStyle(0, 0xFFFF, 1);
    GdiFrameRect(w.left + u, w.top + v, w.right + u, lower + v);
    CopyPenMode();
}

}  // namespace

void DragScreenWindow(TScreenWindow& w) {
    if (ButtonCode != 2 || !ActiveBackend()) return;
    const i32 x0 = CursorPosX, y0 = CursorPosY;
    if (x0 < w.left || x0 > w.right || y0 < w.top || y0 > w.top + 22) return;
    HideMouseCursor();
    const bool grid = w.rowSized != 0;
    const i32 lower = grid ? w.top + 16 * w.rows : w.bottom;
    const i32 maxX = grid ? ScreenWidth / 8 * 8 : ScreenWidth;
    const i32 maxY = grid ? ScreenHeight / 16 * 16 : ScreenHeight;
    auto snap = [&](i32& x, i32& y) {
        if (grid) {
            x = x / 8 * 8;
            y = y / 16 * 16;
        }
    };
    i32 gx = x0, gy = y0;
    snap(gx, gy);
    i32 u = 0, v = 0, lastX = gx, lastY = gy;
    ScreenWindowsXorOutline(w, u, v, lower);
    while (ButtonCode == 2 || ButtonCode == 6) {
        TrackViewCursorPlain();
        i32 x = CursorPosX, y = CursorPosY;
        snap(x, y);
        if (x == lastX && y == lastY) continue;
        lastX = x;
        lastY = y;
        ScreenWindowsXorOutline(w, u, v, lower);
        u = std::clamp(x - gx, -i32(w.left), maxX - w.right);
        v = std::clamp(y - gy, -i32(w.top), maxY - lower);
        ScreenWindowsXorOutline(w, u, v, lower);
    }
    ScreenWindowsXorOutline(w, u, v, lower);
    if (u == 0 && v == 0) return;
    HBitmap image = 0;
    SaveScreenRect(w.left, w.top, w.right, w.bottom, image);
    RestoreWindowArea(w.left, w.top, w.saved);
    w.left = i16(w.left + u);
    w.right = i16(w.right + u);
    w.top = i16(w.top + v);
    w.bottom = i16(w.bottom + v);
    SaveWindowArea(w.left, w.right, w.top, w.saved, w.rows);
    RecordRepaintRect(w);
    RestoreScreenRect(w.left, w.top, image);
    w.textX = i16(w.left + 8);
    w.textY = i16(w.top + 38);
}

namespace {

void EnterSubViewScreen(const TSubViewWindow& s, bool clear) {
    const i16 w = i16(s.right - s.left - 6), h = i16(s.bottom - s.top - 6);
    TopStripHeight = 0;
    ScreenWidth = w;
    ScreenHeight = h;
    ViewLeft = 0;
    ViewTop = 0;
    ViewRight = w;
    ViewBottom = h;
    SetViewPort(i16(s.left + 6), i16(s.top + 6), i16(s.right - 6), i16(s.bottom - 6));
    if (clear) GdiFillRect(0, 0, s.right - s.left - 12, s.bottom - s.top - 12, ColorCodeToRgb(260));
}

void StoreScreen(TSubViewWindow& s) {
    s.view.screenWidth = ScreenWidth;
    s.view.screenHeight = ScreenHeight;
    s.view.topStripHeight = TopStripHeight;
    s.view.viewFlag = ViewRulersOn;
    s.view.viewLeft = ViewLeft;
    s.view.viewTop = ViewTop;
    s.view.viewRight = ViewRight;
    s.view.viewBottom = ViewBottom;
}

}  // namespace

void OpenSubView(TSubViewWindow& s, i16 left, i16 top, const TExtent2D& box, i16 bottom, i16 right) {
    SaveViewState(s.view);
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    s.rows = i16((bottom - top) / 16 + 1);
    SaveWindowArea(left, right, top, s.saved, s.rows);
    DrawPlainButton(left, top, right, "", bottom);
    DrawInsetFrame(left + 4, top + 4, right - 4, bottom - 4);
    EnterSubViewScreen(s, false);
    ZoomToBox(box);
    GdiFillRect(0, 0, right - left - 12, bottom - top - 12, ColorCodeToRgb(260));
    s.repaintSlot = kNoRepaintSlot;
}

void EndSubViewDrawing(TSubViewWindow& s) {
    ScreenWidth = s.view.screenWidth;
    ScreenHeight = s.view.screenHeight;
    TopStripHeight = s.view.topStripHeight;
    ViewRulersOn = s.view.viewFlag;
    ViewLeft = s.view.viewLeft;
    ViewTop = s.view.viewTop;
    ViewRight = s.view.viewRight;
    ViewBottom = s.view.viewBottom;
    ResetViewPort();
}

void BeginSubViewDrawing(TSubViewWindow& s, bool clear) {
    StoreScreen(s);
    EnterSubViewScreen(s, clear);
}

void CloseSubView(TSubViewWindow& s) {
    RestoreViewState(s.view);
    ResetViewPort();
    if (s.saved != 0) {
        HideMouseCursor();
        RestoreWindowArea(s.left, s.top, s.saved);
    }
}

void ShowArrowCursor() {
    CursorMode = 4;
    DrawMouseCursor(CursorPosX, CursorPosY);
}

void ResetCursorMode() {
    CursorMode = 132;
    DefaultCursorMode = 132;
}

void ScreenCentre(i16& x, i16& y) {
    x = i16(ScreenWidth / 2 / 8 * 8);
    y = i16(ScreenHeight / 2 / 16 * 16);
}

}  // namespace quor

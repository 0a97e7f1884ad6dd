#include "ui/PopupLists.h"

#include <algorithm>

#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/ScreenWindows.h"

namespace quor {

void NewPopupList(TPopupList*& list) { list = new TPopupList(); }

void DisposePopupList(TPopupList*& list) {
    delete list;
    list = nullptr;
}

namespace {

// Field-navigation results of the keys both forms share; 0 for other keys.
u8 NavigationResult(u8 key, bool extended) {
    if (!extended) return key == 9 ? 5 : 0;
    if (key == 73) return 7;
    if (key == 81) return 6;
    if (key >= 59 && key <= 66) return u8(key - 51);
    if (key == 68) return 17;
    return 0;
}

void DrawEntries(const TPopupList& list, int n) {
    for (int j = 1; j <= n; ++j)
        CellText(list.Column, list.Row + j, list.Entries[std::size_t(j - 1)].Str(), 261, 274, j == list.Selected);
}

void RunOpen(TPopupList& list) {
    for (auto& e : list.Entries)
        if (e.Length() > list.Width) e.SetLength(std::max<int>(list.Width, 0));
    int n = 0;
    while (n < kPopupEntries && !list.Entries[std::size_t(n)].Empty()) ++n;
    if (n == 0) return;
    HideMouseCursor();
    const u8 savedMode = CursorMode;
    CursorMode = 132;
    TScreenWindow w;
    w.left = i16(list.Column * 8 - 5);
    w.top = i16((list.Row + 1) * 16);
    w.right = i16(w.left + list.Width * 8 + 10);
    w.bottom = i16((list.Row + n + 1) * 16 + 2);
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    OpenScreenWindow(w);
    GdiFillRect(w.left, w.top, w.right, w.bottom, ColorCodeToRgb(261));
    DrawEntries(list, n);
    auto frame = [&]() {
        SetDrawColor(274);
        CopyPenMode();
        SetLineStyle(0, 0xFFFF, 1);
        GdiFrameRect(w.left, w.top, w.right, w.bottom);
    };
    frame();
    WaitMouseRelease();
    list.Result = 0;
    bool hitEntry = false;
    if (!ActiveBackend()) list.Result = 3;
    while (list.Result == 0 && !RedrawRequest) {
        TrackViewCursorPlain();
        const i32 mx = CursorPosX, my = CursorPosY;
        const i16 before = list.Selected;
        if (ButtonCode == 2) {
            hitEntry = false;
            for (int j = 1; j <= n; ++j)
                if (mx >= list.Column * 8 && mx <= (list.Column + list.Width) * 8 && my >= (list.Row + j) * 16 &&
                    my <= (list.Row + j + 1) * 16) {
                    list.Selected = i16(j);
                    hitEntry = true;
                    break;
                }
        }
        const u8 key = PendingKey;
        if (ExtendedKeyFlag && key == 72) {
            if (list.Selected <= 1) list.Result = 4;
            else --list.Selected;
        } else if (ExtendedKeyFlag && key == 80) {
            if (list.Selected >= n) list.Result = 5;
            else ++list.Selected;
        } else if (u8 r = NavigationResult(key, ExtendedKeyFlag)) {
            list.Result = r;
        }
        if (ExtendedKeyFlag && ButtonCode == 1) list.Result = 9;  // F2
        else if (ButtonCode == 8) list.Result = 12;               // F5
        else if (ButtonCode == 1 || ButtonCode == 2) list.Result = 2;
        else if (ButtonCode == 4) list.Result = 3;
        if (list.Selected != before) {
            DrawEntries(list, n);
            frame();
        }
    }
    if (hitEntry && list.Result == 2) {
        WaitMouseRelease();
        list.Result = 1;
    }
    HideMouseCursor();
    CursorMode = savedMode;
    CloseScreenWindow(w);
}

void RunClosed(TPopupList& list) {
    if (list.Selected >= 1 && list.Selected <= kPopupEntries)
        CellText(list.Column, list.Row, list.Entries[std::size_t(list.Selected - 1)].Str(), 261, 274, true);
    WaitMouseRelease();
    list.Result = 0;
    if (!ActiveBackend()) list.Result = 3;
    while (list.Result == 0) {
        TrackViewCursorPlain();
        const u8 key = PendingKey;
        if (ExtendedKeyFlag && key == 80) list.Result = 5;
        else if (ExtendedKeyFlag && key == 72) list.Result = 4;
        else if (u8 r = NavigationResult(key, ExtendedKeyFlag)) list.Result = r;
        if (ExtendedKeyFlag && ButtonCode == 1) list.Result = 9;
        else if (ButtonCode == 8) list.Result = 12;
        else if (ButtonCode == 1 || ButtonCode == 2) list.Result = 5;
        else if (ButtonCode == 4) list.Result = 3;
    }
}

}  // namespace

void RunPopupList(TPopupList& list, bool open) {
    if (open) RunOpen(list);
    else RunClosed(list);
}

}  // namespace quor

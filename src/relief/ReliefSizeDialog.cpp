#include "relief/ReliefSizeDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefInfoPanel.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kRsdTitleColour = 261, kRsdLabelColour = 274;
constexpr i32 kRsdWidth = 440;
constexpr u8 kRsdRedrawMode = 7;

struct RsdDialog {
    TScaleMode mode = kScaleToMillimetres;
    bool info = false;
    f32 v[3] = {};
    char keep = 'J';
    TScreenWindow win;
    TButtonRec ok{}, cancel{};
    int focus = 0;

    f32 Min() const { return mode == kScaleToMillimetres ? 0.1f : 1.0f; }
    i32 Row(int field) const { return win.top / 16 + 2 + field; }
    i32 LabelColumn() const { return win.left / 8 + 2; }
    i32 ValueColumn() const { return win.left / 8 + 40; }

    void Place() {
        win = TScreenWindow{};
        if (info) {
            win.left = 0;
            win.right = kRsdWidth;
            win.top = 160;
            win.bottom = 265;
        } else {
            i16 cx = 0, cy = 0;
            ScreenCentre(cx, cy);
            win.left = i16(std::max(0, (cx - kRsdWidth / 2) / 8 * 8));
            win.right = i16(win.left + kRsdWidth);
            win.top = i16(std::max(0, (cy - 56) / 16 * 16));
            win.bottom = i16(win.top + 7 * 16);
        }
        win.rows = 7;
        win.rowSized = 1;
    }
    void PlaceButtons() {
        cancel = ButtonRec(1, win.right - 26, win.top + 4, win.right - 4, win.top + 26);
        ok = ButtonRec(1, win.right - 48, win.top + 4, win.right - 26, win.top + 26);
    }
    void Cell(int field) {
        const std::string text = field == 0 ? YesNoFieldText(keep) : FormatReal(8, 3, v[field - 1]);
        CellText(ValueColumn(), Row(field), text, 261, kRsdLabelColour, false);
        CopyPenMode();
    }
    void Draw() {
        HideMouseCursor();
        OpenScreenWindow(win);
        FillGradientRect(win.left, win.top, win.right, win.bottom);
        DrawRaisedFrame(win.left, win.top, win.right, win.bottom);
        FillGradientBar(win.left + 4, win.top + 4, win.right - 50, win.top + 25);
        SetDrawColor(kRsdTitleColour);
        SetBkOpaque(false);
        const i16 title = mode == kScaleToMillimetres ? kMsgRsdTitleMm : kMsgRsdTitlePercent;
        TextOutSmall(win.left + 8, win.top + 11, MessageText(title, -39));
        PlaceCancelButton(win.right - 26, win.top + 4, cancel);
        PlaceOkButton(win.right - 48, win.top + 4, ok);
        PlaceButtons();
        SetDrawColor(kRsdLabelColour);
        TextOutSmall(8 * LabelColumn(), 16 * Row(0) + 5, MessageText(kMsgRsdProportional, -39));
        const i16 first = mode == kScaleToMillimetres ? kMsgRsdFirstMmLabel : kMsgRsdFirstPercentLabel;
        for (int k = 0; k < 3; ++k) TextOutSmall(8 * LabelColumn(), 16 * Row(k + 1) + 5, MessageText(i16(first + k), -30));
        for (int f = 0; f < 4; ++f) Cell(f);
        CopyPenMode();
        ShowArrowCursor();
    }
    TFieldResult Edit() {
        TFieldResult r = 0;
        if (focus == 0) {
            EditYesNoField(keep, i16(ValueColumn()), i16(Row(0)), r);
            YesNoFromResult(keep, r, i16(8 * ValueColumn()), i16(Row(0)));
            Cell(0);
            return r;
        }
        f32& value = v[focus - 1];
        const f32 old = value;
        InputRealField(value, i16(ValueColumn()), i16(Row(focus)), 10000.0f, Min(), 3, r);
        // A field left as it was shown keeps its exact value: the shown
        // three decimals would otherwise scale the others by their rounding.
        if (FormatReal(8, 3, value) == FormatReal(8, 3, old)) value = old;
        // A width or a length scales the others; a typed height is the
        // relief's height and leaves its plan alone.
        if (value != old && IsYesLetter(keep) != 0 && focus != 3) {
            f32& a = v[focus % 3];
            f32& b = v[(focus + 1) % 3];
            KeepReliefProportions(old, value, a, b);
        }
        for (int f = 1; f < 4; ++f) Cell(f);
        ShowPanel();
        return r;
    }
    // The relief workspace's info panel shows the relief as the values
    // would make it.
    void ShowPanel() const {
        if (ReliefWorkspaceActive == 0) return;
        TReliefHeader h{};
        if (!ReadWorkReliefHeader(h)) return;
        ScaledReliefHeader(h, mode, v[0], v[1], v[2]);
        DrawReliefInfoPanelOf(h);
    }
    // A left click: OK, Abbruch, the title strip or a field row (true:
    // the click chose where to go on).
    bool Mouse(u8& result) {
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        if (ButtonCode == 4) {
            result = 3;
            return true;
        }
        if (ButtonCode != 2) return false;
        if (MouseInRect(ok)) {
            result = 8;
        } else if (MouseInRect(cancel)) {
            result = 3;
        } else if (mx >= win.left && mx <= win.right && my >= win.top && my <= win.top + 22) {
            TrackViewCursorPlain();
            DragScreenWindow(win);
            PlaceButtons();
        } else if (mx > win.left && mx < win.right && my >= 16 * Row(0) && my < 16 * Row(4)) {
            focus = std::clamp<int>(my / 16 - Row(0), 0, 3);
            WaitMouseRelease();
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

void KeepReliefProportions(f32 old, f32 now, f32& a, f32& b) {
    if (old == 0.0f || !std::isfinite(now)) return;
    a = a * now / old;
    b = b * now / old;
}

void ReliefSizeStart(TScaleMode mode, f32& x, f32& y, f32& z) {
    x = y = z = 100.0f;
    if (mode != kScaleToMillimetres) return;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    x = f32(std::max(i32(h.columns) - 1, 0)) * h.dx;
    y = f32(std::max(i32(h.rows) - 1, 0)) * h.dy;
    z = f32(i32(h.zmax) - i32(h.zmin)) * h.dz;
}

void ReliefSizeDialog(TScaleMode mode, u8 infoFlag, f32& x, f32& y, f32& z, u8& result) {
    RsdDialog d;
    d.mode = mode == kScaleByPercent ? kScaleByPercent : kScaleToMillimetres;
    d.info = infoFlag == 0;
    ReliefSizeStart(d.mode, x, y, z);
    d.v[0] = x;
    d.v[1] = y;
    d.v[2] = z;
    if (d.info) ShowReliefRasterInfo(false);
    d.Place();
    d.Draw();
    d.ShowPanel();
    WaitMouseRelease();
    result = 0;
    while (result != 3 && result != 8) {
        if (!ActiveBackend()) {
            result = 3;
            break;
        }
        if (RedrawRequest != 0) {
            RedrawRequest = 0;
            CloseScreenWindow(d.win);
            d.Draw();
            d.ShowPanel();
        }
        const TFieldResult r = d.Edit();
        if (r == 3 || r == 8) result = r;
        MouseButtonState();
        if (result == 0 && d.Mouse(result)) continue;
        if (result != 0) break;
        if (r == 2 || r == 5) d.focus = std::min(d.focus + 1, 3);
        else if (r == 4) d.focus = std::max(d.focus - 1, 0);
    }
    CloseScreenWindow(d.win);
    if (d.info) CloseReliefRasterInfo();
    x = d.v[0];
    y = d.v[1];
    z = d.v[2];
}

bool ReliefSizeCommand(TScaleMode mode, u8 infoFlag) {
    f32 x = 0, y = 0, z = 0;
    u8 result = 0;
    ReliefSizeDialog(mode, infoFlag, x, y, z, result);
    bool scaled = false;
    if (result == 8) {
        PushReliefUndo();
        scaled = ScaleReliefHeader(mode, x, y, z);
        Redraw("", kRsdRedrawMode);
    }
    if (ReliefWorkspaceActive != 0) DrawReliefInfoPanel();
    WaitMouseRelease();
    return scaled;
}

void SetLayoutToRelief(bool redraw) {
    if (!ReliefFileUsable(CurrentReliefFile)) return;
    TExtent3D e;
    WorkReliefExtent(e, false);
    if (!std::isfinite(e.min.x) || !std::isfinite(e.min.y) || !std::isfinite(e.max.x) || !std::isfinite(e.max.y))
        return;
    // The two point records, kind bytes included.
    std::memcpy(&LayoutLimits.min, &e.min, sizeof LayoutLimits.min);
    std::memcpy(&LayoutLimits.max, &e.max, sizeof LayoutLimits.max);
    StoreViewSettings();
    if (redraw) RedrawView("", LayoutLimits, kRsdRedrawMode);
    else ZoomToBox(LayoutLimits);
}

void ZoomToRelief() { SetLayoutToRelief(true); }

}  // namespace quor

// The position menu and the zero-point dialog.
#include "relief/ReliefPositionMenu.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "drawing/DragBoxOffsetCommand.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGridReductionCommands.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefSizeDialog.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "ui/Pictures.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

// A code is the sum of its x, y and z parts, and the positions follow from them: each x step moves
// the marker by (24, -15), each y step by (-24, -15), each z step by (0, 10), starting at (50,
// 62). Code 25 = 1 + 8 + 16 lies at (50 + 24 - 48, 62 - 15 - 30 + 10) = (26, 27). The free point
// must stay last, because ZeroPointMarkerOf falls back on the last entry.
const std::array<TZeroPointMarker, 28> kZeroPointMarkers = {{
    {0, 50, 62},  {1, 74, 47},  {2, 98, 32},  {4, 26, 47},  {5, 50, 32},  {6, 74, 17},  {8, 2, 32},
    {9, 26, 17},  {10, 50, 2},  {16, 50, 72}, {17, 74, 57}, {18, 98, 42}, {20, 26, 57}, {21, 50, 42},
    {22, 74, 27}, {24, 2, 42},  {25, 26, 27}, {26, 50, 12}, {32, 50, 82}, {33, 74, 67}, {34, 98, 52},
    {36, 26, 67}, {37, 50, 52}, {38, 74, 37}, {40, 2, 52},  {41, 26, 37}, {42, 50, 22}, {kZeroPointFree, 88, 7},
}};

void ReliefPositionMenuList(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgPositionTitle, -39);
    const struct {
        i16 text;
        const char* icon;
    } entries[] = {
        {kMsgPositionFit, "LayBildMax"},       {kMsgPositionCentre, "LayGrafZentr"},
        {kMsgPositionCentreBoth, "LayRahmZentr"}, {kMsgPositionShift, "LayVersch"},
        {kMsgZeroPointTitle, "BEZUGPRAST"},
    };
    // The entries stand in the order of cases 1 to 5 in ReliefPositionMenu; moving one here means
    // moving its case there.
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        list.Captions[k] = MessageText(entries[k].text, -39);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = 1;
    }
    list.Result = 1;
}

void ReliefPositionMenu() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    TMenuList list;
    ReliefPositionMenuList(list);
    RunMenuList(list);
    switch (list.Result) {
        case 1: ZoomToRelief(); break;
        case 2: CentreReliefOnLayout(); break;
        case 3: CentreLayoutAndRelief(); break;
        case 4: ShiftReliefOrigin(); break;
        case 5: ReliefZeroPointDialog(); break;
        default: break;
    }
}

namespace {

// The extent of the working relief, with z0 included only in the absolute Z mode. False for an
// unusable file or when an x or y limit is not finite; the z limits are not tested.
bool RpmExtent(TExtent3D& e) {
    if (!ReliefFileUsable(CurrentReliefFile)) return false;
    WorkReliefExtent(e, ZSignMode != 0);
    return std::isfinite(e.min.x) && std::isfinite(e.min.y) && std::isfinite(e.max.x) && std::isfinite(e.max.y);
}

}  // namespace

void CentreReliefOnLayout() {
    TExtent3D e;
    TReliefHeader h{};
    if (RpmExtent(e) && ReadWorkReliefHeader(h)) {
        // The undo step has to be taken before the header is overwritten with the new origin.
        PushReliefUndo();
        // The origin moves by the distance between the two centres, computed in f64 and rounded to
        // f32 once. A relief from 10 to 30 on a layout from 0 to 100 has centres 20 and 50, so x0
        // grows by 30.
        h.x0 = f32(f64(h.x0) - ((f64(e.min.x) + e.max.x) / 2 - (f64(LayoutLimits.min.x) + LayoutLimits.max.x) / 2));
        h.y0 = f32(f64(h.y0) - ((f64(e.min.y) + e.max.y) / 2 - (f64(LayoutLimits.min.y) + LayoutLimits.max.y) / 2));
        WriteReliefHeaderFile(CurrentReliefFile, h);
    }
    Redraw("", kModeReliefSet);
}

void CentreLayoutAndRelief() {
    TExtent3D e;
    TReliefHeader h{};
    if (RpmExtent(e) && ReadWorkReliefHeader(h)) {
        // Both sizes are taken before the limits change, since the new limits are built from them.
        // A layout from 0 to 200 becomes -100 to 100, and a relief 40 wide gets x0 = -20.
        const f32 w = LayoutLimits.max.x - LayoutLimits.min.x, d = LayoutLimits.max.y - LayoutLimits.min.y;
        LayoutLimits.min.x = -w / 2;
        LayoutLimits.max.x = w / 2;
        LayoutLimits.min.y = -d / 2;
        LayoutLimits.max.y = d / 2;
        StoreViewSettings();
        PushReliefUndo();
        h.x0 = -(e.max.x - e.min.x) / 2;
        h.y0 = -(e.max.y - e.min.y) / 2;
        WriteReliefHeaderFile(CurrentReliefFile, h);
    }
    Redraw("", kModeReliefSet);
}

void ShiftReliefOrigin() {
    TExtent3D e;
    if (!RpmExtent(e)) return;
    TExtent2D box{};
    box.min.x = e.min.x;
    box.min.y = e.min.y;
    box.max.x = e.max.x;
    box.max.y = e.max.y;
    f32 dx = 0, dy = 0;
    // A drag that gives no offset leaves the header alone and only brings the tool bar back,
    // without a redraw.
    if (!DragBoxOffset(box, dx, dy)) {
        RestoreToolBar();
        return;
    }
    TReliefHeader h{};
    if (ReadWorkReliefHeader(h)) {
        PushReliefUndo();
        h.x0 += dx;
        h.y0 += dy;
        WriteReliefHeaderFile(CurrentReliefFile, h);
    }
    Redraw("", kModeReliefSet);
}

TZeroPointCode ZeroPointCodeOf(const TExtent3D& e) {
    auto zero = [](f64 v) { return std::fabs(v) < 0.001; };
    u8 code = kZeroPointFree;
    if (zero(e.min.x)) code = 0;
    else if (zero((f64(e.min.x) + e.max.x) / 2)) code = 1;
    else if (zero(e.max.x)) code = 2;
    if (zero(e.min.y)) code = u8(code + 0);
    else if (zero((f64(e.min.y) + e.max.y) / 2)) code = u8(code + 4);
    else if (zero(e.max.y)) code = u8(code + 8);
    if (zero(e.min.value)) code = u8(code + 32);
    else if (zero((f64(e.min.value) + e.max.value) / 2)) code = u8(code + 16);
    return code;
}

TZeroPointMarker ZeroPointMarkerOf(TZeroPointCode code) {
    // A code without a marker, such as 128 with a y or z part added, ends at the free point.
    for (const TZeroPointMarker& m : kZeroPointMarkers)
        if (m.code == code) return m;
    return kZeroPointMarkers.back();
}

bool ZeroPointCodeAt(i16 x, i16 y, TZeroPointCode& code) {
    for (const TZeroPointMarker& m : kZeroPointMarkers) {
        // The markers lie far enough apart that at most one matches. A click at (76, 45) is 2
        // pixels off (74, 47) on both axes and gives code 1. Without a match code keeps its value.
        if (std::abs(x - m.x) <= 3 && std::abs(y - m.y) <= 3) {
            code = m.code;
            return true;
        }
    }
    return false;
}

// Two bits per axis choose the case: 3 masks x, 12 y and 48 z. Only the width and depth of the
// extent are used; z0 comes from the header's own zmin, zmax and dz. Code 37 = 1 + 4 + 32 with a
// relief of 40 x 30, zmin -1000 and dz 0.01 sets x0 = -20, y0 = -15 and z0 = 10.
void ApplyZeroPointCode(TReliefHeader& h, const TExtent3D& e, TZeroPointCode code) {
    const f32 w = e.max.x - e.min.x, d = e.max.y - e.min.y;
    switch (code & 3) {
        case 0: h.x0 = 0; break;
        case 1: h.x0 = -w / 2; break;
        default: h.x0 = -w; break;
    }
    switch (code & 12) {
        case 0: h.y0 = 0; break;
        case 4: h.y0 = -d / 2; break;
        default: h.y0 = -d; break;
    }
    switch (code & 48) {
        case 0: h.z0 = -f32(h.zmax) * h.dz; break;
        case 16: h.z0 = h.dz * (-(f32(h.zmax) + f32(h.zmin)) / 2); break;
        default: h.z0 = -f32(h.zmin) * h.dz; break;
    }
}

bool ApplyZeroPointCell(TReliefHeader& h, i32 column, i32 row, i32 value) {
    if (column < 0 || row < 0 || column >= h.columns || row >= h.rows) return false;
    h.x0 = -f32(column) * h.dx;
    // File rows count from the top: the picked cell lies rows - 1 - row
    // steps above the bottom row.
    h.y0 = f32(row + 1 - i32(h.rows)) * h.dy;
    // A height is value * dz + z0, so this brings the picked cell to 0.
    h.z0 = -f32(value) * h.dz;
    return true;
}

namespace {

void RpmMarker(const TScreenWindow& w, TZeroPointCode code) {
    const TZeroPointMarker m = ZeroPointMarkerOf(code);
    // The offsets 16 and 38 are those at which the dialog draws the picture and from which it
    // counts a click; all three places must change together. The 7 x 7 square covers the 3 pixels
    // of tolerance in ZeroPointCodeAt.
    const i32 x = w.left + 16 + m.x, y = w.top + 38 + m.y;
    SetDrawMode(kRopCopy, 12);
    for (i32 r = y - 3; r <= y + 3; ++r) GdiLine(x - 3, r, x + 4, r);
    SetDrawMode(kRopCopy, 14);
    GdiLine(x - 3, y, x + 4, y);
    GdiLine(x, y - 3, x, y + 4);
}

// The free point: a pick on the relief becomes the zero point.
bool RpmFreePoint(TReliefHeader& h) {
    TReliefPickOptions options;
    options.absolute = true;
    f32 x = 0, y = 0;
    // Column and row start outside the grid, so a pick that sets no cell is refused by
    // ApplyZeroPointCell.
    i32 column = -1, row = -1, value = 0, colour = 0;
    if (!PickReliefPoint(std::string(), x, y, options, column, row, value, colour)) return false;
    return ApplyZeroPointCell(h, column, row, value);
}

}  // namespace

void ReliefZeroPointDialog() {
    TExtent3D e;
    if (!RpmExtent(e)) return;
    TScreenWindow w;
    w.left = i16(ScreenWidth - 133);
    w.right = ScreenWidth;
    w.top = i16(MouseY - 32);
    w.bottom = i16(MouseY + 107);
    w.rows = i16((w.bottom - w.top) / 16 + 2);
    HideMouseCursor();
    OpenScreenWindow(w);
    FillGradientRect(w.left, w.top, w.right, w.bottom);
    DrawRaisedFrame(w.left, w.top, w.right, w.bottom);
    SetDrawColor(0);
    SetBkOpaque(false);
    TextOutSmall(w.left + 8, w.top + 11, MessageText(kMsgZeroPointTitle, -15));
    DrawPictureByName("_RELIEFNULLPUNKT", w.left + 16, w.top + 38, kZeroPointPictureWidth, kZeroPointPictureHeight, 0);
    TZeroPointCode code = ZeroPointCodeOf(e);
    RpmMarker(w, code);
    ShowArrowCursor();
    WaitMouseRelease();
    // Cleared after the release, so that the click which opened the dialog does not end the loop
    // at once.
    ButtonCode = 0;
    while (ButtonCode == 0) {
        // Without an active backend no click can arrive; the loop then ends with a code other than
        // 2 and nothing is changed.
        if (!ActiveBackend()) {
            ButtonCode = 4;
            break;
        }
        TrackViewCursor();
        if (ButtonCode == 0) MouseButtonState();
    }
    const bool left = ButtonCode == 2;
    // Taken before waiting for the release, because the mouse may move on until then.
    const i16 px = i16(MouseX - (w.left + 16)), py = i16(MouseY - (w.top + 38));
    WaitMouseRelease();
    CloseScreenWindow(w);
    if (left) {
        ZeroPointCodeAt(px, py, code);
        TReliefHeader h{};
        bool changed = false;
        if (ReadWorkReliefHeader(h)) {
            TExtent3D plain;
            WorkReliefExtent(plain, false);
            if (code == kZeroPointFree) {
                changed = RpmFreePoint(h);
            } else {
                ApplyZeroPointCode(h, plain, code);
                changed = true;
            }
        }
        // A free pick that fails leaves changed false, so neither the undo step, the Z mode nor
        // the file is touched. The absolute mode goes with the new origin because z0 is left out
        // of the shown heights without it.
        if (changed) {
            PushReliefUndo();
            EnsureZSignMode();
            WriteReliefHeaderFile(CurrentReliefFile, h);
        }
    }
    Redraw("", kModeReliefSet);
}

}  // namespace quor

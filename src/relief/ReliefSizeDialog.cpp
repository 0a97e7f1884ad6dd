/*
 * Lets the user type a new size for the working relief and fits the layout area to the relief.
 * ReliefSizeCommand runs the dialog, which starts from ReliefSizeStart and works on its own copy
 * of the three values; the relief file changes only after OK, through ScaleReliefHeader. While the
 * dialog is open, each edit of a value redraws the info panel from a header scaled in memory.
 * SetLayoutToRelief is separate from this: it copies the relief's extent into LayoutLimits and
 * shows it.
 */
#include "relief/ReliefSizeDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefInfoPanel.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/FieldRowsWindow.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i32 kRsdWidth = 440;
constexpr u8 kRsdRedrawMode = 7;

class RsdDialog : public FieldRowsWindow {
public:
    RsdDialog() : FieldRowsWindow(4, 2, 40) {}
    TScaleMode mode = kScaleToMillimetres;
    bool info = false;
    // The x, y and z values. Field 0 of the window is the yes/no answer in keep, so field f shows
    // v[f - 1].
    f32 v[3] = {};
    char keep = 'J';

    f32 Min() const { return mode == kScaleToMillimetres ? 0.1f : 1.0f; }

    // Beside the raster info window the dialog takes a fixed place at the left edge; without that
    // window it is centred.
    void Place() {
        if (!info) {
            PlaceCentred(kRsdWidth, 7);
            return;
        }
        win = TScreenWindow{};
        win.left = 0;
        win.right = kRsdWidth;
        win.top = 160;
        win.bottom = 265;
        win.rows = 7;
        win.rowSized = 1;
    }

protected:
    void Cell(int field) { DrawValue(field, field == 0 ? YesNoFieldText(keep) : FormatReal(8, 3, v[field - 1])); }
    void Show() override {
        const i16 title = mode == kScaleToMillimetres ? kMsgRsdTitleMm : kMsgRsdTitlePercent;
        DrawFrame(MessageText(title, -39));
        DrawLabel(0, MessageText(kMsgRsdProportional, -39));
        const i16 first = mode == kScaleToMillimetres ? kMsgRsdFirstMmLabel : kMsgRsdFirstPercentLabel;
        // The three labels of a mode have consecutive message numbers, 1742 to 1744 for
        // millimetres and 1745 to 1747 for percent, so they must stay together in the text table.
        for (int k = 0; k < 3; ++k) DrawLabel(k + 1, MessageText(i16(first + k), -30));
        for (int f = 0; f < 4; ++f) Cell(f);
        CopyPenMode();
        ShowArrowCursor();
        ShowPanel();
    }
    TFieldResult EditFocus() override {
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
            // The two indices go round to the values not being edited: focus 1 gives v[1] and
            // v[2], focus 2 gives v[2] and v[0].
            f32& a = v[focus % 3];
            f32& b = v[(focus + 1) % 3];
            KeepReliefProportions(old, value, a, b);
        }
        // The other values may have been scaled too, so the three cells are drawn again, not just
        // the one in focus.
        for (int f = 1; f < 4; ++f) Cell(f);
        ShowPanel();
        return r;
    }
    // The relief workspace's info panel shows the relief as the values
    // would make it.
    void ShowPanel() const {
        if (ReliefWorkspaceActive == 0) return;
        TReliefHeader h{};
        // The header is read afresh for each preview and never written here. Percentages therefore
        // always apply to the stored steps and do not pile up from one edit to the next.
        if (!ReadWorkReliefHeader(h)) return;
        ScaledReliefHeader(h, mode, v[0], v[1], v[2]);
        DrawReliefInfoPanelOf(h);
    }
};

}  // namespace

void KeepReliefProportions(f32 old, f32 now, f32& a, f32& b) {
    // An old value of 0, such as the height of a flat relief, gives no ratio to scale by.
    // Otherwise a change from 50 to 100 turns a value of 20 into 40.
    if (old == 0.0f || !std::isfinite(now)) return;
    a = a * now / old;
    b = b * now / old;
}

void ReliefSizeStart(TScaleMode mode, f32& x, f32& y, f32& z) {
    x = y = z = 100.0f;
    if (mode != kScaleToMillimetres) return;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    // This is the inverse of mode 'M' in ScaledReliefHeader: 101 columns at dx = 0.5 start as 50
    // mm. An empty or single column gives 0, not a negative extent.
    x = f32(std::max(i32(h.columns) - 1, 0)) * h.dx;
    y = f32(std::max(i32(h.rows) - 1, 0)) * h.dy;
    z = f32(i32(h.zmax) - i32(h.zmin)) * h.dz;
}

void ReliefSizeDialog(TScaleMode mode, u8 infoFlag, f32& x, f32& y, f32& z, u8& result) {
    RsdDialog d;
    // Any mode other than 'S' is taken as millimetres.
    d.mode = mode == kScaleByPercent ? kScaleByPercent : kScaleToMillimetres;
    d.info = infoFlag == 0;
    ReliefSizeStart(d.mode, x, y, z);
    d.v[0] = x;
    d.v[1] = y;
    d.v[2] = z;
    if (d.info) ShowReliefRasterInfo(false);
    d.Place();
    result = d.Run() ? 8 : 3;
    if (d.info) CloseReliefRasterInfo();
    // The values go back after a cancel as well, so callers must go by result.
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
    // This is needed after a cancel too: the panel still shows the preview of the typed values and
    // has to return to the relief as it is on file.
    if (ReliefWorkspaceActive != 0) DrawReliefInfoPanel();
    WaitMouseRelease();
    return scaled;
}

void SetLayoutToRelief(bool redraw) {
    if (!ReliefFileUsable(CurrentReliefFile)) return;
    TExtent3D e;
    WorkReliefExtent(e, false);
    // One coordinate that is not finite leaves the layout limits and the stored view settings as
    // they were.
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

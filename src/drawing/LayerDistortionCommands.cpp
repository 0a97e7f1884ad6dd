/*
 * Runs the distortion of the current layer from menu to file. The menu result picks the type,
 * DistortLayer reads the records and derives the preset, and types 1 to 6 pass through a parameter
 * screen that edits the same TDistortion. The new records are computed completely before the undo
 * level is saved and the layer file replaced. Guide lines and the extent box are drawn in XOR, so
 * the lines must be drawn again with unchanged values to erase them.
 */
#include "drawing/LayerDistortionCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "platform/Backend.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr u8 kDistortChecks = kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks;

// Trailing blanks are dropped, so a text may come back shorter than len, or empty.
std::string DistortText(u16 n, i16 len) {
    std::string s = MessageText(i16(n), -len);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

namespace {

constexpr i16 kDistortLabelColumn = 1, kDistortValueColumn = 34, kDistortLineColour = 12;

// The axis (types 1, 2) or both lines through the centre, across the extent.
void DistortDrawLines(const TDistortion& d) {
    // A second call with the same centre and extent erases the first, so every change of the
    // centre has to lie between an erasing and a drawing call.
    SetDrawMode(kRopXor, kDistortLineColour);
    if (d.type != 2) {
        ViewMoveTo(f32(d.x0), f32(d.cy));
        ViewDrawTo(f32(d.x1), f32(d.cy));
    }
    if (d.type != 1) {
        ViewMoveTo(f32(d.cx), f32(d.y0));
        ViewDrawTo(f32(d.cx), f32(d.y1));
    }
    CopyPenMode();
}

// One row of the screen. The value is edited through the pointer, so its target must outlive the
// row; whole selects the integer input and a display without decimals.
struct TDistortField {
    i16 row;
    u16 label;
    f64* value;
    f64 lo, hi;
    bool whole;
};

void DistortShowField(const TDistortField& f) {
    CellText(kDistortLabelColumn, f.row, DistortText(f.label, 32), kFace, kBlack, false);
    CellText(kDistortValueColumn, f.row, FormatReal(8, f.whole ? 0 : 3, f32(*f.value)), kWhite, kBlack, false);
}

}  // namespace

bool DistortionDialog(TDistortion& d) {
    const f64 w = d.x1 - d.x0, h = d.y1 - d.y0;
    const bool sphere = d.type >= 4;
    // Width and height are copies for display, and fineness is held as f64 so that all rows can
    // share one pointer type.
    f64 widthValue = w, heightValue = h, fineness = d.fineness;
    std::vector<TDistortField> rows = {{3, kMsgDistortWidth, &widthValue, 0, 0, false},
                                       {4, kMsgDistortHeight, &heightValue, 0, 0, false}};
    i16 row = 5;
    if (d.type != 1) rows.push_back({row++, kMsgDistortAxisX, &d.cx, d.x0, d.x1, false});
    if (d.type != 2) rows.push_back({row++, kMsgDistortAxisY, &d.cy, d.y0, d.y1, false});
    // For a sphere type on a 100 by 60 extent the range is 1 to 160. The max keeps the upper limit
    // from falling below the lower one, which std::clamp requires.
    rows.push_back({row++, kMsgDistortRadius, &d.radius, sphere ? 1.0 : 0.1, sphere ? std::max(1.0, w + h) : 9999.0,
                    false});
    rows.push_back({row, kMsgDistortFineness, &fineness, 1, 5, true});
    // Rows 0 and 1 are shown but never reached by the input. Type 1 has five rows, so its radius
    // is row 3; type 3 has six and its radius is row 4.
    const std::size_t firstEditable = 2, radiusField = rows.size() - 2;

    TScreenWindow win;
    OpenDefaultWindow(win);
    CellText(kDistortLabelColumn, 1, DistortText(u16(kMsgDistortFirstCaption + std::clamp<i16>(d.type, 1, 6) - 1), 40),
             kFace, kBlack, false);
    for (const TDistortField& f : rows) DistortShowField(f);
    DistortDrawLines(d);
    std::size_t k = radiusField;
    bool confirmed = false;
    // When the backend is gone the loop ends with confirmed still false, which counts as
    // cancelling.
    for (bool done = false; !done && ActiveBackend();) {
        TDistortField& f = rows[k];
        TFieldResult res = 0;
        DistortDrawLines(d);  // off while the value changes
        if (f.whole) {
            i16 v = i16(std::lround(*f.value));
            InputIntField(v, i16(f.hi), i16(f.lo), 8, kDistortValueColumn, f.row, res);
            if (res != 3) *f.value = std::clamp<i16>(v, i16(f.lo), i16(f.hi));
        } else {
            f32 v = f32(*f.value);
            InputRealField3(v, kDistortValueColumn, f.row, f32(f.hi), f32(f.lo), res);
            // On result 3 the input is dropped, but values accepted earlier are already in d, so a
            // caller must discard d when the dialog returns false.
            if (res != 3) *f.value = std::clamp<f64>(v, f.lo, f.hi);
        }
        DistortShowField(f);
        DistortDrawLines(d);
        switch (res) {
            case 3: done = true; break;  // Esc and the right button
            // Result 2 steps forward and confirms on the last row; result 5 also steps forward but
            // never confirms.
            case 2:
                if (k + 1 < rows.size()) ++k;
                else done = confirmed = true;
                break;
            case 5:
                if (k + 1 < rows.size()) ++k;
                break;
            case 4:
                if (k > firstEditable) --k;
                break;
            default: break;
        }
    }
    // Each pass leaves the lines drawn, so one more call removes them.
    DistortDrawLines(d);
    CloseScreenWindow(win);
    if (!confirmed) return false;
    d.fineness = std::clamp(i32(std::lround(fineness)), 1, 5);
    // The radius may have been edited, so radius5 is derived again: R = 40 gives about 28.28.
    d.radius5 = SphereProfile(d.radius, d.radius);
    return true;
}

void DistortLayer(i16 type) {
    const std::string layer = LayerTmpName(CurrentLayer);
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(layer, recs)) return;
    TExtent3D extent{};
    if (!LayerGeometryExtent(recs, extent)) return;
    TDistortion d = DistortionPreset(type, extent);
    // Type 0 has no parameters to ask for and goes straight to the mapping.
    if (type >= 1 && type <= 6) {
        if (!(d.x1 - d.x0 > 0.0) || !(d.y1 - d.y0 > 0.0)) return;
        TExtent2D box{};
        box.min = TQ2RRecord{1, f32(d.x0), f32(d.y0)};
        box.max = TQ2RRecord{5, f32(d.x1), f32(d.y1)};
        SetDrawMode(kRopXor, kDistortLineColour);
        ViewDrawBox(box);
        CopyPenMode();
        if (!DistortionDialog(d)) {
            RedrawScreen(2);
            return;
        }
    }
    // This follows the dialog because an edited centre or radius changes the smallest radii
    // needed.
    LimitDistortionRadii(d);
    std::vector<TVectorRecord> out;
    // Leaving here, before SaveUndoState, keeps a refused distortion from adding an undo level.
    if (!DistortRecords(recs, d, out)) return;
    // The level must be saved while the file still holds the old records.
    SaveUndoState(kUndoCurrentLayer);
    WriteRecordsAside(layer, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false);
    // Cutting lines adds records, so the stored count has to be taken again.
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

void DistortionMenu() {
    if (!PrepareCurrentLayer(kDistortChecks)) return;
    TMenuList list;
    FillDistortionMenu(list);
    RunMenuList(list);
    // Results count from 1 and types from 0: the first entry runs type 0, the seventh type 6.
    if (list.Result >= 1 && list.Result <= 7) DistortLayer(i16(list.Result - 1));
}

void FillDistortionMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = DistortText(kMsgDistortTitle, 16);
    // Caption k must name type k, since DistortionMenu derives the type from the position in the
    // list.
    for (int k = 0; k < 7; ++k) list.Captions[std::size_t(k)] = DistortText(u16(kMsgDistortFirstEntry + k), 20);
}

}  // namespace quor

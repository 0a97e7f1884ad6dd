/*
 * Runs the two input dialogs through one shared loop. FrustumDialog and TorusDialog describe their
 * title, picture, labels and record offsets in a TShapeDialog; RunBodyShapeDialog then edits one
 * row at a time, writes it into the settings and has EditFrustumFields or EditTorusFields update
 * the dependent value before redrawing. The caller's settings are changed in place during input,
 * so typed values remain in them after a cancel too. Only OK leads on to storing the record and
 * writing the profile.
 */
#include "projection/BodyShapeDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "projection/BodyProfiles.h"
#include "projection/BodyProjection.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr f32 kShapeMax = 9999.999f;
constexpr i32 kShapeWindowWidth = 264;
constexpr i32 kShapeSeparatorY = 152;
constexpr i16 kShapeFirstRow = 11;
constexpr i16 kShapeInputColour = 12, kShapePlainColour = kBlack;
constexpr i16 kShapeRows = 4;

// Rows are numbered from 1 and index labels and offsets with row - 1. The order of the offsets is
// fixed by Limits, Given and the Edit functions, which address the fields by row number.
struct TShapeDialog {
    TShapeDialog(TProjectionSettings& settings, i16 t, const char* pic, std::array<i16, 4> l, std::array<i32, 4> o,
                 bool isTorus)
        : s(settings), title(t), picture(pic), labels(l), offsets(o), torus(isTorus) {}
    TProjectionSettings& s;
    i16 title;
    const char* picture;
    std::array<i16, 4> labels;
    std::array<i32, 4> offsets;
    bool torus;
    bool heightPositive = true;
    i16 lastTyped = 1;
    TScreenWindow window;
    TButtonRec cancel{}, ok{};
    i16 labelColumn = 0, valueColumn = 0;

    f32 Value(i16 row) const { return ProjectionFieldF32(s, offsets[std::size_t(row - 1)]); }
    void SetValue(i16 row, f32 v) { SetProjectionFieldF32(s, offsets[std::size_t(row - 1)], v); }
    // Some limits depend on other rows, so they are fetched anew before every input. D2 may not be
    // typed below D1, the angle stops short of 90 degrees, where the tangent has no finite value,
    // and the torus height stays within plus or minus the radius.
    void Limits(i16 row, f32& lo, f32& hi) const {
        hi = kShapeMax;
        lo = 0;
        if (!torus) {
            if (row == 2) lo = Value(1);
            if (row == 3) lo = -89.99f, hi = 89.99f;
            if (row == 4) lo = -kShapeMax;
        } else {
            if (row == 2) lo = 0.001f;
            if (row == 3) hi = Value(2), lo = -Value(2);
        }
    }
    // The frustum shows the angle given after rows 1-3 and the height
    // given after row 4; the torus the typed one of H and W.
    bool Given(i16 row) const {
        if (!torus) return lastTyped == 4 ? row != 3 : row != 4;
        if (row <= 2) return true;
        return lastTyped == 4 ? row == 4 : row != 4;
    }
    i16 ScreenRow(i16 row) const { return i16(kShapeFirstRow + row - 1); }
};

void DrawShapeValues(const TShapeDialog& d) {
    for (i16 row = 1; row <= kShapeRows; ++row)
        CellText(d.valueColumn, d.ScreenRow(row), FormatReal(8, 3, d.Value(row)), 261,
                 d.Given(row) ? kShapeInputColour : kShapePlainColour, false);
    CopyPenMode();
}

void DrawShapeDialog(TShapeDialog& d) {
    HideMouseCursor();
    const TScreenWindow& w = d.window;
    DrawStyledButton(w.left, w.top, w.right, 19, " ", w.bottom);
    DrawGlossCaption(w.left, w.top, w.right - 56, MessageText(d.title, -39), w.top + 25);
    DrawIconButtonCentred("Abbruch", d.cancel, 0, false);
    DrawTextButton("OK", d.ok, 0, kBlack, false);
    DrawNamedBitmap(w.left + 8, w.top + 32, 125, 112, d.picture, kSrcCopy);
    DrawEtchedHLine(w.left + 4, kShapeSeparatorY, w.right - 4);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    // TextOutSmall is given pixels, so the cell position is converted at 8 by 16 pixels per cell.
    for (i16 row = 1; row <= kShapeRows; ++row)
        TextOutSmall(8 * d.labelColumn, 16 * d.ScreenRow(row) + 2, MessageText(d.labels[std::size_t(row - 1)], -20));
    DrawShapeValues(d);
}

// What a left click hits: -1 cancel, -2 OK, a row's value box, 0 nothing.
i16 ShapeMouse(const TShapeDialog& d, i16 x, i16 y) {
    if (PointInRect(d.cancel, x, y)) return -1;
    if (PointInRect(d.ok, x, y)) return -2;
    for (i16 row = 1; row <= kShapeRows; ++row) {
        const i32 top = 16 * d.ScreenRow(row), left = 8 * d.valueColumn;
        if (x >= left && x < left + 8 * 8 && y >= top && y < top + 16) return row;
    }
    return 0;
}

// The rows one after another until OK (true) or cancel.
bool RunBodyShapeDialog(TShapeDialog& d) {
    d.window.right = ScreenWidth;
    d.window.left = i16(ScreenWidth - kShapeWindowWidth);
    d.window.top = 0;
    d.window.bottom = i16(16 * (kShapeFirstRow + kShapeRows) + 8);
    d.window.rows = RowsForHeight(d.window.bottom - d.window.top + 1);
    // On a screen 1024 pixels wide the window starts at 760, the labels at column 98 and the
    // values at column 119; the value boxes then cover pixels 952 to 1015.
    d.labelColumn = i16(d.window.left / 8 + 3);
    d.valueColumn = i16(d.labelColumn + 21);
    d.cancel = ButtonRec(1, d.window.right - 26, d.window.top + 4, d.window.right - 3, d.window.top + 26);
    d.ok = ButtonRec(1, d.window.right - 54, d.window.top + 4, d.window.right - 29, d.window.top + 26);
    const u8 cursorBefore = CursorMode;
    CursorMode = 4;
    HideMouseCursor();
    DimBackground(80);
    OpenScreenWindow(d.window);
    DrawShapeDialog(d);
    i16 row = 1;
    i16 outcome = 0;
    while (outcome == 0) {
        // Without a backend the dialog ends as cancelled, so nothing is stored.
        if (!ActiveBackend()) {
            outcome = -1;
            break;
        }
        f32 v = d.Value(row);
        const f32 before = v;
        f32 lo = 0, hi = 0;
        d.Limits(row, lo, hi);
        TFieldResult r = 0;
        InputRealField(v, d.valueColumn, d.ScreenRow(row), hi, lo, 3, r);
        // Result 3 is the cancel answer of the field: the row gets its earlier value back, and the
        // switch below ends the dialog.
        if (r == 3) v = before;
        // The value must be in the record first, because the Edit functions read their input from
        // there. A row left unchanged counts as typed as well and becomes the one the derived
        // value follows.
        d.SetValue(row, v);
        d.lastTyped = row;
        if (d.torus) EditTorusFields(d.s, row, d.heightPositive);
        else EditFrustumFields(d.s, row);
        DrawShapeValues(d);
        // A click that ended the field decides by its position where to go next. A click on
        // nothing stays on the row, and the continue keeps result 2 from also moving one row down.
        if (r == 2 && TextFieldEndedByClick) {
            i16 mx = 0, my = 0;
            ReadMouse(mx, my);
            const i16 hit = ShapeMouse(d, mx, my);
            WaitMouseRelease();
            if (hit < 0) outcome = hit;
            else if (hit > 0) row = hit;
            continue;
        }
        switch (r) {
        // Stepping stops at the first and the last row and does not wrap round.
        case 2: case 5: case 6: row = std::min<i16>(i16(row + 1), kShapeRows); break;
        case 4: case 7: row = std::max<i16>(i16(row - 1), 1); break;
        case 3: outcome = -1; break;
        case 8: outcome = -2; break;
        default: break;
        }
    }
    CloseScreenWindow(d.window);
    RestoreBackground();
    CursorMode = cursorBefore;
    return outcome == -2;
}

}  // namespace

// D1 = 20, D2 = 60 and A = 45 give H = 20, and typing H = 20 gives back 45. The present angle is
// passed along as the value to keep when the diameters are equal.
void EditFrustumFields(TProjectionSettings& s, i16 row) {
    const f64 d1 = ProjectionFieldF32(s, kFrustumD1At), d2 = ProjectionFieldF32(s, kFrustumD2At);
    const f64 a = ProjectionFieldF32(s, kFrustumAngleAt), h = ProjectionFieldF32(s, kFrustumHeightAt);
    if (row >= 1 && row <= 3) SetProjectionFieldF32(s, kFrustumHeightAt, f32(FrustumHeightFromAngle(d1, d2, a)));
    else if (row == 4) SetProjectionFieldF32(s, kFrustumAngleAt, f32(FrustumAngleFromHeight(d1, d2, h, a)));
}

// The width is the same for H and -H: with R = 10, both 4 and -4 give W = 16. The sign is
// therefore remembered in heightPositive; reading it back from the record would lose it once a
// width of 0 had made H 0.
void EditTorusFields(TProjectionSettings& s, i16 row, bool& heightPositive) {
    const f64 r = ProjectionFieldF32(s, kTorusRadiusAt);
    if (row == 3) {
        const f64 h = ProjectionFieldF32(s, kTorusHeightAt);
        heightPositive = h >= 0;
        SetProjectionFieldF32(s, kTorusWidthAt, f32(TorusWidthFromHeight(r, h)));
    } else if (row == 4) {
        const f64 w = ProjectionFieldF32(s, kTorusWidthAt);
        SetProjectionFieldF32(s, kTorusHeightAt, f32(TorusHeightFromWidth(r, w, !heightPositive)));
    }
}

bool FrustumDialog(TProjectionSettings& s) {
    TShapeDialog d(s, kMsgFrustumTitle, "KegelStBild", {kMsgFrustumD1, kMsgFrustumD2, kMsgFrustumAngle, kMsgFrustumHeight},
                   {kFrustumD1At, kFrustumD2At, kFrustumAngleAt, kFrustumHeightAt}, false);
    if (!RunBodyShapeDialog(d)) return false;
    StoreProjectionSettings(s);
    // The result of the profile write is not reported, so true means only that OK was chosen.
    WriteFrustumProfile(s);
    return true;
}

bool TorusDialog(TProjectionSettings& s) {
    TShapeDialog d(s, kMsgTorusTitle, "TorusBild", {kMsgTorusRing, kMsgTorusRadius, kMsgTorusHeight, kMsgTorusWidth},
                   {kTorusRingAt, kTorusRadiusAt, kTorusHeightAt, kTorusWidthAt}, true);
    // The sign must come from the stored height before the loop starts, or typing the width first
    // would turn a negative height positive.
    d.heightPositive = ProjectionFieldF32(s, kTorusHeightAt) >= 0;
    if (!RunBodyShapeDialog(d)) return false;
    StoreProjectionSettings(s);
    WriteTorusProfile(s);
    return true;
}

}  // namespace quor

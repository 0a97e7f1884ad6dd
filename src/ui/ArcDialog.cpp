/*
 * Lets the user edit a circular segment in a modal window and keeps radius, height and width
 * consistent. ArcDialog fills one TArcDialogState through ArcDialogEnter, lays out the window and
 * then runs one field per pass. After a value or mode change UpdateArcValues recomputes the
 * derived value and ArcDrawValues shows it, while ArcNextRow turns the field's result or a click
 * into the next row or the outcome. The caller's values are written only after OK, so all edits
 * before that stay in the state.
 */
#include "ui/ArcDialog.h"

#include <algorithm>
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
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/PopupLists.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// Smallest distance kept between R and H or R and W/2, and the smallest H in mode 3, where H is a
// divisor.
constexpr f32 kArcMargin = 0.0001f;
constexpr f32 kArcValueMax = 9999.999f;
constexpr i32 kArcWindowWidth = 264;
// A fixed screen y that fits because the window starts at 0: the pictures end at 144 and the first
// row starts at 160.
constexpr i32 kArcSeparatorY = 152;
constexpr i16 kArcInputColour = 12, kArcPlainColour = kBlack;
const char* const kArcModeTexts[3] = {"   R + H", "   R + W", "   H + W"};

i16 ArcRowCount(const TArcDialogState& s) { return s.extraShown ? 6 : 5; }

// Dialog rows count from 1 and screen rows are 16 pixels high; with firstRow 10, row 3 is screen
// row 12, at y 192.
i16 ArcScreenRow(const TArcDialogState& s, i16 row) { return i16(s.firstRow + row - 1); }

// Whether the row's value is one the user gives (drawn in the input colour).
bool ArcRowGiven(const TArcDialogState& s, i16 row) {
    // Rows 2, 3 and 4 hold R, H and W; the one not named for the mode is derived and gets the
    // plain colour.
    switch (s.mode) {
    case 1: return row == 2 || row == 3;
    case 2: return row == 2 || row == 4;
    default: return row == 3 || row == 4;
    }
}

void ArcDrawValues(const TArcDialogState& s) {
    const f32 values[3] = {s.radius, s.height, s.width};
    for (i16 row = 2; row <= 4; ++row)
        CellText(s.valueColumn, ArcScreenRow(s, row), FormatReal(8, 3, values[row - 2]), 261,
                 ArcRowGiven(s, row) ? kArcInputColour : kArcPlainColour, false);
    CellText(s.valueColumn, ArcScreenRow(s, 1), kArcModeTexts[s.mode - 1], 261, kArcPlainColour, false);
    CellText(s.valueColumn, ArcScreenRow(s, 5), YesNoText(s.letter), 261, kArcPlainColour, false);
    if (s.extraShown) CellText(s.valueColumn, ArcScreenRow(s, 6), FormatReal(8, 3, s.extra), 261, kArcInputColour, false);
    CopyPenMode();
}

void ArcDrawPicture(const TArcDialogState& s) {
    const i32 x = s.window.left + 8, y = s.window.top + 32;
    // The left picture depends on the letter, so it has to be drawn again whenever the letter
    // changes.
    DrawNamedBitmap(x, y, 96, 112, s.letter == 'J' ? "RadBildE" : "RadBildV", kSrcCopy);
    DrawNamedBitmap(x + 102, y, 96, 112, "RadBildVerz", kSrcCopy);
}

void ArcDrawDialog(TArcDialogState& s) {
    HideMouseCursor();
    const TScreenWindow& w = s.window;
    DrawStyledButton(w.left, w.top, w.right, 19, " ", w.bottom);
    DrawGlossCaption(w.left, w.top, w.right - 56, MessageText(kMsgArcDialogTitle, -39), w.top + 25);
    DrawIconButtonCentred("Abbruch", s.cancel, 0, false);
    DrawTextButton("OK", s.ok, 0, kBlack, false);
    ArcDrawPicture(s);
    DrawEtchedHLine(w.left + 4, kArcSeparatorY, w.right - 4);
    const i16 labels[6] = {kMsgArcDialogMode, kMsgArcDialogRadius, kMsgArcDialogHeight, kMsgArcDialogWidth, kMsgArcDialogRaised,
                           kMsgArcDialogExtra};
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    for (i16 row = 1; row <= ArcRowCount(s); ++row)
        TextOutSmall(8 * s.labelColumn, 16 * ArcScreenRow(s, row) + 2, MessageText(labels[row - 1], -20));
    ArcDrawValues(s);
}

// The next row after a field's result; 0 keeps the row, -1 cancel, -2 OK.
i16 ArcNextRow(const TArcDialogState& s, i16 row, TFieldResult r, bool clicked) {
    // The click that ended the field is looked up again to find its target. Waiting for the
    // release keeps the same press from acting on the next field as well.
    if (clicked) {
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        const i16 hit = ArcDialogMouse(s, mx, my);
        WaitMouseRelease();
        return hit == 0 ? row : hit;
    }
    switch (r) {
    // Stepping stays within rows 1 to 5; the extra row 6 is entered by a click on its box.
    case 2: case 5: case 6: return std::min<i16>(row + 1, 5);
    case 4: case 7: return std::max<i16>(row - 1, 1);
    case 3: return -1;
    case 8: return -2;
    default: return row;
    }
}

}  // namespace

// The sign of the height becomes the letter and the dialog works with its absolute value. With R
// 10 and H -4 the letter is 'J', H is 4 and W is 2 * sqrt(100 - 36) = 16.
void ArcDialogEnter(TArcDialogState& s, f32 radius, f32 height, f32 extra) {
    s.radius = radius;
    s.extra = extra;
    s.extraShown = extra >= 0;
    s.letter = height >= 0 ? 'N' : 'J';
    s.height = std::fabs(height);
    if (s.height > radius - kArcMargin) s.height = radius - kArcMargin;
    const f32 d = radius - s.height;
    s.width = 2.0f * std::sqrt(std::max(0.0f, radius * radius - d * d));
    s.mode = 1;
}

// All three cases use the right triangle of R, W/2 and R - H. R 10, H 4 and W 16 agree in each:
// mode 1 gives 2 * sqrt(100 - 36) = 16, mode 2 gives 10 - sqrt(100 - 64) = 4, mode 3 gives (16 +
// 64) / 8 = 10. Modes 1 and 2 may also raise a given R that is too small for the other value, and
// the max with 0 keeps rounding from putting a negative number under the root.
void UpdateArcValues(TArcDialogState& s) {
    switch (s.mode) {
    case 1: {
        if (s.height + kArcMargin > s.radius) s.radius = s.height + kArcMargin;
        const f32 d = s.radius - s.height;
        s.width = 2.0f * std::sqrt(std::max(0.0f, s.radius * s.radius - d * d));
        break;
    }
    case 2: {
        const f32 half = s.width / 2.0f;
        if (s.radius < half + kArcMargin) s.radius = half + kArcMargin;
        s.height = s.radius - std::sqrt(std::max(0.0f, s.radius * s.radius - half * half));
        break;
    }
    default: {
        // A segment of no height has no radius: the height keeps the margin.
        if (s.height < kArcMargin) s.height = kArcMargin;
        const f32 half = s.width / 2.0f;
        s.radius = (s.height * s.height + half * half) / (2.0f * s.height);
        break;
    }
    }
}

i16 ArcDialogMouse(const TArcDialogState& s, i16 x, i16 y) {
    if (PointInRect(s.cancel, x, y)) return -1;
    if (PointInRect(s.ok, x, y)) return -2;
    // A value box is 8 characters wide and 16 pixels high; its right and lower edges are excluded,
    // so neighbouring rows never share a pixel.
    for (i16 row = 1; row <= ArcRowCount(s); ++row) {
        const i32 top = 16 * ArcScreenRow(s, row), left = 8 * s.valueColumn;
        if (x >= left && x < left + 8 * 8 && y >= top && y < top + 16) return row;
    }
    return 0;
}

bool ArcDialog(f32& radius, f32& height, f32& extra) {
    TArcDialogState s;
    ArcDialogEnter(s, radius, height, extra);
    const i16 rows = i16((s.extraShown ? 14 : 13));
    s.window.right = ScreenWidth;
    s.window.left = i16(ScreenWidth - kArcWindowWidth);
    s.window.top = 0;
    // With firstRow 10 the bottom is 264 for five rows and 280 with the extra row, 24 pixels below
    // the last row's box.
    s.window.bottom = i16(16 * (s.firstRow + rows - 7) + 8);
    s.window.rows = RowsForHeight(s.window.bottom - s.window.top + 1);
    s.labelColumn = i16(s.window.left / 8 + 3);
    s.valueColumn = i16(s.labelColumn + 21);
    s.cancel = ButtonRec(1, s.window.right - 26, s.window.top + 4, s.window.right - 3, s.window.top + 26);
    s.ok = ButtonRec(1, s.window.right - 54, s.window.top + 4, s.window.right - 29, s.window.top + 26);
    HideMouseCursor();
    DimBackground(80);
    OpenScreenWindow(s.window);
    ArcDrawDialog(s);
    // The state must satisfy the mode's limits before the first field opens, so the values are
    // derived and drawn once more.
    UpdateArcValues(s);
    ArcDrawValues(s);
    i16 row = 1, direction = 1;
    i16 outcome = 0;  // -1 cancel, -2 OK
    while (outcome == 0) {
        if (!ActiveBackend()) {
            outcome = -1;
            break;
        }
        TFieldResult r = 0;
        bool clicked = false;
        const i16 screenRow = ArcScreenRow(s, row);
        // The derived row can't be edited and is passed over in the direction of travel: in mode
        // 1, going down from row 3 leads to 5 and going up from 5 leads to 3. A click on it moves
        // on in the same way.
        if ((row == 2 && s.mode == 3) || (row == 3 && s.mode == 2) || (row == 4 && s.mode == 1)) {
            row = i16(std::clamp<i16>(i16(row + direction), 1, 5));
            continue;
        }
        switch (row) {
        case 1: {
            TPopupList list;
            list.Column = s.valueColumn;
            list.Row = screenRow;
            list.Width = 8;
            list.Selected = s.mode;
            for (int k = 0; k < 3; ++k) list.Entries[std::size_t(k)] = kArcModeTexts[k];
            RunPopupList(list, true);
            if (list.Result == 1) {
                s.mode = list.Selected;
                UpdateArcValues(s);
                ArcDrawValues(s);
                // After a new mode, editing goes on at its first given value: H in mode 3,
                // otherwise R.
                row = s.mode == 3 ? 3 : 2;
                direction = 1;
                continue;
            }
            r = list.Result;
            // A click elsewhere ends the list with 2, as Enter does.
            clicked = list.Result == 2 && ArcDialogMouse(s, MouseX, MouseY) != 0;
            break;
        }
        case 2: case 3: case 4: {
            // The derived row was skipped above, so v refers to one of the two given values.
            f32& v = row == 2 ? s.radius : row == 3 ? s.height : s.width;
            const f32 before = v;
            InputRealField(v, s.valueColumn, screenRow, kArcValueMax, 0, 3, r);
            // A cancelled field may have changed v, so the old value returns before the derived
            // one is computed.
            if (r == 3) v = before;
            clicked = r == 2 && TextFieldEndedByClick;
            UpdateArcValues(s);
            ArcDrawValues(s);
            break;
        }
        case 5: {
            TChoiceOptions options;
            options[0] = TChoiceOption{'J', YesNoText('J')};
            options[1] = TChoiceOption{'N', YesNoText('N')};
            const char before = s.letter;
            EditChoiceField(s.letter, options, s.valueColumn, screenRow, r);
            // Only 'J' and 'N' are valid, as the picture and the sign of the returned height
            // depend on the letter.
            if (s.letter != 'J' && s.letter != 'N') s.letter = before;
            if (s.letter != before) ArcDrawPicture(s);
            clicked = r == 2 && TextFieldEndedByClick;
            ArcDrawValues(s);
            break;
        }
        default: {
            if (!s.extraShown) {
                row = 5;
                continue;
            }
            const f32 before = s.extra;
            InputRealField(s.extra, s.valueColumn, screenRow, kArcValueMax, 0, 3, r);
            if (r == 3) s.extra = before;
            clicked = r == 2 && TextFieldEndedByClick;
            ArcDrawValues(s);
            break;
        }
        }
        const i16 next = ArcNextRow(s, row, r, clicked);
        if (next < 0) outcome = next;
        else {
            direction = next < row ? -1 : 1;
            row = next;
        }
    }
    // The window is closed before the dimmed background is restored, the reverse of the opening
    // order.
    CloseScreenWindow(s.window);
    RestoreBackground();
    if (outcome != -2) return false;
    radius = s.radius;
    // The sign carries the letter back to the caller, matching the way ArcDialogEnter read it.
    height = s.letter == 'J' ? -s.height : s.height;
    if (s.extraShown) extra = s.extra;
    return true;
}

}  // namespace quor

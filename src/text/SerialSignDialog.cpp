// The settings window of a serial-sign job: 28 rows at the top left corner
// over the dimmed screen, the grid capacity on its bottom line.
#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/FontChooserDialog.h"
#include "fonts/TextOptionDialog.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "text/SerialSignMenu.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kMsgSerialWinInvalid = 1610, kMsgSerialWinAlignTitle = 1199;
// Widths in character cells. The input fields and formatted numbers take kSerialWinValueWidth - 2
// = 8 cells, while Value fills all 10.
constexpr i32 kSerialWinLabelWidth = 29, kSerialWinValueWidth = 10;
// The chooser rows: F3 or a left click on the row opens the chooser.
constexpr int kSerialChooserRows[] = {11, 15, 17, 18, 21, 28};
// Rows and their label texts; 0 for the separators the cursor passes.
constexpr i16 kSerialWinLabels[kSerialWinLastRow + 1] = {
    0,    0,    1177, 1178, 1179, 1180, 0,    1181, 1182, 1183, 1184, 1185, 0,    1186, 1187,
    3524, 0,    1188, 1189, 0,    1190, 1191, 1192, 1193, 1194, 1195, 1196, 1197, 1198};
// First and last row of each framed group. A group runs on through the separator below it, so
// frames meet without overlapping: with the window at the top of the screen, the first ends at y =
// 16 * 6 + 13 = 109 and the second starts at 16 * 7 - 2 = 110.
constexpr int kSerialGroups[5][2] = {{2, 6}, {7, 12}, {13, 16}, {17, 19}, {20, 29}};

bool SerialWinChooser(int row) { return std::find(std::begin(kSerialChooserRows), std::end(kSerialChooserRows), row) != std::end(kSerialChooserRows); }

std::string SerialWinText(i16 n, int length) { return MessageText(n, i16(-length)); }

// The bare font name for the value cells, padded to at least 8 characters. The folder part goes
// first, because the name is then cut at its first dot and a dot in a folder name would cut it too
// early: "a.b/x.fnt" gives "x".
std::string SerialWinFont(const TTextLine& line) {
    std::string name = TextLineFontName(line);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    name.resize(std::max<std::size_t>(name.size(), 8), ' ');
    return name;
}

// The open window and the working copy of the job. Rows are addressed by one number throughout: it
// indexes kSerialWinLabels, selects the case in ValueText, Ink, Choose and Edit, and gives the
// screen line through Row. A new or moved row must change in all of these, and in kSerialGroups
// and, if it has a chooser, kSerialChooserRows. Edits go straight into p, so cancelling relies on
// the caller's record staying untouched until the end.
struct SerialWindow {
    TScreenWindow win;
    TButtonRec ok{}, cancel{};
    TSerialSignParams p{};
    int row = 2;

    // Window-relative cell to screen cell; a cell is 8 pixels wide and 16 high.
    i32 Col(i32 c) const { return win.left / 8 + c; }
    i32 Row(int r) const { return win.top / 16 + r; }

    std::string ValueText(int r) const {
        const TTextLine& l = p.line;
        auto real = [](f32 v, int decimals) { return FormatReal(kSerialWinValueWidth - 2, i16(decimals), v); };
        switch (r) {
        case 2: return real(p.width, 3);
        case 3: return real(p.height, 3);
        case 4: return real(p.distanceX, 3);
        case 5: return real(p.distanceY, 3);
        case 7: return real(p.marginLeft, 2);
        case 8: return real(p.marginBottom, 2);
        case 9: return real(p.marginRight, 2);
        case 10: return real(p.marginTop, 2);
        case 11: return IntToText(l.alignment, kSerialWinValueWidth - 2);
        case 13: return IntToText(p.signCount, kSerialWinValueWidth - 2);
        case 14: return IntToText(p.linesPerSign, kSerialWinValueWidth - 2);
        // Short forms of the choosers' entries that fit the value cells.
        case 15: return SerialWinText(p.fillDirection == 1 ? 4710 : 4709, kSerialWinValueWidth);
        // The clamp keeps a border kind outside 0..3 from reading past the table.
        case 17: {
            static constexpr i16 kKinds[4] = {1172, 1173, 4711, 4712};
            return SerialWinText(kKinds[std::clamp<int>(p.borderKind, 0, 3)], kSerialWinValueWidth);
        }
        case 18: return IntToText(p.borderLayer, kSerialWinValueWidth - 2);
        // Only 'G' reads as no; any other case mode shows as yes. The edit of row 20 uses the same
        // mapping.
        case 20: return YesNoText(l.caseMode == 'G' ? 'N' : 'J');
        case 21: return SerialWinFont(l);
        case 22: return real(l.height, 3);
        case 23: return real(l.widthFactor, 3);
        case 24: return real(l.lineWidth, 3);
        case 25: return real(l.slant, 2);
        case 26: return real(l.spacing, 2);
        case 27: return real(l.lineGap, 2);
        case 28: return IntToText(i16(l.layer), kSerialWinValueWidth - 2);
        default: return std::string();
        }
    }
    // The ink of a row's value: the border layer in its layer's colour
    // (grey without a border), the width field not in force greyed.
    i16 Ink(int r) const {
        if (r == 18) return p.borderKind != kSerialBorderNone ? i16(LayerColor(p.borderLayer)) : kGrey;
        if (r == 23) return p.line.widthMode == 'B' ? kGrey : kBlack;
        if (r == 24) return p.line.widthMode == 'B' ? kBlack : kGrey;
        return kBlack;
    }
    // Padding or cutting to exactly 10 cells makes a short value wipe out a longer one drawn
    // before it.
    void Value(int r) {
        if (kSerialWinLabels[r] == 0) return;
        std::string text = ValueText(r);
        text.resize(kSerialWinValueWidth, ' ');
        CellText(Col(kSerialWinValueColumn), Row(r), text, kWhite, Ink(r), false);
    }
    // Recomputed from the working copy at each call; the padding to 40 cells erases leftover
    // digits when the number gets shorter.
    void Capacity() {
        const TSerialGrid g = SerialSignGrid(p, LayoutLimits);
        std::string text = SerialWinText(kMsgSerialCapacity, 30) + " " + std::to_string(g.columns * g.rows);
        text.resize(40, ' ');
        CellTextPlain(Col(1), Row(kSerialWinCapacityRow), text, kFace, kBlack);
    }
    // Opens the window and paints it. Each call needs a CloseScreenWindow before the next one; to
    // refresh a window that is still open, call Paint alone.
    void Draw() {
        HideMouseCursor();
        OpenScreenWindow(win);
        Paint();
    }
    // The window's face and rows (after a chooser closed over it).
    void Paint() {
        HideMouseCursor();
        // The mouse loop tests clicks against cancel and ok, and this call is the one place they
        // are handed out to be set, so painting has to come before the first hit test.
        DrawDialogFrame(win, SerialWinText(kMsgSerialDialogTitle, 30), false, cancel, ok);
        SetDrawColor(kGrey);
        SetLineStyle(0, 0xFFFF, 1);
        for (const auto& g : kSerialGroups)
            GdiFrameRect(win.left + 6, 16 * Row(g[0]) - 2, win.right - 6, 16 * Row(g[1]) + 13);
        CopyPenMode();
        for (int r = 2; r <= kSerialWinLastRow; ++r) {
            if (kSerialWinLabels[r] == 0) continue;
            CellTextPlain(Col(1), Row(r), SerialWinText(kSerialWinLabels[r], kSerialWinLabelWidth), kFace, kBlack);
            Value(r);
        }
        Capacity();
        ShowArrowCursor();
    }
    // Warns only: the value that made the block too high stays in the record.
    void CheckBlock() const {
        if (!SerialBlockFits(p)) ShowError(SerialWinText(kMsgSerialBlockTooHigh, 39));
    }
    // A real field with its limits; the value only when the field was not
    // left with Esc.
    TFieldResult Real(f32& field, f32 lo, f32 hi, int decimals) {
        // Result 3 leaves the field as it was. Otherwise the clamp applies even if nothing was
        // typed, so passing over a width of 0.05 with the limit 0.1 raises it to 0.1. The finite
        // test is needed because clamping a NaN returns the NaN.
        TFieldResult r = 0;
        f32 v = field;
        InputRealFieldWidth(v, i16(Col(kSerialWinValueColumn)), i16(Row(row)), hi, lo, kSerialWinValueWidth - 2,
                            i16(decimals), r);
        if (r != 3 && std::isfinite(v)) field = std::clamp(v, lo, hi);
        return r;
    }
    // The value is clamped before the input so that the field opens within its limits; after
    // result 3 the stored number stays unclamped.
    TFieldResult Integer(i16& field, i32 lo, i32 hi) {
        TFieldResult r = 0;
        i16 v = std::clamp<i16>(field, i16(lo), i16(hi));
        InputIntField(v, i16(hi), i16(lo), kSerialWinValueWidth - 2, i16(Col(kSerialWinValueColumn)), i16(Row(row)),
                      r);
        if (r != 3) field = std::clamp<i16>(v, i16(lo), i16(hi));
        return r;
    }
    // The layer rows: PgDn lowers and PgUp raises the number by one and
    // the cursor stays on the row.
    TFieldResult Layer(i16& field) {
        // Integer stores the typed number first, then the page key steps it: 5 typed and PgDn
        // gives 4. The result is then set to 0, since the main loop would otherwise take 6 and 7
        // as moves to the next or previous row.
        TFieldResult r = Integer(field, 0, LayerCount);
        if (r == 6 && field > 0) --field;
        if (r == 7 && field < LayerCount) ++field;
        if (r == 6 || r == 7) r = 0;
        return r;
    }
    // Opens the chooser of a chooser row; false when a layer picker was
    // cancelled (the dialog ends with the record restored).
    bool Choose(int r) {
        TTextLine& l = p.line;
        switch (r) {
        case 11: {
            u8 code = l.alignment;
            ChooseAlignmentAtCursor(SerialWinText(kMsgSerialWinAlignTitle, 39), code);
            l.alignment = code;
            break;
        }
        case 15: ChooseFillDirection(p); break;
        case 17: PickSignBorderKind(p); break;
        case 18:
        case 28: {
            // Clamped before the picker, so it starts on a valid layer, and again after it, before
            // the number is stored.
            i16 pick = std::clamp<i16>(r == 18 ? p.borderLayer : i16(l.layer), 0, i16(LayerCount));
            if (!PickLayer(pick)) return false;
            pick = std::clamp<i16>(pick, 0, i16(LayerCount));
            if (r == 18) p.borderLayer = pick;
            else l.layer = u16(pick);
            break;
        }
        case 21: {
            std::string font = TextLineFontName(l);
            ChooseFont(font, "ABC 123");
            // An empty name keeps the old font; a longer one is cut to 12 characters.
            if (!font.empty()) l.font = std::string_view(font).substr(0, 12);
            break;
        }
        default: break;
        }
        return true;
    }
    // Runs the input field of the current row and returns the code that ended it, which the main
    // loop turns into a move, a chooser or the end. Rows 18 and 28 are typed as numbers here
    // although they also have a chooser.
    TFieldResult Edit() {
        TTextLine& l = p.line;
        TFieldResult r = 0;
        switch (row) {
        case 2: {
            f32 v = p.width;
            r = Real(v, 0.1f, 1000, 3);
            p.width = v;
            break;
        }
        case 3: {
            f32 v = p.height;
            r = Real(v, 0.1f, 1000, 3);
            p.height = v;
            break;
        }
        case 4: {
            f32 v = p.distanceX;
            r = Real(v, 0, 1000, 3);
            p.distanceX = v;
            break;
        }
        case 5: {
            f32 v = p.distanceY;
            r = Real(v, 0, 1000, 3);
            p.distanceY = v;
            break;
        }
        case 7: {
            f32 v = p.marginLeft;
            r = Real(v, 0, 49.99f, 2);
            p.marginLeft = v;
            break;
        }
        case 8: {
            f32 v = p.marginBottom;
            r = Real(v, 0, 49.99f, 2);
            p.marginBottom = v;
            break;
        }
        case 9: {
            f32 v = p.marginRight;
            r = Real(v, 0, 49.99f, 2);
            p.marginRight = v;
            break;
        }
        case 10: {
            f32 v = p.marginTop;
            r = Real(v, 0, 49.99f, 2);
            p.marginTop = v;
            break;
        }
        case 13: {
            i16 v = p.signCount;
            r = Integer(v, 1, kSerialMaxSigns);
            p.signCount = v;
            break;
        }
        case 14: {
            const i16 old = p.linesPerSign;
            i16 v = old;
            r = Integer(v, 1, kSerialSlots);
            p.linesPerSign = v;
            // Checked on a real change only, so that merely passing the row does not repeat the
            // warning.
            if (v != old) CheckBlock();
            break;
        }
        case 18: {
            i16 v = p.borderLayer;
            r = Layer(v);
            p.borderLayer = v;
            break;
        }
        case 20: {
            char answer = l.caseMode == 'G' ? 'N' : 'J';
            EditLetterField(answer, "JYN", i16(Col(kSerialWinValueColumn)), i16(Row(row)), r);
            // 'J' and 'Y' both give 'K'.
            l.caseMode = answer == 'N' ? 'G' : 'K';
            break;
        }
        case 22: {
            const f32 old = l.height;
            f32 v = old;
            r = Real(v, 0.1f, 100, 3);
            l.height = v;
            if (v != old) CheckBlock();
            break;
        }
        case 23: {
            f32 v = l.widthFactor;
            r = Real(v, -10, 10, 3);
            // Comparing with the old value lets the cursor pass a factor of 0, which is what row
            // 24 leaves here, without a message. A new value such as 0.005 is refused and the old
            // one stays; 0.8 is stored, clears the line width and sets mode 'V'.
            if (v != l.widthFactor) {
                // Width factor and line width exclude each other.
                if (std::fabs(v) < 0.01f) {
                    ShowInfo(SerialWinText(kMsgSerialWinInvalid, 39));
                } else {
                    l.widthFactor = v;
                    l.lineWidth = 0;
                    l.widthMode = 'V';
                }
            }
            // The other width row is redrawn because both its number and its ink may have changed.
            Value(24);
            break;
        }
        case 24: {
            f32 v = l.lineWidth;
            r = Real(v, -999, 999, 3);
            if (v != l.lineWidth) {
                // The mirror of row 23: a change to less than 0.1 in size is refused, negative
                // widths below that are accepted, and the factor is cleared with mode 'B'. A line
                // that is too wide is reported but kept.
                if (std::fabs(v) < 0.1f) {
                    ShowInfo(SerialWinText(kMsgSerialWinInvalid, 39));
                } else {
                    l.lineWidth = v;
                    l.widthFactor = 0;
                    l.widthMode = 'B';
                    if (!SerialLineWidthFits(p)) ShowError(SerialWinText(kMsgSerialLineTooWide, 39));
                }
            }
            Value(23);
            break;
        }
        case 25: {
            f32 v = l.slant;
            r = Real(v, -45, 45, 2);
            l.slant = v;
            break;
        }
        case 26: {
            f32 v = l.spacing;
            r = Real(v, 0, 10, 2);
            l.spacing = v;
            break;
        }
        case 27: {
            f32 v = l.lineGap;
            r = Real(v, 0, 100, 2);
            l.lineGap = v;
            break;
        }
        case 28: {
            // Compared as int before the narrowing cast, so a layer number that is too large
            // becomes LayerCount.
            i16 layer = i16(std::min<int>(l.layer, LayerCount));
            r = Layer(layer);
            l.layer = u16(layer);
            break;
        }
        default: {
            // A chooser row: its value in a one-cell field.
            char none = ' ';
            // No letter is allowed and the character is dropped; the field serves to wait for the
            // key or click that ends it.
            EditLetterField(none, "", i16(Col(kSerialWinValueColumn)), i16(Row(row)), r);
            break;
        }
        }
        // Puts the formatted value back over the input field, which for a chooser row held just a
        // blank.
        Value(row);
        Value(18);
        Capacity();
        return r;
    }
    // Skips separators and stops at the last row: 5 goes to 7, 28 stays 28. The range test must
    // come before the table lookup, as r may already be one past the end.
    int Next(int r) const {
        do ++r;
        while (r < kSerialWinLastRow && kSerialWinLabels[r] == 0);
        return std::min(r, kSerialWinLastRow);
    }
    // The reverse of Next, stopping at row 2: 7 goes to 5.
    int Previous(int r) const {
        do --r;
        while (r > 2 && kSerialWinLabels[r] == 0);
        return std::max(r, 2);
    }
    // The row under a point, or 0.
    int RowAt(i32 mx, i32 my) const {
        if (mx <= win.left || mx >= win.right) return 0;
        // With the window at the top, y = 40 gives 40 / 16 = row 2. Separators and the lines
        // outside the rows give 0, which the caller reads as no row.
        const int r = my / 16 - win.top / 16;
        return r >= 2 && r <= kSerialWinLastRow && kSerialWinLabels[r] != 0 ? r : 0;
    }
};

}  // namespace

// Edits a copy of p and writes it back only when the dialog is accepted; on cancel p is unchanged
// and the result is false. In the loop, end is 0 while running, 1 for accept and 2 for cancel.
bool SerialSignDialog(TSerialSignParams& p) {
    SerialWindow w;
    w.p = p;
    w.p.borderLayer = std::clamp<i16>(i16(w.p.borderLayer), 0, i16(LayerCount));
    w.win.left = 0;
    w.win.top = 0;
    w.win.right = kSerialDialogWidth - 1;
    w.win.bottom = kSerialDialogHeight - 1;
    // Pixel height to text rows, rounded up: 460 would give 475 / 16 = 29.
    w.win.rows = i16((kSerialDialogHeight + 15) / 16);
    w.win.rowSized = 1;
    HideMouseCursor();
    // The screen is dimmed before the window opens and restored after it closes; the two pairs
    // must stay nested in this order.
    DimBackground(80);
    w.Draw();
    // Without this, the click that opened the dialog could end the first field at once.
    WaitMouseRelease();
    // Without a backend the loop is skipped and the dialog ends as cancelled.
    int end = ActiveBackend() ? 0 : 2;
    while (end == 0) {
        // Cleared before each field, since a flag left from an earlier click would make the next
        // key count as a click.
        TextFieldEndedByClick = false;
        TFieldResult r = w.Edit();
        // The window is closed and drawn anew. The key that ended the field is dropped, but the
        // value Edit stored stays.
        if (RedrawRequest != 0) {
            RedrawRequest = 0;
            CloseScreenWindow(w.win);
            w.Draw();
            continue;
        }
        if (r == 10 && SerialWinChooser(w.row)) {
            if (!w.Choose(w.row)) end = 2;
            else w.Paint();
            continue;
        }
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        MouseButtonState();
        const bool leftClick = TextFieldEndedByClick || (r == 2 && ButtonCode == 2);
        if (leftClick) {
            // Edit has already stored the field's value, so OK includes a number still being typed
            // when the button was clicked.
            if (PointInRect(w.ok, mx, my)) {
                end = 1;
                break;
            }
            if (PointInRect(w.cancel, mx, my)) {
                end = 2;
                break;
            }
            if (const int at = w.RowAt(mx, my)) {
                w.row = at;
                // A click on the label only moves the cursor; from the value column rightwards it
                // opens the chooser too.
                if (SerialWinChooser(at) && mx >= 8 * w.Col(kSerialWinValueColumn)) {
                    // The button must be up before the chooser starts, or the same click could act
                    // inside it.
                    WaitMouseRelease();
                    if (!w.Choose(at)) end = 2;
                    else w.Paint();
                }
                WaitMouseRelease();
                continue;
            }
            // Elsewhere in the window: the cursor stays on its row.
            WaitMouseRelease();
            continue;
        }
        // Esc and a right click both arrive as result 3 and are told apart by the button code. By
        // then the number fields have already kept their old value, so a right click moves on
        // without taking what was typed.
        if (r == 3 && (ButtonCode == 4 || ButtonCode == 6)) {
            WaitMouseRelease();
            r = 2;  // a right click goes on like Enter
        } else if (r == 3) {
            end = 2;  // Esc
            break;
        }
        // Accepts the dialog from any row, while Enter does so only on the last one.
        if (r == 8) {
            end = 1;
            break;
        }
        switch (r) {
        case 2:
            if (w.row == kSerialWinLastRow) end = 1;
            else w.row = w.Next(w.row);
            break;
        case 5:
        case 6: w.row = w.Next(w.row); break;
        case 4:
        case 7: w.row = w.Previous(w.row); break;
        default: break;
        }
    }
    HideMouseCursor();
    CloseScreenWindow(w.win);
    RestoreBackground();
    WaitMouseRelease();
    if (end != 1) return false;
    p = w.p;
    p.borderLayer = std::clamp<i16>(i16(p.borderLayer), 0, i16(LayerCount));
    // Called once the window is gone and the background is back, so the preview is not covered or
    // wiped by the restore.
    PreviewSerialSignGrid(p);
    return true;
}

}  // namespace quor

/*
 * Runs two modal dialogs for sign layouts, one for a sign of separate lines and one for a table
 * sign of columns and rows. Each works on its own copy of the settings but changes the shared cell
 * table directly, so the preview follows every accepted entry. The loops repeat one pattern: Edit
 * runs the current field and returns a key code, SignEndCode looks for an end, then Click or Step
 * picks the next field. Settings are written and texts laid out only after OK, behind an undo
 * save. On Cancel the line table is put back from a copy, while the column table keeps its edits.
 */
#include "text/SignDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "drawing/FontChooserDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "fonts/TextStore.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "text/SignPreviewPanel.h"
#include "text/SignSets.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// Some of these numbers start a run and are used with an offset: the line heads are 3821 to 3824,
// the column heads 3834 to 3837, the header and footer labels 3843 to 3846 and the alignment names
// 653 to 655. Moving one of them moves its whole run.
constexpr i16 kMsgSignTitleS = 3810, kMsgSignTitleK = 3838, kMsgSignWidth = 3825, kMsgSignHeight = 3826,
              kMsgSignFont = 3827, kMsgSignLines = 3828, kMsgSignShare = 3829, kMsgSignAlignment = 3830,
              kMsgSignLineHeads = 3821, kMsgSignColumnHeads = 3834, kMsgSignColumns = 3839, kMsgSignRows = 3840,
              kMsgSignLineHeight = 3841, kMsgSignShareK = 3842, kMsgSignHeader = 3843, kMsgSignFree = 3847,
              kMsgSignFixed = 3848, kMsgSignAlignLeft = 653, kMsgSignGoOn = 1019;
constexpr i32 kSignCells = 8;          // width of a number field
constexpr i32 kSignValueColumn = 22;   // value fields, characters from the window's left
constexpr i32 kSignVisibleLines = 10, kSignVisibleColumns = 5;
// The order matches messages 653 to 655, because ChooseSignLetter takes the letter by the number
// of the chosen list entry.
constexpr char kSignLetters[3] = {'L', 'Z', 'R'};

std::string SignMsg(i16 n, int length = 29) { return MessageText(n, i16(-length)); }

// Differences up to 0.001 count as no edit. A stored 12.3456 that comes back from its field as
// 12.346 therefore starts no redistribution.
bool SignChanged(f32 a, f32 b) { return std::fabs(a - b) > 0.001f; }

// The frame both dialogs share: the window at the right screen edge below
// the top of the view, its caption with OK and Abbruch, and cell helpers.
struct SignDialogFrame {
    TScreenWindow win;
    TButtonRec ok{}, cancel{}, repair{};

    void Open() {
        // The corner is rounded to 8 pixels across and 16 down, which lets Col and Row divide
        // without a remainder. A different corner rule would shift the text cells against the
        // window's frame.
        i32 left = 0, top = 0;
        SignDialogCorner(left, top);
        win.left = i16(left);
        win.right = i16(win.left + kSignDialogWidth - 1);
        win.top = i16(top);
        win.bottom = i16(win.top + kSignDialogHeight - 1);
        win.rows = i16(kSignDialogHeight / 16 + 2);
        win.rowSized = 1;
        HideMouseCursor();
        OpenScreenWindow(win);
    }
    i32 Col(i32 c) const { return win.left / 8 + c; }
    i32 Row(i32 r) const { return win.top / 16 + r; }
    // SignEndCode tests clicks against ok and cancel, which start out empty and are handed to the
    // placing calls here. Face therefore has to run before the first click is judged; the loops do
    // so by painting before the first Edit.
    void Face(const std::string& caption) {
        DrawStyledButton(win.left, win.top, win.right, 3, "", win.bottom);
        DrawCaptionBar(win.left, win.top, win.right - 52, caption, 1, win.top + 25);
        PlaceCancelButton(win.right - 26, win.top + 4, cancel);
        PlaceOkButton(win.right - 48, win.top + 4, ok);
    }
    void Label(i32 row, i16 msg) { CellTextPlain(Col(1), Row(row), SignMsg(msg, 20), kFace, kBlack); }
    void Value(i32 row, const std::string& text) { CellText(Col(kSignValueColumn), Row(row), text, kWhite, kBlack, false); }
    bool InCell(i32 mx, i32 my, i32 col, i32 row, i32 width) const {
        // Pixels become character cells of 8 by 16, and the right edge is exclusive. With the
        // window's left at 400, column 22 is screen cell 72, so a field of 8 cells takes the
        // pixels 576 to 639.
        const i32 cx = mx / 8, cy = my / 16;
        return cy == Row(row) && cx >= Col(col) && cx < Col(col) + width;
    }
    void Close() {
        HideMouseCursor();
        CloseScreenWindow(win);
    }
};

// The font field: the chooser, whose file name (without folder) is taken
// when it fits the record.
void ChooseSignFont(ShortString<40>& font) {
    std::string name = font.Str();
    ChooseFont(name, "");
    // An empty name leaves the font as it was.
    if (name.empty()) return;
    std::string bare;
    FileNamePart(name, 'N', bare);
    if (bare.empty()) bare = name;
    // A name of 40 characters or more is dropped rather than cut, since a shortened file name
    // would point to another font or to none.
    if (bare.size() < 40) font = bare;
}

std::string SignFontShown(const ShortString<40>& font) {
    std::string s = font.Str();
    // Only the part from the last dot on is removed. The result is then padded or cut to 13 cells,
    // so a short name wipes a longer one drawn before it, and the width equals the one Click
    // tests.
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.resize(dot);
    s.resize(13, ' ');
    return s;
}

// The alignment list: 653 'L', 654 'Z', 655 'R' below the field.
void ChooseSignLetter(char& letter, i32 x, i32 y) {
    TMenuList list;
    InitMenuList(list);
    list.X = i16(x);
    list.Y = i16(y);
    for (int k = 0; k < 3; ++k) {
        list.Captions[std::size_t(k)] = SignMsg(i16(kMsgSignAlignLeft + k), 20);
        list.States[std::size_t(k)] = 1;
    }
    RunMenuList(list);
    // Results are 1-based, so 2 gives 'Z'. Any result outside 1 to 3 leaves the letter unchanged.
    if (list.Result >= 1 && list.Result <= 3) letter = kSignLetters[list.Result - 1];
}

// A problem of a redistribution: the values stay as computed.
void SignProblem(bool problem) {
    if (!problem) return;
    // The answer is not used; the message only informs.
    bool answer = false;
    AskMessage(kMsgSignProblem, answer);
}

// Ends a dialog on OK (1), on Abbruch, Esc or the middle button (2); 0 goes
// on. A right click does not cancel.
int SignEndCode(const SignDialogFrame& f, TFieldResult code, i32 mx, i32 my) {
    // Code 3 ends the dialog only while bit 4 of ButtonCode is clear. With the right button it
    // falls through to 0, and SignDialogK uses that for its right clicks on the marks.
    if ((code == 3 && (ButtonCode & 4) == 0) || code == 9) return 2;
    // Code 2 stands for Enter or Tab as well as for a left click; ButtonCode 2 tells the click
    // apart. A click outside both buttons returns 0 and is left to Click.
    if (code == 2 && ButtonCode == 2) {
        if (PointInRect(f.ok, mx, my)) return 1;
        if (PointInRect(f.cancel, mx, my)) return 2;
    }
    return 0;
}

// ---- Single sign ------------------------------------------------------------------

enum : int { kSignFieldFont = 0, kSignFieldLines, kSignFieldShare, kSignFieldAlign, kSignFieldTable };

// State of the single-sign dialog. The settings in p are a private copy, while cells points to the
// shared table. Both line and first count from 0 over the whole table, with first as the top
// visible line; column is 0 for weight, 1 for height and 2 for gap.
struct SignDialogSState {
    SignDialogFrame frame;
    TSignSetParams p{};
    TSignLineTable* cells = nullptr;
    int field = kSignFieldLines, line = 0, column = 0, first = 0;

    // Rows of the window: 2 width ... 7 alignment, 9 heads, 10.. the table.
    static constexpr i32 kHeadRow = 9, kFirstRow = 10;
    // Entry 0 is the line number, so value column c stands at entry c + 1. Each value takes 8
    // cells, which ends the last one at column 32, left of the scroll strip at 35.
    static constexpr i32 kTableCols[4] = {1, 7, 16, 25};

    std::string Caption() const { return SignMsg(kMsgSignTitleS, 12) + "  [1/1]"; }
    f32 CellValue(int k, int c) const {
        const TSignLineCell& cell = (*cells)[std::size_t(k)];
        return c == 0 ? cell.weight : c == 1 ? cell.height : cell.gap;
    }
    // Draws visible row r, which shows line first + r. Rows past the last line are blanked over 33
    // cells, so lines removed by a smaller count vanish while the strip stays untouched.
    void DrawTableRow(int r) {
        const int k = first + r;
        const i32 row = frame.Row(kFirstRow + r);
        if (k >= p.lineCount) {
            CellTextPlain(frame.Col(1), row, std::string(33, ' '), kFace, kBlack);
            return;
        }
        CellTextPlain(frame.Col(kTableCols[0]), row, IntToText(k + 1, 5), kFace, kBlack);
        for (int c = 0; c < 3; ++c) {
            const TSignLineCell& cell = (*cells)[std::size_t(k)];
            // Only height and gap have a fixed flag; a weight is drawn in black whatever the flags
            // are.
            const bool fixed = (c == 1 && cell.heightFixed) || (c == 2 && cell.gapFixed);
            CellText(frame.Col(kTableCols[c + 1]), row, FormatReal(kSignCells, 3, CellValue(k, c)), kWhite,
                     fixed ? i16(12) : kBlack, false);
        }
    }
    void Draw() {
        frame.Face(Caption());
        // The rectangle is set anew on every Draw, and Click tests the mouse against it.
        frame.repair = ButtonRec(1, frame.win.right - 72, frame.win.top + 4, frame.win.right - 56, frame.win.top + 20);
        DrawIconButtonCentred("_REPARATUR", frame.repair, 0, false);
        frame.Label(2, kMsgSignWidth);
        frame.Value(2, FormatReal(kSignCells, 3, p.width));
        frame.Label(3, kMsgSignHeight);
        frame.Value(3, FormatReal(kSignCells, 3, p.height));
        frame.Label(4, kMsgSignFont);
        CellText(frame.Col(kSignValueColumn), frame.Row(4), SignFontShown(p.font), kWhite, kBlack, false);
        frame.Label(5, kMsgSignLines);
        frame.Value(5, LongToText(p.lineCount, kSignCells));
        frame.Label(6, kMsgSignShare);
        frame.Value(6, FormatReal(kSignCells, 3, p.textShare));
        frame.Label(7, kMsgSignAlignment);
        // Seven blanks push the letter into the last of the 8 cells, the same cell in which Edit
        // places its letter field.
        frame.Value(7, std::string(kSignCells - 1, ' ') + p.alignment);
        for (int c = 0; c < 4; ++c)
            CellTextPlain(frame.Col(kTableCols[c]), frame.Row(kHeadRow), SignMsg(i16(kMsgSignLineHeads + c), 8),
                          kFace, kBlack);
        for (int r = 0; r < kSignVisibleLines; ++r) DrawTableRow(r);
        DrawScrollStrip();
    }
    // The strip beside the table: its arrows scroll by one line, the track
    // above or below the knob by ten.
    static constexpr i32 kStripCol = 35;
    void DrawScrollStrip() {
        const i32 col = frame.Col(kStripCol);
        for (int r = 0; r < kSignVisibleLines; ++r)
            CellTextPlain(col, frame.Row(kFirstRow + r), " ", kGrey, kBlack);
        CellTextPlain(col, frame.Row(kFirstRow), "^", kWhite, kBlack);
        CellTextPlain(col, frame.Row(kFirstRow + kSignVisibleLines - 1), "v", kWhite, kBlack);
        // The lower bound of 1 avoids a division by zero when ten lines fill the table exactly,
        // and a negative span when there are fewer.
        const int span = std::max(1, i32(p.lineCount) - kSignVisibleLines);
        // Rows 0 and 9 hold the arrows, so the knob runs from 1 to 8. With 30 lines the span is
        // 20: first 10 gives 1 + 70 / 20 = 4, and the last position, first 20, gives 8.
        const int knob = 1 + (kSignVisibleLines - 3) * first / span;
        CellTextPlain(col, frame.Row(kFirstRow + knob), "#", kFace, kBlack);
    }
    // Returns true for a hit anywhere on the strip, even on the knob where nothing moves, so that
    // Click looks no further. The knob formula has to stay equal to the one in DrawScrollStrip, or
    // the paging areas would not match the picture.
    bool ScrollStripClick(i32 mx, i32 my) {
        const i32 cx = mx / 8, cy = my / 16 - frame.Row(kFirstRow);
        if (cx != frame.Col(kStripCol) || cy < 0 || cy >= kSignVisibleLines) return false;
        const int span = std::max(1, i32(p.lineCount) - kSignVisibleLines);
        const int knob = 1 + (kSignVisibleLines - 3) * first / span;
        if (cy == 0) Scroll(first - 1);
        else if (cy == kSignVisibleLines - 1) Scroll(first + 1);
        else if (cy < knob) Scroll(first - kSignVisibleLines);
        else if (cy > knob) Scroll(first + kSignVisibleLines);
        for (int r = 0; r < kSignVisibleLines; ++r) DrawTableRow(r);
        DrawScrollStrip();
        return true;
    }
    void Preview() { PreviewSignS(p, *cells); }
    // Keeps first inside the table and then pulls the selected line into the visible part. With 25
    // lines first ends at 15 at most. At least one line is required, as the upper bound for line
    // would otherwise fall below the lower one; SignDialogS and the count field see to that.
    void Scroll(int to) {
        first = std::clamp(to, 0, std::max(0, p.lineCount - kSignVisibleLines));
        line = std::clamp(line, first, std::min(first + kSignVisibleLines, i32(p.lineCount)) - 1);
    }
    void ShowLineText() {
        TTextLine l;
        // Stored lines count from 1 while line counts from 0. The count is checked first, so no
        // read is tried past the stored lines, and l is looked at only after a full record was
        // read.
        const bool stored = line < TextBlockHeader.lineCount &&
                            ReadStoredTextLine(kTextStoreName, line + 1, l) >= kTextLineSize;
        // A placeholder or a line not yet stored shows its label instead of a text.
        ShowPrompt(stored && !IsSignPlaceholder(l) ? l.text.Str() : SignLineLabel(line + 1));
    }

    // Runs the input of the current field once and returns its key code to the loop. A number is
    // taken over only when it changed and the code is not 3; the dependent cells are then
    // recalculated before Preview and Draw show them.
    TFieldResult Edit() {
        TFieldResult result = 0;
        const i16 vc = i16(frame.Col(kSignValueColumn));
        switch (field) {
        case kSignFieldFont: {
            // The font is not typed here. A dummy letter field on the last of the name's 13 cells
            // waits for a key, and its character is thrown away. Enter or Tab opens the chooser,
            // while a mouse click is left to Click.
            char none = ' ';
            EditLetterField(none, "", i16(vc + 12), i16(frame.Row(4)), result);
            if (result == 2 && ButtonCode != 2) {
                ChooseSignFont(p.font);
                Draw();
            }
            return result;
        }
        case kSignFieldLines: {
            i32 n = p.lineCount;
            InputLongField(n, kSignMaxLines, 1, vc, i16(frame.Row(5)), result);
            if (n != p.lineCount && result != 3) {
                // The new count has to be in p before SetLineCount, which gets p to fit the cells
                // to it. Scroll with the unchanged first then repairs the position: going from 25
                // lines to 8 with first 15 gives first 0 and a line of 7 at most.
                p.lineCount = n;
                SetLineCount(*cells, p);
                Scroll(first);
                Preview();
                Draw();
            }
            return result;
        }
        case kSignFieldShare: {
            f32 v = p.textShare;
            InputRealField3(v, vc, i16(frame.Row(6)), 99, 10, result);
            if (SignChanged(v, p.textShare) && result != 3) {
                p.textShare = v;
                SetLineShare(*cells, p);
                Preview();
                Draw();
            }
            return result;
        }
        case kSignFieldAlign: {
            char letter = p.alignment;
            EditLetterField(letter, "LZR", i16(vc + kSignCells - 1), i16(frame.Row(7)), result);
            if (letter != p.alignment) {
                p.alignment = letter;
                Preview();
                Draw();
            }
            return result;
        }
        default: break;
        }
        ShowLineText();
        const i16 col = i16(frame.Col(kTableCols[column + 1])), row = i16(frame.Row(kFirstRow + line - first));
        f32 v = CellValue(line, column);
        // Height and gap are limited to half of the sign's height. The added 0.001 leaves room for
        // a value that exceeds the half only by rounding.
        const f32 half = p.height / 2 + 0.001f;
        if (column == 0) InputRealField3(v, col, row, 20, 0.05f, result);
        else if (column == 1) InputRealField3(v, col, row, half, 0.1f, result);
        else InputRealField3(v, col, row, half, 0, result);
        if (result != 3 && SignChanged(v, CellValue(line, column))) {
            // The setters change the table even when they report a problem, so Preview and Draw
            // follow in either case.
            bool problem = false;
            if (column == 0) problem = SetLineWeight(*cells, p, line, v);
            else if (column == 1) problem = SetLineHeight(*cells, p, line, v);
            else problem = SetLineGap(*cells, p, line, v);
            SignProblem(problem);
            Preview();
            Draw();
        } else {
            // Without a change only this row is drawn again, which replaces the input field by the
            // stored value.
            DrawTableRow(line - first);
        }
        return result;
    }

    // Handles a left click. The strip, the repair button and the font act at once and return; a
    // hit on a number field only moves the selection, and the next Edit opens it.
    void Click(i32 mx, i32 my) {
        const i32 vc = kSignValueColumn;
        if (ScrollStripClick(mx, my)) return;
        if (PointInRect(frame.repair, mx, my)) {
            // On yes the cells are set up afresh from the settings, the same way as for an
            // outdated table at the start of the dialog.
            if (AskQuestion(SignMsg(kMsgSignRepairQuestion, 39) + "\r\n" + SignMsg(kMsgSignGoOn, 39))) {
                InitLineCells(*cells, p);
                Preview();
            }
            Draw();
            return;
        }
        if (frame.InCell(mx, my, vc, 4, 13)) {
            field = kSignFieldFont;
            ChooseSignFont(p.font);
            Draw();
            return;
        }
        if (frame.InCell(mx, my, vc, 5, kSignCells)) field = kSignFieldLines;
        if (frame.InCell(mx, my, vc, 6, kSignCells)) field = kSignFieldShare;
        if (frame.InCell(mx, my, vc, 7, kSignCells)) {
            field = kSignFieldAlign;
            const char old = p.alignment;
            // The list opens one row below the field; cells are turned back into pixels by 8 and
            // 16.
            ChooseSignLetter(p.alignment, 8 * frame.Col(vc), 16 * frame.Row(8));
            if (old != p.alignment) Preview();
            Draw();
        }
        // The loop stops at the last line, so a click on a blanked row selects nothing.
        for (int r = 0; r < kSignVisibleLines && first + r < p.lineCount; ++r)
            for (int c = 0; c < 3; ++c)
                if (frame.InCell(mx, my, kTableCols[c + 1], kFirstRow + r, kSignCells)) {
                    field = kSignFieldTable;
                    line = first + r;
                    column = c;
                }
    }

    // Moves the selection by key code. Code 2 walks through the three values of a line and on to
    // the next line, code 5 goes down within the same column, code 4 goes up, and 6 and 7 turn
    // pages. On the last line codes 2 and 5 stay there.
    void Step(TFieldResult code) {
        const int n = p.lineCount;
        auto toTable = [&] {
            field = kSignFieldTable;
            line = first;
            column = 0;
        };
        switch (code) {
        case 2:
        case 5:
            if (field < kSignFieldAlign) ++field;
            else if (field == kSignFieldAlign) toTable();
            else if (column < 2 && code == 2) ++column;
            else if (line + 1 < n) {
                if (code == 2) column = 0;
                ++line;
                if (line >= first + kSignVisibleLines) Scroll(first + 1);
            }
            break;
        case 4:
            if (field == kSignFieldTable) {
                if (line > 0) {
                    --line;
                    if (line < first) Scroll(first - 1);
                } else {
                    field = kSignFieldAlign;
                }
            } else if (field > kSignFieldFont) {
                --field;
            }
            break;
        case 6:
            Scroll(first + kSignVisibleLines);
            if (field == kSignFieldTable) line = std::clamp(line + kSignVisibleLines, first, n - 1);
            break;
        case 7:
            Scroll(first - kSignVisibleLines);
            if (field == kSignFieldTable) line = std::clamp(line - kSignVisibleLines, first, n - 1);
            break;
        default: break;
        }
        if (field == kSignFieldTable) line = std::clamp(line, 0, std::max(n - 1, 0));
        // Any branch may have changed first, so the rows and the knob are drawn again after each
        // step.
        for (int r = 0; r < kSignVisibleLines; ++r) DrawTableRow(r);
        DrawScrollStrip();
    }
};

// ---- Table sign ---------------------------------------------------------------------

enum : int {
    // The order is part of the layout. Click and Edit calculate a field's window row from its
    // distance to an earlier field, and Draw derives the header and footer labels the same way.
    // Header height is number 5, which gives 7 + 5 - 3 = row 9.
    kSignFieldKFont = 0,
    kSignFieldColumns,
    kSignFieldRows,
    kSignFieldLineHeight,
    kSignFieldShareK,
    kSignFieldHeaderHeight,
    kSignFieldHeaderGap,
    kSignFieldFooterGap,
    kSignFieldFooterHeight,
    kSignFieldColumnTable
};

// State of the table-sign dialog. The line height h and the line gap g hang together with the text
// share in p: a new share recalculates h and g, while a new height or gap recalculates the share.
// columnNo and first count from 0; part is 0 for width, 1 for gap and 2 for alignment.
struct SignDialogKState {
    SignDialogFrame frame;
    TSignSetParams p{};
    TSignColumnTable* cells = nullptr;
    f32 h = 0, g = 0;
    int field = kSignFieldColumns, columnNo = 0, part = 0, first = 0;

    // Rows: 2 width, 3 height, 4 font, 5.. the eight fields, 14 heads, 15.. the columns.
    static constexpr i32 kHeadRow = 14, kFirstRow = 15;
    // Width and gap take 8 cells each and are followed by a cell for the fixed mark, at columns 15
    // and 26. The alignment at 29 is a single cell.
    static constexpr i32 kTableCols[4] = {1, 7, 18, 29};
    static constexpr int kColumnsShown = kSignVisibleColumns;

    // The count is held between 1 and the table's maximum, so an index below it stays inside the
    // cells and the clamps on columnNo have a valid range.
    int Columns() const { return std::clamp(i32(p.columns), 1, kSignMaxColumns); }
    // Value and SetValue tie a field number to its real number and have to cover the same fields.
    // Columns and rows are whole numbers and are handled separately in Edit.
    f32 Value(int f) const {
        switch (f) {
        case kSignFieldLineHeight: return h;
        case kSignFieldShareK: return p.textShare;
        case kSignFieldHeaderHeight: return p.headerHeight;
        case kSignFieldHeaderGap: return p.headerGap;
        case kSignFieldFooterGap: return p.footerGap;
        case kSignFieldFooterHeight: return p.footerHeight;
        default: return 0;
        }
    }
    void SetValue(int f, f32 v) {
        switch (f) {
        case kSignFieldLineHeight: h = v; break;
        case kSignFieldShareK: p.textShare = v; break;
        case kSignFieldHeaderHeight: p.headerHeight = v; break;
        case kSignFieldHeaderGap: p.headerGap = v; break;
        case kSignFieldFooterGap: p.footerGap = v; break;
        case kSignFieldFooterHeight: p.footerHeight = v; break;
        default: break;
        }
    }
    bool Greyed(int f) const {
        // A header gap has no meaning without a header, nor a footer gap without a footer. Greyed
        // fields are passed over by Step and refused by Click.
        return (f == kSignFieldHeaderGap && !(p.headerHeight > 0)) || (f == kSignFieldFooterGap && !(p.footerHeight > 0));
    }
    void DrawColumnRow(int r) {
        const int k = first + r;
        const i32 row = frame.Row(kFirstRow + r);
        if (k >= Columns()) {
            CellTextPlain(frame.Col(1), row, std::string(38, ' '), kFace, kBlack);
            return;
        }
        TSignColumnCell& cell = (*cells)[std::size_t(k)];
        // The last column has no neighbour to its right, so its gap becomes zero. This changes the
        // table itself, not just the picture; with four columns it concerns index 3.
        if (k == Columns() - 1) cell.gap = 0;
        CellTextPlain(frame.Col(kTableCols[0]), row, IntToText(k + 1, 5), kFace, kBlack);
        CellText(frame.Col(kTableCols[1]), row, FormatReal(kSignCells, 3, cell.width), kWhite, kBlack, false);
        MarkCell(frame.Col(kTableCols[1] + kSignCells), row, cell.widthFixed != 0);
        CellText(frame.Col(kTableCols[2]), row, FormatReal(kSignCells, 3, cell.gap), kWhite, kBlack, false);
        MarkCell(frame.Col(kTableCols[2] + kSignCells), row, cell.gapFixed != 0);
        CellText(frame.Col(kTableCols[3]), row, std::string(1, cell.alignment), kWhite, kBlack, false);
    }
    static void MarkCell(i32 col, i32 row, bool fixed) {
        // The mark is also the target of the right click that changes the flag.
        CellTextPlain(col, row, fixed ? "!" : "~", kFace, fixed ? i16(12) : kGrey);
    }
    void Draw() {
        frame.Face(SignMsg(kMsgSignTitleK, 27));
        frame.Label(2, kMsgSignWidth);
        frame.Value(2, FormatReal(kSignCells, 3, p.width));
        frame.Label(3, kMsgSignHeight);
        frame.Value(3, FormatReal(kSignCells, 3, p.height));
        frame.Label(4, kMsgSignFont);
        CellText(frame.Col(kSignValueColumn), frame.Row(4), SignFontShown(p.font), kWhite, kBlack, false);
        frame.Label(5, kMsgSignColumns);
        frame.Value(5, LongToText(p.columns, kSignCells));
        frame.Label(6, kMsgSignRows);
        frame.Value(6, LongToText(p.rows, kSignCells));
        frame.Label(7, kMsgSignLineHeight);
        frame.Value(7, FormatReal(kSignCells, 3, h));
        frame.Label(8, kMsgSignShareK);
        frame.Value(8, FormatReal(kSignCells, 3, p.textShare));
        // Fields 5 to 8 fall on rows 9 to 12 and on messages 3843 to 3846.
        for (int f = kSignFieldHeaderHeight; f <= kSignFieldFooterHeight; ++f) {
            const i32 row = 9 + f - kSignFieldHeaderHeight;
            frame.Label(row, i16(kMsgSignHeader + f - kSignFieldHeaderHeight));
            CellText(frame.Col(kSignValueColumn), frame.Row(row), FormatReal(kSignCells, 3, Value(f)),
                     Greyed(f) ? kGrey : kWhite, Greyed(f) ? kGrey : kBlack, false);
        }
        for (int c = 0; c < 4; ++c)
            CellTextPlain(frame.Col(kTableCols[c]), frame.Row(kHeadRow), SignMsg(i16(kMsgSignColumnHeads + c), 8),
                          kFace, kBlack);
        for (int r = 0; r < kColumnsShown; ++r) DrawColumnRow(r);
    }
    void Preview() { PreviewSignK(p, *cells, h, g); }
    void Redo() {
        Preview();
        Draw();
    }
    void EqualColumns() {
        // The cells are set up again for the new count, which has to be in p already. The position
        // is then fitted: going from 8 columns to 6 turns first 3 into 1 and columnNo 7 into 5.
        InitColumnCells(*cells, p, AutoSignState->columnShare);
        first = std::clamp(first, 0, std::max(0, Columns() - kColumnsShown));
        columnNo = std::clamp(columnNo, 0, Columns() - 1);
    }
    void ShareFromHeight() {
        // A true result means the share could not follow the height in full, and the user is told.
        if (ShareFromLineHeight(p, h, g)) ShowInfo(SignMsg(kMsgSignShareLimited, 39));
    }
    // The fixed flag of a width or gap: free (3847) or fixed (3848).
    bool AskFixed(u8& flag, i32 x, i32 y) {
        TMenuList list;
        InitMenuList(list);
        list.X = i16(x);
        list.Y = i16(y);
        list.Captions[0] = SignMsg(kMsgSignFree, 20);
        list.Captions[1] = SignMsg(kMsgSignFixed, 20);
        list.States[0] = list.States[1] = 1;
        // The list starts on the present state. A result other than 1 or 2 keeps the flag, and the
        // return value is true only when the flag really changed.
        list.Result = i16(flag ? 2 : 1);
        RunMenuList(list);
        if (list.Result != 1 && list.Result != 2) return false;
        const u8 now = list.Result == 2 ? 1 : 0;
        const bool changed = now != flag;
        flag = now;
        return changed;
    }
    void Redistribute(int k, int which, f32 v) {
        // The value goes through the setter even if only its flag changed, so the other columns
        // are worked out under the new flag. A true result gives a beep instead of a message.
        const bool cut = which == 0 ? SetColumnWidth(*cells, Columns(), k, v) : SetColumnGap(*cells, Columns(), k, v);
        if (cut) BeepKind(0);
    }

    TFieldResult Edit() {
        TFieldResult result = 0;
        const i16 vc = i16(frame.Col(kSignValueColumn));
        if (field == kSignFieldKFont) {
            char none = ' ';
            EditLetterField(none, "", i16(vc + 12), i16(frame.Row(4)), result);
            if (result == 2 && ButtonCode != 2) {
                ChooseSignFont(p.font);
                Draw();
            }
            return result;
        }
        if (field == kSignFieldColumns || field == kSignFieldRows) {
            const bool columns = field == kSignFieldColumns;
            i32 v = columns ? p.columns : p.rows;
            // The highest number of rows depends on the other settings, so it is asked for at each
            // input instead of being a constant.
            const i32 max = columns ? kSignMaxColumns : SignMaxRows(p);
            InputLongField(v, max, 1, vc, i16(frame.Row(columns ? 5 : 6)), result);
            if (result != 3 && v != (columns ? p.columns : p.rows)) {
                (columns ? p.columns : p.rows) = v;
                // The limit is checked once more after the new count is stored, and before the
                // columns and lines are worked out from it.
                if (p.rows > SignMaxRows(p)) p.rows = SignMaxRows(p);
                EqualColumns();
                // A new number of rows keeps the text share and adapts line height and gap to it.
                if (!columns) LineFromShare(p, h, g);
                Redo();
            }
            return result;
        }
        if (field < kSignFieldColumnTable) {
            f32 v = Value(field);
            const i16 row = i16(frame.Row(7 + field - kSignFieldLineHeight));
            if (field == kSignFieldLineHeight) InputRealField3(v, vc, row, p.height / 2, 0.1f, result);
            else if (field == kSignFieldShareK) InputRealField3(v, vc, row, 99, 10, result);
            else InputRealField3(v, vc, row, p.height / 2, 0, result);
            if (result != 3 && SignChanged(v, Value(field))) {
                // The new value has to be stored first, because both calculations below read the
                // settings or h. A typed share leads to h and g; a line height or a header or
                // footer measure leads to the share.
                SetValue(field, v);
                if (field == kSignFieldShareK) LineFromShare(p, h, g);
                else ShareFromHeight();
                Redo();
            } else {
                Draw();
            }
            return result;
        }
        TSignColumnCell& cell = (*cells)[std::size_t(columnNo)];
        const i16 row = i16(frame.Row(kFirstRow + columnNo - first));
        if (part == 2) {
            char letter = cell.alignment;
            EditLetterField(letter, "LZR", i16(frame.Col(kTableCols[3])), row, result);
            if (letter != cell.alignment) {
                cell.alignment = letter;
                Redo();
            }
            return result;
        }
        f32 v = part == 0 ? cell.width : cell.gap;
        // Kept for the comparison after the input; v itself goes on to Redistribute.
        const f32 old = v;
        if (part == 0) InputRealField3(v, i16(frame.Col(kTableCols[1])), row, p.width / 2, 0.05f, result);
        else InputRealField3(v, i16(frame.Col(kTableCols[2])), row, p.width / 2, 0.01f, result);
        // Leaves before the question about the fixed flag, so code 3 changes neither the value nor
        // the flag.
        if (result == 3) return result;
        bool changed = SignChanged(v, old);
        // Leaving a width or gap with Enter or Tab asks for its fixed flag.
        if (result == 2 && ButtonCode != 2) {
            u8& flag = part == 0 ? cell.widthFixed : cell.gapFixed;
            // AskFixed stands on the left of the || on purpose: with changed first, a new value
            // would skip the question. The list opens in the row below the mark.
            changed = AskFixed(flag, 8 * frame.Col(kTableCols[part + 1] + kSignCells), 16 * (row + 1)) || changed;
        }
        if (changed) {
            Redistribute(columnNo, part, v);
            Redo();
        } else {
            DrawColumnRow(columnNo - first);
        }
        return result;
    }

    void Click(i32 mx, i32 my, bool right) {
        const i32 vc = kSignValueColumn;
        if (!right && frame.InCell(mx, my, vc, 4, 13)) {
            field = kSignFieldKFont;
            ChooseSignFont(p.font);
            Draw();
            return;
        }
        // Fields 1 to 8 stand on the rows 5 to 12 without a break, so the row follows from the
        // field number.
        for (int f = kSignFieldColumns; f < kSignFieldColumnTable; ++f)
            if (!right && frame.InCell(mx, my, vc, 5 + f - kSignFieldColumns, kSignCells) && !Greyed(f)) field = f;
        for (int r = 0; r < kColumnsShown && first + r < Columns(); ++r) {
            const int k = first + r;
            for (int c = 0; c < 3; ++c) {
                const i32 at = kTableCols[c + 1];
                // The alignment is one cell wide, width and gap are eight. A hit on the alignment
                // opens its list at once; the other two wait for the next Edit.
                if (!right && frame.InCell(mx, my, at, kFirstRow + r, c == 2 ? 1 : kSignCells)) {
                    field = kSignFieldColumnTable;
                    columnNo = k;
                    part = c;
                    if (c == 2) {
                        ChooseSignLetter((*cells)[std::size_t(k)].alignment, 8 * frame.Col(at), 16 * frame.Row(kFirstRow + r + 1));
                        Redo();
                    }
                }
                // A right click on the mark beside a width or gap sets its flag.
                if (right && c < 2 && frame.InCell(mx, my, at + kSignCells, kFirstRow + r, 1)) {
                    TSignColumnCell& cell = (*cells)[std::size_t(k)];
                    u8& flag = c == 0 ? cell.widthFixed : cell.gapFixed;
                    // The list opens at the mouse. If the flag stays as it was, nothing is
                    // redistributed or redrawn.
                    if (AskFixed(flag, mx, my)) {
                        Redistribute(k, c, c == 0 ? cell.width : cell.gap);
                        Redo();
                    }
                }
            }
        }
    }

    // Same codes as in the single-sign dialog, but greyed gaps are jumped over. With no header and
    // no footer, code 2 goes from header height (5) past 6 and 7 to footer height (8).
    void Step(TFieldResult code) {
        const int c = Columns();
        switch (code) {
        case 2:
        case 5:
            if (field < kSignFieldColumnTable) {
                do ++field;
                while (field < kSignFieldColumnTable && Greyed(field));
                if (field == kSignFieldColumnTable) {
                    // The table is entered at the first visible column, with its width.
                    columnNo = first;
                    part = 0;
                }
            } else if (code == 2 && part < 2) {
                ++part;
            } else if (columnNo + 1 < c) {
                if (code == 2) part = 0;
                ++columnNo;
                if (columnNo >= first + kColumnsShown) ++first;
            }
            break;
        case 4:
            if (field == kSignFieldColumnTable) {
                if (columnNo > 0) {
                    --columnNo;
                    if (columnNo < first) --first;
                } else {
                    field = kSignFieldFooterHeight;
                }
            } else if (field > kSignFieldKFont) {
                do --field;
                while (field > kSignFieldKFont && Greyed(field));
            }
            break;
        case 6:
            // View and selection move by five together. With 8 columns, first 0 and columnNo 1,
            // code 6 gives first 3, the last possible position, and columnNo 6.
            first = std::clamp(first + kColumnsShown, 0, std::max(0, c - kColumnsShown));
            columnNo = std::clamp(columnNo + kColumnsShown, 0, c - 1);
            break;
        case 7:
            first = std::clamp(first - kColumnsShown, 0, std::max(0, c - kColumnsShown));
            columnNo = std::clamp(columnNo - kColumnsShown, 0, c - 1);
            break;
        default: break;
        }
        // Holds the selected column among the visible ones, since Edit calculates its screen row
        // from columnNo - first.
        columnNo = std::clamp(columnNo, first, std::min(first + kColumnsShown, c) - 1);
        for (int r = 0; r < kColumnsShown; ++r) DrawColumnRow(r);
    }
};

// The view takes the sign: the layout limits become the sign extent.
void SignToView() {
    // Reads AutoSignState, so both dialogs create it before they come here.
    LayoutLimits = AutoSignState->signExtent;
    ZoomToBox(LayoutLimits);
}

// Shared ending for OK and Cancel. The mouse release is awaited so that the closing click does not
// act on what comes next. The text header is loaded again before the redraw, as OK has laid out
// new lines by then.
void AfterSignDialog(SignDialogFrame& frame) {
    frame.Close();
    WaitMouseRelease();
    LoadTextBlockHeader();
    ClearPromptArea();
    RestoreToolBar();
    Redraw(kTextStoreName, 2);
}

}  // namespace

void SignDialogCorner(i32& left, i32& top) {
    // Rounds down to whole cells of 8 pixels and never goes left of the screen.
    left = std::max(0, (ScreenWidth + 1 - kSignDialogWidth) / 8 * 8);
    // Goes 16 pixels below the top of the view and then up to the next multiple of 16: a ViewTop
    // of 20 gives 51 / 16 * 16 = 48.
    top = (ViewTop + 16 + 15) / 16 * 16;
}

// Returns true only after OK. The line count is brought into range first, since the cells, the
// scrolling and the preview rely on at least one line.
bool SignDialogS() {
    CreateAutoSignState();
    auto d = std::make_unique<SignDialogSState>();
    d->p = ReadSignSetParams();
    d->p.lineCount = std::clamp(i32(d->p.lineCount), 1, kSignMaxLines);
    TSignLineTable& cells = EnsureSignLineTable();
    if (AutoSignState->linesOutdated) {
        InitLineCells(cells, d->p);
        AutoSignState->linesOutdated = 0;
    }
    d->cells = &cells;
    SignToView();
    d->frame.Open();
    ClearPromptArea();
    // Copied after a possible rebuild, so Cancel returns to cells that fit the settings and not to
    // the outdated ones.
    auto saved = std::make_unique<TSignLineTable>(cells);
    int end = 0;
    // Without a backend there is nobody to answer, so the dialog ends as cancelled before it
    // paints or waits for input.
    if (!ActiveBackend()) end = 2;
    bool paint = end == 0;
    while (end == 0) {
        if (paint) {
            d->Preview();
            d->Draw();
            paint = false;
        }
        const TFieldResult code = d->Edit();
        // A pending redraw request repaints everything and drops the key code of this round; the
        // same field is then edited again.
        if (RedrawRequest) {
            RedrawRequest = 0;
            paint = true;
            continue;
        }
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        end = SignEndCode(d->frame, code, mx, my);
        if (end != 0) break;
        if (code == 2 && ButtonCode == 2) {
            d->Click(mx, my);
            // Without this wait, a button still held down could count as a second click in the
            // next Edit.
            WaitMouseRelease();
            continue;
        }
        d->Step(code);
    }
    if (end == 1) {
        // The undo state has to be saved before LayOutLinesS puts the new lines in place.
        SaveUndoState(kUndoTextStore);
        WriteSignSetParams(d->p);
        LayOutLinesS(d->p, cells);
    } else {
        // cells is a reference, so this restores the shared table itself. The settings need no
        // such step, as only the private copy was changed.
        cells = *saved;
    }
    AfterSignDialog(d->frame);
    return end == 1;
}

// Built like SignDialogS, with right clicks added and without a saved copy of the cells.
bool SignDialogK() {
    CreateAutoSignState();
    auto d = std::make_unique<SignDialogKState>();
    d->p = ReadSignSetParams();
    d->p.columns = std::clamp(i32(d->p.columns), 1, kSignMaxColumns);
    // Follows the clamp of the columns, so SignMaxRows already sees corrected settings.
    d->p.rows = std::clamp(i32(d->p.rows), 1, SignMaxRows(d->p));
    TSignColumnTable& cells = EnsureSignColumnTable();
    // Set before any use: the rebuild below and each later change of the column or row count read
    // this share.
    AutoSignState->columnShare = kSignColumnShare;
    if (AutoSignState->columnsOutdated) {
        InitColumnCells(cells, d->p, AutoSignState->columnShare);
        AutoSignState->columnsOutdated = 0;
    }
    d->cells = &cells;
    SignToView();
    // Needs the corrected row count and has to come before the first Preview, which draws with h
    // and g.
    LineFromShare(d->p, d->h, d->g);
    d->frame.Open();
    ClearPromptArea();
    int end = 0;
    if (!ActiveBackend()) end = 2;
    bool paint = end == 0;
    while (end == 0) {
        if (paint) {
            d->Preview();
            d->Draw();
            paint = false;
        }
        const TFieldResult code = d->Edit();
        if (RedrawRequest) {
            RedrawRequest = 0;
            paint = true;
            continue;
        }
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        end = SignEndCode(d->frame, code, mx, my);
        if (end != 0) break;
        if (code == 2 && ButtonCode == 2) {
            d->Click(mx, my, false);
            WaitMouseRelease();
            continue;
        }
        // A right click arrives as code 3 with ButtonCode 4, which SignEndCode has let through. It
        // is handled here, so Step never sees it.
        if (code == 3 && ButtonCode == 4) {
            d->Click(mx, my, true);
            WaitMouseRelease();
            continue;
        }
        d->Step(code);
    }
    // The column table and h, g keep what the dialog made of them.
    AutoSignState->lineHeight = d->h;
    AutoSignState->lineGap = d->g;
    if (end == 1) {
        SaveUndoState(kUndoTextStore);
        WriteSignSetParams(d->p);
        LayOutLinesK(d->p, cells, d->h, d->g);
    }
    AfterSignDialog(d->frame);
    return end == 1;
}

}  // namespace quor

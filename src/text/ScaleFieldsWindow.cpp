// The two own windows of the scale workspace: the tick-class window (the
// five fields of one class, a preview of its shape beside the shape row)
// and the numbering window of the label lines (start and step, the last
// number kept in step with what is typed).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base/ScreenColours.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "text/ScaleWorkspace.h"
#include "ui/ButtonBox.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// The captions of the first four rows are numbered in sequence from the interval: the width row,
// index 3, shows 560 + 3 = 563. The label row lies outside that run and has its own number.
constexpr i16 kMsgTickWinTitle = 559, kMsgTickWinInterval = 560, kMsgTickWinLength = 562, kMsgTickWinLabel = 588;
// The five captions run in sequence from the start row, 2006, to the last-number row, 2010, so the
// drawing loop can add the row index.
constexpr i16 kMsgNumberWinTitle = 2005, kMsgNumberWinStart = 2006, kMsgNumberWinLast = 2010;
constexpr int kTickPreviewRoom = kCurveRecordsMax + 2;
constexpr i32 kScaleWinLabelCol = 1, kScaleWinValueCol = 30, kScaleWinValueWidth = 8;
constexpr i32 kNumberWinValueCol = 24, kNumberWinValueWidth = 10;
// The longest value, -99999999, takes nine characters and so fits the ten-character field.
constexpr i32 kNumberLimit = 99999999;

// The rows of the tick-class window: fields from row 3, one per row.
enum : int { kTickRowInterval = 0, kTickRowShape, kTickRowLength, kTickRowWidth, kTickRowLabel };
constexpr i32 kTickFirstRow = 3;

// OK, Abbruch and the title strip of an own window; the field result that
// ended the edit. Returns 1 accept, 2 cancel, 3 a title drag was done,
// 4 a row was clicked (its index in row), 0 nothing of these.
int ScaleWinMouse(TScreenWindow& win, const TButtonRec& ok, const TButtonRec& cancel, i32 firstRow, int rows,
                  int& row) {
    const bool leftClick = TextFieldEndedByClick;
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    MouseButtonState();
    if (ButtonCode == 4 || ButtonCode == 6) return 2;
    // A click that ended the field counts as a left click even if the button state no longer shows
    // it.
    if (ButtonCode != 2 && !leftClick) return 0;
    // The buttons are tested before the title strip because they overlap it: they span top + 4 to
    // top + 26 and the strip top to top + 22. In the other order a click on OK would start a drag.
    if (PointInRect(ok, mx, my)) return 1;
    if (PointInRect(cancel, mx, my)) return 2;
    if (mx >= win.left && mx <= win.right && my >= win.top && my <= win.top + 22) {
        TrackViewCursorPlain();
        DragScreenWindow(win);
        return 3;
    }
    // Rows are 16 pixels high. With the window at top 0 and the first row 3, a click at y 70 gives
    // 70 / 16 = 4, and 4 - 3 = 1, the shape row. Clicks above the first row give a negative index
    // and are refused below.
    const i32 r = my / 16 - (win.top / 16 + firstRow);
    if (mx > win.left && mx < win.right && r >= 0 && r < rows) {
        row = int(r);
        WaitMouseRelease();
        return 4;
    }
    return 0;
}

// A 22-pixel square left of the cancel button, sharing its edge at right - 26. The position
// follows from the window's edges, so it must be computed again after a drag.
TButtonRec ScaleWinOk(const TScreenWindow& w) { return ButtonRec(1, w.right - 48, w.top + 4, w.right - 26, w.top + 26); }
TButtonRec ScaleWinCancel(const TScreenWindow& w) {
    return ButtonRec(1, w.right - 26, w.top + 4, w.right - 4, w.top + 26);
}

// The tick-class window with a working copy of the class. The editing changes this copy alone;
// EditTickClass decides at the end whether the caller receives it.
struct TickWindow {
    TScreenWindow win;
    TButtonRec ok{}, cancel{};
    TTickClass c{};
    int n = 1;
    int row = kTickRowInterval;

    // Text columns are 8 pixels wide and rows 16 high; both helpers turn a window-relative cell
    // into a screen cell.
    i32 Col(i32 c0) const { return win.left / 8 + c0; }
    i32 Row(int r) const { return win.top / 16 + kTickFirstRow + r; }
    void Label(int r, i16 msg) {
        CellTextPlain(Col(kScaleWinLabelCol), Row(r), MessageText(msg, -28), kFace, kBlack);
    }
    // The text of a row in its normalised form: a negative interval shows as 0, and the label
    // letter is reduced to J or N.
    std::string ValueText(int r) const {
        switch (r) {
        case kTickRowInterval: return FormatReal(kScaleWinValueWidth, 3, std::max(0.0f, f32(c.interval)));
        case kTickRowShape: return IntToText(c.shape, kScaleWinValueWidth);
        case kTickRowLength: return FormatReal(kScaleWinValueWidth, 3, c.length);
        case kTickRowWidth: return FormatReal(kScaleWinValueWidth, 3, c.width);
        default: return YesNoText(TickClassLabelled(c) ? 'J' : 'N');
        }
    }
    void Value(int r) { CellText(Col(kScaleWinValueCol), Row(r), ValueText(r), kWhite, kBlack, false); }
    // The shape beside its row, in the window's face.
    void Preview() {
        // The box starts two columns right of the value field: with the window at 0, column 30 + 8
        // + 2 = 40 gives x 320, and the shape row 3 + 1 = 4 gives y 64.
        const i32 x0 = 8 * Col(kScaleWinValueCol + kScaleWinValueWidth + 2), y0 = 16 * Row(kTickRowShape);
        GdiFillRect(x0, y0, x0 + kTickPreviewBox - 1, y0 + kTickPreviewBox - 1, ColorCodeToRgb(kFace));
        std::array<TVectorRecord, kTickPreviewRoom> pts{};
        i32 count = 0;
        TickShapePreview(c.shape, pts.data(), count);
        SetDrawColor(kBlack);
        SetLineStyle(0, 0xFFFF, 1);
        for (i32 k = 0; k < count; ++k) {
            const i32 x = x0 + i32(std::lround(pts[std::size_t(k)].x)), y = y0 + i32(std::lround(pts[std::size_t(k)].y));
            // Kind 11 begins a new stroke. The first point moves as well, whatever its kind, so no
            // line is drawn from an earlier pen position.
            if (pts[std::size_t(k)].kind == 11 || k == 0) GdiMoveTo(x, y);
            else GdiLineTo(x, y);
        }
        CopyPenMode();
    }
    void Draw() {
        HideMouseCursor();
        OpenScreenWindow(win);
        DrawDialogFrame(win, MessageText(kMsgTickWinTitle, -30) + " " + std::to_string(n), false, cancel, ok);
        for (int r = 0; r <= kTickRowLabel; ++r) {
            Label(r, i16(r == kTickRowLabel ? kMsgTickWinLabel : kMsgTickWinInterval + r));
            Value(r);
        }
        Preview();
        ShowArrowCursor();
    }
    // Edits the current row once and returns how the field ended. The value goes into the working
    // copy whatever the result, even for Esc; the cancel works by dropping the copy in
    // EditTickClass. The row is then drawn again from the stored value.
    TFieldResult Edit() {
        TFieldResult r = 0;
        const i16 col = i16(Col(kScaleWinValueCol)), at = i16(Row(row));
        switch (row) {
        case kTickRowInterval: {
            f32 v = std::max(0.0f, f32(c.interval));
            InputRealField(v, col, at, 180.999f, 0, 3, r);
            // A NaN would pass through the clamp unchanged, so a value that is not finite is
            // dropped and the old interval stays.
            if (std::isfinite(v)) c.interval = std::clamp(v, 0.0f, 180.999f);
            break;
        }
        case kTickRowShape: {
            i16 v = i16(std::min<int>(c.shape, kTickShapeLast));
            InputIntField(v, kTickShapeLast, 0, kScaleWinValueWidth, col, at, r);
            // F3 opens the list of shapes with their pictures.
            if (r == 10) {
                const int chosen = TickShapeMenu(u8(v));
                if (chosen >= 0) v = i16(chosen);
                // A result of 0 matches no branch in the window's loop, so the same row is edited
                // again, now with the chosen shape.
                r = 0;
            }
            c.shape = u8(std::clamp<int>(v, 0, kTickShapeLast));
            // The picture depends on the shape, so it is drawn again here and not with the other
            // rows.
            Preview();
            break;
        }
        case kTickRowLength: {
            f32 v = c.length;
            InputRealField(v, col, at, 99.999f, 0, 3, r);
            if (std::isfinite(v)) c.length = std::clamp(v, 0.0f, 99.999f);
            break;
        }
        case kTickRowWidth: {
            f32 v = c.width;
            InputRealField(v, col, at, 9.999f, 0, 3, r);
            if (std::isfinite(v)) c.width = std::clamp(v, 0.0f, 9.999f);
            break;
        }
        default: {
            char answer = TickClassLabelled(c) ? 'J' : 'N';
            // The one letter is edited in the last column of the value field, 30 + 8 - 1 = 37 from
            // the window's left edge.
            EditLetterField(answer, "JYN", i16(col + kScaleWinValueWidth - 1), at, r);
            YesNoFromResult(answer, r, i16(8 * col), at);
            // Anything but N is stored as J, so a Y accepted by the field becomes J too.
            c.label = answer == 'N' ? 'N' : 'J';
            break;
        }
        }
        Value(row);
        return r;
    }
};

// The numbering window's shown values; the last number follows the typing
// through the editor's hook.
struct NumberWindow;
// The typing hook is a plain function without a context argument, so it finds its window through
// this pointer. It is set only while a field of the window is being edited.
NumberWindow* gNumberWindow = nullptr;

struct NumberWindow {
    TScreenWindow win;
    TButtonRec ok{}, cancel{};
    // Rows 0 and 1 are the editable start and step. Rows 2 to 4 show the number of lines, the
    // first number and the last number.
    i32 start = 0, step = 1;
    int count = 0;
    int row = 0;  // 0 start, 1 step

    static constexpr i32 kFirstRow = 2;
    i32 Col(i32 c0) const { return win.left / 8 + c0; }
    i32 Row(int r) const { return win.top / 16 + kFirstRow + r; }
    void Shown(int r, const std::string& text) {
        CellTextPlain(Col(kNumberWinValueCol), Row(r), text, kFace, kBlack);
    }
    // Takes 64 bits because the last number can outgrow 32: start and step at 99999999 with 22
    // lines give 2199999978, above the 32-bit limit of 2147483647.
    void ShowLast(i64 last) { Shown(4, NumberingText(last, kNumberWinValueWidth)); }
    void Draw() {
        HideMouseCursor();
        OpenScreenWindow(win);
        DrawDialogFrame(win, MessageText(kMsgNumberWinTitle, -30), false, cancel, ok);
        for (int r = 0; r < 5; ++r)
            CellTextPlain(Col(1), Row(r), MessageText(i16(kMsgNumberWinStart + r), -22), kFace, kBlack);
        CellText(Col(kNumberWinValueCol), Row(0), LongToText(start, kNumberWinValueWidth), kWhite, kBlack, false);
        CellText(Col(kNumberWinValueCol), Row(1), LongToText(step, kNumberWinValueWidth), kWhite, kBlack, false);
        Shown(2, LongToText(count, kNumberWinValueWidth));
        Shown(3, LongToText(start, kNumberWinValueWidth));
        ShowLast(NumberingLastNumber(start, step, count));
        ShowArrowCursor();
    }
    // Called with the field's text while it is being typed. It updates the shown numbers without
    // touching the stored start or step.
    static void Typed(const std::string& text) {
        NumberWindow* w = gNumberWindow;
        if (w == nullptr) return;
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // The text must be one whole number within the limits. A lone minus sign, an empty field
        // or trailing characters fail, and the last valid numbers stay on screen. A number too
        // long for strtoll is returned as its extreme value and so fails the range test.
        const bool whole = end != text.c_str() && *end == '\0' && v >= -kNumberLimit && v <= kNumberLimit;
        if (!whole) return;
        // The typed value stands in for the row being edited, the other comes from the window.
        // Typing step 10 with start 5 and 4 lines shows 5 + 10 * 3 = 35.
        const i64 a = w->row == 0 ? i64(v) : w->start, b = w->row == 1 ? i64(v) : w->step;
        if (w->row == 0) w->Shown(3, LongToText(i32(a), kNumberWinValueWidth));
        w->ShowLast(NumberingLastNumber(a, b, w->count));
    }
    TFieldResult Edit() {
        TFieldResult r = 0;
        // A reference, so the field editor writes directly into the start or the step.
        i32& v = row == 0 ? start : step;
        gNumberWindow = this;
        TextFieldTypingHook = &NumberWindow::Typed;
        InputLongFieldWidth(v, kNumberLimit, -kNumberLimit, kNumberWinValueWidth, i16(Col(kNumberWinValueCol)),
                            i16(Row(row)), r);
        TextFieldTypingHook = nullptr;
        gNumberWindow = nullptr;
        // The hook may have shown a typed number that differs from the one the field left behind,
        // so both derived rows are drawn again from the stored values.
        Shown(3, LongToText(start, kNumberWinValueWidth));
        ShowLast(NumberingLastNumber(start, step, count));
        return r;
    }
};

}  // namespace

// Fills the caller's array with the outline moved to the middle of the preview box. An unknown
// shape gives a count of 0. The array must have room for what BuildTickShape writes.
void TickShapePreview(u8 shape, TVectorRecord* out, i32& count) {
    count = 0;
    if (shape > kTickShapeLast) return;
    // Screen y grows downward: the triangle standing on its base is drawn
    // from the outline of the one on its apex and the other way round.
    u8 drawn = shape;
    f32 width = 5, length = 14;
    if (shape == kTickEllipse) {
        width = 6;
        length = 7;
    } else if (shape == kTickTriangleBase || shape == kTickTriangleApex) {
        width = length = 14;
        drawn = shape == kTickTriangleBase ? kTickTriangleApex : kTickTriangleBase;
    }
    BuildTickShape(drawn, width, length, out, count);
    // An empty outline has no first point to start the bounds from.
    if (count == 0) return;
    // Centred in the preview box.
    f32 x1 = out[0].x, x2 = out[0].x, y1 = out[0].y, y2 = out[0].y;
    for (i32 k = 1; k < count; ++k) {
        const f32 x = out[k].x, y = out[k].y;  // the records are packed
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
    // Moves the middle of the bounds onto the middle of the box: an outline from 0 to 14 has its
    // middle at 7, and the shift is the box middle less 7.
    const f32 dx = (kTickPreviewBox - 1) / 2.0f - (x1 + x2) / 2, dy = (kTickPreviewBox - 1) / 2.0f - (y1 + y2) / 2;
    for (i32 k = 0; k < count; ++k) {
        out[k].x += dx;
        out[k].y += dy;
    }
}

// The first line carries the start itself, so the step is added count - 1 times: start 10, step 5
// and 4 lines end at 25. With no lines the result is the start.
i64 NumberingLastNumber(i64 start, i64 step, int count) { return start + step * i64(std::max(count - 1, 0)); }

// Right-aligns by padding with blanks; a number wider than the field is kept whole.
std::string NumberingText(i64 v, int width) {
    std::string s = std::to_string(v);
    if (i32(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), ' ');
    return s;
}

// Runs the window until it is accepted or cancelled. It returns true only if the accepted class
// differs from the caller's, so a false result covers both a cancel and an OK without changes, and
// the caller's class is then untouched.
bool EditTickClass(int n, TTickClass& c) {
    TickWindow w;
    w.c = c;
    w.c.shape = u8(std::min<int>(c.shape, kTickShapeLast));
    w.n = n;
    w.win.left = 0;
    w.win.right = kTickWindowRight;
    w.win.top = 0;
    w.win.bottom = kTickWindowBottom;
    w.win.rows = i16((kTickWindowBottom + 1) / 16);
    w.win.rowSized = 1;
    w.Draw();
    WaitMouseRelease();
    // The state of the loop: 0 running, 1 accepted, 2 cancelled. Without a backend there is no
    // input to wait for, so the window counts as cancelled at once.
    int end = ActiveBackend() ? 0 : 2;
    while (end == 0) {
        const TFieldResult r = w.Edit();
        if (RedrawRequest != 0) {
            // The view and the scale first, then the window over them.
            RedrawRequest = 0;
            CloseScreenWindow(w.win);
            RedrawScaleView();
            w.Draw();
            // The result of the interrupted edit is dropped, but its value is already in the
            // working copy and shows again.
            continue;
        }
        if (r == 8) {
            end = 1;
            break;
        }
        int clicked = w.row;
        // Results 2 and 3 can come from the mouse as well as from the keyboard, so the mouse is
        // asked first. The key meaning applies below when it reports nothing.
        const int m = r == 2 || r == 3 ? ScaleWinMouse(w.win, w.ok, w.cancel, kTickFirstRow, kTickRowLabel + 1, clicked) : 0;
        if (m == 1 || m == 2) {
            end = m;
        } else if (m == 3) {
            // The drag has moved the window, so the hit areas must follow it.
            w.ok = ScaleWinOk(w.win);
            w.cancel = ScaleWinCancel(w.win);
        } else if (m == 4) {
            w.row = clicked;
        } else if (r == 3) {
            end = 2;  // Esc
        } else if (r == 2 || r == 5) {
            // Stops at the label row instead of wrapping round; the step back below stops at the
            // interval in the same way.
            w.row = std::min(w.row + 1, int(kTickRowLabel));
        } else if (r == 4) {
            w.row = std::max(w.row - 1, int(kTickRowInterval));
        }
    }
    HideMouseCursor();
    CloseScreenWindow(w.win);
    WaitMouseRelease();
    if (end != 1) return false;
    TTickClass next = w.c;
    next.label = TickClassLabelled(w.c) ? 'J' : 'N';
    // If the class is labelled or unlabelled as before, its old letter is restored. Otherwise a
    // mere change of spelling would count as a difference in the byte comparison below.
    if (!TickClassLabelled(c) == !TickClassLabelled(next)) next.label = c.label;
    if (std::memcmp(&next, &c, sizeof c) == 0) return false;
    c = next;
    return true;
}

// Same course as EditTickClass with two editable rows. The caller's start and step are written
// only on acceptance, and unlike there an unchanged pair also returns true.
bool NumberingWindow(i32& start, i32& step, int count) {
    NumberWindow w;
    w.start = std::clamp(start, -kNumberLimit, kNumberLimit);
    w.step = std::clamp(step, -kNumberLimit, kNumberLimit);
    w.count = count;
    w.win.left = 0;
    w.win.right = kNumberWindowRight;
    w.win.top = kNumberWindowTop;
    w.win.bottom = kNumberWindowBottom;
    // The height in pixels rounded up to whole rows: bottom - top = 99 means 100 pixels, and (99 +
    // 16) / 16 = 7 rows.
    w.win.rows = i16((kNumberWindowBottom - kNumberWindowTop + 16) / 16);
    w.win.rowSized = 1;
    w.Draw();
    WaitMouseRelease();
    int end = ActiveBackend() ? 0 : 2;
    while (end == 0) {
        const TFieldResult r = w.Edit();
        if (RedrawRequest != 0) {
            RedrawRequest = 0;
            CloseScreenWindow(w.win);
            RedrawScaleView();
            w.Draw();
            continue;
        }
        if (r == 8) {
            end = 1;
            break;
        }
        int clicked = w.row;
        const int m = r == 2 || r == 3 ? ScaleWinMouse(w.win, w.ok, w.cancel, NumberWindow::kFirstRow, 2, clicked) : 0;
        if (m == 1 || m == 2) {
            end = m;
        } else if (m == 3) {
            w.ok = ScaleWinOk(w.win);
            w.cancel = ScaleWinCancel(w.win);
        } else if (m == 4) {
            w.row = clicked;
        } else if (r == 3) {
            end = 2;
        } else if (r == 2 || r == 5 || r == 4) {
            w.row = 1 - w.row;  // Enter and Tab switch between the two
        }
    }
    HideMouseCursor();
    CloseScreenWindow(w.win);
    WaitMouseRelease();
    if (end != 1) return false;
    start = w.start;
    step = w.step;
    return true;
}

}  // namespace quor

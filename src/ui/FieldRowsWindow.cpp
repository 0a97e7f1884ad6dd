/*
 * Runs a modal window of edit rows whose drawing and editing come from a derived class through
 * Show and EditFocus. In each pass of Run, EditFocus handles the field in focus, then Mouse
 * interprets a click that may have ended it, and only when neither decides does the field result
 * move the focus. The codes 8 for OK and 3 for Abbruch are shared by the editor and the mouse.
 */
#include "ui/FieldRowsWindow.h"

#include <algorithm>

#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"

namespace quor {

FieldRowsWindow::FieldRowsWindow(int fields, i32 labelColumn, i32 valueColumn)
    : fields_(fields), labelColumn_(labelColumn), valueColumn_(valueColumn) {}

// Left snaps to 8 pixels and top to 16, because Row and the column methods divide these edges back
// into cells. With the centre at x 512 and a width of 300, left is 362 / 8 * 8 = 360.
void FieldRowsWindow::PlaceCentred(i32 width, i16 rows) {
    win = TScreenWindow{};
    i16 cx = 0, cy = 0;
    ScreenCentre(cx, cy);
    win.left = i16(std::max(0, (cx - width / 2) / 8 * 8));
    win.right = i16(win.left + width);
    win.top = i16(std::max(0, (cy - rows * 8) / 16 * 16));
    win.bottom = i16(win.top + rows * 16);
    win.rows = rows;
    win.rowSized = 1;
}

void FieldRowsWindow::PlaceButtons() {
    cancel = ButtonRec(1, win.right - 26, win.top + 4, win.right - 4, win.top + 26);
    // Both buttons share the pixel column right - 26; Mouse tests OK first, so OK wins there.
    ok = ButtonRec(1, win.right - 48, win.top + 4, win.right - 26, win.top + 26);
}

void DrawFieldWindowFrame(const TScreenWindow& win, const std::string& title, TButtonRec& ok, TButtonRec& cancel) {
    FillGradientRect(win.left, win.top, win.right, win.bottom);
    DrawRaisedFrame(win.left, win.top, win.right, win.bottom);
    FillGradientBar(win.left + 4, win.top + 4, win.right - 50, win.top + 25);
    SetDrawColor(kFieldRowsTitleColour);
    SetBkOpaque(false);
    TextOutSmall(win.left + 8, win.top + 11, title);
    PlaceCancelButton(win.right - 26, win.top + 4, cancel);
    PlaceOkButton(win.right - 48, win.top + 4, ok);
}

void FieldRowsWindow::DrawFrame(const std::string& title) {
    HideMouseCursor();
    OpenScreenWindow(win);
    DrawFieldWindowFrame(win, title, ok, cancel);
    PlaceButtons();
    SetDrawColor(kFieldRowsLabelColour);
}

void FieldRowsWindow::DrawLabel(int field, const std::string& text) const {
    TextOutSmall(8 * LabelColumn(), 16 * Row(field) + 5, text);
}

void FieldRowsWindow::DrawValue(int field, const std::string& text) const {
    CellText(ValueColumn(), Row(field), text, kFieldRowsTitleColour, kFieldRowsLabelColour, false);
    CopyPenMode();
}

bool FieldRowsWindow::Mouse(u8& result) {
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
        // The button rectangles are screen coordinates and must follow the moved window.
        PlaceButtons();
    } else if (mx > win.left && mx < win.right && my >= 16 * Row(0) && my < 16 * Row(fields_)) {
        // With the window's top at 160 the first field is on character row 12; a click at y 215 is
        // on row 13 and gives field 1.
        focus = std::clamp<int>(my / 16 - Row(0), 0, fields_ - 1);
        WaitMouseRelease();
    } else {
        return false;
    }
    return true;
}

bool FieldRowsWindow::Run() {
    Show();
    WaitMouseRelease();
    u8 result = 0;
    while (result != 3 && result != 8) {
        if (!ActiveBackend()) {
            result = 3;
            break;
        }
        if (RedrawRequest != 0) {
            RedrawRequest = 0;
            CloseScreenWindow(win);
            Show();
        }
        const TFieldResult r = EditFocus();
        if (r == 3 || r == 8) result = r;
        MouseButtonState();
        // A click that moved the window or the focus goes straight back to editing, so the field
        // result below does not shift the focus a second time.
        if (result == 0 && Mouse(result)) continue;
        if (result != 0) break;
        // The focus stops at the first and last field; it does not wrap.
        if (r == 2 || r == 5) focus = std::min(focus + 1, fields_ - 1);
        else if (r == 4) focus = std::max(focus - 1, 0);
    }
    CloseScreenWindow(win);
    return result == 8;
}

}  // namespace quor

/*
 * Draws the pocket calculator on the screen and feeds it input. Open must come first, since it
 * fills the window record and the cursor mode that Close uses; in between, ShowDisplay repaints
 * the display line from the state passed in, and Track delivers one step of input per call. The
 * single instance holds no calculation state.
 */
#include "ui/PocketCalculatorWindow.h"

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {
PocketCalculatorWindow gWindow;
}  // namespace

CalcWindow* ProgramCalcWindow() { return &gWindow; }

void PocketCalculatorWindow::Open(const CalcState& st) {
    HideMouseCursor();
    cursorMode_ = DefaultCursorMode;
    // Close sets CursorMode from the value saved just before this.
    CursorMode = 4;
    window_ = TScreenWindow{};
    window_.left = kCalcWindowLeft;
    window_.top = kCalcWindowTop;
    window_.right = kCalcWindowRight;
    window_.bottom = kCalcWindowBottom;
    // The added 1 covers a partly filled last row: a span of 100 pixels gives 6 + 1 = 7 rows.
    window_.rows = i16((kCalcWindowBottom - kCalcWindowTop) / 16 + 1);
    OpenScreenWindow(window_);
    DrawPlainButton(kCalcWindowLeft, kCalcWindowTop, kCalcWindowRight, "", kCalcWindowBottom);
    GdiFillRect(kCalcBoxLeft, kCalcBoxTop, kCalcBoxRight, kCalcBoxBottom, ColorCodeToRgb(kCalcBoxFillColour));
    SetDrawColor(kCalcBoxFrameColour);
    SetLineStyle(0, 0xFFFF, 1);
    GdiFrameRect(kCalcBoxLeft, kCalcBoxTop, kCalcBoxRight, kCalcBoxBottom);
    CopyPenMode();
    for (const TCalcButton& b : st.buttons)
        DrawTextButton(b.caption.Str(), ButtonRec(1, b.left, b.top, b.right, b.bottom), kCalcButtonFaceColour,
                       kCalcButtonTextColour, false);
    ShowDisplay(st);
}

void PocketCalculatorWindow::ShowDisplay(const CalcState& st) {
    HideMouseCursor();
    // Inset by one pixel on each side, so the old text is wiped but the frame drawn by Open
    // survives.
    GdiFillRect(kCalcBoxLeft + 1, kCalcBoxTop + 1, kCalcBoxRight - 1, kCalcBoxBottom - 1,
                ColorCodeToRgb(kCalcBoxFillColour));
    SetDrawColor(kCalcBoxFrameColour);
    SetBkOpaque(false);
    TextOutDos(kCalcLabelX, kCalcTextY, st.modeLabel.Str());
    TextOutDos(kCalcTextX, kCalcTextY, st.display.Str());
    CopyPenMode();
}

CalcInput PocketCalculatorWindow::Track() {
    CalcInput in;
    if (!ActiveBackend()) {
        in.buttonCode = 4;  // no input can ever come: Esc
        return in;
    }
    TrackViewCursorPlain();
    in.key = PendingKey;
    // Only 2 and 4 are passed on; any other code leaves the field at its initial value.
    if (ButtonCode == 2 || ButtonCode == 4) in.buttonCode = ButtonCode;
    in.x = CursorPosX;
    in.y = CursorPosY;
    return in;
}

void PocketCalculatorWindow::WaitButtonsUp() { WaitMouseRelease(); }

void PocketCalculatorWindow::Close() {
    HideMouseCursor();
    CursorMode = cursorMode_;
    CloseScreenWindow(window_);
    // Drops keys still waiting, so they do not reach whatever reads input next.
    ClearKeyBuffer();
}

}  // namespace quor

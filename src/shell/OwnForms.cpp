/*
 * Puts a framed modal window on the screen, waits in a loop for the user's answer and takes the
 * window down again. The caller keeps one TOwnForm from OpenOwnForm to CloseOwnForm, because
 * closing needs the window record and the dimmed flag stored at opening. WaitFormInput knows
 * nothing of the form: it tests clicks only against the rectangles passed in, which are in screen
 * coordinates.
 */
#include "shell/OwnForms.h"

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"

namespace quor {

void OpenOwnForm(TOwnForm& form, i32 left, i32 top, i32 width, i32 height, const std::string& caption, bool dim) {
    HideMouseCursor();
    CursorMode = 4;
    // A window larger than the screen gets a negative start when centred: 652 wide on 640 gives
    // -6, which becomes 0.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    form.left = left;
    form.top = top;
    form.right = left + width;
    form.bottom = top + height;
    form.dimmed = dim;
    if (dim) DimBackground(160);
    form.window = TScreenWindow{};
    form.window.left = i16(form.left);
    form.window.right = i16(form.right);
    form.window.top = i16(form.top);
    form.window.bottom = i16(form.bottom);
    form.window.rows = RowsForHeight(height);
    OpenScreenWindow(form.window);
    DrawStyledButton(form.left, form.top, form.right, 2, caption, form.bottom);
}

void CloseOwnForm(TOwnForm& form) {
    CloseScreenWindow(form.window);
    // Undone in the reverse order of opening; clearing the flag keeps a second close from
    // restoring the background again.
    if (form.dimmed) RestoreBackground();
    form.dimmed = false;
}

int WaitFormInput(const std::vector<TButtonRec>& buttons, u8& key) {
    key = 255;
    // A button still held from the click that led here would otherwise count as an answer.
    WaitMouseRelease();
    for (;;) {
        if (!ActiveBackend()) return kFormCancelled;
        if (TakeCloseRequest()) {
            Message m;
            m.msg = kWmClose;
            PostMainMessage(m);
            return kFormCancelled;
        }
        TrackViewCursorPlain();
        if (ButtonCode == 4) {
            WaitMouseRelease();
            return kFormCancelled;
        }
        if (ButtonCode != 2 && PendingKey != 255) {
            key = PendingKey;
            return kFormKey;
        }
        if (ButtonCode != 2) continue;
        // Saved before the wait for the release, so the click counts where the button went down.
        const i32 x = CursorPosX, y = CursorPosY;
        WaitMouseRelease();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].visible && PointInRect(buttons[i], x, y)) return int(i);
        return kFormClickElsewhere;
    }
}

void FormText(i32 x, i32 y, const std::string& text, i32 rgb) {
    SetDrawRgb(rgb);
    SetBkOpaque(false);
    TextOutSmall(x, y, text);
    CopyPenMode();
}

void FormTextCentred(i32 left, i32 right, i32 y, const std::string& text, i32 rgb) {
    FormText((left + right - TextWidthSmall(text)) / 2, y, text, rgb);
}

}  // namespace quor

/*
 * Lays out, draws and runs a modal column of text buttons in the middle of the screen. PanelFrame
 * and ButtonPanelButtonRect derive the geometry from the captions and the screen size, so a
 * button's place can be had without an open panel. OpenButtonPanel stores the shortened texts, the
 * rectangles and the window in TButtonPanel and then draws; ButtonPanelStep tests clicks against
 * those stored rectangles. The caller opens once, may step repeatedly and closes at the end, since
 * a step leaves the panel open whatever it returns.
 */
#include "ui/ButtonPanel.h"

#include "foundation/base/KeyCodes.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

constexpr i32 kPanelWidth = 8 * kButtonPanelTitleLength + 24;
constexpr i32 kPanelTitleHeight = 28;
constexpr i32 kPanelButtonHeight = 26, kPanelButtonGap = 6;

struct TPanelFrame {
    i32 left, top, right, bottom;
};

int PanelButtonCount(const std::array<std::string, kButtonPanelButtons>& captions) {
    int n = 0;
    for (const std::string& c : captions)
        if (!c.empty()) ++n;
    return n;
}

// The height grows by 32 pixels a button: three buttons give 28 + 12 + 3 * 32 + 6 = 142. Left is
// rounded down to a multiple of 8 and top to one of 16. On a screen smaller than the panel both
// stop at 0, so it runs over the right or lower edge instead.
TPanelFrame PanelFrame(const std::array<std::string, kButtonPanelButtons>& captions) {
    const int n = PanelButtonCount(captions);
    const i32 height = kPanelTitleHeight + 12 + n * (kPanelButtonHeight + kPanelButtonGap) + 6;
    TPanelFrame f;
    f.left = ((ScreenWidth - kPanelWidth) / 2) / 8 * 8;
    f.top = ((ScreenHeight - height) / 2) / 16 * 16;
    if (f.left < 0) f.left = 0;
    if (f.top < 0) f.top = 0;
    f.right = f.left + kPanelWidth;
    f.bottom = f.top + height;
    return f;
}

void DrawPanel(TButtonPanel& p, const TPanelFrame& f) {
    HideMouseCursor();
    FillGradientRect(f.left, f.top, f.right, f.bottom);
    DrawRaisedFrame(f.left, f.top, f.right, f.bottom);
    DrawPlainButton(f.left + 2, f.top + 2, f.right - 2, p.title, f.top + kPanelTitleHeight);
    for (int k = 0; k < kButtonPanelButtons; ++k)
        if (p.buttons[std::size_t(k)].visible)
            DrawTextButton(p.captions[std::size_t(k)], p.buttons[std::size_t(k)], kFace, kBlack, false);
}

}  // namespace

TButtonRec ButtonPanelButtonRect(const std::array<std::string, kButtonPanelButtons>& captions, int k) {
    if (k < 0 || k >= kButtonPanelButtons || captions[std::size_t(k)].empty()) return ButtonRec(0, 0, 0, 0, 0);
    const TPanelFrame f = PanelFrame(captions);
    // Left-out buttons take no slot: with only captions 0 and 2 filled, button 2 gets slot 1 and
    // starts 28 + 12 + 32 = 72 pixels below the panel's top.
    int slot = 0;
    for (int i = 0; i < k; ++i)
        if (!captions[std::size_t(i)].empty()) ++slot;
    const i32 top = f.top + kPanelTitleHeight + 12 + slot * (kPanelButtonHeight + kPanelButtonGap);
    return ButtonRec(1, f.left + 40, top, f.right - 40, top + kPanelButtonHeight);
}

void OpenButtonPanel(TButtonPanel& p, const std::string& title,
                     const std::array<std::string, kButtonPanelButtons>& captions) {
    p.title = title.substr(0, kButtonPanelTitleLength);
    for (int k = 0; k < kButtonPanelButtons; ++k)
        p.captions[std::size_t(k)] = captions[std::size_t(k)].substr(0, kButtonPanelCaptionLength);
    for (int k = 0; k < kButtonPanelButtons; ++k) p.buttons[std::size_t(k)] = ButtonPanelButtonRect(p.captions, k);
    const TPanelFrame f = PanelFrame(p.captions);
    p.window = TScreenWindow{};
    p.window.left = i16(f.left);
    p.window.right = i16(f.right);
    p.window.top = i16(f.top);
    p.window.bottom = i16(f.bottom);
    p.window.rows = RowsForHeight(f.bottom - f.top + 1);
    HideMouseCursor();
    OpenScreenWindow(p.window);
    p.open = true;
    DrawPanel(p, f);
}

i16 ButtonPanelStep(TButtonPanel& p) {
    if (!p.open) return -1;
    // The click that led here must be over first, or it could count as a choice at once.
    WaitButtonsReleased();
    for (;;) {
        if (!ActiveBackend()) return -1;
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        if (ButtonCode == 2) {
            for (int k = 0; k < kButtonPanelButtons; ++k) {
                const TButtonRec& b = p.buttons[std::size_t(k)];
                if (b.visible && PointInRect(b, mx, my)) {
                    HideMouseCursor();
                    DrawTextButton(p.captions[std::size_t(k)], b, kFace, kBlack, true);
                    WaitButtonsReleased();
                    HideMouseCursor();
                    DrawTextButton(p.captions[std::size_t(k)], b, kFace, kBlack, false);
                    return i16(k);
                }
            }
            const bool inside = mx >= p.window.left && mx <= p.window.right && my >= p.window.top &&
                                my <= p.window.bottom;
            WaitButtonsReleased();
            // A click on the panel's face beside the buttons is ignored and the wait goes on.
            if (!inside) return -1;
        } else if (ButtonCode == 4) {
            WaitButtonsReleased();
            return -1;
        } else if (KeyBuffer.count > 0) {
            const u8 key = ReadKey();
            if (key == kKeyEsc) return -1;
            // The second byte has to go as well, or the next pass would read it as a key of its
            // own.
            if (key == 0 && KeyBuffer.count > 0) ReadKey();  // an extended key: passed over
        }
    }
}

void CloseButtonPanel(TButtonPanel& p) {
    if (!p.open) return;
    HideMouseCursor();
    CloseScreenWindow(p.window);
    p.open = false;
}

}  // namespace quor

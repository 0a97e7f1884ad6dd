#include "ui/StepperGroup.h"

#include <algorithm>

#include "foundation/base/ScreenColours.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/InputLine.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {
constexpr i32 kGroupWidth = 176;
}  // namespace

void OpenFramedWindow(TScreenWindow& w, const std::string& caption) {
    w.rows = i16((w.bottom - w.top) / 16 + 1);
    HideMouseCursor();
    OpenScreenWindow(w);
    DrawGradientButton(w.left, w.top, w.right, caption, w.bottom);
}

void DrawStepper(TStepperField& s, const std::string& caption) {
    DrawStepperBoxes(s);
    SetDrawColor(kBlack);
    SetBkOpaque(false);
    TextOutSmall(s.minusBox.left, s.valueRow * 16 - 14, caption);
    CopyPenMode();
}

void LayoutStepperGroup(i16 leftColumn, i16 rightColumn, i16 row, int n, TStepperGroupItem* items,
                        TScreenWindow& w, const std::string& title) {
    (void)rightColumn;  // the group is 176 pixels wide from its left column
    // The steppers stand inside the window and left of the right column:
    // the window starts where they do.
    const i32 x = std::min<i32>(RightColumnLeft, 8 * leftColumn);
    w.left = i16(x);
    w.right = i16(x + kGroupWidth);
    w.top = i16(16 * row);
    w.bottom = i16(w.top + 48 * n + 32);
    OpenFramedWindow(w, title);
    for (int i = 0; i < n; ++i) {
        TStepperGroupItem& it = items[i];
        TStepperField& s = it.stepper;
        s.text = "";
        s.decimals = u8(std::clamp<i16>(it.decimals, 0, 30));
        s.direction = 0;
        s.repeatInterval = 5;
        s.repeatStamp = CurrentHundredths();
        s.value = it.value;
        s.minimum = it.minimum;
        s.maximum = it.maximum;
        s.step = it.step;
        s.cancel = ButtonRec(1, w.right - 26, w.top + 4, w.right - 4, w.top + 26);
        s.ok = ButtonRec(1, w.right - 48, w.top + 4, w.right - 26, w.top + 26);
        PlaceStepperBoxes(s, x, x + kGroupWidth, row + 3 * i + 3);
        DrawStepper(s, "");
        s.result = 0;
        s.typing = 0;
        it.reserved = 0;
    }
    CloseScreenWindow(w);
}

void DrawStepperGroup(int n, TStepperGroupItem* items, TScreenWindow& w, const std::string& title) {
    OpenFramedWindow(w, title);
    for (int i = 0; i < n; ++i) DrawStepper(items[i].stepper, items[i].caption.Str());
    if (n <= 0) return;
    const TStepperField& first = items[0].stepper;
    DrawTextButton("", first.cancel, kFace, kBlack, false);
    DrawNamedBitmap(first.cancel.left + 3, first.cancel.top + 3, 16, 16, "Abbruch", kSrcCopy);
    DrawTextButton("", first.ok, kFace, kBlack, false);
    DrawNamedBitmap(first.ok.left + 3, first.ok.top + 3, 16, 16, "OK", kSrcCopy);
}

void RunStepperGroup(int n, TStepperGroupItem* items, u8& result) {
    result = 0;
    if (n <= 0) {
        result = 3;
        return;
    }
    // The items are visited in turn, and the visited one takes a pending
    // wheel notch. The input is read once a visit and every item is served
    // that event: a click or an Enter reaches the item under the mouse
    // however short it is.
    for (int i = 0;; i = (i + 1) % n) {
        TStepperGroupItem& visited = items[i];
        if (StepperWheelStep(visited.stepper) && visited.stepper.value != visited.value) {
            visited.value = visited.stepper.value;
            visited.stepper.result = 0;
            return;
        }
        ReadStepperEvent();
        for (int k = 0; k < n; ++k) {
            TStepperGroupItem& it = items[k];
            TStepperField& s = it.stepper;
            const bool typed = ServeStepperEvent(s);
            // Esc, the right button or a redraw request end the group as
            // Abbruch does.
            if (s.result == 3) {
                result = 3;
                return;
            }
            if (s.result == 2) s.result = 0;
            if (s.text.Empty() && s.value != it.value) {
                it.value = s.value;
                s.result = 0;
                return;
            }
            // The field read the input on: the rest of the event is gone.
            if (typed) break;
        }
        if (ButtonCode != 0) {
            if (MouseInRect(items[0].stepper.cancel)) {
                result = 3;
                return;
            }
            if (ButtonClicked(items[0].stepper.ok)) {
                result = 2;
                return;
            }
        }
        // Without a window no input can ever come.
        if (!ActiveBackend()) {
            result = 3;
            return;
        }
    }
}

}  // namespace quor

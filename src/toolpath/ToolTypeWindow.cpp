#include "toolpath/ToolTypeWindow.h"

#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTypes.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kMsgTypeCaption = 2889;

}  // namespace

TButtonRec ToolTypeTile(i32 x, i32 y, int group, int size) {
    const i32 left = x + 1 + 92 * size - 84, top = y + 1 + 104 * group - 72;
    return ButtonRec(1, left, top, left + 88, top + 96);
}

bool ChooseToolType(i32 x, i32 y, TToolRecord& tool) {
    if (!ActiveBackend()) return false;
    HideMouseCursor();
    TScreenWindow w;
    w.left = ClampI16(x + 1);
    w.top = ClampI16(y + 1);
    w.right = ClampI16(x + 477);
    w.bottom = ClampI16(y + 449);
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    OpenScreenWindow(w);
    DrawStyledButton(w.left, w.top, w.right, 3, MessageText(kMsgTypeCaption, -kMessageTextLength), w.bottom);
    TButtonRec cancel{};
    PlaceCancelButton(w.right - 26, w.top + 4, cancel);
    for (int g = 1; g <= kToolTypeGroups; ++g)
        for (int s = 1; s <= kToolTypeSizes; ++s) {
            const TButtonRec t = ToolTypeTile(x, y, g, s);
            GdiFillRect(t.left, t.top, t.right, t.bottom, FaceColor);
            DrawSunkenFrame(t.left, t.top, t.right, t.bottom);
            DrawCutterProfile(t.left, t.top, t.right, 3, ToolTypeTemplate(g, s), t.bottom);
        }

    WaitMouseRelease();
    ShowArrowCursor();
    bool taken = false, done = false;
    while (!done) {
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        if (ButtonCode == 4) break;
        if (ButtonCode != 2) {
            if (!ActiveBackend()) break;
            continue;
        }
        if (PointInRect(cancel, mx, my)) break;
        for (int g = 1; g <= kToolTypeGroups && !done; ++g)
            for (int s = 1; s <= kToolTypeSizes && !done; ++s)
                if (PointInRect(ToolTypeTile(x, y, g, s), mx, my)) {
                    tool = ToolTypeTemplate(g, s);
                    taken = done = true;
                }
    }
    CloseScreenWindow(w);
    WaitMouseRelease();
    return taken;
}

}  // namespace quor

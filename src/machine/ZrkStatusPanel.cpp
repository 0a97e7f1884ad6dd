#include "machine/ZrkStatusPanel.h"

#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/ScreenState.h"
#include "machine/ZrkDriver.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

TScreenWindow gZrkPanelWindow;
bool gZrkPanelShown = false;

// The flags of each lamp line 0..8. Line 0 says so when the line was lost
// (its lamp off); the other lines then keep the state last known.
constexpr u16 kZrkPanelBits[9] = {kZrkTransmission | kZrkLineLost, kZrkSpindleOn, kZrkToolReleased, kZrkFlapOpen, kZrkJoystick,
                                  kZrkSprayOn,      kZrkSuctionOn, kZrkMeasuring,    kZrkWaiting};

std::string ZrkPanelText(i16 n) {
    std::string s = MessageText(n, -kMessageTextLength);
    s.resize(13, ' ');
    return s;
}

void ZrkPanelFrame() {
    const TZrkPanelBox b = ZrkPanelBox();
    DrawPlainButton(b.left, b.top, b.right, MessageText(kMsgZrkPanelCaption, -kMessageTextLength), b.bottom);
}

bool ZrkPanelShow() {
    if (gZrkPanelShown) return false;
    const TZrkPanelBox b = ZrkPanelBox();
    gZrkPanelWindow = TScreenWindow{};
    gZrkPanelWindow.left = i16(b.left);
    gZrkPanelWindow.right = i16(b.right);
    gZrkPanelWindow.top = i16(b.top);
    gZrkPanelWindow.bottom = i16(b.bottom);
    gZrkPanelWindow.rows = 13;
    OpenScreenWindow(gZrkPanelWindow);
    ZrkPanelFrame();
    gZrkPanelShown = true;
    return true;
}

void ZrkPanelClose() {
    if (!gZrkPanelShown) return;
    CloseScreenWindow(gZrkPanelWindow);
    gZrkPanelShown = false;
}

void ZrkPanelDraw() {
    ZrkState* st = ZrkCurrentState();
    if (!gZrkPanelShown || !st) return;
    const TZrkPanelBox b = ZrkPanelBox();
    const i32 column = b.left / 8 + 4;
    const i32 firstRow = b.top / 16 + 2;
    const u16 changed = u16(st->flags ^ st->drawnFlags);
    for (i32 line = 0; line < 9; ++line) {
        const u16 bit = kZrkPanelBits[line];
        if (!(changed & bit) && st->drawnFlags != 0xFFFF) continue;
        const bool lost = (st->flags & bit & kZrkLineLost) != 0;
        const bool on = !lost && (st->flags & bit) != 0;
        const i16 text = lost ? i16(kMsgZrkLineLost) : i16(kMsgZrkLineFirst + 2 * line + (on ? 0 : 1));
        DrawNamedBitmap(b.left + 5, ZrkPanelLineY(line), 25, 16, on ? "AktionEin" : "AktionAus", kSrcCopy);
        CellText(column, firstRow + line, ZrkPanelText(text), 260, 0, false);
    }
    if ((changed & kZrkPotMask) || st->drawnFlags == 0xFFFF) {
        const u16 sel = st->flags & kZrkPotMask;
        const i32 y = ZrkPanelLineY(9);
        for (u16 k = 0; k < 4; ++k) {
            const i32 x = b.left + 5 + 12 * (k % 2);
            const i32 sy = y + 8 * (k / 2);
            GdiFillRect(x, sy, x + 9, sy + 6, ColorCodeToRgb(k == sel ? 12 : 10));
        }
        CellText(column, firstRow + 9, ZrkPanelText(i16(kMsgZrkPotFirst + sel)), 260, 0, false);
    }
    st->drawnFlags = st->flags;
}

void ZrkPromptLine(int line, const std::string& text) { ShowInfoLine(line, text, 261, 12); }

void ZrkShowInputs(const std::string& text) { CellText(1, 2, text, 260, 0, false); }

}  // namespace

TZrkPanelBox ZrkPanelBox() {
    TZrkPanelBox b;
    b.left = ScreenWidth - kZrkPanelWidth;
    b.right = ScreenWidth;
    b.top = (ScreenHeight / 16) * 16 - kZrkPanelRise;
    b.bottom = b.top + kZrkPanelHeight;
    return b;
}

i32 ZrkPanelLineY(i32 line) { return 16 * (ZrkPanelBox().top / 16 + 2 + line); }

void WireZrkScreen() {
    ZrkScreen.showPanel = ZrkPanelShow;
    ZrkScreen.drawStatus = ZrkPanelDraw;
    ZrkScreen.closePanel = ZrkPanelClose;
    ZrkScreen.promptLine = ZrkPromptLine;
    ZrkScreen.clearPrompt = ClearPromptArea;
    ZrkScreen.showInputs = ZrkShowInputs;
    ZrkScreen.showError = ShowErrorNumber;
    ZrkScreen.escPressed = EscPressed;
}

}  // namespace quor

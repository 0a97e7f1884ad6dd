#include "ui/PromptStrip.h"

#include <algorithm>

#include "foundation/base/CommandState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {
constexpr i16 kMsgAutomarkOn = 6401;
}  // namespace

TInputLineState InputLineState;
i16 StatusBoxWidth = 0;
u8 StripInUse = 0;

void InitPromptStrip() {
    InputLineState = TInputLineState{};
    StatusBoxWidth = 0;
    StripInUse = 0;
}

void ClearPromptArea() {
    HideMouseCursor();
    DrawSunkenBox(0, 17, PromptStripRight, 0, TopStripHeight - 1);
    SetDrawMode(kRopCopy, 274);
    StatusBoxWidth = 0;
    // A narrow strip leaves the input line no room beside the tool bar.
    if (i32(PromptStripRight) < (i32(InputLineState.column) + 25) * 8) {
        DrawToolBar();
        InputLineState.column = 1;
    }
    StripInUse = u8(StripInUse | 1);
}

void ShowPrompt(const std::string& text) {
    HideMouseCursor();
    ClearPromptArea();
    std::string shown = text;
    if (shown.empty() || shown[0] != ' ') shown.insert(shown.begin(), ' ');
    SetDrawMode(kRopCopy, 274);
    TextOutDos(0, 21, shown);
    InputLineState.column = 1;
    InputLineState.width = i16(std::max(PromptStripRight / 8 - InputLineState.column, 1));
    InputLineState.cursor = 1;
    InputLineState.cursorShown = 0;
    ViewPenMoved = true;
}

void ShowInfoLine(int n, std::string_view text, int background, int textColour) {
    const int room = std::max(PromptStripRight / 8 - 1, 0);
    const std::string line(text.substr(0, std::size_t(room)));
    if (StripInUse == 0 || n <= 0) ClearPromptArea();
    if (n < 0) n = -n;
    if (n == 1 && background != 261) {
        CellText(1, 2, line, i16(background), i16(textColour), false);
    } else {
        SetDrawMode(kRopCopy, i16(textColour));
        TextOutSmall(8, 16 * n + 21, line);
    }
    StripInUse = u8(StripInUse | 2);
}

void ShowStatusInfo(const std::string& iconName, const std::string& text) {
    if (StripInUse == 0) ClearPromptArea();
    const i32 iconSpace = iconName.empty() ? 0 : 16;
    const i32 w = TextWidthSmall(text) + 8 + iconSpace;
    const i32 drawn = std::max<i32>(w, StatusBoxWidth);
    GdiFillRect(PromptStripRight - drawn - 2, 19, PromptStripRight - iconSpace - 3, 31, ColorCodeToRgb(261));
    if (!iconName.empty()) DrawNamedBitmap(PromptStripRight - 18, 19, 16, 16, iconName, kSrcCopy);
    SetDrawMode(kRopCopy, 13);
    TextOutSmall(PromptStripRight - w - 2, 21, text);
    StatusBoxWidth = ClampI16(w);
}

void ShowStatusText(const std::string& text) { ShowStatusInfo("", text); }

void RedrawToolBarStrip() {
    HideMouseCursor();
    // Below the menu bar only: the bar's titles and lamps stay as drawn.
    DrawTopStripGradient(false);
    DrawToolBar();
    StripInUse = 0;
}

void RestoreToolBar() { RedrawToolBarStrip(); }

void ResetTopStrip() {
    if (MenuGroups == 0) ClearPromptArea();
    else if (StripInUse != 0) RestoreToolBar();
}

void ShowAutomarkNotice() {
    if (VazAutomark == 0) {
        RestoreToolBar();
        return;
    }
    HideMouseCursor();
    SetDrawMode(kRopCopy, 12);
    SetBkOpaque(false);
    TextOutSmall(8, 37, MessageText(kMsgAutomarkOn, -kMessageTextLength));
    CopyPenMode();
}

}  // namespace quor

/*
 * Waits for the user's next command: ReadCommand polls the mouse, the keys and close requests
 * round by round until a handler sets CommandChosen or a redraw is requested. A round goes first
 * to HandleKey and then, if nothing is chosen yet, by the cursor position to ViewArea or
 * OtherAreas. Choices travel in the globals CurrentCommand and CommandChosen, and RepeatFlags
 * carries a repeatable command from one call to the next. The tool-bar tip and the layer tip share
 * one window, so each is closed before the other opens.
 */
#include "shell/ReadCommand.h"

#include <cstring>

#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/CommandTable.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {
constexpr TCommandCode kQuitCode = 9999;
}

// Flag 1 says that the current command is repeatable, flag 2 that it may run again without a new
// press. ReadCommand works out flag 1 afresh at its end and keeps flag 2.
u8 RepeatFlags = 0;
u8 GripsPending = 0;
bool QuitRequestChosen = false;
u8 HelpModeOn = 0;
TScreenWindow ToolTipWindow;
TButtonRec ViewModeButton;
TCommandCode EscChoosesCommand = 0;
i16 EscChoosesInSet = -1;

// The scan does not stop at a hit, so of several captioned entries with code 9900 or 9998 the last
// one wins. The result is 0 when the list has no such entry, and Esc then chooses nothing.
TCommandCode ShownListBackCode() {
    TCommandCode back = 0;
    for (int k = 0; k <= MenuListLast && k < int(MenuListEntries.size()); ++k) {
        const i16 code = MenuListEntries[std::size_t(k)].code;
        if ((code == 9900 || code == 9998) && !MenuListEntries[std::size_t(k)].caption.Empty()) back = code;
    }
    return back;
}

namespace {

// Help-tip timer state.
u32 gTipStart = 0;
i16 gTipNumber = 0;
i16 gTipArea = 0;
bool gTipShown = false;
// Where the left button went down in this round.
bool gLeftStartedInView = false;
// The row of the layer tip shown, -1 none.
i16 gLayerTipRow = -1;

bool ReadSelected() { return ShellServices.selectionPresent(); }

// The real mouse position inside a rectangle.
bool MouseInRectNow(const TButtonRec& r) { return MouseX >= r.left && MouseX <= r.right && MouseY >= r.top && MouseY <= r.bottom; }

// Filters out rectangles without extent, such as the empty ones ToolTipAt enters for title buttons
// whose LedFlags bit is off.
bool HasArea(const TButtonRec& r) { return r.right > r.left && r.bottom > r.top; }

void Choose(TCommandCode c) {
    CurrentCommand = c;
    CommandChosen = 1;
}

// The highlighted entry of the menu list drawn normal (list in front).
void UnhighlightListEntry() {
    if (PanelInFront) return;
    const i8 h = MenuListPrevHighlight;
    if (h >= 0 && h <= MenuListLast && !MenuListEntries[std::size_t(h)].caption.Empty()) DrawMenuEntry(h, false);
    MenuListPrevHighlight = -1;
}

// The delay is a two-byte value at byte 100 of parameter record 3, so the record must hold at
// least 102 bytes. A missing block or a shorter record gives 0, which HelpTipTimer takes as no
// tips at all.
i16 HelpTipDelay() {
    if (!ParamBlock || ParamRecordSize(3) < 102) return 0;
    i16 v;
    std::memcpy(&v, ParamBlock + ParamRecordOffset(3) + 100, 2);
    return v;
}

// Step 3b: the keys the loop takes itself; the rest go to the menus.
void HandleKey() {
    const u8 k = PendingKey;
    if (k == 255) return;
    // Codes 83, 8 and 67 are acted on below only with this flag. Without it they go on to the menu
    // hot keys, since 83 and 67 are also the letters S and C.
    const bool ext = ExtendedKeyFlag != 0;
    switch (k) {
    case 1:
        if (ViewContext == 0) {
            ShellServices.selectAll();
            ShellServices.hideSelectionGrips();
            ShellServices.showSelectionGrips();
        }
        return;
    case 3:
        ShellServices.copySelection();
        return;
    case 22:
        ShellServices.pasteSelection();
        return;
    case 24:
        ShellServices.cutSelection();
        ShellServices.hideSelectionGrips();
        return;
    case 27:
        // Esc can choose in two ways: with the marker kEscChoosesListBack it takes the back entry
        // of the list shown, otherwise EscChoosesCommand counts only while the menu set it was
        // given for is current. If neither yields a command, Esc merges the selection in context
        // 0.
        if (EscChoosesInSet == kEscChoosesListBack) {
            if (const TCommandCode back = ShownListBackCode()) {
                Choose(back);
                return;
            }
        } else if (EscChoosesCommand != 0 && CurrentMenuSet == EscChoosesInSet) {
            Choose(EscChoosesCommand);
            return;
        }
        if (ViewContext == 0) {
            ShellServices.hideSelectionGrips();
            ShellServices.mergeSelection();
        }
        return;
    case 19:
        if (MenuGroups != 0) ShellServices.saveDrawing();
        return;
    case 9: case 32:
        if (MenuGroups & 3) {
            ShowBusyLamp(true);
            ShellServices.hideSelectionGrips();
            // 643 stands as the chosen command only while transformAtGrips runs. Both globals are
            // cleared before RequestSelectCommand, so the loop does not return 643 itself.
            CurrentCommand = 643;
            CommandChosen = 1;
            ShellServices.transformAtGrips();
            CurrentCommand = 0;
            CommandChosen = 0;
            ShellServices.showSelectionGrips();
            RequestSelectCommand();
            ShowBusyLamp(false);
        }
        return;
    case 43: case 45:
        if (ViewContext != 2 && ViewContext != 4) {
            ZoomAtCursor(k == 43);
            // With no menu groups on, request 1 ends the loop and ReadCommand returns command 0.
            if (MenuGroups == 0) RedrawRequest = 1;
        }
        return;
    case 59:
        WaitReleaseTracking();
        RequestSelectCommand();
        UnhighlightListEntry();
        return;
    case 61: case 62:
        // The relief workspace's automatic marking: its module reads it.
        if (ViewContext == 1) {
            VazAutomark = k == 62 ? 1 : 0;
            ShellServices.setAutomark(u8(VazAutomark));
            ShowAutomarkNotice();
        }
        return;
    case 86:
        // V: an entry of the menu list shown with that hot key first.
        if (ViewContext == 0 && !MenuListHasHotKey('V')) Choose(9948);
        else if (ViewContext == 1) Choose(9998);
        else MenuHotKey();
        return;
    case 88:
        if (ViewContext == 1) Choose(9998);
        else MenuHotKey();
        return;
    default: break;
    }
    if (ext && (k == 83 || k == 8)) {
        // Context 261 has a delete command of its own. Elsewhere one of the two low MenuGroups
        // bits must be set: with MenuGroups 1 or 3 something must be selected, with 2 the call
        // goes through without a selection.
        if (ViewContext == 261) Choose(1356);
        else if ((MenuGroups & 3) && (ReadSelected() || !(MenuGroups & 1))) {
            ShellServices.hideSelectionGrips();
            ShellServices.deleteSelection();
            ShellServices.showSelectionGrips();
        }
        return;
    }
    if (ext && k == 67) {
        HelpModeOn = 1;
        CursorMode = 254;
        return;
    }
    MenuHotKey();
}

// ---- Tool-bar tip and layer tip (one window) ---------------------------------------------

constexpr i16 kMsgVolumeTip = 7990, kMsgPathTip = 7991, kMsgCurrentLayerTip = 7992;
constexpr i16 kMsgLayerWord = 1511;

void CloseTipWindow() { CloseScreenWindow(ToolTipWindow); }

// A negative HoverTipIndex means no tool-bar tip is open. The guard matters because the window is
// shared: without it this call would close a layer tip. CloseLayerTip guards itself the same way
// with gLayerTipRow.
void CloseToolBarTip() {
    if (HoverTipIndex < 0) return;
    CloseTipWindow();
    HoverTipIndex = -1;
}

void CloseLayerTip() {
    if (gLayerTipRow < 0) return;
    CloseTipWindow();
    gLayerTipRow = -1;
}

// A sunken panel with black text at (left + 5, top + 7).
void OpenTipWindow(i32 left, i32 top, i32 bottom, const std::string& text) {
    const i32 width = TextWidthSmall(text) + 10;
    // A tip that would stick out on the right is shifted left. On a screen 1024 wide, a text of 90
    // pixels gives width 100, so a tip asked for at 960 starts at 924 and ends at 1024. A text
    // wider than the screen starts at 0 and is cut at the right edge.
    if (left + width > ScreenWidth) left = ScreenWidth - width;
    ToolTipWindow.left = i16(std::max(0, left));
    ToolTipWindow.top = i16(top);
    ToolTipWindow.right = i16(std::min<i32>(left + width, ScreenWidth));
    ToolTipWindow.bottom = i16(bottom);
    ToolTipWindow.rows = RowsForHeight(bottom - top + 2);
    HideMouseCursor();
    OpenScreenWindow(ToolTipWindow);
    DrawSunkenPanel(ToolTipWindow.left, ToolTipWindow.top, ToolTipWindow.right, ToolTipWindow.bottom);
    SetDrawColor(0);
    SetBkOpaque(false);
    TextOutSmall(ToolTipWindow.left + 5, ToolTipWindow.top + 7, text);
}

// The tip under the cursor (its index and text), or 0.
i16 ToolTipAt(i32 x, i32 y, std::string& text) {
    const i32 w = ScreenWidth;
    struct Entry {
        i16 tip;
        TButtonRec r;
        i16 msg;
    };
    // Built anew on each call, because the button rectangles can change and tips 22 and 23 have a
    // place only while their LedFlags bit is set. The first hit wins, so the order decides where
    // rectangles overlap.
    const Entry list[] = {
        {1, StatusButtons[0], 2927},
        {2, ToolBarButtons[kTbHelp], 2928},
        {3, ToolBarButtons[kTbParameter], 287},
        {4, ToolBarButtons[kTbBackground], 2028},
        {5, ToolBarButtons[kTbSelect], 1459},
        {6, ToolBarButtons[kTbPan], 2779},
        {7, ToolBarButtons[kTbShowAll], 2929},
        {8, ToolBarButtons[kTbNewView], 2930},
        {9, StatusButtons[2], 2776},
        {10, StatusButtons[3], 2778},
        {11, StatusButtons[4], 2777},
        {12, StatusButtons[7], 1667},
        {13, StatusButtons[5], 2931},
        {14, StatusButtons[6], 2932},
        {24, StatusButtons[8], kMsgVolumeTip},
        {25, StatusButtons[9], kMsgPathTip},
        {15, ToolBarButtons[kTbExport], 2933},
        {16, ToolBarButtons[kTbPrinter], 756},
        {17, ToolBarButtons[kTbSave], 1686},
        {18, ToolBarButtons[kTbRedo], 2934},
        {19, ToolBarButtons[kTbUndo], 2935},
        {20, ButtonRec(1, w - 25, 0, w, 25), 2936},
        {21, ButtonRec(1, w - 50, 0, w - 25, 25), 2937},
        {22, (LedFlags & 8) ? ButtonRec(1, w - 76, 0, w - 51, 25) : TButtonRec{}, 2938},
        {23, (LedFlags & 16) ? ButtonRec(1, w - 101, 0, w - 76, 25) : TButtonRec{}, 2939},
    };
    for (const Entry& e : list) {
        if (!HasArea(e.r) || !PointInRect(e.r, x, y)) continue;
        text = MessageText(e.msg, -kMessageTextLength);
        return e.tip;
    }
    return 0;
}

}  // namespace

// Opens a tip only when the index under the cursor differs from HoverTipIndex, so a resting
// pointer causes no redrawing. In help mode no new tip opens, but leaving the buttons still closes
// the old one.
void ShowToolBarTips() {
    i16 x = CursorPosX, y = CursorPosY;
    // The same choice of position as in MouseOverRect, so that the tip and the area test agree on
    // where the pointer is.
    if (GridShown && (CursorMode & 0x7F) != 4) ReadMouse(x, y);
    std::string text;
    const i16 tip = ToolTipAt(x, y, text);
    if (tip == 0) {
        CloseToolBarTip();
        return;
    }
    if (HelpModeOn || tip == HoverTipIndex) return;
    CloseToolBarTip();
    CloseLayerTip();
    // The button the tip belongs to: the first under the cursor.
    TButtonRec r{};
    for (const TButtonRec& b : StatusButtons)
        if (HasArea(b) && PointInRect(b, x, y)) r = b;
    for (const TButtonRec& b : ToolBarButtons)
        if (HasArea(b) && PointInRect(b, x, y)) r = b;
    if (!HasArea(r)) r = ButtonRec(1, x, 0, x, 25);
    // The title strip's buttons (tips 20 to 23) take their tip from the left end.
    if (tip >= 20 && tip <= 23) {
        const i32 w = ScreenWidth;
        // Right edges of the title buttons in tip order. On a screen 1024 wide tip 22 gets 973, so
        // its window is asked for at x 975 and y 27. Tip 20 ends at the screen edge and relies on
        // OpenTipWindow to shift it back.
        const i32 right[] = {w, w - 25, w - 51, w - 76};
        r = ButtonRec(1, 0, 0, right[tip - 20], 25);
    }
    OpenTipWindow(r.right + 2, r.bottom + 2, r.bottom + 2 + 22, text);
    HoverTipIndex = tip;
}

void ShowLayerTip() {
    const TButtonRec& col = LayerListRect;
    // Rows are 20 pixels high and the row number is the layer number: with the list top at 100, a
    // cursor at 145 gives 45 / 20 = 2. A point just above the top would also divide to 0, hence
    // the separate test against the top.
    const i32 d = (CursorPosY - col.top) / 20;
    if (CursorPosY < col.top || d > LayerCount) {
        CloseLayerTip();
        return;
    }
    if (d == gLayerTipRow) return;
    CloseLayerTip();
    CloseToolBarTip();
    i64 records = LayerRecordCounts[d];
    // Selected records are counted in a file of their own, so they are added to the figure of the
    // current layer.
    if (d == CurrentLayer && ReadSelected()) records += FileRecordCount(kSelectionFile);
    std::string text = d == CurrentLayer ? MessageText(kMsgCurrentLayerTip, -kMessageTextLength) + ", "
                                         : MessageText(kMsgLayerWord, -10) + " " + std::to_string(d) + ", ";
    TToolRecord tool{};
    GetTool(tool, d);
    text += tool.Nam.Str() + ", " + std::to_string(records);
    OpenTipWindow(col.right + 1, col.top + 20 * d - 1, col.top + 20 * d + 21, text);
    gLayerTipRow = i16(d);
}

namespace {

void ViewArea() {
    ClearPanelHover();
    CloseToolBarTip();
    // Remembers whether the press began in the view. ReadCommand then leaves the highlighted list
    // entry as it is when a command is chosen.
    gLeftStartedInView = ButtonCode == 2;
    // This button lies inside the view, so it is tested before the grips and the current command
    // can take the click. When the left button is not down, the rest of the method still runs.
    if (ViewModeButton.visible && MouseOverRect(ViewModeButton)) {
        HideMouseCursor();
        SetArrowCursorInWindow();
        if (ButtonCode == 2) {
            Choose(1116);
            return;
        }
    }
    if (!HelpModeOn) RestoreCursorMode();
    // A grip gets the first claim on the press. Otherwise a left click confirms the command
    // already standing in CurrentCommand, whose code is not changed here.
    const bool takenByGrips = ShellServices.dragSelectionGrip();
    if (!takenByGrips && ButtonCode == 2) CommandChosen = 1;
    // 0 and the codes from 9900 up are not carried on in the view; the select command is requested
    // in their place once the button is up.
    if (CurrentCommand == 0 || CurrentCommand >= 9900) {
        WaitReleaseTracking();
        RequestSelectCommand();
        UnhighlightListEntry();
    }
    // Flag 2 is enough to choose a repeatable command without a press; the pan icon and a button
    // held through CheckRepeatDrag set it. The button is then reported as up. A command that is
    // not repeatable loses both flags.
    if (ButtonCode == 2 || (RepeatFlags & 2)) {
        if (IsRepeatableCommand(CurrentCommand)) {
            RepeatFlags |= 1;
            CommandChosen = 1;
            if (RepeatFlags & 2) ButtonCode = 0;
        } else {
            RepeatFlags &= u8(~3);
        }
    }
    // Stands last so that a middle click replaces whatever the steps above left in CurrentCommand.
    if ((ViewContext == 0 || ViewContext == 5) && ButtonCode == 1) {
        bool near = ShellServices.cursorNearHelpLine();
        Choose(near ? 1695 : 1698);
    }
}


// A pressed icon button of the tool bar: drawn sunken and marked.
void PressIcon(ToolBarIcon b) {
    TButtonRec& r = ToolBarButtons[b];
    // For these icons visible doubles as the pressed mark: ReleaseToolBarButtons raises the marked
    // ones at the next ReadCommand and clears it.
    r.visible = 1;
    DrawButton(" ", kToolBarIconNames[b], r, 0, 260, 2);
    if (b == kTbHelp || b == kTbParameter) DrawF2Mark(r.left);
}

// plain is passed for the view buttons 2 to 4, which are drawn the same whatever menu groups are
// on. For the others the drawing depends on bit 2 of MenuGroups.
void PressStatus(int n, bool plain) {
    StatusButtons[n].visible = 1;
    DrawStatusButton(n, plain ? true : (MenuGroups & 2) != 0, 2);
}

// The tool bar under the left (or middle) button; first match wins.
bool ToolBarClick() {
    const bool mid = ButtonCode == 1;
    const i32 x = CursorPosX, y = CursorPosY;
    auto over = [&](const TButtonRec& r) { return HasArea(r) && PointInRect(r, x, y); };
    struct StatusCase { int n; TCommandCode left, middle; };
    const StatusCase status[] = {{0, 7926, 8916}, {2, 1105, TCommandCode(ViewContext == 1 ? 1115 : 1105)},
                                 {3, 1106, 1114}, {4, 1107, 1114}, {5, 40, 40}};
    for (const StatusCase& c : status)
        if (over(StatusButtons[c.n])) {
            Choose(mid ? c.middle : c.left);
            return true;
        }
    if (over(StatusButtons[6])) {
        if (mid) {
            Choose(45);
            return true;
        }
        // A left click here chooses no command: it sets bit 0x10 and the loop runs on. The bit
        // keeps the button pressed until a command other than 41 is chosen outside help mode.
        PressStatus(6, false);
        WaitReleaseTracking();
        ViewOptions |= 0x10;
        UnhighlightListEntry();
        if (HelpModeOn) ShellServices.handleHelpRequest(41);
        HelpModeOn = 0;
        return true;
    }
    const StatusCase more[] = {{7, 1306, 1094}, {8, 1841, 1841}, {9, 1840, 1840}};
    for (const StatusCase& c : more)
        if (over(StatusButtons[c.n])) {
            Choose(mid ? c.middle : c.left);
            return true;
        }
    struct IconCase { ToolBarIcon b; TCommandCode left, middle; bool pressed; };
    const IconCase plain[] = {{kTbUndo, 632, 632, false}, {kTbRedo, 636, 636, false}, {kTbSave, 3113, 3114, false},
                              {kTbPrinter, 3232, 3232, false}, {kTbExport, 3189, 3190, false}};
    for (const IconCase& c : plain)
        if (over(ToolBarButtons[c.b])) {
            Choose(mid ? c.middle : c.left);
            return true;
        }
    if (over(ButtonRec(1, ScreenWidth - 50, 0, ScreenWidth - 25, 25))) {
        Choose(mid ? 946 : 945);
        return true;
    }
    const IconCase view[] = {{kTbBackground, 1113, 1113, true}, {kTbSelect, 1110, 1110, true},
                             {kTbPan, 1112, 1112, true}, {kTbShowAll, 1111, 1111, true},
                             {kTbNewView, 1102, 1102, true}};
    for (const IconCase& c : view)
        if (over(ToolBarButtons[c.b])) {
            PressIcon(c.b);
            // Arms the pan, so that ViewArea can choose it again without a fresh press in the
            // view.
            if (c.b == kTbPan) RepeatFlags |= 2;
            Choose(c.left);
            return true;
        }
    if (over(ToolBarButtons[kTbHelp])) {
        if (mid) {
            Choose(7901);
        } else {
            // No command is chosen, so the loop keeps waiting; the next choice goes to the help
            // service instead of being returned.
            HelpModeOn = 1;
            CursorMode = 254;
            PressIcon(kTbHelp);
        }
        return true;
    }
    if (over(ToolBarButtons[kTbParameter])) {
        if (mid) {
            Choose(1109);
        } else {
            PressIcon(kTbParameter);
            Choose(1092);
        }
        return true;
    }
    return false;
}

// The areas are tried in a fixed order and the first that takes the pointer ends the round's work.
// keepLayerTip is set only over the layer list; anywhere else the loop closes the layer tip
// afterwards.
void OtherAreas(bool& keepLayerTip) {
    SetArrowCursorInWindow();
    const u8 mode = HelpModeOn ? 254 : 4;
    if (CursorMode != mode) {
        HideMouseCursor();
        CursorMode = mode;
    }
    if (MouseOverRect(MenuBarRect)) {
        CloseToolBarTip();
        MenuBarMouse();
        RememberFrontListRect();
        return;
    }
    if (LayerListRect.visible && MouseOverRect(LayerListRect)) {
        if (ButtonCode == 2) Choose(7927);
        else ShowLayerTip();
        keepLayerTip = true;
        return;
    }
    // The corner that is both above and left of the view belongs to neither ruler, and a click
    // there goes on to the tests below.
    if ((ViewContext == 0 || ViewContext == 5) && ButtonCode == 2 && ViewRulersOn) {
        // The rulers lie above and left of the view.
        if (CursorPosY < ViewTop && CursorPosY >= TopStripHeight && CursorPosX >= ViewLeft) {
            Choose(1696);
            return;
        }
        if (CursorPosX < ViewLeft && CursorPosY >= ViewTop) {
            Choose(1697);
            return;
        }
    }
    // When the right column takes the mouse, the tool bar is not tried for the same click, but the
    // tips are still kept up to date.
    if (RightColumnMouse()) {
        ShowToolBarTips();
        return;
    }
    if (ButtonCode == 2 || ButtonCode == 1) ToolBarClick();
    else ShowToolBarTips();
}

}  // namespace

// Only variables are reset; no open window is closed and nothing is drawn, so it belongs before
// the first tip can appear.
void InitReadCommand() {
    EscChoosesCommand = 0;
    EscChoosesInSet = -1;
    RepeatFlags = 0;
    GripsPending = 0;
    QuitRequestChosen = false;
    HelpModeOn = 0;
    gTipStart = 0;
    gTipNumber = 0;
    gTipArea = 0;
    gTipShown = false;
    gLeftStartedInView = false;
    gLayerTipRow = -1;
    ToolTipWindow = TScreenWindow{};
    ViewModeButton = TButtonRec{};
}

// These commands can be chosen again by ViewArea while the pointer stays in the view. The ranges
// include both ends: 101 and 105 are repeatable, 102 to 104 are not.
bool IsRepeatableCommand(TCommandCode c) {
    switch (c) {
    case 69: case 84: case 114: case 611: case 1112: case 1115: return true;
    default: break;
    }
    return (c >= 93 && c <= 101) || (c >= 105 && c <= 107) || (c >= 116 && c <= 121) || (c >= 613 && c <= 618) ||
           (c >= 633 && c <= 635) || (c >= 651 && c <= 653);
}

// With the grid shown and a cursor mode other than 4, the position is read afresh instead of taken
// from CursorPosX and CursorPosY. Bit 0x80 of the mode is ignored in that comparison, and the
// edges belong to the rectangle.
bool MouseOverRect(const TButtonRec& r) {
    i16 x = CursorPosX, y = CursorPosY;
    if (GridShown && (CursorMode & 0x7F) != 4) ReadMouse(x, y);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void SetArrowCursorInWindow() {
    // Coordinate 0 counts as outside, so the system cursor is left alone on the top and left
    // edges.
    if (CursorPosX > 0 && CursorPosX <= ScreenWidth - 1 && CursorPosY > 0 && CursorPosY <= ScreenHeight - 1)
        if (Backend* b = ActiveBackend()) b->SetCursor(HelpModeOn ? SysCursor::Help : SysCursor::Arrow);
}

// Default modes outside this set are not restored. Modes 5, 8, 10, 12 and 14 each have a partner
// one higher that counts as already restored: with default 8, a current mode of 9 is left alone.
void RestoreCursorMode() {
    const u8 d = DefaultCursorMode;
    if (!(d <= 5 || d == 7 || d == 8 || d == 10 || d == 12 || d == 14)) return;
    if (CursorMode == d) return;
    if ((d == 5 || d == 8 || d == 10 || d == 12 || d == 14) && CursorMode == d + 1) return;
    HideMouseCursor();
    CursorMode = d;
}

// Keeps the view cursor following the mouse while the button is held, and returns at once without
// a backend. The counter bounds the wait in case the button never reads as released.
void WaitReleaseTracking() {
    if (!ActiveBackend()) return;
    for (int guard = 0; guard < 10000000; ++guard) {
        TrackViewCursorPlain();
        if (ButtonCode == 0) return;
        Delay(1);
    }
}

// For a repeatable command flag 2 follows the left button for as long as the pointer stays inside
// the view. Once it leaves, or when the command is not repeatable, the release is waited for and
// flag 2 is dropped, which stops the repetition.
void CheckRepeatDrag() {
    if (RepeatFlags & 1) {
        if (ButtonCode == 2) RepeatFlags |= 2;
        else RepeatFlags &= u8(~2);
        if (CursorPosX >= ViewLeft && CursorPosX <= ViewRight && CursorPosY >= ViewTop && CursorPosY <= ViewBottom)
            return;
    }
    WaitMouseRelease();
    RepeatFlags &= u8(~2);
}

// The button and its bit must change together: with 0x20 still set, the next ReadCommand would
// draw button 5 pressed again.
void ReleaseMarkButton() {
    DrawStatusButton(5, (MenuGroups & 2) != 0, -1);
    ViewOptions &= u8(~0x20);
}

// A change of area or number closes the open tip and restarts the clock. The tip opens once the
// same pair has been reported for more than delay times 100 ticks, so a delay of 15 means over
// 1500. A number of 0 opens nothing, which lets callers pass 0, 0 to reset.
void HelpTipTimer(i16 area, i16 number) {
    if (area != gTipArea || number != gTipNumber) {
        if (gTipShown) CloseHelpTipNow();
        gTipArea = area;
        gTipNumber = number;
        gTipStart = TickCount();
        gTipShown = false;
        return;
    }
    const i16 delay = HelpTipDelay();
    if (!gTipShown && delay > 0 && number > 0 && TickCount() - gTipStart > u32(delay) * 100u) {
        ShellServices.showHelpTip(number);
        gTipShown = true;
    }
}

// Forgetting the area and number makes the next report count as a change, so a pointer still
// resting on the same entry must wait out the full delay before the tip returns.
void CloseHelpTipNow() {
    if (gTipShown) ShellServices.closeHelpTip();
    gTipShown = false;
    gTipArea = 0;
    gTipNumber = 0;
    gTipStart = TickCount();
}

// Only menus that the display mode shows count: mode 1 the list, 2 the icon panel, 3 both. A
// rectangle left over from a hidden menu therefore does not keep a help tip open.
void ResetTipOutsideMenus() {
    auto in = [](const TButtonRec& r) { return MouseX >= r.left && MouseX <= r.right && MouseY >= r.top && MouseY <= r.bottom; };
    bool over = in(MenuBarRect);
    if (DisplayMode == 1 || DisplayMode == 3) over = over || in(MenuListRect);
    if (DisplayMode == 2 || DisplayMode == 3) over = over || in(IconPanelRect);
    if (!over) HelpTipTimer(0, 0);
}

// ---- Prompt strip --------------------------------------------------------------------------

void ShowPromptInfo(const std::string& text) { ShowInfoLine(1, text, 261, 274); }

u8 StripInUseFlags() { return StripInUse; }

void ResetPromptStrip() { ResetTopStrip(); }

// ---- The loop ------------------------------------------------------------------------------

void ReleaseToolBarButtons() {
    for (int n = 1; n <= 7; ++n) {
        // Status buttons 5 to 7 take part only while MenuGroups has bit 2. Buttons 6 and 5 are
        // also skipped while bits 0x10 and 0x20 of ViewOptions hold them pressed.
        if (!StatusButtons[n].visible || (n >= 5 && !(MenuGroups & 2))) continue;
        if (n == 6 && (ViewOptions & 0x10)) continue;
        if (n == 5 && (ViewOptions & 0x20)) continue;
        DrawStatusButton(n, true, -1);
    }
    for (ToolBarIcon b : {kTbBackground, kTbSelect, kTbPan, kTbShowAll, kTbNewView, kTbHelp, kTbParameter}) {
        TButtonRec& r = ToolBarButtons[b];
        if (!r.visible || !HasArea(r)) continue;
        DrawButton(" ", kToolBarIconNames[b], r, 0, 260, -1);
        if (b == kTbHelp || (b == kTbParameter && ToolBarKind == 1)) DrawF2Mark(r.left);
        r.visible = 0;
    }
}

// The steps before the loop bring the screen into its waiting state, with tips closed, buttons
// raised, the mouse released and the busy lamp off; those after it turn the lamp on and capture
// the mouse again. The caller finds the result in CurrentCommand.
void ReadCommand() {
    QuitRequestChosen = false;
    CloseToolBarTip();
    CloseLayerTip();
    EnsureCommandTable();
    ReleaseToolBarButtons();
    if (ViewOptions & 0x10) PressStatus(6, false);
    if (ViewOptions & 0x20) PressStatus(5, false);
    // A repeatable pan keeps its button drawn pressed (not marked).
    if (CurrentCommand == 1112 && HasArea(ToolBarButtons[kTbPan]))
        DrawButton(" ", kToolBarIconNames[kTbPan], ToolBarButtons[kTbPan], 0, 260, 2);
    ReleaseMouse();
    RememberFrontListRect();
    // True when the icons disagree with the selection: grey although something is selected, or not
    // grey with nothing selected.
    if (ReadSelected() == (PanelGreyState != 0)) RefreshSelectionIcons();
    GripsPending = 1;
    ShowBusyLamp(false);
    HelpModeOn = 0;
    // The work of the last command ended: a progress bar it left standing
    // (stopped short of its end, or at it) gives its place back to the
    // coordinate panel.
    if (ProgressShown) {
        ProgressShown = 0;
        RedrawCoordPanel();
    }
    RedrawMenusIfDirty();
    // A right button still down from the last command could otherwise choose 45 in the very first
    // round.
    if (ButtonCode == 4) WaitMouseRelease();
    gLeftStartedInView = false;

    // Ends when a command is chosen or a redraw is asked for; every round
    // polls the input, so the user (or the script's end) ends it.
    for (;;) {
        if (GripsPending) {
            ShellServices.showSelectionGrips();
            GripsPending = 0;
        }
        CommandChosen = 0;
        // Only redraw requests raised during this round count, except in view kind 254, where an
        // earlier one is kept and can end the loop.
        if (ViewKind != 254) RedrawRequest = 0;
        ApplyPendingResize();
        TrackViewCursor();
        // Request 2 ends the loop only while the scale editor is active; otherwise it is dropped
        // here.
        if (RedrawRequest == 2 && !(ShellServices.scaleEditorActive()))
            RedrawRequest = 0;
        // Tested before the keys and the mouse areas, which run only while nothing is chosen, so
        // closing the window wins the round. QuitRequestChosen lets the caller tell this from a
        // 9999 chosen in another way.
        if (TakeCloseRequest()) {
            Choose(kQuitCode);
            QuitRequestChosen = true;
        }
        if (!CommandChosen) {
            HandleKey();
            // A key zoom with the menus on keeps the loop waiting, as a
            // zoom at the cursor does.
            if (RedrawRequest == 2 && !(ShellServices.scaleEditorActive())) RedrawRequest = 0;
        }
        if (!CommandChosen && ViewContext == 0) {
            if (ButtonCode == 1) RequestSelectCommand();
            const TButtonRec view = ButtonRec(1, ViewLeft, ViewTop, ViewRight, ViewBottom);
            // The right button offers 45 only when there is something in the drawing, selected or
            // on a layer. An Esc pending in the same round suppresses it.
            if (ButtonCode == 4 && PendingKey != 27 && MouseInRectNow(view) &&
                (ReadSelected() || TotalLayerRecords() > 0))
                Choose(45);
        }
        bool keepLayerTip = false;
        if (!CommandChosen) {
            const TButtonRec view = ButtonRec(1, ViewLeft, ViewTop, ViewRight, ViewBottom);
            if (MouseOverRect(view)) ViewArea();
            else OtherAreas(keepLayerTip);
        }
        if (!keepLayerTip) CloseLayerTip();
        if (CommandChosen) {
            if (!gLeftStartedInView && !PanelInFront) {
                CloseToolBarTip();
                UnhighlightListEntry();
            }
            // Command 40 works as a switch on bit 0x20. Switching on presses the button and
            // returns 40; switching off raises it and returns 1102 instead, after the mouse button
            // is released.
            if (CurrentCommand == 40) {
                if (ViewOptions & 0x20) {
                    DrawStatusButton(5, (MenuGroups & 2) != 0, -1);
                    CurrentCommand = 1102;
                    WaitMouseRelease();
                } else {
                    PressStatus(5, false);
                }
                ViewOptions ^= 0x20;
            } else if (CurrentCommand >= 1105 && CurrentCommand <= 1107) {
                PressStatus(CurrentCommand - 1103, true);
            } else if (CurrentCommand == 1306) {
                PressStatus(7, false);
            }
            // In help mode the choice only names the topic. Clearing CommandChosen keeps the loop
            // waiting, and the mode ends after this one request.
            if (HelpModeOn) {
                ShellServices.handleHelpRequest(CurrentCommand);
                CloseHelpTipNow();
                WaitMouseRelease();
                CommandChosen = 0;
                HelpModeOn = 0;
            } else if ((ViewOptions & 0x10) && CurrentCommand != 41) {
                DrawStatusButton(6, (MenuGroups & 2) != 0, -1);
                ViewOptions &= u8(~0x10);
            }
        }
        ResetTipOutsideMenus();
        if (CommandChosen || RedrawRequest != 0) break;
        // An idle round sleeps in the mouse read's event wait.
    }

    CloseLayerTip();
    CloseToolBarTip();
    // A loop that ends without a choice (a redraw request) returns no
    // command and logs nothing.
    if (RedrawRequest == 1 || !CommandChosen) {
        CurrentCommand = 0;
    } else {
        ShellServices.hideSelectionGrips();
        LogChosenCommand();
    }
    ShowBusyLamp(true);
    RestoreCursorMode();
    CaptureMouse();
    // Flag 2 is carried over, so an armed pan or a held drag goes on at the next call.
    RepeatFlags = u8((RepeatFlags & ~1) | (IsRepeatableCommand(CurrentCommand) ? 1 : 0));
    HelpTipTimer(0, 0);
}

}  // namespace quor

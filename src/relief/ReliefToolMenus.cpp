/*
 * Gets the input contours of a relief tool, draws its side panel and lets the user choose from
 * icon menus. Selections travel through files: the parked selection is moved to kToolSelectionFile
 * or an interactive pick is started, and StoreSelectionAtTag puts the tool's contours back and
 * draws them. Both menus are set up by InitSideMenu, filled from the entry lists of the computing
 * half and run by RunSideMenu, whose 1-based Result indexes the same list.
 */
#include "relief/ReliefToolMenus.h"

#include <algorithm>
#include <vector>

#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorCopies.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "relief/ProfileMenu.h"
#include "relief/ReliefGuardedIo.h"
#include "shell/HelpTips.h"
#include "ui/FilePreviews.h"
#include "ui/Frames.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kRtmStateMarked = 257, kRtmStateNormal = 258, kRtmStateInactive = 52;
constexpr i16 kRtmSelectColour = 13;
// The titles of the combine-mode and the gradient-type lists.
constexpr i16 kMsgRtmCombineTitle = 4249, kMsgRtmGradientTypeTitle = 17707;

// The mouse position the side menus open at.
i16 RtmCursorY() {
    i16 x = 0, y = 0;
    ReadMouse(x, y);
    return y;
}

}  // namespace

// With preselection on, mode 1 takes the parked records without asking the user. In the other
// cases the prompt is shown and an interactive pick runs, with the file and the flags chosen by
// the mode.
void GetToolSelection(i16 mode) {
    ClearSelection();
    if (mode == 1 && PreselectMode == 1) {
        CopyVectorFile(ParkedSelectionFile, kToolSelectionFile);
        // Fewer than two records count as no selection: the parked file then stays as it is and no
        // pick is offered. From two records on it is emptied, so the contours are moved rather
        // than copied and a later StoreSelectionAtTag does not put a second set beside them.
        if (FileRecordCount(kToolSelectionFile) >= 2) {
            SelectionPresent = 1;
            CreateEmptyFile(ParkedSelectionFile);
        } else {
            SelectionPresent = 0;
        }
        return;
    }
    ShowInfoLine(1, MessageText(kMsgPickToolContours, -39), 274, 261);
    BeepBySetting();
    if (mode == 1) InteractiveSelect("VekArZw.TMP", 24);
    else InteractiveSelect(ParkedSelectionFile, mode == 2 ? 20 : 16);
    ResetTopStrip();
}

void SelectToolContours(i16 hint) {
    if (!HelpTipsEnabled()) {
        GetToolSelection(1);
        return;
    }
    TScreenWindow tip;
    // The tip stays open during the pick, and it is closed afterwards only if ShowHelpTip reported
    // that it was opened.
    const bool shown = ShowHelpTip(hint, tip, true);
    GetToolSelection(1);
    if (shown) CloseHelpTip(tip);
}

void GetToolSelectionMode1() { GetToolSelection(1); }
void GetToolSelectionMode2() { GetToolSelection(2); }
void GetToolSelectionMode3() { GetToolSelection(3); }


void StoreSelectionAtTag(f32 tag) {
    // The file is changed before the screen, so a failed write leaves the view without contours
    // that were not stored.
    if (!ReplaceTaggedRecords(ParkedSelectionFile, kToolSelectionFile, tag)) return;
    std::vector<TVectorRecord> fresh;
    ReadRecordFile(kToolSelectionFile, fresh);
    SetDrawMode(kRopCopy, kRtmSelectColour);
    for (const TVectorRecord& r : fresh) ViewDrawRecord(r);
    FlushPolygonBuffer();
}


void BeginPercentProgress(f64& start, f64& factor, f64 first, f64 last) {
    PercentRange(start, factor, first, last);
    // The bar runs to 100 whatever first and last are, because ShowPercentProgress passes on
    // percentages and not raw values.
    ProgressBegin(100);
}

void ShowPercentProgress(f64 value, f64 start, f64 factor) { ProgressShow(PercentOf(value, start, factor)); }


// ---- Side panel and side menu -----------------------------------------------------

void OpenSidePanel(i16 row, TScreenWindow& window) {
    HideMouseCursor();
    window.left = i16(ScreenWidth - kSidePanelWidth);
    window.right = ScreenWidth;
    // Rows are 16 pixels high and the panel spans eight of them. With ViewTop 0 and row 10 the top
    // is 159 and the bottom 159 + 126 = 285.
    window.top = i16(ViewTop + 16 * row - 1);
    window.rows = 8;
    window.bottom = i16(window.top + 16 * 8 - 2);
    OpenScreenWindow(window);
    DrawStyledButton(window.left, window.top, window.right, 19, " ", window.bottom);
}

void DrawProfileInPanel(const std::string& fileName, const TButtonRec& box) {
    if (!ReliefFileExists(fileName)) return;
    PumpMessages();
    // The box is reduced by 2 pixels at the right and bottom so that the preview stays inside its
    // edge.
    DrawVectorFilePreview(fileName, ButtonRec(1, box.left, box.top, box.right - 2, box.bottom - 2), -1, 1);
}

void DrawProfilePreview(const std::string& fileName, const TScreenWindow& window) {
    if (!ReliefFileExists(fileName)) return;
    // The preview is drawn from the converted work file; the caption below still names the file
    // that was passed in.
    ProfileFileToWork(fileName, kProfileWorkFile);
    DrawProfileInPanel(kProfileWorkFile,
                       ButtonRec(1, window.left + 4, window.top + 28, window.right - 4, window.bottom - 4));
    std::string caption = " ";
    if (FileSizeOf(fileName) >= 2) FitTextFromLeft(DisplayPath(fileName), window.right - window.left - 12, caption);
    DrawGlossCaption(window.left, window.top, window.right, caption, window.top + 25);
}

void InitSideMenu(TMenuList& menu) {
    InitMenuList(menu);
    menu.X = i16(ScreenWidth - kSidePanelWidth);
    menu.Y = i16(ViewTop + 160);
    // Each row starts as marked. A menu that shows a current choice has to overwrite the states,
    // as FillCombineModeMenu does.
    menu.States.fill(kRtmStateMarked);
    menu.DimScreen = 0;
    menu.IconSize = 32;
    menu.FrameStyle = 8;
    menu.Result = -1;
}

void RunSideMenu(TMenuList& menu) { RunMenuListEx(menu, 32, 0, kSidePanelWidth, 2); }


void FillCombineModeMenu(u16 extras, TCombineMode mode, TMenuList& menu) {
    InitSideMenu(menu);
    menu.Title = MessageText(kMsgRtmCombineTitle, -39);
    // Opens the list 32 pixels, one icon size, above the mouse instead of at the fixed height set
    // by InitSideMenu.
    menu.Y = i16(RtmCursorY() - 32);
    const std::vector<TCombineMode> modes = CombineModeMenuEntries(extras);
    for (std::size_t k = 0; k < modes.size(); ++k) {
        std::string caption, icon;
        CombineModeCaption(modes[k], caption);
        CombineModeIcon(modes[k], icon);
        menu.Captions[k] = caption;
        menu.Keywords[k] = icon;
        // The mode is compared by its base, so the current entry is still marked when the inactive
        // flag is set as well.
        if (modes[k] == kCombineInactive) menu.States[k] = kRtmStateInactive;
        else menu.States[k] = modes[k] == CombineModeBase(mode) ? kRtmStateMarked : kRtmStateNormal;
    }
    menu.Result = 1;
}

void CombineModeMenu(u16 extras, TCombineMode& mode) {
    TMenuList menu;
    FillCombineModeMenu(extras, mode, menu);
    // Must be built with the same extras as the filled menu, since the chosen row is looked up
    // here by position: Result 1 is modes[0].
    const std::vector<TCombineMode> modes = CombineModeMenuEntries(extras);
    RunSideMenu(menu);
    // A result outside the list leaves the mode unchanged.
    if (menu.Result < 1 || menu.Result > i16(modes.size())) return;
    const TCombineMode chosen = modes[std::size_t(menu.Result - 1)];
    // The InActiv entry toggles a flag on the current mode: 0x03 becomes 0x83, and a second choice
    // gives 0x03 again. Another entry replaces the whole value.
    if (chosen == kCombineInactive) mode = TCombineMode(mode ^ kCombineInactive);
    else mode = chosen;
}


void GradientTypeMenu(TGradientType& type) {
    TMenuList menu;
    InitSideMenu(menu);
    menu.Title = MessageText(kMsgRtmGradientTypeTitle, -39);
    menu.Y = i16(RtmCursorY() - 32);
    const std::vector<TGradientType> types = GradientTypeMenuEntries();
    for (std::size_t k = 0; k < types.size(); ++k) {
        std::string caption, icon;
        GradientTypeCaption(types[k], caption);
        GradientTypeIcon(types[k], icon);
        menu.Captions[k] = caption.substr(0, 29);
        menu.Keywords[k] = icon;
    }
    menu.Result = 1;
    RunSideMenu(menu);
    // The type is changed only by a valid row, so a caller's value survives a menu left without a
    // choice.
    if (menu.Result >= 1 && menu.Result <= i16(types.size())) type = types[std::size_t(menu.Result - 1)];
}

void DrawRecordMarker(const TVectorRecord& record) {
    // Points on or beyond the view border get no marker; the comparisons are strict.
    if (!(record.x > ViewOriginX && record.x < ViewMaxX && record.y > ViewOriginY && record.y < ViewMaxY)) return;
    const i32 cx = WorldToScreenX(record.x), cy = WorldToScreenY(record.y);
    SetRop(kRopCopy);
    if (record.kind == 11 || record.kind == 27) {
        // A line three pixels wide goes down first and a thin one in another colour over it, which
        // leaves an outline that separates the marker from the drawing. The triangle below is
        // drawn the same way.
        SetLineStyle(0, 0xFFFF, 3);
        SetDrawColor(261);
        GdiFrameRect(cx - 4, cy - 4, cx + 4, cy + 4);
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawColor(2);
        GdiFrameRect(cx - 4, cy - 4, cx + 4, cy + 4);
    } else {
        // The first corner is repeated as the fourth point because a polyline does not close
        // itself.
        const gfx::Point outer[4] = {{cx, cy - 5}, {cx + 4, cy + 3}, {cx - 4, cy + 3}, {cx, cy - 5}};
        const gfx::Point inner[4] = {{cx, cy - 4}, {cx + 4, cy + 3}, {cx - 4, cy + 3}, {cx, cy - 4}};
        SetLineStyle(0, 0xFFFF, 3);
        SetDrawColor(261);
        GdiPolyline(4, outer);
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawColor(4);
        GdiPolyline(4, inner);
    }
}


}  // namespace quor

/*
 * Converts a picture into the working relief and lets the user set its width and height in a small
 * modal window. The window's loop runs the input field of the current row, then looks at the
 * mouse; either can change the row or end the loop. SizeShown gives the repaint callback, which
 * takes no arguments, access to the open window. The relief itself is scaled only after the window
 * has closed with OK.
 */
#include "pictures/raster_photo/PictureSizeWindow.h"

#include <algorithm>
#include <cmath>

#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/PicturesToRelief.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefSizeDialog.h"
#include "ui/FieldRowsWindow.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

constexpr u8 kSizeRedrawMode = 7;

TSizeWindow* SizeShown = nullptr;  // the open window, for its repaint

// Row 0 is the proportion row and lies one character row above the width: with fieldRow 18 the
// rows 0, 1, 2 are at 18 - 1 = 17, 18 and 19.
i32 SizeRowOf(const TSizeWindow& w, int row) { return w.fieldRow - 1 + row; }

void SizeCell(const TSizeWindow& w, int row) {
    const std::string text = row == 0 ? YesNoText(w.keepProportions) : FormatReal(8, 3, row == 1 ? w.width : w.height);
    CellText(w.fieldColumn, SizeRowOf(w, row), text, kFieldRowsTitleColour, kFieldRowsLabelColour, false);
    CopyPenMode();
}

void DrawSizeWindow() {
    if (SizeShown == nullptr) return;
    TSizeWindow& w = *SizeShown;
    const TScreenWindow& win = w.window;
    DrawFieldWindowFrame(win, w.caption, w.buttons[1], w.buttons[0]);
    PlaceSizeWindow(w);
    SetDrawColor(kFieldRowsLabelColour);
    // Rounds the left edge down to a character cell and goes one cell further, so an edge at 100
    // puts the labels at 96 + 8 = 104.
    const i32 labelX = (win.left / 8) * 8 + 8;
    const i16 labels[3] = {kMsgSizeProportions, kMsgSizeWidth, kMsgSizeHeight};
    for (int k = 0; k < 3; ++k) TextOutSmall(labelX, 16 * SizeRowOf(w, k) + 5, MessageText(labels[k], -30));
    for (int k = 0; k < 3; ++k) SizeCell(w, k);
    CopyPenMode();
}

// The row a field edit went to, or the window's result.
TFieldResult EditSizeRow(TSizeWindow& w, int row) {
    TFieldResult r = 0;
    if (row == 0) {
        EditLetterField(w.keepProportions, "JNY", w.fieldColumn, i16(SizeRowOf(w, 0)), r);
        YesNoFromResult(w.keepProportions, r, i16(8 * w.fieldColumn), i16(SizeRowOf(w, 0)));
        SizeCell(w, 0);
        return r;
    }
    if (row > 2) return 2;
    f32& value = row == 1 ? w.width : w.height;
    f32& other = row == 1 ? w.height : w.width;
    const f32 old = value;
    InputRealField(value, w.fieldColumn, i16(SizeRowOf(w, row)), kPictureSizeMax, kPictureSizeMin, 3, r);
    // The other side follows by the ratio of new to old: 100 x 50 with the width set to 200 gives
    // a height of 50 * 200 / 100 = 100. An old value of zero has no ratio and is left out. At the
    // limits the clamp wins over the proportion.
    if (value != old && IsYesLetter(w.keepProportions) != 0 && old != 0.0f && std::isfinite(value)) {
        other = std::clamp(other * value / old, kPictureSizeMin, kPictureSizeMax);
    }
    SizeCell(w, 1);
    SizeCell(w, 2);
    return r;
}

// A left click on a button, the right button: true when it decided.
bool SizeWindowClick(TSizeWindow& w, int& row, u8& result) {
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    if (ButtonCode == 4) {
        result = kSizeWindowCancelled;
        return true;
    }
    if (ButtonCode != 2) return false;
    for (int k = 0; k < 6; ++k) {
        if (!MouseInRect(w.buttons[k])) continue;
        switch (k) {
            case 0: result = kSizeWindowCancelled; break;
            case 1: result = kSizeWindowConfirmed; break;
            case 2: row = 1; break;
            case 3: row = 2; break;
            case 4: row = 0; break;
            default:
                TrackViewCursorPlain();
                DragScreenWindow(w.window);
                // Dragging moves the window's rectangle, so the fields and buttons are derived
                // from it again before the redraw.
                PlaceSizeWindow(w);
                DrawSizeWindow();
                break;
        }
        // Without this wait the button, still held down, would be read as another click on the
        // next pass of the loop.
        if (k >= 2 && k <= 4) WaitMouseRelease();
        return true;
    }
    return false;
}

}  // namespace

void PlaceSizeWindow(TSizeWindow& w) {
    TScreenWindow& win = w.window;
    // An empty rectangle means the window has no place yet; once placed or dragged it keeps its
    // position and only the fields and buttons are recomputed. For a screen centre of 400, 300 the
    // window spans 264..544 by 252..341, which puts fieldRow at 252 / 16 + 3 = 18 and fieldColumn
    // at 544 / 8 - 9 = 59.
    if (win.right <= win.left) {
        i16 cx = 0, cy = 0;
        ScreenCentre(cx, cy);
        win.left = i16(std::max(0, cx - 136));
        win.right = i16(win.left + 280);
        win.bottom = i16(cy + 3 * 16 - 7);
        win.top = i16(std::max(0, win.bottom - 6 * 16 + 7));
        win.rows = 6;
    }
    w.fieldRow = i16(win.top / 16 + 3);
    w.fieldColumn = i16(win.right / 8 - 9);
    const i32 l = win.left, r = win.right, t = win.top;
    w.buttons[0] = ButtonRec(1, r - 26, t + 4, r - 4, t + 26);
    w.buttons[1] = ButtonRec(1, r - 48, t + 4, r - 26, t + 26);
    for (int k = 0; k < 3; ++k) {
        // The buttons follow the order width, height, proportions, while the rows start with the
        // proportions, so k = 0, 1, 2 maps to the rows 1, 2, 0.
        const i32 y = 16 * SizeRowOf(w, k == 2 ? 0 : k + 1);
        w.buttons[2 + k] = ButtonRec(1, l + 4, y, r - 4, y + 15);
    }
    w.buttons[5] = ButtonRec(1, l + 4, t + 4, r - 50, t + 26);
}

void PictureSizeWindow(const std::string& caption, f32& width, f32& height, u8& result) {
    HideMouseCursor();
    ShowArrowCursor();
    auto* w = new TSizeWindow;
    w->width = width;
    w->height = height;
    w->keepProportions = 'J';
    w->caption = caption;
    PlaceSizeWindow(*w);
    // The window shown before is remembered and put back at the end, so one size window may be
    // opened over another.
    TSizeWindow* outer = SizeShown;
    SizeShown = w;
    OpenScreenWindowCB(DrawSizeWindow, w->window);
    DrawSizeWindow();
    int row = 0;
    result = 0;
    while (result != kSizeWindowCancelled && result != kSizeWindowConfirmed) {
        // Without a backend no input could end the loop, so the window counts as cancelled.
        if (!ActiveBackend()) {
            result = kSizeWindowCancelled;
            break;
        }
        if (RedrawRequest != 0) {
            // The request is cleared before drawing, so one raised during the drawing is still
            // served on the next pass.
            RedrawRequest = 0;
            DrawSizeWindow();
        }
        const TFieldResult r = EditSizeRow(*w, row);
        if (r == kSizeWindowCancelled || r == kSizeWindowConfirmed) {
            result = u8(r);
            break;
        }
        MouseButtonState();
        // A click that decided something overrides the key result of the same pass; the loop
        // condition then sees a result set by the cancel or OK button.
        if (SizeWindowClick(*w, row, result)) continue;
        // The height is the last row with a field: Enter there stays on it.
        if (r == 2 || r == 5) row = std::min(row + 1, 2);
        else if (r == 4) row = std::max(row - 1, 0);
    }
    width = w->width;
    height = w->height;
    CloseScreenWindowCB(w->window);
    // The pointer must leave this window before the record is deleted, or a later repaint would
    // read freed memory.
    SizeShown = outer;
    delete w;
}

bool AskPictureSize() {
    TExtent3D e{};
    WorkReliefExtent(e, false);
    f32 width = e.max.x - e.min.x, height = e.max.y - e.min.y;
    u8 result = 0;
    PictureSizeWindow(MessageText(kMsgSizeCaption, -20), width, height, result);
    // The window writes its values back on cancel too, so they are dropped here and the relief
    // header stays unscaled.
    if (result == kSizeWindowCancelled) {
        WaitMouseRelease();
        return false;
    }
    ScaleReliefHeader(kScaleToMillimetres, width, height, 1.0f);
    Redraw("", kSizeRedrawMode);
    WaitMouseRelease();
    return true;
}

bool LoadPictureAsRelief(const std::string& path) {
    if (path.empty()) return false;
    const TPictureRelief converted = PictureToRelief(path, CurrentReliefFile);
    // The view is fitted before the outcome is tested, so this happens after a refused picture as
    // well.
    ZoomToExtents("", kSizeRedrawMode);
    // The relief objects' layers of the relief replaced went when the
    // picture took its place; the picture is the new base.
    if (converted != TPictureRelief::Done || !ReliefFileUsable(CurrentReliefFile)) return false;
    // Cancelling the size reports false but does not undo the conversion: the picture stays the
    // working relief with its unscaled size.
    if (!AskPictureSize()) return false;
    ZoomToRelief();
    return true;
}

bool ChoosePictureAsRelief() {
    std::string path;
    if (!ChoosePictureFile(path, 255)) return false;
    return LoadPictureAsRelief(path);
}

}  // namespace quor

/*
 * Draws and drives dialogs built of text rows on a grid of cells 8 pixels wide and 16 high. One
 * field runs at a time on the current row, and its result goes to Next, which ends the dialog with
 * 3 or 8 or moves the current row within its bounds. The yes/no and tool rows clear
 * TextFieldEndedByClick before their field starts, because Next reads that flag to tell a click
 * from a typed end.
 */
#include "relief_workspace/ReliefRowWindow.h"

#include <algorithm>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"

namespace quor {

void TReliefRowWindow::Open(i32 left, i32 top, i32 width, i32 height) {
    w.left = i16(left);
    w.top = i16(top);
    w.right = i16(left + width - 1);
    w.bottom = i16(top + height - 1);
    w.rows = RowsForHeight(height);
    OpenScreenWindow(w);
}

void TReliefRowWindow::Frame(const std::string& title) { DrawDialogFrame(w, title, false, cancel, ok); }

void TReliefRowWindow::Label(int r, const std::string& text, i16 textColour) const {
    std::string label = text;
    // The resize pads as well as cuts: with the default columns 2 and 26 a label fills 23 cells,
    // so it wipes a longer old one and ends one cell before the value.
    label.resize(std::size_t(std::max(valueColumn - labelColumn - 1, 1)), ' ');
    CellTextPlain(labelColumn, Row(r), label, kFace, textColour == 0 ? kBlack : textColour);
}

void TReliefRowWindow::Value(int r, std::string text, std::size_t width) const {
    text.resize(width, ' ');
    CellText(valueColumn, Row(r), text, kWhite, kBlack, false);
}

void TReliefRowWindow::Line(i16 textRow, const std::string& text, i16 colour) const {
    std::string line = text;
    line.resize(std::size_t(std::max((w.right - 8) / 8 - labelColumn, 1)), ' ');
    CellTextPlain(labelColumn, textRow, line, kFace, colour);
}

u8 TReliefRowWindow::Click() {
    // The position is read before the wait, so the place of the press counts even if the mouse
    // moves until the release.
    const i32 x = MouseX, y = MouseY;
    WaitMouseRelease();
    if (PointInRect(cancel, x, y)) return 3;
    if (PointInRect(ok, x, y)) return 8;
    for (int r = 0; r < rows; ++r) {
        const i32 top = 16 * Row(r);
        if (y >= top && y < top + 16 && x >= 8 * labelColumn && x < 8 * (valueColumn + 12)) row = r;
    }
    return 0;
}

u8 TReliefRowWindow::Next(TFieldResult res) {
    // Without a backend the answer is Abbruch, so a dialog loop does not go on without input.
    if (!ActiveBackend() || res == 3) return 3;
    if (res == 8) return 8;
    // Result 2 can also come from a click, so this test must stand before the step to the next
    // row.
    if (res == 2 && (TextFieldEndedByClick || ButtonCode == 2)) return Click();
    if (res == 2 || res == 5) row = std::min(row + 1, rows - 1);
    else if (res == 4) row = std::max(row - 1, 0);
    return 0;
}

void TReliefRowWindow::Close() {
    CloseScreenWindow(w);
    WaitMouseRelease();
}

TFieldResult ReliefYesNoRow(TReliefRowWindow& d, char& letter, const std::string& question) {
    TextFieldEndedByClick = false;
    TFieldResult res = 0;
    EditLetterField(letter, "JNY", d.valueColumn, d.Row(d.row), res);
    if (letter == 'Y') letter = 'J';
    // The 0 returned here keeps the dialog on this row after the list has set the letter.
    if (res == 9 && !question.empty()) {
        AskYesNoList(i16(8 * d.valueColumn), i16(16 * d.Row(d.row) + 16), question, letter);
        return 0;
    }
    YesNoFromResult(letter, res, i16(8 * d.valueColumn), d.Row(d.row));
    return res;
}

void DrawReliefToolBox(const TButtonRec& b, i16 tool, i16 highest) {
    GdiFillRect(b.left, b.top, b.right, b.bottom, ColorCodeToRgb(kFace));
    if (tool >= 0 && tool <= highest) {
        TToolRecord t{};
        GetTool(t, tool);
        DrawToolProfile(b.left + 2, b.top + 2, b.right - 2, 3, t, b.bottom - 2);
    } else {
        DrawSunkenBox(b.left + 2, b.top + 2, b.right - 2, 0, b.bottom - 2);
    }
}

void ChooseReliefTool(i16& tool, i16 highest) {
    // CamError is put back afterwards, so what the tool table leaves there does not reach the
    // dialog.
    const i32 error = CamError;
    i16 index = std::max<i16>(tool, 0);
    EditToolTable(index, highest, 0);
    CamError = error;
    if (index >= 0 && index <= highest) tool = index;
}

TFieldResult ReliefToolRow(TReliefRowWindow& d, i16& tool, i16 lowest, i16 highest) {
    TextFieldEndedByClick = false;
    TFieldResult res = 0;
    const i16 was = tool;
    i32 v = was;
    InputLongField(v, highest, lowest, d.valueColumn, d.Row(d.row), res);
    // Both steps start from the number before the edit, not from the typed v, and stop at the
    // limits; result 3 keeps the old number.
    if (res == 6) tool = i16(std::max<i32>(was - 1, lowest));
    else if (res == 7) tool = i16(std::min<i32>(was + 1, highest));
    else if (res != 3) tool = i16(std::clamp<i32>(v, lowest, highest));
    if (res == 9) {
        ChooseReliefTool(tool, highest);
        res = 0;
    }
    return res;
}

}  // namespace quor

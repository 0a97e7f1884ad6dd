// The row windows of the relief workspace's dialogs: a framed screen window
// with Abbruch and OK in its title strip, one label and one value per text
// row, the field result codes of the toolkit moving between rows, and the
// side profile of a chosen tool in a box that opens the tool table.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

struct TReliefRowWindow {
    TScreenWindow w{};
    TButtonRec cancel{}, ok{};
    i16 labelColumn = 2, valueColumn = 26, firstRow = 12;
    int rows = 1;
    int row = 0;  // the current row, 0-based

    void Open(i32 left, i32 top, i32 width, i32 height);
    i16 Row(int r) const { return i16(firstRow + r); }
    void Frame(const std::string& title);
    void Label(int r, const std::string& text, i16 textColour = 0) const;
    void Value(int r, std::string text, std::size_t width = 10) const;
    // A line of text from the label column (computed lines).
    void Line(i16 textRow, const std::string& text, i16 colour) const;
    // A click that ended a row: 3 (Abbruch) or 8 (OK) end the dialog; a
    // click on a row's line makes it the current row.
    u8 Click();
    // The field result of a row: 3 or 8 end the dialog, otherwise the
    // current row moves (2 and 5 next, 4 previous, a click its row).
    u8 Next(TFieldResult res);
    void Close();
};

// A J/N row of the window: a typed J (or Y) or N, PgDn/PgUp; key 9 asks
// with the question (with none, the middle button's yes/no list).
TFieldResult ReliefYesNoRow(TReliefRowWindow& d, char& letter, const std::string& question);

// The side profile of tool (0..highest) in the box, an empty sunken box
// for a number outside; the tool table started at tool (kept on cancel).
void DrawReliefToolBox(const TButtonRec& box, i16 tool, i16 highest);
void ChooseReliefTool(i16& tool, i16 highest);
// A tool number row: typed, 6/7 step by one, 9 the tool table.
TFieldResult ReliefToolRow(TReliefRowWindow& d, i16& tool, i16 lowest, i16 highest);

}  // namespace quor

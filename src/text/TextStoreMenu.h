// The menu of "Import sign": the texts of the text store as a whole
// (clear, blank, replace from a file, append a file, edit them as a list)
// and the spreadsheet import that pours the rows of a tab-separated export
// into the text lines of a sign, one row or several rows at a time.
#pragma once

#include <functional>
#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

constexpr i16 kMsgStoreMenuTitle = 2632;

// The list of the menu (captions with the next row), at (x, y).
TMenuList TextStoreMenuList(i16 x, i16 y);
// The command: the list at the screen's right edge, 32 pixels above the
// mouse, and the chosen entry's action.
void TextStoreMenu();

// Entries 3 and 4: a file replaces the texts from line 1 on, or its lines
// follow the present texts.
void ReplaceTextsFromFile();
void AppendTextFile();

// True when a row was taken.
bool StartSpreadsheetImport();
// True when cells were imported.
bool TakeNextRow();
bool TakeSeveralRows();

// The row's prefix in line 0 of the top strip and its text, tabs as three
// blanks, in line 1.
void ShowSpreadsheetRow(i32 row);

// Where the parts of ChooseRowDialog lie (for scripts and tests).
using TChooseRowLayout = TStepperPanelLayout;
TChooseRowLayout ChooseRowDialogLayout();

// The window below the menu area with a title, a line and a stepper;
// onChange is called with every new value. Returns 2 for OK, 3 for
// Abbruch; value holds the chosen value.
u8 ChooseRowDialog(const std::string& title, const std::string& line, const std::string& stepperCaption, f32& value,
                   f32 minimum, f32 maximum, f32 step, const std::function<void(f32)>& onChange);

}  // namespace quor

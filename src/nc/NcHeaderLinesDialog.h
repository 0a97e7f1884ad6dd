// The dialog of the four free comment lines that the head of some NC
// programs carries: edited in one window, kept in parameter record 56.
#pragma once

#include <string>

#include "nc/NcOutput.h"
#include "ui/OwnButtons.h"

namespace quor {

// Where the dialog's parts stand: the window at the top-left corner, 52
// characters wide, the four lines in character rows 2 to 5.
struct TNcHeaderLinesLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    i16 column = 0;     // first character column of the lines
    i16 firstRow = 0;   // character row of line 1
    TButtonRec ok{}, cancel{};
};
TNcHeaderLinesLayout LayoutNcHeaderLines();

// Reads the four lines from record 56 and lets the user edit them: Enter,
// Tab and Down go to the next line, Up to the previous one, a click picks
// a line; OK (or F1) writes them back as record 56, cancel (Esc, the right
// button) leaves the record alone. In both cases lines holds what was
// edited, and the caller writes the lines that are not empty.
void EditNcHeaderLines(const std::string& caption, TNcHeaderLines& lines);

}  // namespace quor

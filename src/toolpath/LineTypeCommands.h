// The line-type operations on the selection with their windows: the chooser
// of the four stored line types, the editor of one type's twelve dashes,
// and the questions for the dot spacing and the symbol. The kernels are in
// toolpath/LineTypes.
#pragma once

#include "foundation/screen/ScreenAreas.h"
#include "toolpath/LineTypes.h"

namespace quor {

// Where the chooser puts its parts (a window centred on the screen).
struct TLineTypeChooserLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    TButtonRec samples[kLineTypeCount]{};
    TButtonRec edit{}, ok{}, cancel{};
};
TLineTypeChooserLayout LayoutLineTypeChooser(i16 screenWidth, i16 screenHeight);

// Where the dash editor puts its twelve fields (six per row) and buttons.
struct TLineTypeEditorLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    i16 columns[kLineTypeDashes]{};  // character cells of each field
    i16 rows[kLineTypeDashes]{};
    TButtonRec ok{}, cancel{};
};
TLineTypeEditorLayout LayoutLineTypeEditor();

// Dims the screen and shows the four stored types as samples: a click
// chooses one, the edit button edits the chosen one, OK (Enter) writes
// record 18 with the choice and the edits and gives the chosen type; Esc,
// the right button and the Esc button leave the record (false).
bool ChooseLineType(TLineType& chosen);
// The twelve dashes in fields of 3 decimals (-999.999..999.999); true on
// OK, with the count and the length made to fit the dashes.
bool EditLineType(TLineType& type);

// The point spacing of record 0 (0.1..999.999), written back on OK.
bool AskPointSpacing(f32& spacing);
// Shape (1..3), width and height of the symbols, written back on OK.
bool AskSymbolShape(int& shape, f32& width, f32& height);

// The operations of the line-type command; each needs a selection of two
// records or more (else message 82) and ends quietly when cancelled.
// Return whether they changed the drawing.
bool ApplyLineType();
bool PointsAlongContours();
bool PointsToSymbols();
// Dots along the selection at an asked spacing, one undo level, no symbols:
// each dot becomes a hole position.
bool DivideSelectionByLineType();

}  // namespace quor

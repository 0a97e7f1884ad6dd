// A small modal window of value fields: a title strip with OK and Abbruch at
// its right end and below it one row a field, the label on the left and the
// value further right, on the 8 x 16 character grid. The window places and
// frames itself, answers the mouse (OK, Abbruch, a drag on the title strip,
// a click on a field row that moves the focus there) and runs the loop that
// goes from field to field; a dialog built on it draws its labels and values
// and edits the field in focus.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

// The colours of the window's title and of its labels and values.
constexpr i16 kFieldRowsTitleColour = 261, kFieldRowsLabelColour = 274;

// The frame of such a window without opening it: the background, the raised
// edge, the title strip with the title, and Abbruch and OK at its right end.
void DrawFieldWindowFrame(const TScreenWindow& win, const std::string& title, TButtonRec& ok, TButtonRec& cancel);

class FieldRowsWindow {
public:
    // fields rows of fields; the labels labelColumn, the values valueColumn
    // characters right of the window's left edge.
    FieldRowsWindow(int fields, i32 labelColumn, i32 valueColumn);
    virtual ~FieldRowsWindow() = default;
    FieldRowsWindow(const FieldRowsWindow&) = delete;
    FieldRowsWindow& operator=(const FieldRowsWindow&) = delete;

    TScreenWindow win;
    TButtonRec ok{}, cancel{};
    int focus = 0;  // the field being edited, 0 .. fields - 1

    // Character row of a field and the columns of labels and values.
    i32 Row(int field) const { return win.top / 16 + 2 + field; }
    i32 LabelColumn() const { return win.left / 8 + labelColumn_; }
    i32 ValueColumn() const { return win.left / 8 + valueColumn_; }

    // A window width pixels wide and rows character rows high around the
    // screen's centre, on the character grid.
    void PlaceCentred(i32 width, i16 rows);

    // Opens the window and draws its frame, the title and the two buttons;
    // the label colour is set afterwards.
    void DrawFrame(const std::string& title);
    void DrawLabel(int field, const std::string& text) const;
    void DrawValue(int field, const std::string& text) const;

    // Shows the window, lets the user edit until OK or Abbruch and closes
    // it: true on OK. A backend that goes away counts as Abbruch.
    bool Run();

protected:
    // Draws the whole window (DrawFrame, the labels and the values).
    virtual void Show() = 0;
    // Edits the field in focus and draws what changed.
    virtual TFieldResult EditFocus() = 0;

private:
    void PlaceButtons();
    // A click: OK (8), Abbruch (3, also the right button), the title strip
    // or a field row; true when the click chose where to go on.
    bool Mouse(u8& result);

    int fields_;
    i32 labelColumn_, valueColumn_;
};

}  // namespace quor

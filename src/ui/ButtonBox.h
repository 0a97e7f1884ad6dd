// Frames of the own dialogs (raised face, caption, sunken work area, small
// icon buttons in the top-right corner), their hit tests, the button message
// box and the information panel.
#pragma once

#include <array>
#include <string>

#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

void PlaceIconButton(TButtonRec& button, i32 x, i32 y, const std::string& icon);
void PlaceCancelButton(i32 x, i32 y, TButtonRec& button);
void PlaceOkButton(i32 x, i32 y, TButtonRec& button);
void OpenOkCancelWindow(TScreenWindow& window, i16 row, i16 rightColumn, TButtonRec& ok, TButtonRec& cancel,
                        const std::string& caption, i16 rows);
void DrawOkCancelBar(i32 left, i32 top, i32 right, TButtonRec& cancel, TButtonRec& ok, const std::string& caption,
                     i32 bottom);
void DrawDialogFrame(const TScreenWindow& window, const std::string& caption, bool sunken, TButtonRec& cancel,
                     TButtonRec& ok);
void DrawDialogBar5(i32 left, i32 top, i32 right, TButtonRec& cancel, TButtonRec& ok, TButtonRec& saveAs,
                    TButtonRec& open, TButtonRec& help, i32 style, const std::string& caption, i32 bottom);

// Inclusive of the edges.
bool MouseInRect(const TButtonRec& button);
bool ButtonClicked(const TButtonRec& button);
// A left click strictly inside the rectangle picks row first + (y - top) div 16
// (at most last).
void HitTestRows(i32 left, i32 top, i32 right, i32 bottom, i16 first, i16 last, i16& row);
// As HitTestRows; a click strictly inside okRect gives 8, inside cancelRect 3.
void HitTestDialog(i32 left, i32 top, i32 right, i32 bottom, i16 first, i16 last, const TButtonRec& okRect,
                   const TButtonRec& cancelRect, i16& row, i16& result);

// The button message box: up to six text lines and three captioned buttons
// (an empty caption leaves its button out). Result 1, 2, 3 the button; 0 the
// corner Abbruch button, the right button, Esc or N; F1 resultF1, F2 resultF2.
// Without a text line no box is shown and result is left as it was.
void ButtonMessageBox(const std::string& caption, const std::string& text, const std::string& caption1,
                      const std::string& icon1, const std::string& caption2, const std::string& icon2,
                      const std::string& caption3, const std::string& icon3, i16 resultF1, i16 resultF2,
                      i16& result);

// A box centred on the graphic view: the caption on a gradient face, the
// picture of the program's picture archive centred below it and the
// non-empty lines centred under the picture. It only draws; the caller waits
// and restores the screen.
void PictureTextBox(const std::string& caption, const std::array<std::string, 6>& lines,
                    const std::string& pictureName, i32 pictureWidth, i32 pictureHeight);

// The information panel at the graphic view's top-left corner; a pair with
// label and value empty is left out.
void ShowInfoPanel(const std::array<std::string, 7>& labels, const std::array<std::string, 7>& values);

// Sets the picture of a list menu when the file exists.
void SetMenuListPicture(const std::string& fileName, i16 width, i16 height, TMenuList& list);

}  // namespace quor

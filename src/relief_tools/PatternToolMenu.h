// The pattern tool's side menu and entries: the form and its source, the
// grid's distances, layout and rotation, the base height and the invert
// switch; the object stored as MUSTFL (op -965) and re-applied on rebuilds.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i16 kPatternToolCommand = 1816;

// The own relief file's caption: text 697, ':' and the name without folder
// and extension in double quotes.
std::string OwnReliefFileCaption(std::string name);
// The picture name of form n with the prefix.
std::string FormPictureName(const char* prefix, i32 form);
// The form library picker: form 1..66 with its preview picture
// ("Fu" + three digits + ".GIF" of the picture archive); Esc keeps form.
void ChooseLibraryForm(i32& form);
// A picker of numbered forms by their pictures of the user's picture
// archive: a window across the right-hand column (rows top..bottom below
// the view's top) shows the form's picture inset by insetX and insetY; a
// side menu below it steps to the next and the previous form (within
// 1..last) and takes the number ("take" followed by ":#" and the number).
// Only the take changes form; the right button keeps it.
struct TFormPicker {
    i32 last = 1;
    i16 top = 0, bottom = 0, insetX = 0, insetY = 0;
    std::string title, next, previous, take;
    std::string (*picture)(i32 form) = nullptr;
};
void ChooseFormByPicture(i32& form, const TFormPicker& picker);
// The form pickers' picture window in the right-hand column, top and bottom
// in pixels below the view's top, its background saved (CloseScreenWindow
// gives it back); a picture of the archive drawn into it, inset by the
// margins.
TScreenWindow OpenFormPictureWindow(i16 top, i16 bottom);
void DrawFormPicture(const TScreenWindow& w, const std::string& name, i16 insetX, i16 insetY);
// The picture name of a library form.
std::string LibraryFormPicture(i32 form);
// The layout dialog (offsets, step factors, seed, scales) and the rotation
// dialog of the own relief file; cancel keeps every value.
void PatternLayoutDialog(TReliefToolValues& v);
void PatternRotationDialog(TReliefToolValues& v);

const TReliefToolDescriptor& PatternTool();
// ReliefToolPattern: flag 1 new, 0 re-edit of the object of the selection.
void ReliefToolPattern(u8 flag);
void ReapplyPatternObject(i32 n);

}  // namespace quor

// The pattern tool's side menu and entries: the form and its source, the
// grid's distances, layout and rotation, the base height and the invert
// switch; the object stored as MUSTFL (op -965) and re-applied on rebuilds.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr i16 kPatternToolCommand = 1816;

// A form picker with preview pictures of the picture archive: prefix +
// three digits + ".GIF" for forms 1..last, drawn in a window from top to
// 157 pixels below the view's top, inset by insetX and insetY pixels; Esc
// keeps form.
struct TFormPicker {
    const char* prefix = "Fu";
    i32 last = 1;
    i16 top = 46, insetX = 26, insetY = 6;
};
void ChooseFormWithPicture(i32& form, const TFormPicker& picker);
// The own relief file's caption: text 697, ':' and the name without folder
// and extension in double quotes.
std::string OwnReliefFileCaption(std::string name);
// The picture name of form n with the prefix.
std::string FormPictureName(const char* prefix, i32 form);
// The form library picker: form 1..66 with its preview picture
// ("Fu" + three digits + ".GIF" of the picture archive); Esc keeps form.
void ChooseLibraryForm(i32& form);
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

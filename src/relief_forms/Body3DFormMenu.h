// The 3D form surface tool on the common relief tool pattern: side menu
// 1 the form (walls, walls and faces; a stored relief form kept until
// toggled; greyed and held at walls when a contour is open), 2 the angle
// dialog (wall height or factor, turn and tilt, the turned body previewed
// after every change), 3 the levelling, 4 the height scale (greyed for the
// relief form), 5 the base height, 6 the combine mode, 7 the preview,
// 8 apply. The computation is Body3DForm.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/Body3DForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

enum : i16 {
    k3DFormEntryForm = 1,
    k3DFormEntryAngles = 2,
    k3DFormEntryLevel = 3,
    k3DFormEntryScale = 4,
    k3DFormEntryBase = 5,
    k3DFormEntryMode = 6,
    k3DFormEntryPreview = 7,
    k3DFormEntryApply = 8,
};
// Texts: title, form caption, form names (walls and walls with faces take
// numbers of their own: 3396 and 1734 hold other texts), the angle dialog,
// levelling, scale, base height.
constexpr i16 kMsg3DFormTitle = 2366, kMsg3DFormForm = 3399, kMsg3DFormWalls = 19500, kMsg3DFormFaces = 19501,
              kMsg3DFormRelief = 697, kMsg3DFormAngles = 3392, kMsg3DFormWallHeight = 3393, kMsg3DFormTurn = 3394,
              kMsg3DFormTilt = 3395, kMsg3DFormLevel = 3400, kMsg3DFormLevelOff = 3397, kMsg3DFormLevelOn = 3398,
              kMsg3DFormScale = 712, kMsg3DFormBase = 1969;
// Entry states of item 1 and 4 while the option does not apply.
constexpr i16 k3DFormGreyed = 259;
// The angle dialog's row (text rows below the screen's top) and the slider's.
constexpr i16 k3DFormAngleRow = 8, k3DFormScaleRow = 20;
constexpr i16 k3DFormPreviewColour = 12;

// The values in the pattern's order.
enum : std::size_t {
    k3DForm,
    k3DFormWall,
    k3DFormTurn,
    k3DFormTilt,
    k3DFormLevelling,
    k3DFormScale,
    k3DFormBase,
    k3DFormNumbers
};
T3DForm Form3DOf(const TReliefToolValues& v);
TReliefToolValues Form3DValuesOf(const T3DForm& f);

// The angle dialog's field limits for a form: walls 0.01..1000 step 0.5,
// factor -1000..1000 step 0.1; angles -180..180, step 5 (relief form 2).
struct T3DFormFieldLimits {
    f32 low, high, step;
};
T3DFormFieldLimits Form3DFieldLimits(i16 form, int field);

const TReliefToolDescriptor& Form3DDescriptor();
// flag 1 a new object (command 1805, special forms item 11), 0 a re-edit.
void ReliefTool3DForm(u8 flag);
void New3DForm();
void Reapply3DFormObject(i32 n);
void ReadFLAE3DObject(i32 n, TReliefToolValues& v);
bool WriteFLAE3DObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor

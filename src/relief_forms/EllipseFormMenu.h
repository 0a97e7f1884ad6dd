// The ellipse form tool (command 1727, item 9 of the special-forms menu,
// the re-edit of "ELLIPS" objects): its side menu places the centre, sets
// the form height Z, the semi-axis Q and the radius R with steppers or a
// parameter dialog, the combine mode, previews on a flat relief and applies.
// The form needs no contours: the centre becomes the object's point contour.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief_forms/EllipseForm.h"

namespace quor {

// Side-menu entries of the tool.
enum : i16 {
    kEllipseEntryCentre = 1,
    kEllipseEntryZ = 2,
    kEllipseEntryQ = 3,
    kEllipseEntryR = 4,
    kEllipseEntryQR = 5,
    kEllipseEntryDialog = 6,
    kEllipseEntryMode = 7,
    kEllipseEntryPreview = 8,
    kEllipseEntryApply = 9,
};
// Texts of the tool.
constexpr i16 kMsgEllipseTitle = 1279, kMsgEllipseCentre = 1980, kMsgEllipseZ = 1981, kMsgEllipseQ = 1982,
              kMsgEllipseR = 1983, kMsgEllipseTooHigh = 1984, kMsgEllipseParameters = 2102;

// Command 1727: a new form at the centre of the layout limits with the
// defaults (Z -0.1, Q and R 10, ADD); nothing without a working relief.
void NewEllipseForm();
// The re-edit of the object whose point contour is in VekAR1.TMP; nothing
// when the contour is no point marker of a stored object.
void EditEllipseForm();
// The tool's entry of the relief-object types: flag 1 a new form, 0 the
// re-edit.
void EllipseFormTool(u8 flag);
// The interactive tool on the values; isNew 1 for a new object.
void ReliefToolEllipse(TEllipseForm form, u8 isNew);
// The outline of the base ellipse (colour 12) and a dash-dot cross through
// the centre to the view's edges.
void DrawEllipseOutline(f32 h, f32 r, f32 q, const TVectorRecord& centre);

}  // namespace quor

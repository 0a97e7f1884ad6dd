// The orientation dialog of a crown object: three turn angles and two
// section positions edited with steppers, handles in the view or the
// wheel; the view shows the turned mesh from above with its extent box and
// two section strips (z over x along y = ySection at the top, z over y
// along x = xSection at the right). OK stores the angles and the turned
// extent in the object's record.
#pragma once

#include <string>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "dental/DentalSections.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "relief/TriangleRaster.h"

namespace quor {

// At most this many triangles are gathered; the rest is ignored.
constexpr i32 kOrientTrianglesMax = 4500000;
constexpr u8 kOrientAccepted = 2, kOrientCancelled = 3;
constexpr i16 kMsgOrientTitle = 2804, kMsgOrientHint = 30102, kMsgOrientAngleXY = 2364, kMsgOrientAngleYZ = 2365;
constexpr i16 kMsgOrientAngleXZ = 2904, kMsgOrientSectionY = 3656, kMsgOrientSectionX = 3657;
constexpr i16 kMsgOrientHandle = 3658, kMsgOrientSectionClick = 3659, kMsgOrientSize = 13400;

// The triangles the dialog shows: sizeCode -1 every triangle of the crown;
// any other code the triangles of all three meshes, every step-th (bits
// 4-7 of the code, or the size class of the total count adjusted by bits
// 8-11). Triangles with a coordinate that is not a finite number are left
// out; the buffer is sized by the count gathered.
void GatherTriangles(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& margin,
                     std::vector<TTriangleRecord>& triangles, i16 sizeCode);
// The fine step of steppers 2 and 3: 1 for an angle step of 4 and more,
// else a quarter of it.
f32 OrientFineStep(f32 angleStep);
// An angle beyond +-180 brought back by -+360.
f32 WrapOrientAngle(f32 degrees);
// The turned extent of the triangles (the empty extent for none).
TExtent3D TurnedTrianglesExtent(const std::vector<TTriangleRecord>& triangles, f32 angleXY, f32 angleYZ,
                                f32 angleXZ);
// The object record after the dialog: the three angles (degrees: XY, YZ,
// XZ) in radians into the orientation and the turned extent.
void StoreOrientation(TDentalObject& object, const f32 degrees[3], const TExtent3D& turned);

// The view of the dialog: the square of 1.08 times the farthest corner of
// the model extent mapped into the model area (the view less the strips).
void SetUpOrientView(const TExtent3D& model);
// The dialog's Abbruch and OK buttons (the window in the right column,
// 454 pixels high from the menu list's top; the buttons under its title).
void OrientDialogButtons(TButtonRec& cancel, TButtonRec& ok);
// The value box of stepper 0..4 (XY, YZ, XZ, ySection, xSection); a click
// into it starts typing.
TButtonRec OrientStepperValueBox(int stepper);

// Draws the section strips of a computed grid (a single line at mid-strip
// where the section met one height only).
void DrawSections(const TSectionGrid& g, i32 upperLeft, i32 upperTop, i32 upperRight, i32 upperBottom,
                  i32 rightLeft, i32 rightTop, i32 rightRight, i32 rightBottom);

// The dialog over the object's meshes. result: 0 nothing done (a crown of
// fewer than two records), 2 accepted (objectRecord updated), 3 cancelled.
void OrientObjectModel(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& margin,
                       TDentalObject& objectRecord, i16 sizeCode, f32 angleStep, const TDentalJobParams& job,
                       u8& result);

// Command 3507: pick an object, run the dialog, store the new orientation
// (the object rebuilt at the end of the list with its outline traced anew
// when it changed).
void OrientObjectCommand();

}  // namespace quor

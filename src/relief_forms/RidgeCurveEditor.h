// The ridge curve editor of the polyline equalisation: cubic Bezier curves
// drawn over the contours, their control points moved, curves deleted, and
// control-point heights set by typing or with the wheel. The curves are
// shown in XOR over the drawing (drawing them twice erases them), each
// control point with a sign of its height: a circle of radius z for z > 0,
// a square of side |z| for z < 0, nothing for 0. The buffer is the curve
// buffer of PolyEqualiseForm.h; a copy of it erases the old picture after a
// change.
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/PolyEqualiseForm.h"

namespace quor {

// The buffer the editor works on and its copy.
extern TRidgeCurves RidgeCurveBuffer;
extern TRidgeCurves RidgeCurveCopy;

// Point marks of the control points and the control polygon's dash.
constexpr i16 kRidgeMarkEnd0 = 1, kRidgeMarkInner = 2, kRidgeMarkEnd3 = 4, kRidgeMarkTracked = 8;
constexpr u16 kRidgeDashPattern = 0x3333;
// Corners of a height circle, the largest pick distance, the picked mark's
// colour.
constexpr i32 kRidgeCircleCorners = 40;
constexpr f64 kRidgePickLimit = 10000.0;
constexpr i16 kRidgePickedColour = 12;
// Texts: the prompts and the question.
constexpr i16 kMsgRidgeMovePick = 2135, kMsgRidgeMoveTo = 727, kMsgRidgeDeletePick = 134, kMsgRidgeDeleteAsk = 2565,
              kMsgRidgeScrollPick = 2136, kMsgRidgeTypePick = 2134, kMsgRidgeHeight = 19503;

// The sign of a control point's height (world records, kind 10 after a
// move): a closed 40-corner circle from the angle 0, a closed square, or
// none.
std::vector<TVectorRecord> RidgeHeightSign(const TVectorRecord& p);

void DrawRidgeCurve(const TRidgeCurve& c);
void DrawRidgeCurves();
void DrawRidgeCurvesCopy();

// The nearest control point of all curves below 10000 mm (the first of
// equal distances: curves in order, P0 to P3 within one): false when none.
bool NearestControlPoint(const TRidgeCurves& curves, f64 x, f64 y, i32& curve, i32& type);
// By curve index and type 1 .. 4; Get gives a cleared record outside.
TVectorRecord GetControlPoint(const TRidgeCurves& curves, i32 curve, i32 type);
void SetControlPoint(TRidgeCurves& curves, i32 curve, i32 type, const TVectorRecord& p);

// The actions of side-menu items 1 to 5 on RidgeCurveBuffer; each true
// when the buffer changed. Items 2 to 5 do nothing without curves.
bool AddRidgeCurves();
// Picks the nearest control point; while the button is held the point and
// its curve follow the cursor in XOR; after the release Enter places it
// there, two typed numbers set x and y instead (a click places it too).
bool MoveControlPoints();
bool DeleteRidgeCurve();
bool ScrollControlPointHeight(f32 step);
bool TypeControlPointHeight();

}  // namespace quor

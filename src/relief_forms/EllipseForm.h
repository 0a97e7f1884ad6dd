// The ellipse form: an elliptical cap on the relief, the top segment of
// height |h| of an ellipsoid whose section in y and z is a circle of radius
// R and whose semi-axis in x is Q. h < 0 gives the cap (form height Z = -h
// above the base), h > 0 the same shape as a dish (0 at the centre, rising
// to h at the rim). The form stands at its centre point, which is the
// object's contour (a point marker: a move and a draw at the centre); its
// objects are "ELLIPS" lines (op -989): h, Q, R and the combine mode.
//
// This file holds what computes: the cap rasteriser (also used by the
// point-pattern forms), the compute into the working relief, the rebuild
// entry and the value rules of the side menu. The tool itself is
// EllipseFormMenu.h.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kEllipseFormCommand = 1727;
// Side-menu limits of Q and R, and of Z.
constexpr f32 kEllipseMinAxis = 0.001f, kEllipseMaxAxis = 9999.0f, kEllipseMaxZ = 9999.999f;

// The values of one ellipse form.
struct TEllipseForm {
    TCombineMode mode = cmAdd;
    f32 h = 0.1f;   // signed height: the menus show Z = -h
    f32 q = 10.0f;  // semi-axis in x
    f32 r = 10.0f;  // radius in y and z
    f32 xc = 0.0f, yc = 0.0f;
};

// Whether a form of these values computes anything: all finite, |h|, Q
// and R at least 0.001.
bool EllipseFormComputable(f32 h, f32 q, f32 r);
// The base radius in y, sqrt(R^2 - (R - |h|)^2).
f64 EllipseBaseRadius(f64 h, f64 r);

// Writes the cap into the open layer: every grid point within the base
// ellipse whose height v (see docs/relief-forms.md) is not 0 gets
// round((v + base) / dz) where that is larger than what the cell holds.
// |h| is first kept 0.0002 below Q and R. Rows above the relief are
// clamped to its top row; a base ellipse wholly below the relief writes
// nothing. Esc sets CamError 1 and ends the rows.
void RasteriseEllipseCap(TReliefRaster& layer, i32& rowIndex, f32 base, f32 r, f32 q, f32 h, f32 yc, f32 xc);
// Opens a layer, rasterises the cap (base 0) and closes the layer with the
// mode (merged into the working relief, kept as ROSICH.TMR); nothing when
// the values compute nothing.
void ComputeEllipseForm(TCombineMode mode, f32 r, f32 q, f32 h, f32 yc, f32 xc);
// The rebuild entry of object n (its contour in VekAR1.TMP): nothing when
// inactive; its stored layer merged when it fits; else computed at the
// contour's first point and the layer committed as RO<n>.TMR.
void ReapplyEllipseObject(i32 n);
// The object's values: the stored line; a field that is not a number takes
// the default of a new form (h 0.1, Q 10, R 10).
TEllipseForm ReadEllipseObject(i32 n);

// The stepper rules of the side menu, applied with every change of the
// stepper's value: Z (h = -z, Q and R raised to |h| + 0.001 where they are
// smaller), Q or R (h shrunk below a smaller value), Q and R together (both
// moved by value - Q, each at least 0.001, h shrunk to fit).
void EllipseStepZ(TEllipseForm& f, f32 z);
void EllipseStepQ(TEllipseForm& f, f32 value);
void EllipseStepR(TEllipseForm& f, f32 value);
void EllipseStepQR(TEllipseForm& f, f32 value);
// The values of the parameter dialog taken over: h = -Z, then Q and R
// raised to |h| + 0.001 where they are smaller.
void EllipseTakeDialog(TEllipseForm& f, f32 x, f32 y, f32 z, f32 q, f32 r);

// The check at accept. Flags: kEllipseFitMessage when |h| was not 0.0001
// below Q and R (the caller shows text 1984); kEllipseFitStop when a value
// is below 0.001 or not a number (nothing is stored). Otherwise |h| is
// reduced to 0.001 below Q, then below R, where it is not.
constexpr i32 kEllipseFitMessage = 1, kEllipseFitStop = 2;
i32 FitEllipseHeight(TEllipseForm& f);

// The object's contour: a move at the centre with the tag in z, a draw at
// the centre with z 0.
std::vector<TVectorRecord> EllipseFormContour(f32 xc, f32 yc, f32 tag);

}  // namespace quor

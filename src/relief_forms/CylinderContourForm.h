// The cylinder contour: inside the selected closed contours every cell gets
// the height a profile gives at the cell's distance from an axis segment,
// plus a base height (a radius profile lays a half cylinder along the axis,
// cut off by the contours, with round caps beyond the segment's ends). Its
// objects are "KOZYLI" lines (op -987): the profile, the base height, the
// axis and the combine mode.
//
// This file computes; the tool is CylinderContourFormMenu.h. The line gradient
// (LineGradientForm.h) reads its profiles through the same sampling rule.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kCylinderContourCommand = 1729;
constexpr const char* kCylinderDefaultProfile = "#Rad003.000";
// Profile values at or below this leave a cell untouched.
constexpr f64 kCylinderLeastValue = 0.0005;

// The axis segment in mm.
struct TCylinderAxis {
    f32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A profile read at ratio u of its length: its end height from u >= 1 on,
// else sample trunc(u * 1999) kept within 0..1999 (so a profile of length
// 0 is read without a division by its length). Not a number for a ratio
// that is not one.
f64 FormProfileAt(const TProfileCurve& curve, f64 ratio);

// The distance from (x, y) to the axis segment (to its nearer end point
// beyond the ends; to the start for a segment of length 0).
f64 CylinderAxisDistance(const TCylinderAxis& axis, f64 x, f64 y);
// The height of the grid point (x, y): profile value at the distance from
// the axis plus the base; not a number where the profile value is 0.0005
// or less.
f64 CylinderContourHeight(const TProfileCurve& curve, const TCylinderAxis& axis, f64 base, f64 x, f64 y);

// Writes the shape for the contours of VekAR1.TMP (up to 200000 records)
// into the open layer with the profile of SPVERL.TMP; a cell takes a value
// only when it is larger than what it holds. Esc sets CamError 1.
void RasteriseCylinderContour(const TCylinderAxis& axis, f32 base, TReliefRaster& layer, i32& rowIndex);
// Opens a layer, rasterises and closes it with the mode (merged into the
// working relief, kept as ROSICH.TMR; nothing merged after an Esc).
void ComputeCylinderContour(const TCylinderAxis& axis, TCombineMode mode, f32 base);

// The values of object n: its line, with a base height or an axis that is
// not a number read as 0.
struct TCylinderContour {
    std::string profile;
    f32 base = 0;
    TCylinderAxis axis;
    TCombineMode mode = cmAdd;
};
TCylinderContour ReadCylinderContourObject(i32 n);
// The profile copied into SPVERL.TMP; false when the name is empty or
// names no readable file.
bool CopyFormProfile(const std::string& name);
// The rebuild entry of object n (its contours in VekAR1.TMP): nothing when
// inactive; its stored layer merged when it fits; else computed from the
// stored values. RO<n>.TMR becomes the layer this call computed, and is
// erased when it computed none (profile missing).
void ReapplyCylinderContourObject(i32 n);

}  // namespace quor

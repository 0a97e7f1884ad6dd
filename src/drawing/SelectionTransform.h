// The computations behind the grips and the transform dialog: plane affine
// maps applied to the point records of a selection, the reference points of
// an extent, the scale factors of a dragged grip, the proportional link of
// the dialog's two rows, and contour reversal that keeps every other record.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// x' = a x + b y + c, y' = d x + e y + f.
struct TAffine2D {
    f64 a = 1, b = 0, c = 0;
    f64 d = 0, e = 1, f = 0;
};

TAffine2D AffineMove(f64 dx, f64 dy);
TAffine2D AffineScaleAbout(f64 fx, f64 fy, f64 ax, f64 ay);
// Counter-clockwise by degrees about (cx, cy).
TAffine2D AffineRotateAbout(f64 degrees, f64 cx, f64 cy);
// x' = x - (y - ry) tx, then y' = y + (x' - rx) ty.
TAffine2D AffineTilt(f64 tx, f64 ty, f64 rx, f64 ry);
// The map turns the plane over (negative determinant).
bool AffineMirrors(const TAffine2D& m);
bool AffineIsIdentity(const TAffine2D& m);
// Changes x and y of a record that holds a point (RecordHoldsPoint); any
// other record is left as it is.
void ApplyAffine(const TAffine2D& m, TVectorRecord& r);
// ApplyAffine over the records, then, when the map mirrors, every contour
// reversed so that its sense is kept.
void TransformRecords(const TAffine2D& m, std::vector<TVectorRecord>& records);

// Reverses every contour (a start, kind 11 or 27, and the 10 and 12
// records that follow it) in place: the start keeps its kind and value, 3D
// points keep their z, and the value of a kind-10 record (a pen-up link)
// moves to the record that ends the same segment after the reversal.
// Records of other kinds stay where they are, unchanged.
void ReverseContoursInPlace(std::vector<TVectorRecord>& records);

// Reference point 1..9 of an extent in reading order: 1 (min x, max y),
// 5 the centre, 9 (max x, min y).
void ExtentReferencePoint(const TExtent2D& extent, int point, f32& x, f32& y);

// What dragging grip 1..9 (not 5) scales and where it is anchored.
struct TGripAxes {
    bool scaleX = false, scaleY = false;
    bool anchorMinX = false;  // else max x
    bool anchorMaxY = false;  // else min y
};
TGripAxes GripAxes(int grip);
// The factors of a drag of the grip to the world position (cx, cy): a
// corner keeps the proportions with the factor of smaller magnitude (the y
// factor on equal magnitudes); an axis not scaled keeps 1.
void GripScaleFactors(int grip, const TExtent2D& extent, f64 cx, f64 cy, f64& fx, f64& fy);
// The extent is too thin to be scaled (width or height below 0.0001 mm).
bool ExtentDegenerate(const TExtent2D& extent);

// The proportional switch: the other row's value after one row went from
// oldValue to newValue. With an old value of 0 the ratio is undefined and
// the other value stays as it is.
f32 ProportionalOther(f32 other, f32 oldValue, f32 newValue);

// The map of the transform dialog for mode 2..5 (mode 1 is a move), with
// the reference point (rx, ry) and the values a, b, c of rows 1..3; in
// mode 2 subMode 1 (relative) places the centre at (b + rx, c + ry).
TAffine2D DialogAffine(int mode, int subMode, f64 rx, f64 ry, f64 a, f64 b, f64 c, const TExtent2D& extent);

}  // namespace quor

// The mirror surface: the inside of closed contours raised into a surface
// that rises from both walls of every span towards a ridge. Along each scan
// line (rows, columns or both) the part inside a contour is a span between
// two crossings; a profile is laid from each end of the span towards the
// ridge, which an asymmetry moves off the middle, and a tilt makes one wall
// higher than the other. With both directions a cell becomes the geometric
// mean of its row and column heights.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"

namespace quor {

// Directions: 0 rows and columns combined, 1 rows only, 2 columns only.
constexpr u8 kMirrorBoth = 0, kMirrorRows = 1, kMirrorColumns = 2;
// The asymmetry's limits and the tilt's.
constexpr f32 kMirrorAsymmetryLimit = 0.99f, kMirrorTiltMax = 2.0f;
// The narrowest profile width a surface is built with: a width of 0 (the
// new tool's default) becomes this, so the profile keeps a length.
constexpr f32 kMirrorMinWidth = 0.001f;

// The values of one mirror surface object, in the order the tool's entries
// show them.
struct TMirrorSurfaceValues {
    f32 height = 1, width = 0;
    TGradientType gradientType = gtRadius;
    f32 asymmetryX = 0, asymmetryY = 0;
    f32 tiltX = 1, tiltY = 1;
    u8 direction = kMirrorBoth;
    f32 base = 0;
    TCombineMode mode = cmAdd;
};

// " UNI", " HOR", " VER" for the directions 0, 1, 2; empty otherwise.
std::string MirrorDirectionCaption(u8 direction);
// A gradient type the profile generator has no shape for becomes 2 (radius).
TGradientType MirrorGradientType(u8 type);
// Values that are not numbers fall back to the new tool's defaults; an
// unknown gradient type becomes 2 and a direction above 2 becomes 0.
void SanitizeMirrorValues(TMirrorSurfaceValues& v);

// The profile of the gradient type built for the width (at least 0.001)
// and the height, written to VekAR2.TMP and loaded back.
void MirrorProfileToWork2(TGradientType type, f32 width, f32 height);
void LoadMirrorProfile(TProfileCurve& profile);

// The height in mm of a point of a span (the span rule): u and t its
// distances from the lower and the upper end, g the half span, the ridge at
// m = g (1 + a) from the lower end; the tilt o scales the profile by o at
// the lower end, 1 in the middle and 2 - o at the upper end.
f64 MirrorSpanHeight(const TProfileCurve& profile, f64 u, f64 t, f64 g, f64 asymmetry, f64 tilt);
// The layer value of a height: round((h + base) / dz) within -32766..32767.
i16 MirrorLayerValue(f64 h, f64 base, f64 dz);

// Writes the surface of the closed contours of the records into the open
// layer (direction 0: the row pass, then the column pass unless Esc ended
// the row pass; 1: rows; 2: columns). Esc sets CamError 1 and ends a pass.
void MirrorSurfaceFromRecords(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                              const TProfileCurve& profile, u8 direction, f32 asymmetryX, f32 asymmetryY,
                              f32 tiltX, f32 tiltY, f32 base);
// The same over the contours of VekAR1.TMP.
void MirrorSurfaceFromSelection(TReliefRaster& layer, i32& rowIndex, const TProfileCurve& profile, u8 direction,
                                f32 asymmetryX, f32 asymmetryY, f32 tiltX, f32 tiltY, f32 base);
// Form 2 of the point-pattern forms: the outline filled by rows and
// columns, no asymmetry, no tilt.
void MirrorSurfaceFormFill(std::vector<TVectorRecord>& outline, const TProfileCurve& profile, TReliefRaster& layer,
                           i32& rowIndex, f32 base);

// True when every contour of the records (with at least three points) runs
// in the same sense; false for mixed senses or no contour.
bool SameContourSense(const std::vector<TVectorRecord>& records);
bool SameContourSense(const std::string& file);

}  // namespace quor

// The relief seen from a tilted and turned direction as a new height grid
// ("ProjAnsicht"), the size class that chooses how far a fast render
// reduces a relief, and the render settings of parameter record 5 (view
// angles, light, detail, smoothing, contrast) read with their values kept
// in range.
//
// The tilted grid is made of the triangles between neighbouring grid
// points, projected along the view direction and painted from the back row
// of the relief to the front, so that nearer parts cover farther ones.
// docs/relief-rendering.md describes the geometry.
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr const char* kTiltedReliefName = "ProjAnsicht";
// Heights of the tilted grid: 0 (also where nothing was painted) .. 32000.
constexpr i32 kTiltedHeightTop = 32000;
// The tilted grid has at least this many cells (times the detail) across.
constexpr i32 kTiltedMinimumCells = 500;

// Parameter record 5 and the bytes of the render settings.
constexpr i16 kRenderRecord = 5;
constexpr i32 kRenderRecordBytes = 2862;
constexpr i32 kSurfaceTiltByte = 87, kSurfaceTurnByte = 91, kSurfaceFirstViewByte = 115, kViewDialogOptionByte = 120,
              kSurfaceModeByte = 125;
constexpr i32 kLightAngleXByte = 95, kLightAngleYByte = 99, kLightDistanceByte = 103, kRenderTiltByte = 107,
              kRenderTurnByte = 111, kRenderDetailByte = 117, kRenderSmoothingByte = 118, kRenderContrastByte = 119;
constexpr f32 kLightDistanceMin = 100.0f, kLightDistanceMax = 9999.0f;

// The render settings as the menu uses them: angles in degrees, options as
// stored. Read: a non-finite angle is 0, light angles are kept in -90..90,
// the distance in 100..9999 (not a number: 9999), an option outside its
// range takes its default (detail 1, smoothing 1, contrast 2, dialog
// option 1).
struct TRenderSettings {
    f32 lightWX = 30.0f, lightWY = -30.0f, lightDistance = 9999.0f;
    f32 tilt = 0, turn = 0;
    u8 detail = 1, smoothing = 1, contrast = 2, dialogOption = 1;
};
TRenderSettings ReadRenderSettings();
// Writes back the light angles and distance, the view angles and the
// dialog option byte (the three options are WriteRenderOptions').
void WriteRenderLightAndAngles(const TRenderSettings& s);
void WriteRenderOptions(const TRenderSettings& s);
// The light point of kind 12: x = -sin(WX) A, y = -sin(WY) A, value A.
TVectorRecord RenderLightPoint(f32 wxDegrees, f32 wyDegrees, f32 distance);

// Contrast option 1..4 -> 0.5, 1, 2, 4; any other value 1.
f32 RenderContrastFactor(u8 option);
// 1 when max(rows, columns) < 1500, 2 up to 2100, 3 up to 2800, else 4; 0
// for a file whose header cannot be read.
i32 ReliefSizeClass(std::string_view name);
// The resample factor of a size class for the fast detail (1 for class 1).
f32 SizeClassFactor(i32 sizeClass);

// Turns (x, y) about the centre by the angle (radians).
void RotateAboutCentre(f64& x, f64& y, f64 angle, f64 cx, f64 cy);

// Replaces the raster (16-bit, memory row i = file row i) by its grid seen
// with the tilt T and turn R (radians). Strips with an unset corner are not
// painted. The target's columns stay at most 65534, its rows at most 65535
// and its size within the raster limit (the steps are made coarser). An
// empty or float raster, or Esc, sets CamError 1 and leaves the raster as
// it was. Returns false then.
bool TiltRelief(TReliefRaster& raster, u8 detail, f32 contrast, f64 tilt, f64 turn);

}  // namespace quor

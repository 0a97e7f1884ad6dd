// The ball surface tool ("BALLFL", op -968, command 1811, special forms
// item 2): a dome over the area of closed contours. The dome is the cap of
// an ellipsoid whose base ellipse is fitted around the contours; towards
// the contours its height falls off along an edge profile of a gradient
// type, so that it meets them smoothly. The tool itself is
// BallSurfaceFormMenu.h.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kBallSurfaceCommand = 1811;
constexpr i16 kBallSurfaceRecord = 62;
// Entry limits of h and W, and of the radii.
constexpr f32 kBallValueMin = 0.01f, kBallValueMax = 1000.0f, kBallRadiusMin = 0.01f, kBallRadiusMax = 10000.0f;
// Radii and heights below this compute nothing.
constexpr f32 kBallComputeMin = 0.001f;

// Parameter record 62: the values a new ball surface starts with, written
// back whenever the tool ends with an apply.
#pragma pack(push, 1)
struct TBallSurfaceDefaults {
    f32 height;      // h, the dome height
    f32 width;       // W, the edge width factor
    f32 baseHeight;  // B
    u8 gradientType; // T
    u8 flag;         // F, kept and passed along
    u8 mode;         // the combine mode
};
#pragma pack(pop)
static_assert(sizeof(TBallSurfaceDefaults) == 15);
static_assert(offsetof(TBallSurfaceDefaults, width) == 4);
static_assert(offsetof(TBallSurfaceDefaults, baseHeight) == 8);
static_assert(offsetof(TBallSurfaceDefaults, gradientType) == 12);
static_assert(offsetof(TBallSurfaceDefaults, flag) == 13);
static_assert(offsetof(TBallSurfaceDefaults, mode) == 14);

// The values of one ball surface.
struct TBallSurface {
    f32 h = 1;
    u8 t = 2, f = 1;
    f32 w = 1, b = 0;
    f32 cx = 0, cy = 0, rx = 0, ry = 0;
    TCombineMode mode = cmAdd;
};

// A stored or read gradient type made one the gradient menu offers: the
// parabola of type 7 as the kit reads it, every other type outside the
// menu's the next one up (the cubic above all).
u8 BallGradientType(i32 t);
// Record 62 read, every field outside the entry limits (h and W not within
// 0.01..1000 or not a number, B not a number, T not a gradient type) taken
// from the defaults (h 1, W 1, B 0, T 2, F 1, ADD).
TBallSurfaceDefaults ReadBallSurfaceDefaults();
void WriteBallSurfaceDefaults(const TBallSurface& s);
// The edge width factor of a new object by the smaller fitted radius.
f32 BallEdgeWidth(f64 smallerRadius);

// The ellipse fit of a new object over the records with their extent: the
// centre of the extent, the smallest ellipse of the extent's aspect about
// it that holds every draw and point record (found on a quarter ellipse of
// 31 points), the radii of a sphere of radius RY through its y vertices at
// height h, stretched by Ax / Ay along x, W by the table, both radii at
// least h + 0.001. False (nothing changed) when the extent has no width or
// no height or h is no positive number.
bool FitBallEllipse(const std::vector<TVectorRecord>& records, const TExtent2D& extent, TBallSurface& s);
// The base half-axes of the values: Ay = sqrt(RY^2 - (RY - |h|)^2), Ax =
// Ay RX / RY.
void BallBaseAxes(const TBallSurface& s, f64& ax, f64& ay);
// A new dome height (clamped to 0.01..1000) that keeps the base ellipse.
void BallSetHeight(TBallSurface& s, f32 h);
// After the width is changed: RX and RY at least h + 0.001.
void BallRaiseRadii(TBallSurface& s);

// The dome's value D at (x, y) and the layer step over the contours of
// VekAR1.TMP: the span walk computes the even columns and the two first and
// last cells of each span, FillRowGaps the rest. Nothing when h, RX or RY
// is below 0.001 or a value is not a finite number.
f64 BallDomeHeight(const TBallSurface& s, f64 x, f64 y);
// Whether the values compute anything: all finite, h, RX, RY at least 0.001.
bool BallSurfaceComputes(const TBallSurface& s);
// The cells of the dome inside the closed records with the edge profile
// (size 1; its length and step are multiplied by W here).
void RasteriseBallSurface(const TBallSurface& s, const std::vector<TVectorRecord>& records, const TProfileCurve& edge,
                          TReliefRaster& layer, i32& rowIndex);
void FillBallSurfaceLayer(const TBallSurface& s, TReliefRaster& layer, i32& rowIndex);
void ComputeBallSurface(u8 t, u8 f, TCombineMode mode, f32 h, f32 w, f32 b, f32 cx, f32 cy, f32 rx, f32 ry,
                        u8 progress);

}  // namespace quor

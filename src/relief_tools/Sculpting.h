// Sculpting along contours: the selected contours are walked as a tool path,
// resampled into equidistant path points, and one form is stamped into a
// relief layer at every point: an elliptic bump shaped by a height profile,
// a cushion (the geometric mean of two profiles across a turned ellipse), a
// scaled and turned relief file, or a cushion that steers a local smoothing
// of the relief as it is. The z of a path point can scale the form's size,
// its height or its base height, so that 3D contours give forms that swell
// and shrink along the path.
//
// Heights are rounded halves to even and kept within -32766..32767 (never
// the unset value). The tool's menu and object are in SculptingMenu.h.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

// What is stamped: 0 the point bump, 1 a relief file, 2 a cushion, 3 a
// smoothing cushion.
using TSculptProcedure = i32;
constexpr TSculptProcedure spPointBump = 0, spReliefFile = 1, spCushion = 2, spSmoothCushion = 3;
// How a path point's z' = max(|z|, 0.01) acts: 0 not at all, 1 on the
// extents and the height, 2 on the height, 3 on the base height; any other
// value acts as 0.
using TSculptHeightMode = i32;
constexpr TSculptHeightMode shNone = 0, shExtent = 1, shHeight = 2, shBase = 3;

// The parameters of one sculpting object (the "SCULPT" line).
struct TSculptParams {
    TSculptProcedure procedure = spPointBump;
    std::string reliefFile;
    f32 smoothRadius = 1.0f;
    TSculptHeightMode heightMode = shNone;
    f32 extentX = 5.0f, extentY = 3.0f;
    f32 height = 1.0f;
    f32 flatShare = 0.0f;
    f32 angle = 0.0f;  // degrees
    i32 rotateWithPath = 1;
    i32 gradient = 1;
    f32 positionX = 0.0f, positionY = 0.0f;
    f32 baseHeight = 0.0f;
    TCombineMode mode = cmMax;
};
// A stored line's values made safe to run: numbers that are not finite take
// the defaults, the sizes their limits 0.01..100, the flat share 0..0.9,
// the positions -0.9..0.9, the procedure and the height mode 0..3.
void ClampSculptParams(TSculptParams& p);

// A path point: x, y, z in mm and the direction of its segment (radians).
struct TSculptPathPoint {
    f32 x = 0, y = 0, z = 0;
    f32 direction = 0;
};
// The added length of a contour's last point, and the smallest path step.
constexpr f32 kSculptEndAllowance = 0.002f;
constexpr f32 kSculptMinStep = 0.002f;
// One run stamps at most this many path points (the points of further
// contours are dropped).
constexpr std::size_t kSculptPathPointsMax = 1000000;
// z' of a path point is at least this.
constexpr f32 kSculptMinZ = 0.01f;

// 0 .. 2 pi counter-clockwise from +x; exactly +x gives 2 pi, a segment of
// no length pi.
f32 DirectionAngle(f64 dx, f64 dy);
// The running arc length at every point of a contour (L(0) = 0); the last
// one raised by 0.002.
void CumulativePathLength(const TVectorRecord* points, i32 n, std::vector<f32>& length);
// The path points of one contour of n >= 2 points at spacing T / k, k =
// round(T / step) and at least 1; segments of no length are passed over.
void ResamplePathPiece(const TVectorRecord* points, i32 n, f32 step, std::vector<TSculptPathPoint>& out);
// All contours of the records (split at every move-to; line-to and point
// records belong to the current contour, other kinds are skipped). Fewer
// than 2 records: CamError 1 and nothing.
void ResamplePathPoints(const TVectorRecord* records, i32 count, f32 step, std::vector<TSculptPathPoint>& out);

// The height profile of a form: ProfileShapeCurve of the kind with shape
// parameters 1 and f, x scale size / (1 + f), z scale Hf.
void SculptProfile(TProfileCurve& curve, i32 kind, f32 size, f32 flatShare, f32 height);

// The form stamped at one point, with the values of that point.
struct TSculptStamp {
    f64 x = 0, y = 0;
    f64 ex = 0, ey = 0;
    f64 angle = 0;  // radians
    f64 base = 0;
    f64 positionX = 0, positionY = 0;
    const TProfileCurve* profile = nullptr;
};
// The point bump: every grid point within the ellipse gets the profile at
// its elliptic radius plus the base where that is above 0.0005 and above
// the layer's value. Esc after a row: CamError 1.
void StampPointBump(TReliefRaster& layer, i32& rowIndex, const TSculptStamp& s);
// The closed outline of the ellipse with semi-axes ex and ey about (x, y),
// from (x + ex, y), turned by the angle.
void EllipseOutline(const TSculptStamp& s, std::vector<TVectorRecord>& outline);
// The cushion's height in mm at a grid point (the base not added).
f64 CushionHeightAt(const TSculptStamp& s, f64 px, f64 py);
// The cushion over the ellipse's inside; nothing when ex < dx or ey < dy.
void StampCushion(TReliefRaster& layer, i32& rowIndex, const TSculptStamp& s);
// A prepared relief file (its extent at origin 0) scaled to 2 ex x 2 ey x
// Hf, centred on the point and turned by the angle, at the base height.
void StampReliefFile(TReliefRaster& layer, i32& rowIndex, const TSculptStamp& s, f64 height, const std::string& form,
                     const TExtent3D& formExtent);
// Every set cell of the layer replaced by the edge run of the working
// relief (cubic kernel, radius R, level 1), the window of a cell its
// stamped height in mm times R.
void SculptSmoothPass(TReliefRaster& layer, f32 radius);

// One run's values as the stamps take them: the parameters (made safe and
// set for the procedure), the profile of the unscaled form and the
// prepared relief file with its extent (procedure 1).
struct TSculptRun {
    TSculptParams params;
    const TProfileCurve* profile = nullptr;
    std::string form;
    TExtent3D formExtent{};
};
// The form of the procedure stamped at one path point: the height mode
// applied to the point's z, the angle plus the path direction when the form
// turns with the path.
void StampAtPathPoint(TReliefRaster& layer, i32& rowIndex, const TSculptRun& run, const TSculptPathPoint& q);

// Steps 1-4 of a run into an open layer over the path records: resample,
// stamp every point, smooth for procedure 3. step below 0.002: dx + dy of
// the layer. Problems and Esc leave CamError set (the caller then merges
// nothing).
void SculptLayer(const TSculptParams& params, const TVectorRecord* records, i32 count, f32 step,
                 TReliefRaster& layer, i32& rowIndex);
// A whole run on the working relief over the contours of VekAR1.TMP:
// OpenLayer, SculptLayer, CloseLayer with the mode (backup flag as
// CloseLayer takes it).
void RunSculpting(const TSculptParams& params, f32 step, i32 backupFlag);

}  // namespace quor

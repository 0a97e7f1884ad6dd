// The mirror-vertex surface: a roof inside closed contours over a vertex
// curve (an apex line). At the contour the surface starts with the start
// of a height profile, at the vertex curve it reaches the profile's end,
// and it falls off the same way on both sides; each point of the curve
// carries a height factor that scales the surface where it meets that
// point. Objects are "SURFA3" lines (op -982); the object's contour is the
// area, the join mark and the vertex curve (VekAR3.TMP while the tool runs).
//
// MirrorVertexFormMenu.h is the tool.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"

namespace quor {

constexpr i16 kMirrorVertexCommand = 1770;
constexpr const char* kVertexCurveFile = "VekAR3.TMP";
// Records read of the area and of the curve.
constexpr i32 kMirrorRecordsMax = 200000;

// The values of one surface.
struct TMirrorVertex {
    TCombineMode mode = cmAdd;
    f32 radius = 1.0f, flat = 0.0f, baseHeight = 0.0f;
    TGradientType gradientType = gtRadius;
    u8 searchMode = 2;  // 1 along the line to the curve, 2 nearest edge, 3 the shorter of both
    u8 columnStep = 4;  // 1..5
};

// A point of the vertex curve with its factor; a move starts a new run.
struct TVertexPoint {
    f64 x = 0, y = 0, factor = 1;
    bool move = false;
};
// The curve's records as points: kind 12 with its z as factor, kind 10
// with 1, kind 11 (a move) with the factor of the record after it (1 when
// that is a kind-10 record or there is none).
std::vector<TVertexPoint> VertexPointsOf(const std::vector<TVectorRecord>& records);
// The area's records as points (moves at each contour's start).
std::vector<TVertexPoint> AreaPointsOf(const std::vector<TVectorRecord>& records);

// The height the surface gives the point (x, y) above the base, in mm, by
// the search mode; not a number where mode 3 finds neither construction's
// hit.
f64 MirrorVertexValue(const std::vector<TVertexPoint>& area, const std::vector<TVertexPoint>& curve,
                      const TProfileCurve& profile, u8 searchMode, f64 x, f64 y);

// The surface into the open layer, the profile given: every column of
// each span with step 1; with step n > 1 the columns that are multiples
// of n and the first and last two of each span, the rest of each row
// interpolated across runs of at most n cells.
void RasteriseMirrorVertex(const std::vector<TVectorRecord>& areaRecords, const std::vector<TVectorRecord>& curve,
                           const TProfileCurve& profile, u8 searchMode, u8 columnStep, f64 baseHeight,
                           TReliefRaster& layer, i32& rowIndex);

// The profile of the values: the standard shape of the gradient type with
// the radius and the flat value, written to VekAR2.TMP and read back.
TProfileCurve MirrorVertexProfile(const TMirrorVertex& m);
// Into the open layer from the area of VekAR1.TMP and the curve of
// VekAR3.TMP.
void MirrorVertexLayer(const TMirrorVertex& m, TReliefRaster& layer, i32& rowIndex);
// The whole computation with the merge.
void ComputeMirrorVertex(TCombineMode mode, TGradientType gradientType, u8 searchMode, u8 columnStep, f32 baseHeight,
                         f32 flat, f32 radius);

}  // namespace quor

// The polyline equalisation: a height surface inside closed contours from
// 3D ridge curves. Each curve is a cubic Bezier piece whose four control
// points carry heights; every cell inside the contours takes a height
// between 0 at the contour edge and the height of the nearest curve point,
// blended by its distances to the edge and to the curves (linear,
// parabola or cubic). The curve file VekAR2.TMP holds per curve a move at
// P0 (z 0) and the four control points as point records; it travels
// behind the object's contours. Objects are "POLYLA" lines (op -970).
//
// This file computes and keeps the curve buffer; RidgeCurveEditor.h
// edits the curves, PolyEqualiseFormMenu.h is the tool.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kPolyEqualiseCommand = 1809;
constexpr const char* kRidgeCurveFile = "VekAR2.TMP";
// Blend rules and curve choices.
constexpr i16 kBlendLinear = 0, kBlendParabola = 1, kBlendCubic = 2;
constexpr u8 kCurveChoiceNearest = 1, kCurveChoiceHighest = 2;
// The distance to the edge is at most this; contour records loaded.
constexpr f64 kPolyEqualiseEdgeLimit = 10000.0;
constexpr i32 kPolyEqualiseRecordsMax = 200000;
// Samples per curve: CurveSegments + 1, the segments kept within 1..80.
constexpr i32 kRidgeSegmentsMax = 80;
// A new curve's heights.
constexpr f32 kRidgeNewHeight = 0.5f;

// One curve: P0 .. P3 (x, y, height z in the value).
using TRidgeCurve = std::array<TVectorRecord, 4>;
// The curve buffer; it grows with the curves (no fixed count).
using TRidgeCurves = std::vector<TRidgeCurve>;

// The curves of records: each move followed by four records (none a move)
// makes one curve; reading stops at the first shorter group; a group with
// a coordinate or height that is not a finite number is left out.
TRidgeCurves RidgeCurvesOf(const std::vector<TVectorRecord>& records);
TRidgeCurves ReadRidgeCurveFile(const std::string& file);
// Per curve a move at P0 (z 0) and the four control points (kind 12).
std::vector<TVectorRecord> RidgeCurveRecords(const TRidgeCurves& curves);
bool WriteRidgeCurves(const TRidgeCurves& curves, const std::string& file = kRidgeCurveFile);

// The segments of the sampling: CurveSegments kept within 1..80.
i32 RidgeCurveSegments();
// The curve sampled at t = a / n, a = 0 .. n (x, y and z alike).
std::vector<TVectorRecord> SampleRidgeCurve(const TRidgeCurve& c, i32 n);

// The blend factor of the rule for the distances to the edge and to the
// curve (0 when both are 0).
f64 BlendFactor(i16 rule, f64 de, f64 dc);
// The nearest point of a sampled curve: its distance and height (of equal
// distances the first found: the segments from the first point on, then
// the first point).
void NearestSampledPoint(const std::vector<TVectorRecord>& samples, f64 x, f64 y, f64& distance, f64& height);
// The distance of (x, y) to the contours' draw segments (foot on the
// segment, else its end point), at most 10000.
f64 EdgeDistance(const std::vector<TVectorRecord>& contours, f64 x, f64 y);
// The height of (x, y) for the choice: 1 the nearest point of all curves,
// 2 the largest of every curve's own blend, at least 0. No curves: 0.
f64 PolyEqualiseHeight(const std::vector<std::vector<TVectorRecord>>& sampled,
                       const std::vector<TVectorRecord>& contours, i16 rule, u8 choice, f64 x, f64 y);

// The values of one polyline equalisation.
struct TPolyEqualise {
    i16 rule = kBlendParabola;
    f32 baseHeight = 0;  // stored and handed on; the surface does not use it
    u8 cellStep = 3;     // 1..5
    u8 smoothing = 1;    // 0..5
    u8 choice = kCurveChoiceHighest;
    f32 scrollStep = 0.1f;
    TCombineMode mode = cmMax;
};

// Into the open layer: the contours of VekAR1.TMP, the curves of
// VekAR2.TMP. The cell step (kept within 1..5) and smoothing (0..5).
void PolyEqualiseLayer(const TPolyEqualise& p, TReliefRaster& layer, i32& rowIndex);
// The whole computation with the merge.
void ComputePolyEqualise(i16 rule, u8 cellStep, u8 smoothing, u8 choice, TCombineMode mode, f32 baseHeight);

// The object in the parked selection replaced by the records of the
// selection: the old file's records up to the move carrying the object's
// tag (the first record's value of the selection), the selection, then the
// old records from the first move after the object's start that does not
// carry its tag; appended when the tag is 0 or not found. The parked file
// is replaced only when the new one was written whole: otherwise it stays
// as it was, message 8 is shown and false returned.
bool ReplaceObjectInParkedSelection(const std::string& parked, const std::string& selection);
constexpr i16 kMsgParkedWriteFailed = 8;

}  // namespace quor

// Stamp depth conversion: contours become a 3D path over the area of the
// letters, each point as deep as the depth curve VekAR12.TMP (made by the
// flank profile editor) has at its distance to the nearest contour point.
// The area is filled with parallel path lines (or a path file is given),
// points are put along the contours at most the step apart, and the nearest
// contour point is searched in a window of contour points that follows the
// path lines in y.
//
// Other modules use: StampDepthFromFile (the stamp workspace's file
// conversion), StampConversionCommand (the stamp workspace's command, with
// correction layers 1 to 3), HatchStampArea, StampDepthAtPoint and
// WeightedDepthAtPoint (the depth of one point).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"

namespace quor {

constexpr const char* kStampHatchSource = "VekQ2R0.Q2R";
constexpr const char* kStampHatchLines = "VekQ2R1.Q2R";
constexpr const char* kStampContourFile = "VekARH0.TMP";
constexpr const char* kStampLayerScratch = "VekAR1.TMP";
constexpr i32 kStampOutputBlock = 1000;

// The depth curve's depth at distance d: sample Trunc(d / step) below its
// length, else its end height.
f32 StampCurveDepth(const TProfileCurve& curve, f64 d);

// The contour points whose y lies in [low, high]; it starts as [-10000,
// -10000] and empty. The points are kept sorted by x for the search.
struct TStampWindow {
    f64 low = -10000, high = -10000;
    std::vector<TPathPoint> points;
};
// Keeps the window for a path segment from y1 to y2, or moves it and takes
// the contour points anew.
void KeepStampWindow(TStampWindow& window, const std::vector<TPathPoint>& contour, f64 y1, f64 y2,
                     const TProfileCurve& curve, f32 step);
// The file conversion's depth: the curve at the smallest distance to a
// window point (points farther than the curve's length do not count).
f32 StampDepthAtPoint(f64 x, f64 y, const TStampWindow& window, const TProfileCurve& curve);
// The stamp conversion's depth: the smallest over the window points with
// weight w nearer than L x w of w x curve(d / w) + (1 - w) x E; E when none.
f32 WeightedDepthAtPoint(f64 x, f64 y, const TStampWindow& window, const TProfileCurve& curve);

// The contour file as 9-byte records in VekQ2R0.Q2R, hatched into
// VekQ2R1.Q2R (spacing a tenth of the step, angle 0). Nothing below 4
// records; a hatch error e leaves CamError e + 20.
void HatchStampArea(const std::string& contourFile, f32 step);

// The file conversion: appends to output. An empty pathFile hatches the
// contours. A step outside 0.01 .. 99.999, fewer than 4 contour records or
// no depth curve are refused with a message; nothing is appended then.
void StampDepthFromFile(const std::string& contourFile, const std::string& pathFile, const std::string& output,
                        f32 step);

// Points along the drawn segments of file, each given the weight 1 - c'/E
// from the depth c at its distance to the first layer0Count contour
// points (mode 1: c' = c (1 - p/100); mode 2: c' = max(c - E p/100, 0)),
// appended to contour. Nothing for p/100 below 0.01.
void CorrectionPointsFromFile(const std::string& file, std::vector<TPathPoint>& contour, std::size_t layer0Count,
                              const TProfileCurve& curve, u8 mode, u8 percent, f32 step);
// The stamp conversion of layer 0 with its texts and the correction layers
// 1 to 3 into output (appended).
void StampConversion(const std::string& output);
// The stamp workspace's command: the flank editor in mode 1, then the stamp
// conversion into the second per-layer file 11.
void StampConversionCommand();

}  // namespace quor

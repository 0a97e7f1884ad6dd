// Finishing steps of the deep-engraving paths: sharp corners of depth paths
// (an excursion up to the surface point where the two cut edges of a
// conical tool meet) and the start point of closed contours.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrectionToolRecord.h"

namespace quor {

constexpr i32 kCamErrorSharpenTool = 54;  // depth, angle or width of the tool too small

// Appends the sharpened copy of the depth path in input to output (which
// must exist). side 1 sharpens the corners turning right, 0 those turning
// left, by more than 36 degrees. CamError 54 when the row's depth is below
// 0.01, its angle below 1 degree or its width below 0.01: nothing written.
void SharpenDepthCorners(const std::string& input, const std::string& output, u8 side, const TCorrectionToolRow& row);

// Rewrites every closed contour of the file to start at its sharpest
// corner turning the way turn asks (mode 2) or at the middle of its
// longest segment (mode 3); other modes leave the file alone. colour >= 0
// draws the result. Contours of three records or fewer and open contours
// are written unchanged.
void ChooseContourStarts(const std::string& file, u8 turn, i16 mode, i16 colour);

// The pieces, for the tests and the benchmark.
bool IntersectPointLines(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, f64 x4, f64 y4, f64& x, f64& y);
// 4 straight on, 2 at a right angle, 0 when the path turns back (or a
// segment has no length); 4 when the turn at b goes against turn.
f32 CornerMeasure(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, u8 turn);
// A closed contour (the last record repeats the first) started at vertex k.
void RotateContourStart(const std::vector<TVectorRecord>& contour, std::size_t k, std::vector<TVectorRecord>& out);
void StartAtSharpestCorner(const std::vector<TVectorRecord>& contour, u8 turn, std::vector<TVectorRecord>& out);
void StartAtLongestSegmentMiddle(const std::vector<TVectorRecord>& contour, std::vector<TVectorRecord>& out);

}  // namespace quor

// The direction surface: a height profile laid along a direction over the
// area of closed contours. The area is cut into chords parallel to the
// direction angle (counterclockwise from the x axis) one row step apart,
// and the profile is stretched over every chord from its end opposite the
// arrow's head to the end at the head; short gaps along the rows are then
// closed and the layer smoothed when asked. Objects are "SURFAR" lines (op
// -971): angle, base height, profile, second profile, mode, smoothing, side.
//
// This file computes; DirectionSurfaceFormMenu.h is the tool.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kDirectionSurfaceCommand = 1808;
// Gaps along the rows closed after the chords: runs of at most this many
// unset cells.
constexpr i32 kDirSurfGapCells = 5;
// Profiles shorter than this compute nothing.
constexpr f32 kDirSurfMinProfileLength = 0.01f;

// The values of one direction surface.
struct TDirectionSurface {
    TCombineMode mode = cmAdd;
    f32 angle = 0.0f;  // degrees
    f32 baseHeight = 0.0f;
    u8 smoothing = 0;  // passes and their radius, 0..5
    u8 side = 0;       // where the second profile is read: 0 from the top, 1 from the bottom, 2 from both
    std::string profile, profile2;
};

// The second profile without a file: 10000 mm long, every sample 1.
TProfileCurve FlatSecondProfile();

// The second profile's factor at distance v across the scan lines: the
// sample at trunc(v / step) with v kept at 0 and above, 1 past its length.
f64 SecondProfileFactor(const TProfileCurve& second, f64 v);

// The chords of the contours (closed, moves at each start; at least two
// records) written into the open layer: every cell a chord reaches gets
// round((sample + base) / dz) where that is larger than what it holds.
// Polls Esc after each scan line with crossings (CamError 1 ends the scan).
void RasteriseDirectionChords(const std::vector<TVectorRecord>& records, const TProfileCurve& profile,
                              const TProfileCurve& second, f64 angleDegrees, f64 baseHeight, u8 side,
                              TReliefRaster& layer);

// Steps of a computation into the open layer: the profiles loaded (nothing
// for a profile shorter than 0.01 mm), the chords of the contours of
// VekAR1.TMP, the row gaps closed, the smoothing (kept within 0..5).
void DirectionSurfaceLayer(const TDirectionSurface& s, TReliefRaster& layer, i32& rowIndex);

// The whole computation: a layer, the steps above, the merge with the mode.
void ComputeDirectionSurface(TCombineMode mode, u8 smoothing, u8 side, const std::string& profile2,
                             const std::string& profile, f32 angle, f32 baseHeight);

}  // namespace quor

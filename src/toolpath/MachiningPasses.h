// The pass builder: prepared contours cut in depth passes, each entered by a
// ramp along the contour, with holding tabs and an optional boundary cut at
// full depth with tangential lead curves. Output records are kind 11 (move)
// and kind 12 (point), the value the depth below the surface.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The 13 values of a pass run, in their fixed order.
struct TPassParams {
    f32 startDepth = 0.0f;     // top of the first pass
    f32 passEndDepth = 0.0f;   // depth of the last pass
    f32 boundaryDepth = 0.0f;  // depth of the boundary cut; tab reference with a boundary
    f32 depthStep = 0.0f;      // below 0.001: one pass to the end depth
    f32 rampAngle = 0.0f;      // degrees from the vertical; 0 plunges
    f32 leadSize = 0.0f;       // above 0 sets the lead size
    u8 mode = 'E';             // 'L' boundary with leads, 'l' without, 'A' loaded only
    u8 stayDown = 0;           // 1: later passes start down at the pass top
    u8 leadSide = 0;           // 1: lead curves left of the boundary's direction
    i32 tabCount = 0;          // 0..4
    f32 tabAngle = 0.0f;       // degrees, direction of the first tab
    f32 tabWidth = 0.0f;       // mm
    f32 tabHeight = 0.0f;      // mm of material left under a tab
};

// Loads the contour file (and for the modes 'A', 'L', 'l' the boundary
// file), appends the passes to the existing output file.
void BuildMachiningPasses(std::string_view contourFile, std::string_view boundaryFile,
                          std::string_view outputFile, const TPassParams& p);
// The same over records in memory, written to an open 13-byte channel;
// false when a write came up short.
bool BuildPassesFromBuffers(const TVectorRecord* contour, i32 contourCount, const TVectorRecord* boundary,
                            i32 boundaryCount, i32 channel, const TPassParams& p);
// One entry ramp over the records of one contour, depths relative to the
// pass top: a normal ramp walks rampLength along the contour and back, down
// to rampDepth; the closing ramp (closing on, contour closed) descends along
// the contour's end into its start, that start last at finalDepth, the
// points pushed sideOffset to the left of travel towards the far end.
void BuildEntryRamp(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& ramp, f32 rampDepth,
                    f32 rampLength, f32 finalDepth, f32 sideOffset, u8 closing);

}  // namespace quor

// Hole cycles: peck drilling, circular pockets milled in depth passes with a
// finishing circle, helical bores and stepped holes (counterbore rings, a
// countersink cone, then the hole below), appended to a 13-byte vector file.
// Depths are positive downwards. The hole entries write into "VekAR2.TMP".
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

inline constexpr const char* kHoleFile = "VekAR2.TMP";
// Parameter record 35: the cycle settings the hole and path-end kernels read.
constexpr int kCycleSettingsRecord = 35;
constexpr int kCycleSettingsSize = 88;
constexpr u16 kMsgHoleSmallerThanTool = 1425;

// The ramp angle of the circular pockets (record 35, byte 32), degrees.
f32 PocketRampAngle();

// Peck cycle types: 1 kind-12 points, no final retract; 2 kind-12 points, a
// surface point first, feed records for the lifts, final retract; 3 kind-27
// points, final retract.
struct TPeckParams {
    u8 type = 1;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 startDepth = 0.0f;
    f32 finalDepth = 0.0f;
    f32 depthStep = 0.0f;  // below 0.01: one plunge
    f32 retract = 0.0f;    // lift between pecks; below 0 taken as 0
};

// Feeds from the tool: first feed = plunge feed x percent / 100, retract
// feed = 2 x plunge feed.
bool PeckDrillingForTool(std::string_view fileName, const TToolRecord& tool, const TPeckParams& p,
                         f32 firstFeedPercent);
// One peck sequence; a feed change is a kind-155/156 pair with the tool's
// depth and value. False when the file could not be written.
bool WritePeckDrilling(std::string_view fileName, const TToolRecord& tool, const TPeckParams& p, f32 firstFeed,
                       f32 retractFeed);
// The records as kind-12 points at the depth, repeats dropped.
bool PutContourAtDepth(const TVectorRecord* records, i32 channel, i32 count, f32 depth);

struct TPocketParams {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 passRadius = 0.0f;      // path radius of the passes
    f32 boundaryRadius = 0.0f;  // path radius of the finishing circle
    f32 startDepth = 0.0f;
    f32 passEndDepth = 0.0f;
    f32 boundaryDepth = 0.0f;
    f32 depthStep = 0.0f;
    f32 rampAngle = 0.0f;
    f32 retract = 0.0f;
    f32 firstFeedPercent = 100.0f;
    u8 peckType = 1;
};

// mode 'L' finishing circle with leads, 'K' none.
bool MillCircularPocket(std::string_view fileName, u8 mode, i16 colour, const TToolRecord& tool,
                        const TPocketParams& p);

// The hole entries: false (nothing written) when the hole is smaller than
// the tool (after message 1425) or refused. They work on a copy of the tool.
bool HoleForTool(f32 x, f32 y, const TToolRecord& tool, i16 colour, f32 holeRadius, f32 toolRadius);
bool HelicalBoreForTool(f32 x, f32 y, const TToolRecord& tool, i16 colour, f32 holeRadius, f32 depthPerTurn,
                        u8 finish, f32 toolRadius);
bool SteppedHoleForTool(f32 x, f32 y, const TToolRecord& tool, i16 colour, f32 counterboreDepth,
                        f32 counterboreRadius, f32 coneAngleDegrees, f32 holeRadius, f32 toolRadius);

struct TSteppedHoleParams {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 counterboreDepth = 0.0f;   // t
    f32 counterboreRadius = 0.0f;  // r, path radius
    f32 coneAngle = 0.0f;          // o, radians from the axis
    f32 holeRadius = 0.0f;         // m, path radius
    f32 fullDepth = 0.0f;
    f32 toolRadius = 0.0f;
    f32 allowance = 0.0f;          // percent of the tool radius
    f32 depthStep = 0.0f;
    f32 rampAngle = 0.0f;
    f32 retract = 0.0f;
    f32 firstFeedPercent = 100.0f;
};

// False when a write failed.
bool WriteSteppedHole(std::string_view fileName, i16 colour, const TToolRecord& tool, const TSteppedHoleParams& p);

}  // namespace quor

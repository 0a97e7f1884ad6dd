// Turning jobs from a drawn profile: the profile is a contour in the x-z
// plane of a lathe drawn as x and y, the turning axis at y = 0 and the
// material above it. The preparation checks the profile and brings its
// highest point to the axis; the path builder writes one path block of the
// profile alone, of hatched roughing lines and the profile, or of the
// profile repeated in layers towards its full depth.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Parameter record 78 (10 bytes).
constexpr i16 kLatheRecord = 78;
#pragma pack(push, 1)
struct TLatheSettings {
    i16 tool;      // 0-199
    i16 position;  // 1 move the profile to the axis, 2 keep it
    i16 kind;      // 1 finishing, 2 hatched roughing, 3 layered roughing
    f32 step;      // mm, 0.01-999
};
#pragma pack(pop)
static_assert(sizeof(TLatheSettings) == 10);

constexpr i16 kLatheMoveToAxis = 1, kLatheKeepPosition = 2;
constexpr i16 kLatheFinishing = 1, kLatheHatched = 2, kLatheLayered = 3;

// Work files: the profile (the selection), the path block, the roughing
// region and its hatch lines.
constexpr const char* kLatheProfileFile = "VekAR1.TMP";
constexpr const char* kLathePathFile = "VekAR2.TMP";
constexpr const char* kLatheRegionFile = "VekQ2R0.Q2R";
constexpr const char* kLatheHatchFile = "VekQ2R1.Q2R";

// Messages of the preparation and the builder.
constexpr u16 kMsgLathe3DQuestion = 3920, kMsgLatheGoOn = 1019, kMsgLatheAbove1 = 3921, kMsgLatheAbove2 = 3922,
              kMsgLatheAbove3 = 3923, kMsgLatheUnusable = 58, kMsgLatheOneContour = 3924, kMsgLatheHatchFailed = 57;
// Colour of the layered copies as they are drawn; the hatcher's drawing mode.
constexpr i16 kLatheLayerColour = 12, kLatheHatchMode = 13;
// Height of the roughing region's top above the profile's highest point.
constexpr f32 kLatheRegionLift = 0.001f;

// True for the empty extent (minimum 100000, maximum -100000, zero kinds):
// nothing to do.
bool LatheExtentEmpty(const TExtent2D& e);

// Checks the profile in file and, unless keepPosition, moves it so that
// its highest point lies on the axis (3D points become plain line records
// when the user agrees to flatten them). Refusals leave the file unchanged
// and give the empty extent: a profile above the axis while keeping the
// position (messages 3921-3923), more than one contour or a point that is
// not a finite number (58 and 3924), 3D points the user will not flatten,
// an empty file. beforeChange runs once, right before the file is
// rewritten (the caller's undo level).
void PrepareLatheProfile(const std::string& file, TExtent2D& extent, bool keepPosition,
                         void (*beforeChange)() = nullptr);

// The roughing region of a profile as a closed contour: the profile, four
// points a quarter step outside it up to the line y = max(top, 0) + 0.001,
// and a line back to the profile's start.
std::vector<TQ2RRecord> LatheRoughingRegion(const std::vector<TVectorRecord>& profile, const TExtent2D& extent,
                                            f32 step);
// The layers of kind 3: the profile scaled in y by k * f (f = step over the
// depth) while k * f < 1, then the profile itself. A profile on the axis
// (depth 0) or a step beyond the depth gives the profile once.
std::vector<TVectorRecord> LatheLayers(const std::vector<TVectorRecord>& profile, const TExtent2D& extent, f32 step);

// Appends one path block with the tool to pathFile. Returns 0 when written;
// otherwise the hatcher's error (the block is not written, error message 57
// shown for errors above 3) or 1 for a profile without points.
u8 BuildLathePath(const std::string& profileFile, const TExtent2D& extent, i16 kind, const TToolRecord& tool,
                  i16 toolNumber, const std::string& pathFile, f32 step);

}  // namespace quor

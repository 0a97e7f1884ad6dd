// The side view of a cutter as numbers: the outline points in the tool's own
// frame (x from the axis outwards, y upwards from the tip) and where the
// outline, the material surface and the peck lines land in a screen box.
// The drawing itself is toolpath/ToolProfilePanel.
#pragma once

#include <array>
#include <vector>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

struct TProfilePoint {
    f32 x = 0, y = 0;
};

// Right half: tip, tip edge, up to 16 corner-arc points, flank point and
// shaft top; with the mirror image 40 points (the closing point is added on
// the screen).
constexpr int kProfileHalfMax = 20;
constexpr int kProfileMax = 2 * kProfileHalfMax;

struct TToolProfile {
    int half = 0;   // points of the right half
    int count = 0;  // outline points; 0 when the tool has no shaft
    std::array<TProfilePoint, kProfileMax> pts{};
    f32 w = 0;       // profile width
    f32 height = 0;  // vertical extent to fit into the box
    f32 res = 0;     // cutting width at the depth
};

// The outline of a tool (the record is not changed).
TToolProfile ToolProfilePoints(TToolRecord tool);

// Profile modes: 0 and 1 standard, 2 drilling, 3 compact, 4 with the feed.
constexpr u8 kProfileDrilling = 2, kProfileCompact = 3, kProfileWithFeed = 4;

// The profile placed in the screen box x1, y1 .. x2, y2.
struct TProfileScreen {
    bool drawn = false;  // false: only the empty box
    i32 xm = 0, yb = 0, yt = 0;
    f64 scale = 0;                   // pixels per mm
    i32 surface = 0;                 // y of the material surface
    std::vector<i32> peckLines;      // y of the drilling steps
    std::vector<std::array<i32, 2>> outline;  // closed: the first point again at the end
    TToolProfile profile;
};
TProfileScreen PlaceToolProfile(const TToolRecord& tool, i32 x1, i32 y1, i32 x2, i32 y2, u8 mode);

}  // namespace quor

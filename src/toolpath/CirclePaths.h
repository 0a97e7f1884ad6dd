// Circular clearing and boring patterns around a centre, appended to a
// 13-byte vector file: an Archimedean spiral or helix with optional full
// circles, concentric rings stepping in radius and depth, and radial strokes.
// Depths are positive downwards; moves are kind 11.
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

struct TSpiralParams {
    f32 centreX = 0.0f;
    f32 centreY = 0.0f;
    f32 startRadius = 0.0f;  // below 0 taken as 0
    f32 endRadius = 0.0f;
    f32 startAngle = 0.0f;   // radians
    f32 angleStep = 0.0f;    // radians per point; negative turns clockwise
    f32 radiusStep = 0.0f;   // mm per turn
    f32 depthStep = 0.0f;    // mm per turn; above 0 makes the points kind 12
    f32 startDepth = 0.0f;   // 0 makes the first point a move
    f32 endDepth = 0.0f;     // the spiral stops once the depth exceeds it
};

// True when the spiral's values are refused (nothing would be written).
bool SpiralRefused(const TSpiralParams& p);
// mode 'E' adds a full circle at the inner radius, 'J' at the outer, 'K' at
// both. 0 written; 1 refused, not opened or a write came up short. colour
// below 0 draws nothing.
u8 WriteSpiralPath(std::string_view fileName, u8 mode, i16 colour, const TSpiralParams& p);

struct TRingParams {
    f32 centreX = 0.0f;
    f32 centreY = 0.0f;
    f32 firstRadius = 0.0f;  // below 0 taken as 0
    f32 lastRadius = 0.0f;
    f32 angleStep = 0.0f;    // radians between ring points
    f32 radiusStep = 0.0f;   // the largest gap between rings
    f32 firstDepth = 0.0f;
    f32 lastDepth = 0.0f;
    f32 rampAngle = 0.0f;    // degrees, entry mode 1
    f32 rampDepth = 0.0f;    // mm, entry mode 1
    u8 entryMode = 0;        // 0 move to the centre, 1 ramp point, 2 and 3 move to the first ring (3: every ring)
};

bool RingPathRefused(const TRingParams& p);
// The number of rings between the two radii: none of their gaps is wider
// than the radius step.
i32 RingCount(const TRingParams& p);
// 0 written, refused or nothing written; 1 a write came up short.
u8 WriteRingPath(std::string_view fileName, i16 colour, u8 withDepth, const TRingParams& p);

struct TRadialParams {
    f32 centreX = 0.0f;
    f32 centreY = 0.0f;
    f32 radiusA = 0.0f;   // where the first stroke starts
    f32 radiusB = 0.0f;   // where it ends; the spacing is measured on this circle
    f32 spacing = 0.0f;
    f32 depthA = 0.0f;
    f32 depthB = 0.0f;
    u8 lift = 0;          // 1: every stroke starts with a move
};

// The stroke count; below 1 the strokes are refused.
i32 RadialStrokeCount(const TRadialParams& p);
// 0 written, refused or nothing written; 1 a write came up short.
u8 WriteRadialPath(std::string_view fileName, i16 colour, u8 withDepth, const TRadialParams& p);

}  // namespace quor

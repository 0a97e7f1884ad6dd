// Clearing patterns over the work area: zig-zag lines along x or y with an
// optional border lap, rectangular spirals (counter-clockwise or clockwise,
// from the outside in or reversed), a frame, and the circular patterns
// (spiral, concentric circles, radial strokes) around a centre. They are
// plain contours (move-to, then line-to records, z 0) appended to a file.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Parameter record 5 and the fields of the clearing patterns.
constexpr int kClearingRecord = 5;
constexpr int kClearingRecordSize = 2862;

struct TClearingSettings {
    char direction = 'H';   // 44: H V S R U T
    f32 margin = 0.0f;      // 45
    f32 step = 1.0f;        // 49
    f32 cornerRadius = 0.0f;  // 53
    char border = 'N';      // 57: J or N
    f32 centreX = 0.0f;     // 58
    f32 centreY = 0.0f;     // 62
    f32 startRadius = 0.0f; // 66
    f32 endRadius = 0.0f;   // 70
    f32 pitch = 0.0f;       // 74
    f32 angleStep = 0.0f;   // 82, degrees
    char closing = 'N';     // 86: J or N
};
TClearingSettings ReadClearingSettings();
// Writes the fields over the stored record, its other bytes kept.
void WriteClearingSettings(const TClearingSettings& s);

// The lines or rectangular spiral of the direction letter over the work
// area inset by the margin; empty for an empty inset rectangle, a step of
// 0.009 or less, 10000 or more lines, or an unknown letter. 'R' and 'T'
// come as their 'S' and 'U' spirals: the caller reverses them.
std::vector<TVectorRecord> LinePatternRecords(const TExtent2D& limits, char direction, f32 margin, f32 step,
                                              char border);
// The five records around the work area.
std::vector<TVectorRecord> FrameRecords(const TExtent2D& limits);

// Records per block write of the line patterns.
constexpr i32 kLinePatternBlock = 1000;

// Appends the line pattern to the file (through a scratch file, reversed
// for 'R' and 'T', so contours already in the file keep their direction),
// drawing it in the colour. False when nothing was written.
bool AppendLinePattern(const std::string& file, i16 colour, const TExtent2D& limits, const TClearingSettings& s);

// The circular patterns. Refused (nothing written): equal radii, a pitch
// of 0.009 or less, the spiral's angle step of pi/2000 or less, no stroke.
enum class TCircularPattern { Spiral, Circles, Radial };
bool CircularPatternRefused(TCircularPattern pattern, const TClearingSettings& s);
// False when refused or a write failed.
bool AppendCircularPattern(TCircularPattern pattern, const std::string& file, i16 colour,
                           const TClearingSettings& s);

}  // namespace quor

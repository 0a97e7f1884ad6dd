// The line cut (command 1798 of the raster-photo workspace): a pattern of
// straight lines, waves or circles laid over the grey picture held as the
// working relief, sampled so that every point takes the relief height under
// it as its depth, graded by the gradation curve and cut into Z levels. With
// the V tool the command demands, a deeper point gives a wider line.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kLineCutCommand = 1798;

// Depth is set to 20 (raised to 20 after a run). False without a usable
// working relief (text 42) or when the dialog was not confirmed; true
// otherwise, also when the run stopped at the tool check.
bool RunLineCut(f32& depth);
// The run on the stored record 27: depth becomes the relief's height range.
// invert: the dialog's invert toggle was set, so the sampled copy of the
// relief is the negative.
void LineCutRun(f32& depth, bool invert = false);

// The tool check of the line cut: fields 30, and a flank of at least 5
// degrees (else text 3948 as information). The hatch engraving asks the same.
inline bool CheckLineCutTool(const TToolRecord& tool) { return CheckHatchTool(tool); }
// The f32 at byte 99 of parameter record 0 (mm): point tolerance of the
// sampling and allowance of the Z levels.
inline f32 PathTolerance() { return HatchPathTolerance(); }
// The Z levels of a depth range: trunc(depth / step) + 1, at most 99.
inline i32 LineCutLevelCount(f32 depth, f32 zStep) { return HatchLevelCount(depth, zStep); }

// Work files: the relief copy sampled, the flat pattern, the sampled path.
constexpr const char* kLineCutRelief = kHatchEnvelopeFile;
constexpr const char* kLineCutPattern = kHatchPatternFile;
constexpr const char* kLineCutSampled = kHatchSampledFile;
constexpr f32 kLineCutRampAngle = 90.0f;
constexpr f32 kLineCutDepthMin = 20.0f;

}  // namespace quor

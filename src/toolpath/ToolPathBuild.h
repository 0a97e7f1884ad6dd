// The milling path of a tool: the contours of VekArZw.TMP corrected for the
// tool's cutting width, the contour path built, the area inside optionally
// cleared with lines or offset rings, all appended to an open path block.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

constexpr const char* kToolPathInput = "VekArZw.TMP";

// Texts of the builder.
constexpr i16 kMsgCornerRadiusUnused = 1105;
constexpr i16 kMsgNoAreaClearing1 = 2899;
constexpr i16 kMsgNoAreaClearing2 = 2900;

// Appends the path of the input contours to output (whose caller has written
// the path header) and returns the extent of the input. boundary is the
// frame file of the clearing, or empty. Errors stay in CamError (51, 52,
// 100-104, file codes) after being shown; false then, and what was
// appended is not a path.
bool BuildToolPath(TCamCycleParams& settings, TToolRecord& tool, TExtent2D& extent, const std::string& output,
                   const std::string& boundary);

// The offset of the correction: the fixed offset when above 0, else the
// tool's width at depth plus the allowance.
f32 ToolPathOffset(const TCamCycleParams& settings, TToolRecord& tool);

// Record 32 patched from a layer's entry of record 80, as the layered
// pocket runs it.
void ApplyLayerCamSettings(TCamCycleParams& settings, const TLayerCamSettings& entry);

}  // namespace quor

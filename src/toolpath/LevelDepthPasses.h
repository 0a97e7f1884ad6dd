// Passes of one height level appended to a path file: the contours of a
// 13-byte file (tagged pass records at the level's z) follow the records
// already there. Where the levels step down by a ramp (a horizontal length
// per level above 0.01 mm), each piece is entered along a ramp from the
// level above.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Appends the contours of the file to the path file (created when missing).
// offsetPerLevel is the ramp length in mm (none at or below 0.01, or when
// not finite); levelZ the level's z, lowerZ the z of the level above it.
// False when a file failed (CamError holds the code).
bool AppendDepthPasses(const std::string& contourFile, const std::string& pathFile, f32 offsetPerLevel, f32 levelZ,
                       f32 lowerZ);

}  // namespace quor

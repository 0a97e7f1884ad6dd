// The projection's contour loaded for display: the records of a contour
// file (or of the tool-centre path of a profile) with the top of their
// extent and the colour factor of their height range, the palette strip
// drawn.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// viaToolPath: the records are the tool-centre path of the profile at the
// distance (LoadFlankToolPath). No records: top 0 and the factor of a 1 mm
// range. Otherwise top is the largest y of the drawn records and the factor
// that of their y range less the distance.
void LoadProjectionContour(const std::string& name, u8 viaToolPath, std::vector<TVectorRecord>& records,
                           f32& colourFactor, f32& top, f32 distance);

}  // namespace quor

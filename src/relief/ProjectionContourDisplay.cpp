#include "relief/ProjectionContourDisplay.h"

#include <algorithm>
#include <cmath>

#include "relief/ProfilePaths.h"
#include "relief/ReliefToolKit.h"
#include "ui/Palettes.h"

namespace quor {

void LoadProjectionContour(const std::string& name, u8 viaToolPath, std::vector<TVectorRecord>& records,
                           f32& colourFactor, f32& top, f32 distance) {
    records.clear();
    if (viaToolPath != 0) LoadFlankToolPath(name, records, distance);
    else ReadRecordFile(name, records);
    TExtent2D extent;
    InitExtent2D(extent);
    bool any = false;
    for (const TVectorRecord& r : records) {
        if (r.kind < 10 || r.kind > 12 || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        extent.min.y = any ? std::min(f32(extent.min.y), f32(r.y)) : f32(r.y);
        extent.max.y = any ? std::max(f32(extent.max.y), f32(r.y)) : f32(r.y);
        any = true;
    }
    if (!any) {
        top = 0;
        HeightColourFactor(1, colourFactor, 0.0f, 1.0f);
        return;
    }
    top = extent.max.y;
    HeightColourFactor(1, colourFactor, extent.min.y - distance, extent.max.y - distance);
}

}  // namespace quor

#include "drawing/PathDepthMarks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quor {

std::vector<TPathDepthPoint> PathDepthPoints(const std::vector<TVectorRecord>& recs) {
    std::vector<TPathDepthPoint> out;
    f32 toolDepth = 0;
    for (const TVectorRecord& r : recs) {
        switch (r.kind) {
            case 156: toolDepth = std::isfinite(r.y) ? std::fabs(r.y) : 0.0f; break;
            case 9: toolDepth = 0; break;
            case 10: out.push_back({10, r.x, r.y, toolDepth}); break;
            case 12: out.push_back({12, r.x, r.y, r.value}); break;
            case 11:
            case 27: out.push_back({r.kind, r.x, r.y, 0.0f}); break;
            default: break;
        }
    }
    return out;
}

std::vector<TPathDepthSegment> PathDepthSegments(const std::vector<TVectorRecord>& recs) {
    const std::vector<TPathDepthPoint> pts = PathDepthPoints(recs);
    std::vector<TPathDepthSegment> out;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        const TPathDepthPoint& a = pts[k - 1];
        const TPathDepthPoint& b = pts[k];
        if (b.kind != 10 && b.kind != 12) continue;
        const bool fromMove = a.kind == 11 || a.kind == 27;
        out.push_back({a.x, a.y, b.x, b.y, fromMove ? b.depth : a.depth, b.depth});
    }
    return out;
}

f32 PathLargestDepth(const std::vector<TVectorRecord>& recs) {
    f32 deepest = 0;
    bool any = false;
    for (const TPathDepthPoint& p : PathDepthPoints(recs)) {
        if ((p.kind != 10 && p.kind != 12) || !std::isfinite(p.depth)) continue;
        deepest = any ? std::max(deepest, p.depth) : p.depth;
        any = true;
    }
    return deepest;
}

std::vector<TPathDepthSegment> SegmentsAtDepth(const std::vector<TPathDepthSegment>& segments, f32 level, f32 tolerance) {
    std::vector<TPathDepthSegment> out;
    for (const TPathDepthSegment& s : segments)
        if (std::fabs(s.depth0 - level) <= tolerance && std::fabs(s.depth1 - level) <= tolerance) out.push_back(s);
    return out;
}

std::vector<TPathDepthSegment> DeepestSegments(const std::vector<TVectorRecord>& recs, f32 tolerance) {
    const f32 limit = PathLargestDepth(recs) - tolerance;
    std::vector<TPathDepthSegment> out;
    for (const TPathDepthSegment& s : PathDepthSegments(recs))
        if (s.depth0 > limit && s.depth1 > limit) out.push_back(s);
    return out;
}

}  // namespace quor

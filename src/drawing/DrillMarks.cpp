#include "drawing/DrillMarks.h"


namespace quor {

namespace {

void AddDrillMark(std::vector<TVectorRecord>& out, f64 x, f64 y) {
    out.push_back(TVectorRecord{11, f32(x), f32(y), 0.0f});
    out.push_back(TVectorRecord{10, f32(x), f32(y), 0.0f});
}

}  // namespace

std::vector<TVectorRecord> CentreMarkRecords(const TExtent2D& area) {
    std::vector<TVectorRecord> out;
    AddDrillMark(out, (f64(area.min.x) + area.max.x) / 2.0, (f64(area.min.y) + area.max.y) / 2.0);
    return out;
}

std::vector<TVectorRecord> CornerMarkRecords(const TExtent2D& area, f32 dx, f32 dy, bool withEdgeMiddles) {
    const f64 x0 = area.min.x, y0 = area.min.y, x1 = area.max.x, y1 = area.max.y;
    const f64 mx = (x0 + x1) / 2.0, my = (y0 + y1) / 2.0;
    std::vector<TVectorRecord> out;
    AddDrillMark(out, x0 + dx, y0 + dy);
    if (withEdgeMiddles) AddDrillMark(out, mx, y0 + dy);
    AddDrillMark(out, x1 - dx, y0 + dy);
    if (withEdgeMiddles) AddDrillMark(out, x1 - dx, my);
    AddDrillMark(out, x1 - dx, y1 - dy);
    if (withEdgeMiddles) AddDrillMark(out, mx, y1 - dy);
    AddDrillMark(out, x0 + dx, y1 - dy);
    if (withEdgeMiddles) AddDrillMark(out, x0 + dx, my);
    return out;
}

}  // namespace quor

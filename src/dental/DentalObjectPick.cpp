#include "dental/DentalObjectPick.h"

#include <algorithm>
#include <cmath>

#include "dental/DentalProject.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

constexpr f64 kLineShift = 0.0001;
constexpr f64 kStageLineShift = 0.00002;
constexpr int kWalksMax = 11;
constexpr f64 kPickLevelTolerance = 1e-12;

}  // namespace

void PlaceMesh(const TRecordBuffer& mesh, const TVectorRecord& orientation, const TVectorRecord& position,
               std::vector<TVectorRecord>& placed) {
    placed.assign(mesh.records, mesh.records + std::max<i32>(mesh.count, 0));
    const f32 angle = orientation.value, dx = position.x, dy = position.y;
    for (TVectorRecord& r : placed) {
        f32 x = r.x, y = r.y;
        if (angle != 0) RotateVector(x, y, angle);
        r.x = x + dx;
        r.y = y + dy;
    }
}

namespace {

// The parity of the crossings left of the point, the line moved down by
// shift while it runs through a record (computed in double: in f32 a small
// shift vanishes at large y), 11 walks at most; a crossing at the point's x
// counts as inside when crossingInside.
bool CrossingParity(f32 x, f32 y, const TVectorRecord* outline, i32 count, f64 shift, bool crossingInside) {
    if (outline == nullptr || count < 2) return false;
    f64 line = y;
    for (int walk = 1; walk <= kWalksMax; ++walk) {
        // A line through a record, or so near one that the crossings of the
        // two segments there round apart, is moved.
        bool onRecord = false;
        for (i32 k = 0; k < count && !onRecord; ++k) {
            const f64 ry = outline[k].y;
            onRecord = std::fabs(ry - line) <= kPickLevelTolerance * (1.0 + std::fabs(line));
        }
        if (onRecord && walk < kWalksMax) {
            line -= shift;
            continue;
        }
        int left = 0;
        bool onCrossing = false;
        for (i32 k = 1; k < count; ++k) {
            const TVectorRecord& r = outline[k];
            if (r.kind != 10) continue;
            const TVectorRecord& p = outline[k - 1];
            const f64 dy = f64(r.y) - f64(p.y);
            if (dy == 0) continue;
            const f64 t = (line - f64(p.y)) / dy;
            if (!(t > 0 && t < 1)) continue;
            const f64 cx = f64(p.x) + t * (f64(r.x) - f64(p.x));
            if (cx < x) ++left;
            else if (cx == x) onCrossing = true;
        }
        return (crossingInside && onCrossing) || (left % 2) == 1;
    }
    return false;
}

}  // namespace

bool PointInsideOutline(f32 x, f32 y, const TVectorRecord* outline, i32 count) {
    return CrossingParity(x, y, outline, count, kLineShift, true);
}

bool PointInOutline(f32 x, f32 y, const TVectorRecord* outline, i32 count) {
    return CrossingParity(x, y, outline, count, kStageLineShift, false);
}

TVectorRecord FirstOutlineCrossing(const TVectorRecord& p, const TVectorRecord& r, const TVectorRecord* outline,
                                   i32 count) {
    for (i32 k = 1; k < count && outline != nullptr; ++k) {
        if (outline[k].kind != 10) continue;
        const TVectorRecord& a = outline[k - 1];
        const TVectorRecord& b = outline[k];
        f32 x = 0, y = 0;
        if (SegmentIntersect(x, y, p.x, p.y, r.x, r.y, a.x, a.y, b.x, b.y)) return MakeRecord(12, x, y, r.value);
    }
    return MakeRecord(0, 0.0f, 0.0f, 0.0f);
}

i32 FindObjectAtPoint(f32 x, f32 y) {
    if (!DentalProjectTable || !ProjectPresent()) return -1;
    const std::vector<TDentalObject> objects = DentalProjectTable->objects;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const TDentalObject& o = objects[k];
        if (o.outlineCount < 3) continue;
        TRecordBuffer outline;
        ReadObjectOutline(o, outline);
        std::vector<TVectorRecord> placed;
        PlaceMesh(outline, o.orientation, o.position, placed);
        FreeRecordBuffer(outline);
        if (PointInsideOutline(x, y, placed.data(), i32(placed.size()))) return i32(k);
    }
    return -1;
}

}  // namespace quor

#include "relief/ExtentRotation.h"

#include <algorithm>
#include <cmath>

namespace quor {

void GrowAndRotateExtent(TExtent2D& extent, f64 angle, f64 margin) {
    f64 x0 = f64(extent.min.x) - margin, y0 = f64(extent.min.y) - margin;
    f64 x1 = f64(extent.max.x) + margin, y1 = f64(extent.max.y) + margin;
    if (angle != 0.0) {
        const f64 cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
        const f64 c = std::cos(angle), s = std::sin(angle);
        const f64 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        f64 nx0 = 1e300, ny0 = 1e300, nx1 = -1e300, ny1 = -1e300;
        for (int k = 0; k < 4; ++k) {
            const f64 dx = xs[k] - cx, dy = ys[k] - cy;
            const f64 x = cx + dx * c - dy * s, y = cy + dx * s + dy * c;
            nx0 = std::min(nx0, x);
            ny0 = std::min(ny0, y);
            nx1 = std::max(nx1, x);
            ny1 = std::max(ny1, y);
        }
        x0 = nx0;
        y0 = ny0;
        x1 = nx1;
        y1 = ny1;
    }
    extent.min.x = f32(x0);
    extent.min.y = f32(y0);
    extent.max.x = f32(x1);
    extent.max.y = f32(y1);
}

void RotateRecordArray(TVectorRecord* records, i32 count, const TVectorRecord& centre, f64 angle) {
    const f64 c = std::cos(angle), s = std::sin(angle);
    const f64 cx = centre.x, cy = centre.y;
    for (i32 i = 0; i < count; ++i) {
        TVectorRecord& r = records[i];
        if (!((r.kind >= 10 && r.kind <= 12) || r.kind == 27)) continue;
        const f64 dx = f64(r.x) - cx, dy = f64(r.y) - cy;
        r.x = f32(cx + dx * c - dy * s);
        r.y = f32(cy + dx * s + dy * c);
    }
}

}  // namespace quor

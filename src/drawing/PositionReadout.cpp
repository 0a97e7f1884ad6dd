#include "drawing/PositionReadout.h"

#include <cmath>

#include "foundation/base/RealText.h"

namespace quor {

TVectorRecord ReadoutPoint(const TVectorRecord& a, const TVectorRecord& b, f32 qx, f32 qy) {
    const f64 da = std::hypot(f64(qx) - a.x, f64(qy) - a.y);
    const f64 db = std::hypot(f64(qx) - b.x, f64(qy) - b.y);
    TVectorRecord p = a;
    if (a.x == b.x && a.y == b.y) return p;
    if (!(da + db > 0.0)) return p;
    const f64 t = da / (da + db);
    p.x = f32(a.x + t * (f64(b.x) - a.x));
    p.y = f32(a.y + t * (f64(b.y) - a.y));
    p.value = f32(a.value + t * (f64(b.value) - a.value));
    return p;
}

std::string ReadoutText(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& p) {
    const std::string xy = "X=" + FormatReal(0, 3, p.x) + " Y=" + FormatReal(0, 3, p.y);
    if (a.kind == 10 && b.kind == 10) return "PosE: " + xy;
    return "Pos3D: " + xy + " Z=" + FormatReal(0, 3, p.value);
}

}  // namespace quor

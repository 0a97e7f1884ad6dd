#include "drawing/LayoutLimits.h"

#include <cmath>

#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

// 1 minimum, 2 centre, 3 maximum, 0 none.
int AxisClass(f64 lo, f64 hi) {
    if (std::fabs(lo) < 0.001) return 1;
    if (std::fabs((lo + hi) / 2) < 0.001) return 2;
    if (std::fabs(hi) < 0.001) return 3;
    return 0;
}

}  // namespace

u8 ZeroPointCodeOf(const TExtent2D& box) {
    static constexpr u8 kX[] = {0, 12, 26, 18};
    static constexpr u8 kY[] = {0, 0x40, 0x80, 0xC0};
    const int cx = AxisClass(box.min.x, box.max.x);
    const int cy = AxisClass(box.min.y, box.max.y);
    if (cx == 0 || cy == 0) return 0;
    return u8(kX[cx] + kY[cy]);
}

u8 ZeroPointCodeOfLimits() { return ZeroPointCodeOf(LayoutLimits); }

}  // namespace quor

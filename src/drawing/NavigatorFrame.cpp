#include "drawing/NavigatorFrame.h"

#include <algorithm>

namespace quor {

TNavFrame NavigatorStartFrame(const TNavArea& area, f32 x0, f32 y0, f32 x1, f32 y1) {
    const f32 w = area.right - area.left, h = area.top - area.bottom;
    if (x1 - x0 > 0.8f * w || y1 - y0 > 0.8f * h) {
        x0 = area.left;
        x1 = area.left + w / 2.5f;
        y1 = area.top;
        y0 = area.top - h / 2.5f;
    }
    return {(x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2};
}

void NavigatorNextFrame(const TNavArea& area, TNavFrame& f) {
    f.cx += 2 * f.hw;
    if (f.cx - f.hw + 0.1f * f.hw >= area.right) {
        f.cx = area.left + f.hw;
        f.cy -= 2 * f.hh;
        if (f.cy + f.hh - 0.1f * f.hh <= area.bottom) f.cy = area.top - f.hh;
    }
}

void NavigatorPrevFrame(const TNavArea& area, TNavFrame& f) {
    f.cx -= 2 * f.hw;
    if (f.cx + f.hw - 0.1f * f.hw <= area.left) {
        f.cx = area.right - f.hw;
        f.cy += 2 * f.hh;
        if (f.cy - f.hh + 0.1f * f.hh >= area.top) f.cy = area.bottom + f.hh;
    }
}

void NavigatorGrowFrame(const TNavArea& area, TNavFrame& f) {
    f.hw = std::min(f.hw * 1.1f, area.right - area.left);
    f.hh = std::min(f.hh * 1.1f, area.top - area.bottom);
}

void NavigatorShrinkFrame(const TNavArea& area, TNavFrame& f) {
    f.hw = std::max(f.hw * 0.9f, (area.right - area.left) / 40);
    f.hh = std::max(f.hh * 0.9f, (area.top - area.bottom) / 40);
}

}  // namespace quor

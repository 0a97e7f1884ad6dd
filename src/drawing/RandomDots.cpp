#include "drawing/RandomDots.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

f64 DotRampLength(const TDotTexture& t) {
    return t.angle > 0.0 ? f64(SafeTan(t.angle * kDegToRad)) * t.depth : 0.0;
}

}  // namespace

bool ParseFieldAndFrame(const std::string& text, f64& field, f64& frame) {
    std::string s = text;
    for (char& c : s)
        if (c == ',' || c == ';') c = ' ';
    std::istringstream in(s);
    std::vector<f64> values;
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const f64 v = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
        values.push_back(v);
    }
    if (values.size() != 2) return false;
    field = values[0];
    frame = values[1];
    return true;
}

bool DotTextureGrid(const TExtent2D& area, const TDotTexture& t, i32& columns, i32& rows) {
    columns = rows = 0;
    const f64 w = f64(area.max.x) - area.min.x, h = f64(area.max.y) - area.min.y;
    if (!(t.field > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    const f64 c = std::round(w / t.field), r = std::round(h / t.field);
    if (!(c > 1.0) || !(r > 1.0) || c > 1e6 || r > 1e6) return false;
    const f64 g = w / c, hh = h / r;
    if (!(g - 2.0 * t.frame > 0.0) || !(hh - 2.0 * t.frame > 0.0)) return false;
    columns = i32(c);
    rows = i32(r);
    return true;
}

void AppendDotRow(const TExtent2D& area, const TDotTexture& t, i32 columns, i32 rows, i32 row,
                  std::vector<TVectorRecord>& out) {
    const f64 x0 = area.min.x, y0 = area.min.y;
    const f64 g = (f64(area.max.x) - x0) / columns, h = (f64(area.max.y) - y0) / rows;
    const f64 w = DotRampLength(t);
    for (i32 v = 0; v < columns; ++v) {
        const f64 u1 = NextRandomUnit();
        const f64 u2 = NextRandomUnit();
        const f64 x = x0 + v * g + t.frame + u1 * (g - 2.0 * t.frame);
        const f64 y = y0 + row * h + t.frame + u2 * (h - 2.0 * t.frame);
        if (w > 0.0) {
            out.push_back(TVectorRecord{11, f32(x - w), f32(y), 0.0f});
            out.push_back(TVectorRecord{12, f32(x - w), f32(y), f32(t.startDepth)});
            out.push_back(TVectorRecord{12, f32(x), f32(y), f32(t.startDepth + t.depth)});
        } else {
            out.push_back(TVectorRecord{11, f32(x), f32(y), 0.0f});
            out.push_back(TVectorRecord{10, f32(x), f32(y), 0.0f});
        }
    }
}

}  // namespace quor

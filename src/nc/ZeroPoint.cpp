/*
 * Turns a point code and two typed texts into a move of the data file, and works out the ranges
 * and the preview size that go with it. ReadZeroPointExtent supplies the box, ZeroPointRanges
 * predicts where that box will lie, and ZeroPointShift computes the matching move, which
 * ApplyZeroPoint carries out. ApplyZeroPoint takes code, file and box from the three globals, so
 * these must be set and belong together before it is called.
 */
#include "nc/ZeroPoint.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "drawing/LayoutLimits.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"

namespace quor {

u8 ZeroPointCode = 0;
std::string ZeroPointFile;
TExtent2D ZeroPointExtent{};

namespace {

constexpr f64 kZeroPointEps = 0.001;

// Column 0 left, 1 middle, 2 right, -1 none; row 0 top, 1 middle, 2 bottom.
int ZpColumn(u8 code) {
    // Code 218 is 11 011010 in binary: the low six bits give 26, the middle column, and the high
    // two bits in ZpRow give 3, the top row.
    switch (code & 63) {
    case 12: return 0;
    case 26: return 1;
    case 18: return 2;
    default: return -1;
    }
}
int ZpRow(u8 code) {
    switch (code >> 6) {
    case 3: return 0;
    case 2: return 1;
    case 1: return 2;
    default: return -1;
    }
}
bool ZpTableCode(u8 code) {
    for (u8 c : kZeroPointCodes)
        if (c == code) return true;
    return false;
}

}  // namespace

int ZeroPointFormButton(u8 code) {
    // Column 9 for a low part that is no column keeps every such code off
    // the nine buttons; 0 lands on "ext".
    int column = 9;
    switch (code & 63) {
    case 12: column = 0; break;
    case 18: column = 2; break;
    case 26: column = 1; break;
    default: break;
    }
    // Code 90 has column 1 and offset 6, so button 7. A column of 9 plus an offset goes past 9 and
    // ends as -1.
    const int offset = code >= 64 && code <= 127 ? 6 : code >= 128 && code <= 191 ? 3 : 0;
    const int index = column + offset;
    return index <= 9 ? index : -1;
}

// The layout limits' code of a box is the same test.
u8 ZeroPointCodeOfExtent(const TExtent2D& e) { return ZeroPointCodeOf(e); }

bool ReadZeroPointExtent(const std::string& file, TExtent2D& extent) {
    FileExtent2D(file, extent);
    // Negated so that a NaN bound fails as well as a minimum above its maximum.
    if (!(extent.min.x <= extent.max.x && extent.min.y <= extent.max.y)) {
        extent = TExtent2D{};
        extent.min.kind = 1;
        extent.max.kind = 5;
        return false;
    }
    return true;
}

// value is written on success only; ZeroPointShift relies on this and ignores the result.
bool ZeroPointNumber(const std::string& text, f64& value) {
    std::string s;
    for (char c : text) s += c == ',' ? '.' : c;
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    s = s.substr(a, b - a + 1);
    // strtod does not clear errno on success, so an older ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    const f64 v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    // Hex and the words strtod also takes are no coordinates.
    if (s.find_first_of("xXnN") != std::string::npos) return false;
    value = v;
    return true;
}

TZeroPointRanges ZeroPointRanges(u8 code, const TExtent2D& e, const std::string& xText, const std::string& yText) {
    const f64 w = f64(e.max.x) - e.min.x, h = f64(e.max.y) - e.min.y;
    TZeroPointRanges r;
    r.x0 = e.min.x;
    r.x1 = e.max.x;
    r.y0 = e.min.y;
    r.y1 = e.max.y;
    const int index = ZeroPointFormButton(code);
    if (index == kZeroPointExtButton) {
        f64 xe = 0, ye = 0;
        if (ZeroPointNumber(xText, xe)) {
            r.x0 = xe;
            r.x1 = xe + w;
        }
        if (ZeroPointNumber(yText, ye)) {
            r.y0 = ye;
            r.y1 = ye + h;
        }
        return r;
    }
    if (index < 0) return r;
    // The index splits into column and row. For a box from (10, 20) to (110, 70), button 0 gives x
    // 0 to 100 and y -50 to 0, just where ZeroPointShift's move of (-10, -70) for code 204 puts
    // it.
    switch (index % 3) {
    case 0: r.x0 = 0; r.x1 = w; break;
    case 1: r.x0 = -w / 2; r.x1 = w / 2; break;
    default: r.x0 = -w; r.x1 = 0; break;
    }
    switch (index / 3) {
    case 0: r.y0 = -h; r.y1 = 0; break;
    case 1: r.y0 = -h / 2; r.y1 = h / 2; break;
    default: r.y0 = 0; r.y1 = h; break;
    }
    return r;
}

bool ZeroPointShift(u8 code, const TExtent2D& e, const std::string& xText, const std::string& yText, f64& dx,
                    f64& dy) {
    dx = dy = 0;
    if (code == kZeroPointCancelled) return false;
    if (code == kZeroPointOutside) {
        f64 xe = e.min.x, ye = e.min.y;
        ZeroPointNumber(xText, xe);
        ZeroPointNumber(yText, ye);
        dx = xe - e.min.x;
        dy = ye - e.min.y;
    } else if (ZpTableCode(code)) {
        const int column = ZpColumn(code), row = ZpRow(code);
        const f64 px = column == 0 ? f64(e.min.x) : column == 2 ? f64(e.max.x) : (f64(e.min.x) + e.max.x) / 2;
        const f64 py = row == 0 ? f64(e.max.y) : row == 2 ? f64(e.min.y) : (f64(e.min.y) + e.max.y) / 2;
        dx = -px;
        dy = -py;
    } else {
        return false;
    }
    // The form's texts carry three decimals: a minimum of 12.3456 comes back as 12.346, and the
    // resulting shift of 0.0004 counts as no move.
    return std::fabs(dx) >= kZeroPointEps || std::fabs(dy) >= kZeroPointEps;
}

void ApplyZeroPoint(const std::string& xText, const std::string& yText) {
    f64 dx = 0, dy = 0;
    if (!ZeroPointShift(ZeroPointCode, ZeroPointExtent, xText, yText, dx, dy)) return;
    TVectorRecord centre{}, move{};
    move.x = f32(dx);
    move.y = f32(dy);
    TransformVectorFile(ZeroPointFile, centre, move, 1);
}

TZeroPointPreview LayoutZeroPointPreview(const TExtent2D& e) {
    TZeroPointPreview p;
    const f64 w = f64(e.max.x) - e.min.x, h = f64(e.max.y) - e.min.y;
    if (!(w > 0 || h > 0) || !std::isfinite(w) || !std::isfinite(h)) return p;
    // The side that fills its area first sets the scale: 100 x 50 gives 360 / 100 = 3.6, hence 360
    // x 181 pixels after the added pixel and the cap. A zero side is not divided by, because the
    // other side's ratio is then larger.
    const f64 scale = h / kZeroPreviewAreaHeight >= w / kZeroPreviewAreaWidth ? kZeroPreviewAreaHeight / h
                                                                               : kZeroPreviewAreaWidth / w;
    p.scale = f32(scale);
    p.drawable = true;
    const auto side = [](f64 len, f64 s, i32 most) {
        const f64 v = std::trunc(len * s) + 1;
        return v < kZeroPreviewMinSide ? kZeroPreviewMinSide : v > most ? most : i32(v);
    };
    p.width = side(w, scale, kZeroPreviewAreaWidth);
    p.height = side(h, scale, kZeroPreviewAreaHeight);
    return p;
}

std::string ZeroPointFormat(f64 v) { return StrReal(f32(v), 9, 3); }

}  // namespace quor

// Builds the icon library from data/icons/icons.txt: for every "KEYWORD
// theme-icon" line the theme's own 16 x 16 picture becomes
// <out>/<KEYWORD>.PNG and its 24 x 24 picture, centred in 25 x 25,
// <out>/25/<KEYWORD>.PNG. Transparent parts are laid over the key colour
// 192,192,192 (which the icon panel replaces by its face), since the
// program's pictures carry no alpha. A listed icon the theme lacks stops the
// build with its name. A line whose icon starts with "@" names a picture
// drawn here instead (the scale workspace's ticks, tick shapes and label
// orientations, the relief milling strategies, sides and tool sizes, which
// no theme has). A keyword starting with "_" is one of the program's own
// icons: it goes to <out>/program/<KEYWORD without "_">.PNG and
// <out>/program/25/, where the program looks for those.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ImageFiles.h"

using namespace quor;

namespace {

namespace fs = std::filesystem;

// The theme's picture of that name and size: the full-colour one first,
// else the symbolic one.
std::string FindThemeIcon(const fs::path& theme, const std::string& size, const std::string& name) {
    const fs::path dir = theme / size;
    std::error_code ec;
    for (const char* suffix : {".png", "-symbolic.symbolic.png"})
        for (const auto& context : fs::directory_iterator(dir, ec)) {
            const fs::path p = context.path() / (name + suffix);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    return std::string();
}

bool ReadOverKey(const std::string& file, Image& out) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, file.c_str())) return false;
    pi.format = PNG_FORMAT_BGRA;
    Image img(i32(pi.width), i32(pi.height));
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        png_image_free(&pi);
        return false;
    }
    for (u32& p : img.px) {
        const u32 a = p >> 24;
        u32 rgb = 0;
        for (int s = 0; s < 24; s += 8) {
            const u32 c = (p >> s) & 0xFF;
            rgb |= ((c * a + 0xC0 * (255 - a) + 127) / 255) << s;
        }
        p = rgb;
    }
    out = std::move(img);
    return true;
}

// The picture centred on a key-coloured square of the given side (a wider
// picture loses its sides).
Image OnSquare(const Image& src, i32 side) {
    Image out(side, side);
    for (u32& p : out.px) p = 0xC0C0C0;
    const i32 ox = (side - src.w) / 2, oy = (side - src.h) / 2;
    for (i32 y = 0; y < src.h; ++y)
        for (i32 x = 0; x < src.w; ++x) {
            const i32 tx = ox + x, ty = oy + y;
            if (tx >= 0 && ty >= 0 && tx < side && ty < side)
                out.px[std::size_t(ty * side + tx)] = src.px[std::size_t(y * src.w + x)];
        }
    return out;
}


// ---- Drawn icons ---------------------------------------------------------------
// 16 x 16 (the label directions 40 x 16) over the key colour, black ink.

constexpr u32 kIconKey = 0xC0C0C0, kIconInk = 0x000000, kIconPath = 0xC80000;

// The colour the next dots are drawn in: black for outlines, red for the
// tool's paths.
u32 IconPen = kIconInk;

void IconDot(Image& img, i32 x, i32 y) {
    if (x >= 0 && y >= 0 && x < img.w && y < img.h) img.px[std::size_t(y * img.w + x)] = IconPen;
}

void IconLine(Image& img, i32 x1, i32 y1, i32 x2, i32 y2) {
    const i32 dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    i32 err = dx + dy;
    for (;;) {
        IconDot(img, x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const i32 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// A ray from the centre (cx, cy) at the angle (degrees, y up) from radius
// r1 to r2.
void IconRay(Image& img, double cx, double cy, double angle, double r1, double r2) {
    const double a = angle * 3.14159265358979 / 180;
    IconLine(img, i32(std::lround(cx + r1 * std::cos(a))), i32(std::lround(cy - r1 * std::sin(a))),
             i32(std::lround(cx + r2 * std::cos(a))), i32(std::lround(cy - r2 * std::sin(a))));
}

void IconArc(Image& img, double cx, double cy, double r, double from, double to) {
    for (double a = from; a <= to; a += 1) IconRay(img, cx, cy, a, r, r);
}

// The letter A in a 5 x 7 cell, turned by quarter turns (0 upright, 1 read
// from bottom to top, 2 upside down), its cell's upper left corner at (x, y).
void IconLetterA(Image& img, i32 x, i32 y, int turns) {
    static const char* const kA[7] = {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"};
    for (i32 r = 0; r < 7; ++r)
        for (i32 c = 0; c < 5; ++c) {
            if (kA[r][c] != '#') continue;
            switch (turns & 3) {
            case 0: IconDot(img, x + c, y + r); break;
            case 1: IconDot(img, x + r, y + 4 - c); break;
            case 2: IconDot(img, x + 4 - c, y + 6 - r); break;
            default: IconDot(img, x + 6 - r, y + c); break;
            }
        }
}

// Ticks along a straight axis: long ticks at 2, 8, 14, short at 5, 11;
// side +1 above the axis, -1 below, 0 centred.
void IconTicks(Image& img, i32 axis, int side) {
    IconLine(img, 1, axis, 14, axis);
    for (i32 x : {2, 5, 8, 11, 14}) {
        const i32 len = (x == 5 || x == 11) ? 5 : 9;
        if (side > 0) IconLine(img, x, axis, x, axis - len);
        else if (side < 0) IconLine(img, x, axis, x, axis + len);
        else IconLine(img, x, axis - len / 2, x, axis + len / 2);
    }
}

// ---- Relief milling: strategies, sides and tool sizes ----------------------------
// Outlines black, the tool's paths red.

void IconRect(Image& img, i32 l, i32 t, i32 r, i32 b) {
    IconLine(img, l, t, r, t);
    IconLine(img, r, t, r, b);
    IconLine(img, r, b, l, b);
    IconLine(img, l, b, l, t);
}

void IconEllipse(Image& img, double cx, double cy, double rx, double ry, bool dotted) {
    for (double a = 0; a < 360; a += 3) {
        if (dotted && int(a / 3) % 4 >= 2) continue;
        IconDot(img, i32(std::lround(cx + rx * std::cos(a * 3.14159265358979 / 180))),
                i32(std::lround(cy + ry * std::sin(a * 3.14159265358979 / 180))));
    }
}

// Rows from y0 to y1 every step between x1 and x2, joined at alternate
// ends when joined is set.
void IconRows(Image& img, i32 x1, i32 x2, i32 y0, i32 y1, i32 step, bool joined) {
    bool right = true;
    for (i32 y = y0; y <= y1; y += step) {
        IconLine(img, x1, y, x2, y);
        if (joined && y + step <= y1) IconLine(img, right ? x2 : x1, y, right ? x2 : x1, y + step);
        right = !right;
    }
}

// Rows inside the ellipse (cx, cy, rx, ry) every step.
void IconRowsInEllipse(Image& img, double cx, double cy, double rx, double ry, i32 step) {
    for (i32 y = i32(cy - ry) + 2; y <= i32(cy + ry) - 1; y += step) {
        const double t = (y - cy) / ry;
        if (t * t >= 1) continue;
        const double half = rx * std::sqrt(1 - t * t) - 1.5;
        if (half < 1) continue;
        IconLine(img, i32(std::lround(cx - half)), y, i32(std::lround(cx + half)), y);
    }
}

// Lines at 45 degrees every step inside the rectangle, joined or not.
void IconSlantedRows(Image& img, i32 l, i32 t, i32 r, i32 b, i32 step, bool joined) {
    i32 lastX = -1, lastY = -1;
    bool up = true;
    for (i32 k = l - (b - t) + step; k <= r; k += step) {
        // From (k, b) up to the right, cut to the rectangle.
        i32 x1 = k, y1 = b, x2 = k + (b - t), y2 = t;
        if (x1 < l) {
            y1 -= l - x1;
            x1 = l;
        }
        if (x2 > r) {
            y2 += x2 - r;
            x2 = r;
        }
        if (x1 > x2) continue;
        if (!up) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        if (joined && lastX >= 0) IconLine(img, lastX, lastY, x1, y1);
        IconLine(img, x1, y1, x2, y2);
        lastX = x2;
        lastY = y2;
        if (joined) up = !up;
    }
}

void IconArrow(Image& img, i32 x1, i32 y1, i32 x2, i32 y2) {
    IconLine(img, x1, y1, x2, y2);
    const double a = std::atan2(double(y2 - y1), double(x2 - x1));
    for (double side : {2.6, -2.6})
        IconLine(img, x2, y2, i32(std::lround(x2 - 4 * std::cos(a + side * 0.3))),
                 i32(std::lround(y2 - 4 * std::sin(a + side * 0.3))));
}

// A cutter seen from the side: the shank and a body of the given width,
// pointed (width 0: an engraving tip).
void IconCutter(Image& img, i32 width) {
    IconPen = kIconInk;
    IconRect(img, 6, 0, 9, 5);
    if (width <= 1) {
        IconLine(img, 6, 6, 7, 14);
        IconLine(img, 9, 6, 8, 14);
        IconLine(img, 6, 6, 9, 6);
        return;
    }
    const i32 l = 8 - width / 2, r = l + width - 1;
    IconRect(img, l, 6, r, 14);
    IconPen = kIconPath;
    for (i32 y = 8; y <= 12; y += 2) IconLine(img, l + 1, y, r - 1, y);
}

bool DrawMillingIcon(const std::string& name, Image& img) {
    IconPen = kIconInk;
    const bool boundary = name.rfind("boundary-", 0) == 0;
    if (boundary) IconEllipse(img, 7.5, 7.5, 7, 6, name.find("no-contour") != std::string::npos);
    else if (name.rfind("rough-", 0) == 0 || name.rfind("finish-", 0) == 0) IconRect(img, 0, 1, 15, 14);
    IconPen = kIconPath;
    if (name == "rough-rows") IconRows(img, 2, 13, 3, 12, 3, true);
    else if (name == "finish-rows") IconRows(img, 2, 13, 3, 12, 2, true);
    else if (name == "rough-circles") {
        for (double r : {6.0, 4.0, 2.0}) IconEllipse(img, 7.5, 7.5, r, r, false);
    } else if (name == "rough-rounded-rectangles") {
        for (i32 k : {0, 2, 4}) {
            IconLine(img, 4 + k, 3 + k, 11 - k, 3 + k);
            IconLine(img, 4 + k, 12 - k, 11 - k, 12 - k);
            IconLine(img, 2 + k, 5 + k, 2 + k, 10 - k);
            IconLine(img, 13 - k, 5 + k, 13 - k, 10 - k);
            IconDot(img, 3 + k, 4 + k);
            IconDot(img, 12 - k, 4 + k);
            IconDot(img, 3 + k, 11 - k);
            IconDot(img, 12 - k, 11 - k);
        }
    } else if (name == "rough-angled-rows") IconSlantedRows(img, 2, 3, 13, 12, 3, true);
    else if (name == "rough-angled-one-way") {
        IconSlantedRows(img, 2, 3, 13, 12, 3, false);
    } else if (name == "rough-radial-linked" || name == "rough-radial") {
        for (double a = 0; a < 360; a += 45) IconRay(img, 7.5, 7.5, a, 1, 6);
        if (name == "rough-radial-linked") IconEllipse(img, 7.5, 7.5, 6, 6, false);
    } else if (name == "rough-radial-rectangle") {
        static constexpr i32 kEnds[8][2] = {{2, 3}, {8, 3}, {13, 3}, {13, 8}, {13, 12}, {8, 12}, {2, 12}, {2, 8}};
        for (const auto& e : kEnds) IconLine(img, 8, 8, e[0], e[1]);
    } else if (name == "rough-rows-radial-rectangle") {
        IconRows(img, 2, 13, 3, 12, 3, false);
        IconLine(img, 2, 3, 13, 12);
        IconLine(img, 13, 3, 2, 12);
    } else if (name == "rough-round-spiral") {
        for (double a = 0; a < 3 * 360; a += 4) {
            const double r = 0.5 + 6.0 * a / (3 * 360);
            IconDot(img, i32(std::lround(7.5 + r * std::cos(a * 3.14159265358979 / 180))),
                    i32(std::lround(7.5 - r * std::sin(a * 3.14159265358979 / 180))));
        }
    } else if (name == "boundary-clear-contour" || name == "boundary-clear-no-contour") {
        for (double k : {2.0, 4.0}) IconEllipse(img, 7.5, 7.5, 7 - k, 6 - k, false);
        if (name == "boundary-clear-contour") IconEllipse(img, 7.5, 7.5, 6, 5, false);
    } else if (name == "boundary-rows-contour" || name == "boundary-rows-no-contour") {
        IconRowsInEllipse(img, 7.5, 7.5, 7, 6, 2);
        if (name == "boundary-rows-contour") IconEllipse(img, 7.5, 7.5, 6, 5, false);
    } else if (name == "boundary-clear-offsets") {
        IconEllipse(img, 7.5, 7.5, 6, 5, false);
        IconPen = kIconPath;
        IconSlantedRows(img, 4, 4, 11, 11, 2, true);
    } else if (name == "boundary-rows-offsets") {
        IconEllipse(img, 7.5, 7.5, 6, 5, false);
        IconRowsInEllipse(img, 7.5, 7.5, 5, 4, 2);
    } else if (name == "block-levels") {
        // The block seen from the side, cut down level by level.
        IconPen = kIconInk;
        IconRect(img, 0, 1, 15, 14);
        IconPen = kIconPath;
        IconLine(img, 2, 4, 13, 4);
        IconLine(img, 3, 7, 12, 7);
        IconLine(img, 4, 10, 11, 10);
        IconLine(img, 5, 13, 10, 13);
    } else if (name == "block-rows" || name == "block-circles") {
        IconPen = kIconInk;
        IconRect(img, 0, 1, 15, 14);
        IconLine(img, 0, 1, 3, 4);
        IconLine(img, 15, 1, 12, 4);
        IconRect(img, 3, 4, 12, 11);
        IconPen = kIconPath;
        if (name == "block-rows") IconRows(img, 5, 10, 6, 9, 1, true);
        else IconEllipse(img, 7.5, 7.5, 2.5, 2.5, false);
    } else if (name == "side-inside" || name == "side-outside") {
        IconPen = kIconInk;
        IconRect(img, 0, 1, 15, 14);
        IconPen = kIconPath;
        if (name == "side-inside") IconArrow(img, 2, 3, 7, 7);
        else IconArrow(img, 7, 7, 13, 12);
        IconEllipse(img, 7.5, 7.5, 1, 1, false);
    } else if (name.size() == 8 && name.rfind("cutter-", 0) == 0 && name[7] >= '0' && name[7] <= '6') {
        // WerkzeugF0 the finest (an engraving tip) to F6 the widest.
        const int k = name[7] - '0';
        IconCutter(img, k == 0 ? 0 : 2 + 2 * k);
    } else {
        IconPen = kIconInk;
        return false;
    }
    IconPen = kIconInk;
    return true;
}

bool DrawOwnIcon(const std::string& name, Image& img) {
    img = Image(16, 16, kIconKey);
    if (DrawMillingIcon(name, img)) return true;
    img = Image(16, 16, kIconKey);
    if (name == "tick-above") IconTicks(img, 13, 1);
    else if (name == "tick-below") IconTicks(img, 2, -1);
    else if (name == "tick-centred") IconTicks(img, 8, 0);
    else if (name == "tick-outside" || name == "tick-inside" || name == "tick-arc-centred") {
        const double r = name == "tick-outside" ? 7 : name == "tick-inside" ? 13 : 10;
        const double r1 = name == "tick-outside" ? 7 : name == "tick-inside" ? 8 : 7.5;
        const double r2 = name == "tick-outside" ? 13 : name == "tick-inside" ? 13 : 12.5;
        IconArc(img, 8, 16, r, 25, 155);
        for (double a : {35.0, 62.5, 90.0, 117.5, 145.0}) IconRay(img, 8, 16, a, r1, r2);
    } else if (name == "tick-arcsine") {
        IconLine(img, 1, 13, 14, 13);
        for (i32 x : {1, 2, 4, 8, 12, 14, 15}) IconLine(img, x, 13, x, 6);
    } else if (name == "shape-none") {
        IconLine(img, 1, 13, 14, 13);
    } else if (name == "shape-line") {
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 8, 13, 8, 3);
    } else if (name == "shape-rectangle") {
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 6, 13, 6, 3);
        IconLine(img, 6, 3, 10, 3);
        IconLine(img, 10, 3, 10, 13);
    } else if (name == "shape-ellipse") {
        IconLine(img, 1, 13, 14, 13);
        for (double a = 0; a < 360; a += 2)
            IconDot(img, i32(std::lround(8 + 3 * std::cos(a * 3.14159265358979 / 180))),
                    i32(std::lround(8 + 5 * std::sin(a * 3.14159265358979 / 180))));
    } else if (name == "shape-triangle-base") {
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 3, 13, 8, 3);
        IconLine(img, 8, 3, 13, 13);
    } else if (name == "shape-triangle-apex") {
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 3, 3, 13, 3);
        IconLine(img, 3, 3, 8, 13);
        IconLine(img, 8, 13, 13, 3);
    } else if (name == "text-horizontal") {
        IconLetterA(img, 5, 2, 0);
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 8, 10, 8, 13);
    } else if (name == "text-vertical") {
        IconLetterA(img, 4, 3, 1);
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 13, 4, 13, 13);
    } else if (name == "text-arc") {
        IconArc(img, 8, 22, 11, 50, 130);
        IconLetterA(img, 6, 1, 0);
    } else if (name == "text-centred") {
        IconLine(img, 1, 13, 14, 13);
        IconLine(img, 8, 9, 8, 15);
        IconLetterA(img, 6, 1, 0);
    } else if (name == "text-radial") {
        IconArc(img, 0, 16, 13, 0, 90);
        IconLetterA(img, 1, 8, 3);
    } else if (name == "direction-positive" || name == "direction-negative") {
        // 40 x 16, as the menu shows the label direction: the letters along
        // an arrow, upside down for the reversed direction.
        img = Image(40, 16, kIconKey);
        const bool right = name == "direction-positive";
        IconLine(img, 2, 13, 37, 13);
        const i32 tip = right ? 37 : 2, back = right ? -1 : 1;
        IconLine(img, tip, 13, tip + 3 * back, 10);
        IconLine(img, tip, 13, tip + 3 * back, 15);
        for (i32 k = 0; k < 3; ++k) IconLetterA(img, 8 + 9 * k, 2, right ? 0 : 2);
    } else if (name == "letter-upright") {
        IconLetterA(img, 5, 3, 0);
        IconLine(img, 2, 12, 13, 12);
    } else if (name == "letter-reversed") {
        IconLetterA(img, 5, 6, 2);
        IconLine(img, 2, 3, 13, 3);
    } else {
        return false;
    }
    return true;
}

// ---- Drawn body pictures --------------------------------------------------------
// The projection bodies' explaining pictures at their own size (wider than
// an icon): black ink on the key colour, the material hatched.

void PictureHatchBelow(Image& img, const std::vector<i32>& surface) {
    for (i32 x = 0; x < img.w; ++x)
        for (i32 y = std::max(surface[std::size_t(x)], 0); y < img.h; ++y)
            if ((x + y) % 6 == 0) IconDot(img, x, y);
}

void PictureSurface(Image& img, const std::vector<i32>& surface) {
    for (i32 x = 1; x < img.w; ++x) IconLine(img, x - 1, surface[std::size_t(x - 1)], x, surface[std::size_t(x)]);
}

// A cross-section: flat at level top, an arc of radius r across the middle
// that dips (trough) or rises (segment) by h.
std::vector<i32> ArcSection(i32 w, i32 top, double r, double h, bool trough) {
    std::vector<i32> s(std::size_t(w), top);
    const double half = std::sqrt(std::max(0.0, r * r - (r - h) * (r - h)));
    for (i32 x = 0; x < w; ++x) {
        const double d = x - w / 2.0;
        if (std::fabs(d) >= half) {
            s[std::size_t(x)] = trough ? top : top + i32(h);
            continue;
        }
        const double depth = std::sqrt(r * r - d * d) - (r - h);
        s[std::size_t(x)] = trough ? top + i32(std::lround(depth)) : top + i32(std::lround(h - depth));
    }
    return s;
}

void DashedLine(Image& img, i32 x1, i32 y1, i32 x2, i32 y2) {
    const i32 n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (i32 k = 0; k <= n; ++k)
        if (k % 8 < 5) IconDot(img, x1 + (x2 - x1) * k / std::max(n, 1), y1 + (y2 - y1) * k / std::max(n, 1));
}

// The plan's frame of a body picture (the work area seen from above).
void PicturePlanFrame(Image& img) {
    for (i32 k : {8, 60}) IconLine(img, 8, k, 124, k);
    IconLine(img, 8, 8, 8, 60);
    IconLine(img, 124, 8, 124, 60);
}

// The section below the plan: its surface and the material under it.
void PictureSection(Image& img, const std::vector<i32>& section) {
    PictureSurface(img, section);
    PictureHatchBelow(img, section);
}

// A polyline profile across the section: flat at 80, a groove with a step.
std::vector<i32> GrooveSection(i32 w) {
    std::vector<i32> s(std::size_t(w), 80);
    for (i32 x = 30; x < 103; ++x) {
        if (x < 60) s[std::size_t(x)] = 80 + (x - 30) * 24 / 30;
        else if (x < 80) s[std::size_t(x)] = 104 - (x - 60) * 6 / 20;
        else s[std::size_t(x)] = 92 - (x - 80) * 12 / 23;
    }
    return s;
}

// The other bodies' pictures: the plan above (outline, axis or grid), the
// section across it below.
bool DrawBodyPicture(const std::string& name, bool trough, Image& img) {
    img = Image(133, 133, kIconKey);
    const bool alongX =
        name.find("-x-") != std::string::npos || (name.size() > 2 && name.substr(name.size() - 2) == "-x");
    if (name.rfind("body-cone-", 0) == 0 || name.rfind("body-polyradius-", 0) == 0) {
        // The plan: the body's outline about its axis, narrowing (cone) or
        // swelling (polyradius) along it.
        PicturePlanFrame(img);
        const bool cone = name.rfind("body-cone-", 0) == 0;
        for (i32 side : {-1, 1}) {
            i32 lastX = 0, lastY = 0;
            for (i32 t = 0; t <= 100; t += 4) {
                const double u = t / 100.0;
                const double half = cone ? 8 + 12 * u : 12 + 6 * std::sin(u * 6.2831853);
                const i32 x = alongX ? 14 + t : 66 + side * i32(std::lround(2 * half));
                const i32 y = alongX ? 34 + side * i32(std::lround(half)) : 10 + t * 48 / 100;
                if (t > 0) IconLine(img, lastX, lastY, x, y);
                lastX = x;
                lastY = y;
            }
        }
        if (alongX) DashedLine(img, 12, 34, 120, 34);
        else DashedLine(img, 66, 12, 66, 56);
        PictureSection(img, ArcSection(133, 84, 40, 22, trough));
        if (cone) {
            // The far end's section, smaller, as an outline.
            const std::vector<i32> far = ArcSection(133, 84, 28, 14, trough);
            for (i32 x = 1; x < 133; x += 2) IconDot(img, x, far[std::size_t(x)]);
        }
        return true;
    }
    if (name.rfind("body-ellipse-", 0) == 0) {
        PicturePlanFrame(img);
        for (double a = 0; a < 360; a += 2) {
            const double r = a * 3.14159265358979 / 180;
            IconDot(img, i32(std::lround(66 + 44 * std::cos(r))), i32(std::lround(34 + 18 * std::sin(r))));
        }
        std::vector<i32> s(133, 84);
        for (i32 x = 22; x <= 110; ++x) {
            const double d = (x - 66) / 44.0, h = 22 * std::sqrt(std::max(0.0, 1 - d * d));
            s[std::size_t(x)] = 84 + (trough ? 1 : -1) * i32(std::lround(h));
        }
        PictureSection(img, s);
        return true;
    }
    if (name.rfind("body-saddle-", 0) == 0) {
        // Two axes across each other; the section along X solid, the one
        // along Y as an outline.
        PicturePlanFrame(img);
        DashedLine(img, 12, 34, 120, 34);
        DashedLine(img, 66, 12, 66, 56);
        const bool firstTrough = name.substr(12, 1) == "v", secondTrough = name.substr(13, 1) == "v";
        PictureSection(img, ArcSection(133, 84, 40, 22, firstTrough));
        const std::vector<i32> other = ArcSection(133, 84, 50, 16, secondTrough);
        for (i32 x = 1; x < 133; x += 2) IconDot(img, x, other[std::size_t(x)]);
        return true;
    }
    if (name == "body-inclined") {
        // Three points in the plan; the plane through them falls across.
        PicturePlanFrame(img);
        for (const auto& [x, y] : {std::pair{24, 18}, std::pair{106, 24}, std::pair{60, 50}}) {
            IconLine(img, x - 3, y, x + 3, y);
            IconLine(img, x, y - 3, x, y + 3);
        }
        std::vector<i32> s(133);
        for (i32 x = 0; x < 133; ++x) s[std::size_t(x)] = 76 + x * 30 / 133;
        PictureSection(img, s);
        return true;
    }
    if (name.rfind("body-polyline-", 0) == 0) {
        // The plan: lines along the direction (the section the same along
        // them); the section across.
        PicturePlanFrame(img);
        for (i32 k = 0; k < 5; ++k) {
            if (alongX) IconLine(img, 12, 16 + 9 * k, 120, 16 + 9 * k);
            else IconLine(img, 22 + 22 * k, 12, 22 + 22 * k, 56);
        }
        PictureSection(img, GrooveSection(133));
        return true;
    }
    if (name.rfind("body-pair-", 0) == 0) {
        // The plan: both profiles' lines; the section: a groove across y and
        // a slope across x, combined by the deeper, the shallower or the sum.
        PicturePlanFrame(img);
        for (i32 k = 0; k < 5; ++k) {
            IconLine(img, 12, 16 + 9 * k, 120, 16 + 9 * k);
            IconLine(img, 22 + 22 * k, 12, 22 + 22 * k, 56);
        }
        const std::vector<i32> groove = GrooveSection(133);
        std::vector<i32> s(133);
        for (i32 x = 0; x < 133; ++x) {
            const i32 u = groove[std::size_t(x)] - 80, w = x * 14 / 133;
            const i32 d = name == "body-pair-or" ? std::max(u, w) : name == "body-pair-and" ? std::min(u, w) : u + w;
            s[std::size_t(x)] = 78 + d;
        }
        PictureSection(img, s);
        return true;
    }
    if (name == "body-polyring") {
        // The plan: rings about the centre; the section: the profile on both
        // sides of the axis (a torus groove).
        PicturePlanFrame(img);
        for (double r : {10.0, 18.0, 24.0})
            for (double a = 0; a < 360; a += 3) {
                const double t = a * 3.14159265358979 / 180;
                IconDot(img, i32(std::lround(66 + r * 2 * std::cos(t))), i32(std::lround(34 + r * std::sin(t))));
            }
        IconLine(img, 63, 34, 69, 34);
        IconLine(img, 66, 31, 66, 37);
        std::vector<i32> s(133, 80);
        for (i32 x = 0; x < 133; ++x) {
            const double d = std::fabs(x - 66.0) - 36;
            if (std::fabs(d) < 12) s[std::size_t(x)] = 80 + i32(std::lround(std::sqrt(144 - d * d)));
        }
        DashedLine(img, 66, 64, 66, 128);
        PictureSection(img, s);
        return true;
    }
    return false;
}

bool DrawOwnPicture(const std::string& name, Image& img) {
    const bool trough = name.find("trough") != std::string::npos;
    if (name.rfind("body-radius-", 0) == 0) {
        // The plan with the axis (along X or Y) above, the section below.
        img = Image(133, 133, kIconKey);
        const bool alongX = name.find("-x-") != std::string::npos;
        PicturePlanFrame(img);
        if (alongX) DashedLine(img, 12, 34, 120, 34);
        else DashedLine(img, 66, 12, 66, 56);
        const std::vector<i32> section = ArcSection(133, 84, 40, 22, trough);
        PictureSection(img, section);
        return true;
    }
    if (name == "body-support-points") {
        // The plan with its grid of nodes above; below, the section of the
        // smooth surface through the measured heights, each node marked.
        img = Image(133, 133, kIconKey);
        PicturePlanFrame(img);
        for (i32 c = 0; c < 5; ++c)
            for (i32 r = 0; r < 3; ++r) {
                const i32 x = 20 + 23 * c, y = 18 + 16 * r;
                IconLine(img, x - 2, y, x + 2, y);
                IconLine(img, x, y - 2, x, y + 2);
            }
        const double nodes[5] = {88, 80, 84, 74, 78};
        std::vector<i32> section(133, 0);
        for (i32 x = 0; x < 133; ++x) {
            // Cosine blend between the nodes, level beyond the outer ones.
            const double t = std::clamp((x - 20) / 23.0, 0.0, 4.0);
            const i32 k = std::min(i32(t), 3);
            const double f = (1 - std::cos((t - k) * 3.14159265358979)) / 2;
            section[std::size_t(x)] = i32(std::lround(nodes[k] + (nodes[k + 1] - nodes[k]) * f));
        }
        PictureSection(img, section);
        for (i32 c = 0; c < 5; ++c) {
            const i32 x = 20 + 23 * c, y = i32(nodes[c]);
            IconLine(img, x, y - 9, x, y - 3);
            IconLine(img, x - 2, y - 5, x, y - 3);
            IconLine(img, x + 2, y - 5, x, y - 3);
        }
        return true;
    }
    if (name.rfind("body-", 0) == 0 && DrawBodyPicture(name, trough, img)) return true;
    if (name == "arc-raised" || name == "arc-recessed") {
        img = Image(96, 112, kIconKey);
        const std::vector<i32> section = ArcSection(96, 50, 44, 24, name == "arc-recessed");
        PictureSection(img, section);
        return true;
    }
    if (name == "arc-dimensions") {
        // R from the centre to the arc, H the segment's height, W its chord.
        img = Image(96, 112, kIconKey);
        IconArc(img, 48, 100, 44, 30, 150);
        IconLine(img, 48, 100, 48 + 38, 100 - 22);
        IconLine(img, 10, 78, 86, 78);
        IconLine(img, 48, 56, 48, 78);
        IconLine(img, 10, 74, 10, 82);
        IconLine(img, 86, 74, 86, 82);
        return true;
    }
    if (name == "frustum" || name == "torus") {
        img = Image(125, 112, kIconKey);
        DashedLine(img, 62, 4, 62, 108);
        std::vector<i32> s(125, 70);
        for (i32 x = 0; x < 125; ++x) {
            const double d = std::fabs(x - 62.0);
            if (name == "frustum") s[std::size_t(x)] = d < 14 ? 30 : d < 44 ? i32(30 + (d - 14) * 40 / 30) : 70;
            else if (d > 24 && d < 50) s[std::size_t(x)] = 70 + i32(std::lround(std::sqrt(169.0 - (d - 37) * (d - 37))));
        }
        PictureSection(img, s);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: MakeIcons <icons.txt> <theme folder> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "MakeIcons: cannot read " << argv[1] << "\n";
        return 1;
    }
    const fs::path theme = argv[2], out = argv[3];
    fs::create_directories(out / "25");
    fs::create_directories(out / "program" / "25");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string keyword, icon;
        if (!(ls >> keyword >> icon)) {
            std::cerr << argv[1] << ":" << lineNo << ": expected a keyword and an icon name\n";
            return 1;
        }
        // The program's own icons ("_" names) have a folder of their own.
        const bool own = keyword[0] == '_' && keyword.size() > 1;
        const fs::path folder = own ? out / "program" : out;
        const std::string leaf = (own ? keyword.substr(1) : keyword) + ".PNG";
        if (icon[0] == '@') {
            Image img;
            if (DrawOwnPicture(icon.substr(1), img)) {
                // Pictures keep their size in both folders.
                if (!SavePng((out / (keyword + ".PNG")).string(), img) ||
                    !SavePng((out / "25" / (keyword + ".PNG")).string(), img)) {
                    std::cerr << "MakeIcons: cannot write " << keyword << "\n";
                    return 1;
                }
                continue;
            }
            if (!DrawOwnIcon(icon.substr(1), img)) {
                std::cerr << argv[1] << ":" << lineNo << ": no drawn icon " << icon << "\n";
                return 1;
            }
            if (!SavePng((folder / leaf).string(), img) ||
                !SavePng((folder / "25" / leaf).string(), OnSquare(img, 25))) {
                std::cerr << "MakeIcons: cannot write " << keyword << "\n";
                return 1;
            }
            continue;
        }
        const struct {
            const char* size;
            i32 side;
            fs::path file;
        } sizes[2] = {{"16x16", 16, folder / leaf}, {"24x24", 25, folder / "25" / leaf}};
        for (const auto& s : sizes) {
            const std::string file = FindThemeIcon(theme, s.size, icon);
            Image img;
            if (file.empty() || !ReadOverKey(file, img)) {
                std::cerr << argv[1] << ":" << lineNo << ": the theme has no " << s.size << " icon " << icon << "\n";
                return 1;
            }
            if (!SavePng(s.file.string(), OnSquare(img, s.side))) {
                std::cerr << "MakeIcons: cannot write " << s.file << "\n";
                return 1;
            }
        }
    }
    return 0;
}

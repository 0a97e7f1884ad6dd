// Builds the program's picture archives:
//
//   make_pictures <data/pictures> <staging folder> <run directory>
//
// TKSBiPrg.DAT from the files of data/pictures/program and TKSBild.DAT from
// those of data/pictures/user, each joined by the pictures drawn here: the
// maker's logo, the tip picture, the workspace title pictures, the
// pictures of the relief's dialogs and menus (layer roughing, outline
// layer, border, correction filter, limits, scale, rendering, zero point),
// and the colour-scheme chooser, whose cells show the schemes of the
// ColorScheme table, the previews of the pattern tool's forms (Fu001.GIF .. Fu066.GIF),
// each form built by the pattern tool's own routines on a 24 mm square,
// and those of the 57 point-pattern forms (FUP001.GIF .. FUP057.GIF), each
// rasterised by the form library at size 10; both with the standard
// profile "#Rad003.000" and shaded by height. Both archives are packed by
// the archive writer of the program.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/ColorScheme.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "platform/Raster.h"
#include "platform/TextRender.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/PatternToolMenu.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

// Pixels 0x00RRGGBB.
constexpr u32 kWhite = 0xFFFFFF, kBlack = 0x000000, kNavy = 0x1E3C78, kRed = 0xD02828, kKey = 0xFF00FF;
constexpr u32 kCard = 0xF4F6FA, kInk = 0x303848, kGrey = 0x8890A0, kSteel = 0xC8D0DC, kAccent = 0x2A6AC8;

struct Canvas {
    Image img;
    gfx::Context c;
    Canvas(i32 w, i32 h, u32 fill) : img(w, h, fill) { c.target = &img; }
    void Fill(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour) {
        c.brush = gfx::Brush{gfx::BrushKind::Solid, colour, 0};
        gfx::FillRect(c, x1, y1, x2, y2);
    }
    void Frame(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour) {
        Line(x1, y1, x2, y1, colour);
        Line(x2, y1, x2, y2, colour);
        Line(x2, y2, x1, y2, colour);
        Line(x1, y2, x1, y1, colour);
    }
    // Both end points drawn.
    void Line(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour, i32 width = 1) {
        c.pen = gfx::Pen{gfx::kPenSolid, width, colour};
        gfx::MoveTo(c, x1, y1);
        gfx::LineTo(c, x2, y2);
        gfx::SetPixel(c, x2, y2, colour);
    }
    void Disc(i32 cx, i32 cy, i32 r, u32 colour) {
        c.pen = gfx::Pen{gfx::kPenSolid, 1, colour};
        c.brush = gfx::Brush{gfx::BrushKind::Solid, colour, 0};
        gfx::Ellipse(c, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    void Ring(i32 cx, i32 cy, i32 rx, i32 ry, u32 colour) {
        c.pen = gfx::Pen{gfx::kPenSolid, 1, colour};
        c.brush = gfx::Brush{gfx::BrushKind::Hollow, colour, 0};
        gfx::Ellipse(c, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1);
    }
    void Polygon(const std::vector<gfx::Point>& pts, u32 fill, u32 edge) {
        c.pen = gfx::Pen{gfx::kPenSolid, 1, edge};
        c.brush = gfx::Brush{gfx::BrushKind::Solid, fill, 0};
        gfx::Polygon(c, pts.data(), i32(pts.size()));
    }
    // Text centred on x, its cell's top at y.
    void Text(i32 x, i32 y, const std::string& s, i32 height, u32 colour) {
        c.textColor = colour;
        text::DrawText(c, text::FontKey{"Arial", height, 0, 0}, x, y, text::kCenter, text::kTop,
                       std::u32string(s.begin(), s.end()));
    }
    // A filled rectangle with rounded corners of radius r.
    void RoundRect(i32 x1, i32 y1, i32 x2, i32 y2, i32 r, u32 fill) {
        Fill(x1 + r, y1, x2 - r, y2, fill);
        Fill(x1, y1 + r, x2, y2 - r, fill);
        for (const auto& [cx, cy] : {std::pair{x1 + r, y1 + r}, {x2 - r, y1 + r}, {x1 + r, y2 - r}, {x2 - r, y2 - r}})
            Disc(cx, cy, r, fill);
    }
};

// The maker's logo, 97 x 60 on a white background that the help pictures
// leave transparent.
Image Logo() {
    Canvas p(97, 60, kWhite);
    p.RoundRect(0, 6, 96, 46, 8, kNavy);
    // An end mill: shank, flutes and its red tip.
    p.Fill(10, 11, 17, 26, kSteel);
    for (i32 y = 27; y < 37; y += 3) p.Line(10, y, 17, y + 2, kSteel, 2);
    p.Polygon({{10, 38}, {17, 38}, {13, 43}}, kRed, kRed);
    p.Text(58, 15, "TEKVOL", 20, kWhite);
    p.Text(48, 48, "CAD / CAM", 11, kNavy);
    return p.img;
}

// The card every workspace picture stands on: 170 x 200, a title band and
// rounded corners on a key colour that the help pictures leave transparent.
Canvas Card(const std::string& title) {
    Canvas p(170, 200, kKey);
    p.RoundRect(0, 0, 169, 199, 10, kNavy);
    p.RoundRect(3, 30, 166, 196, 7, kCard);
    p.Text(85, 6, title, 18, kWhite);
    return p;
}

Image SignPicture() {
    Canvas p = Card("Signs");
    p.RoundRect(16, 60, 153, 150, 6, kSteel);
    p.Frame(24, 68, 145, 142, kInk);
    for (const auto& [x, y] : {std::pair{20, 64}, {149, 64}, {20, 146}, {149, 146}}) p.Disc(x, y, 2, kInk);
    p.Text(85, 78, "ABC 123", 26, kInk);
    p.Line(40, 118, 130, 118, kAccent, 2);
    p.Line(50, 128, 120, 128, kAccent, 2);
    return p.img;
}

// A grid of six numbered signs with their frames (150 x 100).
Image SerialSignPicture() {
    Canvas p(150, 100, kCard);
    for (i32 k = 0; k < 6; ++k) {
        const i32 x = 6 + 48 * (k % 3), y = 8 + 46 * (k / 3);
        p.Fill(x, y, x + 42, y + 38, kSteel);
        p.Frame(x, y, x + 42, y + 38, kInk);
        p.Text(x + 21, y + 8, "0" + std::to_string(k + 1), 13, kInk);
        p.Line(x + 8, y + 28, x + 34, y + 28, kAccent, 2);
    }
    return p.img;
}

Image ScalePicture() {
    Canvas p = Card("Scales");
    p.Fill(14, 80, 155, 130, kSteel);
    p.Frame(14, 80, 155, 130, kInk);
    for (i32 k = 0; k <= 25; ++k) {
        const i32 x = 20 + 5 * k;
        p.Line(x, 80, x, 80 + (k % 5 == 0 ? 18 : k % 5 == 2 ? 9 : 6), kInk);
        if (k % 5 == 0) p.Text(x, 102, std::to_string(k / 5), 13, kInk);
    }
    p.Line(14, 150, 155, 150, kAccent, 2);
    return p.img;
}

Image StampPicture() {
    Canvas p = Card("Stamp");
    p.Fill(70, 44, 99, 80, kGrey);
    p.RoundRect(50, 80, 119, 96, 4, kInk);
    p.Disc(85, 140, 38, kSteel);
    p.Ring(85, 140, 38, 38, kInk);
    p.Ring(85, 140, 30, 30, kRed);
    p.Text(85, 132, "STAMP", 16, kRed);
    return p.img;
}

Image ProjectionPicture() {
    Canvas p = Card("Projection");
    p.Fill(45, 62, 125, 160, kSteel);
    p.Ring(85, 62, 40, 12, kInk);
    p.Line(45, 62, 45, 160, kInk);
    p.Line(125, 62, 125, 160, kInk);
    p.Ring(85, 160, 40, 12, kInk);
    for (i32 x = 46; x < 125; ++x) {
        const i32 y = 110 + i32(14.0 * std::sin((x - 46) / 10.0));
        p.Line(x, y, x, y + 1, kAccent);
    }
    return p.img;
}

Image RasterPhotoPicture() {
    Canvas p = Card("Raster photo");
    for (i32 y = 0; y < 12; ++y)
        for (i32 x = 0; x < 12; ++x) {
            const i32 dx = x - 6, dy = y - 6;
            const i32 r = std::max(0, 5 - (dx * dx + dy * dy) / 8);
            if (r > 0) p.Disc(25 + 11 * x, 52 + 11 * y, r, kInk);
        }
    return p.img;
}

Image ScannerPicture() {
    Canvas p = Card("Scanner");
    p.RoundRect(14, 50, 155, 180, 6, kGrey);
    p.Fill(24, 60, 145, 170, kWhite);
    for (i32 y = 68; y < 160; y += 8) p.Line(32, y, 32 + (y * 7) % 90 + 20, y, kSteel, 2);
    p.Fill(24, 112, 145, 118, kAccent);
    return p.img;
}

Image FontEditPicture() {
    Canvas p = Card("Font editor");
    const std::vector<gfx::Point> a{{50, 170}, {78, 50}, {92, 50}, {120, 170}, {104, 170}, {97, 140},
                                    {73, 140}, {66, 170}};
    p.Polygon(a, kSteel, kInk);
    p.Polygon({{77, 126}, {85, 84}, {93, 126}}, kCard, kInk);
    for (const gfx::Point& q : a) p.Fill(q.x - 2, q.y - 2, q.x + 2, q.y + 2, kRed);
    return p.img;
}

Image CamSortPicture() {
    Canvas p = Card("CAM sort");
    const u32 colours[5] = {kRed, kAccent, 0x3C9A3C, 0xD89A20, 0x8A4AB0};
    for (i32 k = 0; k < 5; ++k) {
        const i32 y = 52 + 27 * k;
        p.Fill(14, y, 30, y + 18, kGrey);
        p.Fill(19, y + 18, 25, y + 23, kInk);
        p.Fill(38, y + 4, 38 + 110 - 17 * k, y + 14, colours[k]);
    }
    return p.img;
}

// The layer roughing dialog's picture (192 x 63): a relief in its block cut
// from the top in equal layers, each layer cleared down to its depth where
// the relief lies deeper, and the cutter over the first step.
Image LayerRoughingPicture() {
    constexpr i32 w = 192, h = 63, top = 8, bottom = 58, layers = 4;
    Canvas p(w, h, kCard);
    const auto surface = [](i32 x) {
        return i32(std::lround(36.0 - 18.0 * std::sin(x / 26.0) - 7.0 * std::cos(x / 9.0)));
    };
    const i32 step = (bottom - top) / (layers + 1);
    for (i32 x = 4; x < w - 4; ++x) {
        const i32 s = std::clamp(surface(x), top + 2, bottom - 2);
        // The stock a layer leaves: down to the deepest layer above the relief.
        i32 cut = top;
        while (cut + step <= s) cut += step;
        p.Line(x, top, x, cut - 1, kWhite);
        p.Line(x, cut, x, s - 1, kGrey);
        p.Line(x, s, x, bottom, kSteel);
        p.Line(x, s, x, s, kInk);
    }
    for (i32 k = 1; k <= layers; ++k) {
        const i32 y = top + k * step;
        for (i32 x = 6; x < w - 6; x += 6) p.Line(x, y, x + 2, y, kAccent);
    }
    p.Frame(3, top, w - 4, bottom, kInk);
    // The cutter on its way along the first layer.
    const i32 cx = 30;
    p.Fill(cx - 4, 0, cx + 4, top + step - 5, kGrey);
    p.Fill(cx - 4, top + step - 4, cx + 4, top + step, kRed);
    return p.img;
}

// A dimension between x1 and x2 at height y: a line with end ticks and its
// letter above the middle.
void Dimension(Canvas& p, i32 x1, i32 x2, i32 y, const std::string& letter) {
    p.Line(x1, y, x2, y, kRed);
    p.Line(x1, y - 3, x1, y + 3, kRed);
    p.Line(x2, y - 3, x2, y + 3, kRed);
    p.Text((x1 + x2) / 2, y - 13, letter, 12, kRed);
}

// A relief's section over [x1, x2]: a hill and a dip, its top at y values
// between 14 and 40 of a 63 high picture.
i32 ReliefSection(i32 x, i32 x1, i32 x2) {
    const f64 t = f64(x - x1) / f64(std::max(x2 - x1, 1));
    return i32(std::lround(34.0 - 20.0 * std::sin(t * 3.14159) + 8.0 * std::sin(t * 12.0)));
}

// The border dialog's picture (192 x 63): the relief's section in its
// block, a border of width w added on either side at the level h (the
// level is set; with the edge heights the border continues the edge).
Image ReliefBorderPicture() {
    constexpr i32 w = 192, h = 63, bottom = 56, border = 34, level = 44;
    Canvas p(w, h, kCard);
    const i32 x1 = 8 + border, x2 = w - 9 - border;
    for (i32 x = x1; x <= x2; ++x) {
        const i32 s = ReliefSection(x, x1, x2);
        p.Line(x, s, x, bottom, kSteel);
        p.Line(x, s, x, s, kInk);
    }
    // The border strips, in their own colour, at the level.
    p.Fill(8, level, x1 - 1, bottom, kAccent);
    p.Fill(x2 + 1, level, w - 9, bottom, kAccent);
    p.Frame(8, level, x1 - 1, bottom, kInk);
    p.Frame(x2 + 1, level, w - 9, bottom, kInk);
    p.Frame(x1, 8, x2, bottom, kGrey);
    Dimension(p, 8, x1 - 1, 22, "w");
    Dimension(p, x2 + 1, w - 9, 22, "w");
    // The level over the block's floor.
    p.Line(4, bottom, 4, level, kRed);
    p.Line(2, level, 6, level, kRed);
    p.Line(2, bottom, 6, bottom, kRed);
    return p.img;
}

// The correction filter's picture (180 x 80): the relief's section with a
// narrow groove and a sharp ridge, the tool of radius r rolled along it,
// and the surface the filter leaves (dashed): the groove closed where the
// tool does not reach into it.
Image CorrectionFilterPicture() {
    constexpr i32 w = 180, h = 80, bottom = 74;
    Canvas p(w, h, kCard);
    const auto surface = [](i32 x) {
        i32 y = 46 - i32(std::lround(10.0 * std::sin(x / 30.0)));
        if (x >= 70 && x < 80) y += 20;              // the groove
        if (x >= 120 && x < 126) y -= 3 * (6 - std::abs(x - 123));  // the ridge
        return y;
    };
    for (i32 x = 4; x < w - 4; ++x) {
        const i32 s = surface(x);
        p.Line(x, s, x, bottom, kSteel);
        p.Line(x, s, x, s, kInk);
    }
    // The envelope over the groove.
    for (i32 x = 66; x < 86; x += 4) p.Line(x, surface(66), x + 1, surface(66), kAccent);
    // The ball tool over the groove, its shank above it.
    constexpr i32 r = 12, cx = 75;
    const i32 cy = surface(66) - r;
    p.Fill(cx - 5, 2, cx + 5, cy - r + 2, kGrey);
    p.Disc(cx, cy, r, kGrey);
    p.Ring(cx, cy, r, r, kInk);
    p.Line(cx, cy, cx + r - 2, cy - 5, kRed);
    p.Text(cx + 20, cy - 18, "r", 12, kRed);
    p.Frame(3, 4, w - 4, bottom, kInk);
    return p.img;
}

// The outline-only layer dialog's picture (80 x 63): the relief's section
// in its block and the one layer's line cut along its outline.
Image LayerOutlinePicture() {
    constexpr i32 w = 80, h = 63, top = 8, bottom = 58, cut = 28;
    Canvas p(w, h, kCard);
    for (i32 x = 4; x < w - 4; ++x) {
        const i32 s = std::clamp(ReliefSection(x, 4, w - 5), top + 2, bottom - 2);
        p.Line(x, s, x, bottom, kSteel);
        p.Line(x, s, x, s, kInk);
    }
    for (i32 x = 6; x < w - 6; x += 6) p.Line(x, cut, x + 2, cut, kAccent);
    // The cutter on the layer where it meets the relief.
    i32 cx = 4;
    while (cx < w - 5 && ReliefSection(cx, 4, w - 5) > cut) ++cx;
    p.Fill(cx - 3, 0, cx + 3, cut - 4, kGrey);
    p.Fill(cx - 3, cut - 3, cx + 3, cut, kRed);
    p.Frame(3, top, w - 4, bottom, kInk);
    return p.img;
}

// The borders menu's picture (40 x 40): a relief and the frame of its
// limits.
Image ReliefLimitsPicture() {
    Canvas p(40, 40, kCard);
    p.Fill(6, 6, 33, 33, kSteel);
    p.Disc(17, 17, 7, kGrey);
    p.Disc(25, 25, 5, kGrey);
    p.Frame(3, 3, 36, 36, kRed);
    p.Frame(6, 6, 33, 33, kInk);
    return p.img;
}

// The scale menu's picture (50 x 40): a relief and its scaled copy, with
// the arrow from one to the other.
Image ReliefScalePicture() {
    Canvas p(50, 40, kCard);
    p.Frame(2, 20, 17, 37, kInk);
    p.Disc(9, 29, 4, kGrey);
    p.Fill(22, 3, 47, 37, kSteel);
    p.Frame(22, 3, 47, 37, kInk);
    p.Disc(34, 20, 8, kGrey);
    p.Line(8, 16, 18, 6, kRed, 2);
    p.Line(18, 6, 13, 6, kRed, 2);
    p.Line(18, 6, 18, 11, kRed, 2);
    return p.img;
}

// The render settings' picture (160 x 200): a dome on its plate shaded by
// a lamp above it to the left, the light falling in along the rays.
Image RenderPicture() {
    constexpr i32 w = 160, h = 200, cx = 80, cy = 140, r = 52;
    Canvas p(w, h, kCard);
    p.Fill(10, cy, w - 11, cy + 30, kSteel);
    p.Frame(10, cy, w - 11, cy + 30, kInk);
    // Lambert shading towards the lamp (-1, -1, 1).
    const f64 lx = -0.577, ly = -0.577, lz = 0.577;
    for (i32 y = cy - r; y < cy; ++y)
        for (i32 x = cx - r; x <= cx + r; ++x) {
            const f64 dx = f64(x - cx) / r, dy = f64(y - cy) / r, q = 1.0 - dx * dx - dy * dy;
            if (q < 0) continue;
            const f64 lit = std::clamp(dx * lx + dy * ly + std::sqrt(q) * lz, 0.0, 1.0);
            const u32 g = u32(70 + 170 * lit);
            p.Line(x, y, x, y, g * 0x010101);
        }
    p.Line(cx - r, cy, cx + r, cy, kInk);
    // The lamp and its rays.
    p.Disc(24, 24, 11, 0xF0C030);
    p.Ring(24, 24, 11, 11, kInk);
    for (i32 k = 0; k < 3; ++k) p.Line(40 + 8 * k, 36 - 6 * k, 62 + 8 * k, 70 - 6 * k, 0xD89A20);
    return p.img;
}

// The zero point dialog's picture (101 x 85): the relief's block drawn
// across the corner, a point at each of the 27 places the zero point can
// take (the corners, the middles of the edges and faces, the centre, on
// the top, the middle and the bottom height), where the dialog marks the
// present one, and the hand of the free point.
Image ReliefZeroPointPicture() {
    Canvas p(101, 85, kCard);
    const auto at = [](i32 ix, i32 iy, i32 iz) { return gfx::Point{50 + 24 * ix - 24 * iy, 62 - 15 * ix - 15 * iy + 10 * iz}; };
    const gfx::Point top[4] = {at(0, 0, 0), at(2, 0, 0), at(2, 2, 0), at(0, 2, 0)};
    p.Polygon({at(0, 0, 0), at(2, 0, 0), at(2, 0, 2), at(0, 0, 2)}, kGrey, kInk);
    p.Polygon({at(0, 0, 0), at(0, 2, 0), at(0, 2, 2), at(0, 0, 2)}, kSteel, kInk);
    p.Polygon({top[0], top[1], top[2], top[3]}, kWhite, kInk);
    for (i32 iz = 0; iz < 3; ++iz)
        for (i32 iy = 0; iy < 3; ++iy)
            for (i32 ix = 0; ix < 3; ++ix) {
                const gfx::Point q = at(ix, iy, iz);
                p.Fill(q.x - 1, q.y - 1, q.x + 1, q.y + 1, iz == 0 ? kInk : kAccent);
            }
    // The free point: a cross-hair.
    p.Ring(88, 7, 5, 5, kRed);
    p.Line(82, 7, 94, 7, kRed);
    p.Line(88, 1, 88, 13, kRed);
    return p.img;
}

// Twelve cells of 137 x 111, four across, cell k in the colours of scheme
// k + 1: a small screen with its strips, columns, view and a dialog.
Image ColourLayoutPicture() {
    Canvas p(550, 332, 0xE0E0E0);
    for (i32 k = 0; k < kColourSchemeCount; ++k) {
        const TColourScheme& s = ColourSchemeOf(k + 1);
        auto px = [](i32 ref) { return ColorRefToPixel(u32(ref)); };
        const i32 x = 137 * (k % 4), y = 111 * (k / 4);
        auto fill = [&](i32 l, i32 t, i32 r, i32 b, i32 ref) { p.Fill(x + l, y + t, x + r, y + b, px(ref)); };
        p.Frame(x, y, x + 135, y + 109, kBlack);
        fill(1, 1, 134, 12, s.topStrip);
        fill(1, 13, 134, 16, s.ruler);
        fill(1, 17, 10, 108, s.layerList);
        fill(11, 17, 95, 79, s.viewBase);
        fill(11, 80, 95, 108, s.viewGradient);
        fill(96, 17, 134, 60, s.menuBack);
        for (i32 r = 0; r < 3; ++r) fill(100, 21 + 12 * r, 106, 27 + 12 * r, s.iconKey);
        fill(109, 21, 131, 27, s.field);
        fill(96, 61, 134, 108, s.panel);
        fill(20, 26, 86, 34, s.face);
        fill(20, 35, 86, 74, s.faceAlt);
        fill(24, 40, 50, 70, s.sunkenPanel);
        fill(54, 40, 82, 41, s.insetShadow);
        fill(54, 42, 55, 50, s.insetShadow);
        fill(56, 42, 81, 49, s.scheme511);
        fill(54, 50, 82, 51, s.insetLight);
        fill(81, 42, 82, 49, s.insetLight);
        fill(54, 56, 82, 70, s.scheme509);
        p.Text(x + 8, y + 1, std::to_string(k + 1), 11, kBlack);
    }
    return p.img;
}

// ---- The pattern tool's form previews -----------------------------------------------

constexpr i32 kFuPreviewCells = 96;
constexpr f32 kFuPreviewHalf = 12.0f;

// The standard profile "#Rad003.000" (a quarter arc, 1 high), written once
// beside the staging folders and read as the pattern tool reads it.
fs::path FuPreviewFolder;
const std::vector<TProfilePoint>& FuPreviewProfile() {
    static std::vector<TProfilePoint> points;
    if (points.empty()) {
        const std::string file = sys::FromOsPath((FuPreviewFolder / "FUPROFIL.TM1").string());
        WriteStandardProfile(file, 0, kProfileArcTop, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 40);
        points.resize(5001);
        i32 n = 0;
        LoadProfilePoints(file, points.data(), n);
        points.resize(std::size_t(std::clamp(n, 0, 5001)));
    }
    return points;
}

// A layer's heights as a picture: light grey where it stays unset, dark
// (low) to white (top) over the form. Row 0 of the layer is its bottom.
Image ShadeLayerHeights(const TReliefRaster& layer, i32 cells) {
    Image img(cells, cells, 0xE0E0E0);
    i32 low = 32767, high = -32767;
    for (i32 i = 0; i < cells; ++i)
        for (i32 j = 0; j < cells; ++j)
            if (const i16 v = layer.Row(i)[j]; v > kReliefUnset) {
                low = std::min<i32>(low, v);
                high = std::max<i32>(high, v);
            }
    for (i32 i = 0; i < cells; ++i)
        for (i32 j = 0; j < cells; ++j) {
            const i16 v = layer.Row(i)[j];
            if (v <= kReliefUnset) continue;
            const i32 g = high > low ? 60 + (195 * (v - low)) / (high - low) : 160;
            img.px[std::size_t(cells - 1 - i) * std::size_t(cells) + std::size_t(j)] = u32(g * 0x010101);
        }
    return img;
}

// Pattern form n: line forms 1..8 as their lines 6 mm apart over the
// square, library forms 9..66 one form in the middle at scale 8 (solid
// forms with radii 8). Heights in steps of 0.001 mm, 0.01 mm for the petal
// forms 46..48: they rise to five times their size (40 mm here), beyond
// the 32.767 mm the finer step holds, which would leave them one flat grey.
Image PatternFormPreview(i32 form) {
    TReliefRaster layer;
    layer.header.rows = kFuPreviewCells;
    layer.header.columns = kFuPreviewCells;
    layer.header.dx = layer.header.dy = 2 * kFuPreviewHalf / (kFuPreviewCells - 1);
    layer.header.dz = form >= 46 && form <= 48 ? 0.01f : 0.001f;
    layer.header.x0 = layer.header.y0 = -kFuPreviewHalf;
    if (!AllocLayerRows(layer)) return Image(kFuPreviewCells, kFuPreviewCells, 0xE0E0E0);
    FillLayer(layer, kReliefUnset);
    const std::vector<TProfilePoint>& profile = FuPreviewProfile();
    i32 row = 0;
    if (form <= 8) {
        TPatternFillProps p = PatternDefaults();
        p.form = i16(form);
        p.spacingX = p.spacingY = 6;
        TExtent2D e{};
        e.min = TQ2RRecord{1, -kFuPreviewHalf, -kFuPreviewHalf};
        e.max = TQ2RRecord{5, kFuPreviewHalf, kFuPreviewHalf};
        TProfileCurve curve;
        ResampleProfile(profile.data(), i32(profile.size()), curve, 1.0f, 1.0f);
        std::vector<TVectorRecord> lines;
        PatternLineRecords(p, 0.0, e, curve.samples[0], lines);
        if (!lines.empty()) StampToolAlongRecords(lines.data(), i32(lines.size()), layer, curve, 0, 0, 1, 0, 0);
    } else {
        PlaceLibraryForm(form, 0, 0, 8, 8, 0, profile, layer, row);
    }
    return ShadeLayerHeights(layer, kFuPreviewCells);
}

// ---- Point-pattern form previews ----------------------------------------------------

constexpr i32 kFupCells = 96;
constexpr f32 kFupHalf = 12.0f, kFupSize = 10.0f;

// The standard profile as the point-pattern forms read it.
const TProfileCurve& FupProfile() {
    static TProfileCurve curve;
    static bool made = false;
    if (!made) {
        const std::vector<TProfilePoint>& points = FuPreviewProfile();
        ResampleProfile(points.data(), i32(points.size()), curve, 1.0f, 1.0f);
        made = true;
    }
    return curve;
}

// Form n at size 10 on a 96 x 96 grid of 24 mm. The mirrored disc of form 2
// needs the mirror computation, which this generator does not run: its
// preview is the disc filled with the profile.
Image FormPreview(i32 form) {
    TReliefRaster layer;
    layer.header.rows = kFupCells;
    layer.header.columns = kFupCells;
    layer.header.dx = layer.header.dy = 2 * kFupHalf / (kFupCells - 1);
    layer.header.dz = 0.001f;
    layer.header.x0 = layer.header.y0 = -kFupHalf;
    if (!AllocLayerRows(layer)) return Image(kFupCells, kFupCells, 0xE0E0E0);
    FillLayer(layer, kReliefUnset);
    i32 row = 0;
    // The outline sets the arc precision while it is made: a statement of
    // its own, before the profile.
    if (form == 2) {
        std::vector<TVectorRecord> outline = PatternFormOutline(17, 0, 0, kFupSize, kFupSize);
        FillFormOutline(std::move(outline), layer, row, FupProfile(), 0);
    } else {
        PlacePatternForm(form, 0, 0, kFupSize, 0, layer, row, FupProfile());
    }
    return ShadeLayerHeights(layer, kFupCells);
}

// Every picture drawn here keeps its colours exactly: GIF, or an 8-bit BMP.
bool Write(const fs::path& folder, const std::string& name, const Image& img) {
    const std::string path = (folder / name).string();
    std::string ext = fs::path(name).extension().string();
    for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::vector<u8> indices;
    std::vector<u32> palette;
    if (!IndexImage(img, indices, palette)) return false;
    return ext == ".GIF" ? SaveGif(path, img) : SaveBmp8(path, img.w, img.h, indices, palette);
}

struct Drawn {
    const char* name;
    std::function<Image()> draw;
};

// Copies the source folder's files into a fresh staging folder, adds the
// drawn pictures and packs the folder into the archive.
bool Build(const fs::path& source, const fs::path& staging, const std::vector<Drawn>& drawn, const fs::path& archive) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging);
    if (fs::is_directory(source))
        for (const auto& e : fs::directory_iterator(source))
            if (e.is_regular_file()) fs::copy_file(e.path(), staging / e.path().filename());
    for (const Drawn& d : drawn)
        if (!Write(staging, d.name, d.draw())) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", d.name);
            return false;
        }
    WorkDir = sys::FromOsPath(staging.string()) + "\\";
    const i32 n = PackPictureFolder(WorkDir, sys::FromOsPath(archive.string()));
    if (n <= 0) {
        std::fprintf(stderr, "make_pictures: cannot pack %s\n", archive.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_pictures <data/pictures> <staging folder> <run directory>\n");
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]), staging = fs::absolute(argv[2]), run = fs::absolute(argv[3]);
    InitProgramDirs();
    const std::vector<Drawn> program{
        {"_TEKVOLG.GIF", Logo},
        {"_TekvolG.BMP", Logo},
        {"M1-Schild.gif", SignPicture},
        {"M2-Skala.gif", ScalePicture},
        {"M3-Stempel.gif", StampPicture},
        {"M4-Projektion.gif", ProjectionPicture},
        {"M5-RasterPhoto.gif", RasterPhotoPicture},
        {"M6-Scanner.gif", ScannerPicture},
        {"M7-FontEdit.gif", FontEditPicture},
        {"M8-CamSort.gif", CamSortPicture},
        {"SerienSchild.gif", SerialSignPicture},
        {"RelSchichtBild.gif", LayerRoughingPicture},
        {"RelNurSchicht.gif", LayerOutlinePicture},
        {"RelRandBild.gif", ReliefBorderPicture},
        {"RelKorrFilter.gif", CorrectionFilterPicture},
        {"ReliefGrenzen.gif", ReliefLimitsPicture},
        {"ReliefSkalieren.gif", ReliefScalePicture},
        {"RenderBild.gif", RenderPicture},
        {"_RELIEFNULLPUNKT.gif", ReliefZeroPointPicture},
    };
    std::vector<Drawn> user{
        {"_TEKVOLG.GIF", Logo},
        {"ColorLayout.gif", ColourLayoutPicture},
    };
    // The pattern tool's form previews.
    FuPreviewFolder = staging;
    fs::create_directories(staging);
    static std::vector<std::string> fuNames;
    for (i32 form = 1; form <= kPatternLastForm; ++form) fuNames.push_back(LibraryFormPicture(form));
    for (i32 form = 1; form <= kPatternLastForm; ++form)
        user.push_back({fuNames[std::size_t(form - 1)].c_str(), [form] { return PatternFormPreview(form); }});
    // The point-pattern forms' previews.
    static std::vector<std::string> fupNames;
    for (i32 form = 1; form <= kPatternFormCount; ++form) {
        char name[24];  // room for any i32: the loop's bound is not seen in every build
        std::snprintf(name, sizeof name, "FUP%03d.GIF", form);
        fupNames.emplace_back(name);
    }
    for (i32 form = 1; form <= kPatternFormCount; ++form)
        user.push_back({fupNames[std::size_t(form - 1)].c_str(), [form] { return FormPreview(form); }});
    const bool ok = Build(data / "program", staging / "program", program, run / kProgramPictureArchive) &&
                    Build(data / "user", staging / "user", user, run / kUserPictureArchive);
    return ok ? 0 : 1;
}

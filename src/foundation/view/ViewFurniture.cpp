/*
 * Paints the surroundings of the plan view: gradient background, rulers, layer list, grid dots,
 * work area and the shaded strips and bands. DrawViewBackground covers the whole view area and
 * then redraws rulers and layer list, so grid and work area have to be drawn after it. World
 * values become pixels through the shared view origin and scale, and RulerStep picks one round
 * spacing that serves both the ruler ticks and the work-area grid. Pen colour, line style and text
 * justification are shared drawing state, so routines that change the latter two set them back
 * before they end.
 */
#include "foundation/view/ViewFurniture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"

namespace quor {

// Colours are packed with red in the low byte, then green, then blue: RulerColor 0xE6C7B4 is red
// 180, green 199, blue 230.
i32 ViewGradientColor = 0xFFE1E1;
i32 TopStripColor = 0xFFDADC;
i32 RulerColor = 0xE6C7B4;
i32 LayerListColor = 0xFFDADC;
i32 InsetShadowColor = 0xD2C8C8;
u8 ViewOptions = 0;
u8 WorkAreaGridOn = 0;
// Set by DrawGridDots: 1 when the grid spacing passed its test, 0 when the dots would be too
// dense.
u8 GridShown = 0;
// Indexed by layer number 0 to 50. DrawLayerList reads up to and including LayerCount, so
// LayerCount must not exceed 50.
u8 LayerUsed[51] = {};

namespace {

// Columns lie more than 4 pixels apart, so 900 of them span over 3,600 pixels.
constexpr i32 kMaxGridColumns = 900;

// Masking makes a channel above 255 wrap (256 becomes 0), so callers must bring the values into
// range first.
i32 RgbOf(i32 r, i32 g, i32 b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

void CopyColor(i16 code) {
    SetDrawColor(code);
    CopyPenMode();
}

// Screen column and row of world values with the plain transform.
i32 ColumnOf(f32 x) { return ClampedSum((x - ViewOriginX) * ViewScaleX, ViewLeft, false); }
// Rows shrink as y grows, since world y points up from ViewBottom; the loops over y rely on this
// to know when they have left the view.
i32 ViewFurnitureRowOf(f32 y) { return ClampedSum((y - ViewOriginY) * ViewScaleY, ViewBottom, true); }

// The values sit at odd byte offsets such as 1 and 5, so they are copied out bytewise instead of
// being read through a misaligned pointer.
f32 OptionF32(int offset) {
    f32 v;
    std::memcpy(&v, LayoutOptions + offset, 4);
    return v;
}

}  // namespace

// Repeats the initial values given at the definitions above; a changed default has to be changed
// in both places.
void InitViewFurniture() {
    ViewGradientColor = 0xFFE1E1;
    TopStripColor = 0xFFDADC;
    RulerColor = 0xE6C7B4;
    LayerListColor = 0xFFDADC;
    InsetShadowColor = 0xD2C8C8;
    ViewOptions = 0;
    WorkAreaGridOn = 0;
    GridShown = 0;
    std::memset(LayerUsed, 0, sizeof LayerUsed);
}

// ---- Steps and texts -----------------------------------------------------------

void RulerStep(f32 scale, f32& step, i16& decimals) {
    // World length covered by 96 pixels, the upper bound for the step when it exceeds 1.
    f64 b = 96.0 / f64(scale);
    if (b > 10000.0) b = 120.0 / f64(scale);
    decimals = 0;
    // A scale of zero or NaN has no step; the bounds keep the loops finite.
    if (!std::isfinite(b) || b <= 0.0) {
        step = 1.0f;
        return;
    }
    // Ends as the factor between b and a step of 1, 2 or 5 times a power of ten. Scale 2 gives b =
    // 48: a falls to 4.8, then to 2.4, and the step is 48 / 2.4 = 20.
    f64 a = b;
    if (b > 1.0) {
        for (int k = 0; k < 400 && a / 10.0 > 1.0; ++k) a /= 10.0;
        if (a / 5.0 > 1.0) a /= 5.0;
        else if (a / 2.0 > 1.0) a /= 2.0;
    } else {
        // Below 1 the search runs the other way and the step comes out no smaller than b. Scale
        // 3200 gives b = 0.03: a becomes 0.3 with 2 decimals, then 0.6, and the step is 0.05.
        decimals = 1;
        for (int k = 0; k < 400 && a * 10.0 < 1.0; ++k) {
            ++decimals;
            a *= 10.0;
        }
        if (a * 5.0 < 1.0) a *= 5.0;
        else if (a * 2.0 < 1.0) a *= 2.0;
    }
    step = f32(b / a);
}

f32 GridStep(f32 scale) {
    f32 step;
    i16 decimals;
    RulerStep(scale, step, decimals);
    return step;
}

// Pads to ten places, then strips trailing zeros and leading blanks: 2.50 gives "2.5". Without
// decimals nothing is stripped at the end, so "100" keeps its zeros.
std::string FormatTrimmed(f32 x, i16 decimals) {
    int d = std::clamp<int>(decimals, 0, 30);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%10.*f", d, f64(x));
    std::string s = buf;
    if (d > 0 && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

i16 LayerLabelColor(i16 layer) {
    switch (LayerColor(layer)) {
    case 7: case 9: case 10: case 11: case 13: case 14: return 274;
    default: return 15;
    }
}

// ---- Work-area margins ---------------------------------------------------------

TWorkAreaMargins WorkAreaMarginsOf(const TExtent2D& limits, f32 left, f32 bottom, f32 right, f32 top) {
    TWorkAreaMargins m;
    if (left == 0 && bottom == 0 && right == 0 && top == 0) return m;
    const f32 w = limits.max.x - limits.min.x;
    const f32 h = limits.max.y - limits.min.y;
    // A positive setting is a percentage of the side, a negative one an absolute world length. On
    // a width of 200, 10 gives 20 and -15 gives 15.
    auto part = [](f32 v, f32 size) { return v > 0 ? size * v / 100.0f : -v; };
    m.left = part(left, w);
    m.right = part(right, w);
    m.bottom = part(bottom, h);
    m.top = part(top, h);
    // Margins that overlap are shrunk in proportion to leave a sliver.
    f32 sx = m.left + m.right;
    if (sx > w && sx > 0) {
        // On a width of 100, margins of 80 and 40 become 66 and 33, leaving one world unit between
        // them.
        m.left = m.left * (w - 1) / sx;
        m.right = m.right * (w - 1) / sx;
    }
    f32 sy = m.bottom + m.top;
    if (sy > h && sy > 0) {
        m.bottom = m.bottom * (h - 1) / sy;
        m.top = m.top * (h - 1) / sy;
    }
    return m;
}

void WorkAreaMargins(f32& left, f32& bottom, f32& right, f32& top) {
    TWorkAreaMargins m = WorkAreaMarginsOf(LayoutLimits, OptionF32(1), OptionF32(5), OptionF32(10), OptionF32(14));
    left = m.left;
    bottom = m.bottom;
    right = m.right;
    top = m.top;
}

// ---- Background, rulers, grid ----------------------------------------------------

void VerticalGradient(i32 x1, i32 y1, i32 x2, i32 y2, i32 rgb, f32 fTop, f32 fBottom) {
    CopyPenMode();
    const f64 ch[3] = {f64(rgb & 0xFF), f64((rgb >> 8) & 0xFF), f64((rgb >> 16) & 0xFF)};
    f64 top[3], bottom[3];
    for (int k = 0; k < 3; ++k) {
        // Factors above 1 may push a channel past full, so it is capped before blending: 225 at
        // 1.2 would be 270 and starts from 255.
        top[k] = std::min(f64(fTop) * ch[k], 255.0);
        bottom[k] = std::min(f64(fBottom) * ch[k], 255.0);
    }
    const i32 span = y2 - y1;
    for (i32 y = y1; y <= y2; ++y) {
        i32 c[3];
        for (int k = 0; k < 3; ++k) {
            // A single row has no span to divide by and takes the top colour; y2 above y1 draws
            // nothing.
            f64 v = span > 0 ? top[k] + (bottom[k] - top[k]) * f64(y - y1) / f64(span) : top[k];
            c[k] = std::clamp(Round(v), 0, 255);
        }
        SetPenRgb(RgbOf(c[0], c[1], c[2]));
        GdiLine(x1, y, x2, y);
    }
}

void DrawViewBackground() {
    HideMouseCursor();
    // The plan is drawn anew: no 3D view stays on the screen.
    ViewProjectionState = 0;
    VerticalGradient(ViewLeft, ViewTop, ViewRight, ViewBottom, ViewGradientColor, 1.2f, 0.6f);
    CopyColor(8);
    GdiLine(ViewRight, ViewTop, ViewRight, ViewBottom);
    DrawRulersAndLegend();
}

void DrawRulersAndLegend() {
    // The rulers occupy the 14 pixels left of and above the view, so a view starting at column 0
    // has no room for them.
    if (ViewRulersOn && ViewLeft > 0) {
        DrawHorizontalRuler();
        DrawVerticalRuler();
    }
    if (LayerListRect.visible) {
        GdiFillRect(LayerListRect.left, LayerListRect.top, LayerListRect.right, LayerListRect.bottom, LayerListColor);
        DrawLayerList();
    }
}

void DrawHorizontalRuler() {
    GdiFillRect(ViewLeft - 14, ViewTop - 14, ViewRight, ViewTop, RulerColor);
    CopyColor(261);
    GdiLine(ViewLeft - 14, ViewTop - 14, ViewRight, ViewTop - 14);
    CopyColor(274);
    GdiLine(ViewLeft - 14, ViewTop, ViewRight, ViewTop);
    f32 step;
    i16 decimals;
    RulerStep(ViewScaleX, step, decimals);
    // Starts at a multiple of the step, which may lie left of the view: origin 37 with step 20
    // starts at 20, is skipped by the test below, and 40 is the first tick drawn.
    for (f32 t = f32(Trunc64(ViewOriginX / step)) * step; t <= ViewMaxX; t += step) {
        const i32 u = ColumnOf(t);
        if (u > ViewLeft) {
            if (t == 0) SetDrawColor(1);
            GdiLine(u, ViewTop, u, ViewTop - 8);
            const std::string label = FormatTrimmed(std::fabs(t), decimals);
            // Reserves 8 pixels per character plus 4, so a label that would cross the right edge
            // is left out while its tick stays. Labels carry no sign.
            if (ViewRight >= u + 8 * i32(label.size()) + 4) TextOutSmallSized(u + 4, ViewTop - 10, label, 5, 11);
            SetDrawColor(274);
        }
        const f32 half = t + step / 2;
        if (half <= ViewMaxX) {
            const i32 uh = ColumnOf(half);
            if (uh > ViewLeft) GdiLine(uh, ViewTop, uh, ViewTop - 4);
        }
        if (t + step == t) break;  // no progress at this magnitude
    }
}

void DrawVerticalRuler() {
    // Starts one row lower than the horizontal ruler, whose top edge line was drawn before and
    // would otherwise be painted over.
    GdiFillRect(ViewLeft - 14, ViewTop - 13, ViewLeft, ViewBottom, RulerColor);
    CopyColor(261);
    GdiLine(ViewLeft - 14, ViewTop - 13, ViewLeft - 14, ViewBottom);
    CopyColor(274);
    GdiLine(ViewLeft, ViewTop - 13, ViewLeft, ViewBottom);
    f32 step;
    i16 decimals;
    RulerStep(ViewScaleY, step, decimals);
    for (f32 t = f32(Trunc64(ViewOriginY / step)) * step; t <= ViewMaxY; t += step) {
        const i32 y = ViewFurnitureRowOf(t);
        if (y < ViewBottom) {
            if (t == 0) SetDrawColor(1);
            GdiLine(ViewLeft, y, ViewLeft - 8, y);
            const std::string label = FormatTrimmed(std::fabs(t), decimals);
            if (ViewTop < y - 8 * i32(label.size()) - 2) {
                i32 cy = y - 10;
                // Stacks the characters upwards from the last one, so the label reads from top to
                // bottom. For "12.5" the 5 is at y - 10, the point at y - 19, the 2 at y - 23 and
                // the 1 at y - 32.
                for (std::size_t k = label.size(); k-- > 0;) {
                    TextOutSmallSized(ViewLeft - 10, cy, std::string(1, label[k]), 5, 11);
                    cy -= label[k] == '.' ? 4 : 9;
                }
            }
            SetDrawColor(274);
        }
        const f32 half = t + step / 2;
        if (half <= ViewMaxY) {
            const i32 yh = ViewFurnitureRowOf(half);
            if (yh < ViewBottom) GdiLine(ViewLeft, yh, ViewLeft - 4, yh);
        }
        if (t + step == t) break;
    }
}

void DrawGridDots() {
    const f32 gx = GridStepX, gy = GridStepY;
    // Written as a negated conjunction so that a NaN step or scale also turns the grid off. A step
    // of 1 at scale 3 is 3 pixels and too dense.
    if (!(gx > 0.00011f && gy > 0.00011f && gx * ViewScaleX > 4.0f && gy * ViewScaleY > 4.0f)) {
        GridShown = 0;
        return;
    }
    GridShown = 1;
    i32 columns[kMaxGridColumns];
    int n = 0;
    f32 x = f32(Round64(ViewOriginX / gx)) * gx;
    for (int guard = 0; guard < 4 * kMaxGridColumns && n < kMaxGridColumns; ++guard) {
        const i32 sx = ColumnOf(x);
        if (sx >= ViewRight) break;
        if (sx > ViewLeft) columns[n++] = sx;
        // Rounds back to a whole multiple of the step each time, so float errors do not pile up
        // across the view.
        const f32 next = f32(Round64((x + gx) / gx)) * gx;
        if (next <= x) break;  // the step is lost at this magnitude
        x = next;
    }
    if (n == 0) return;
    f32 y = f32(Round64(ViewOriginY / gy)) * gy;
    for (i32 rows = 0; rows <= i32(ViewBottom - ViewTop) + 2; ++rows) {
        const i32 sy = ViewFurnitureRowOf(y);
        if (sy <= ViewTop) break;
        // The first row is rounded to the nearest multiple and may fall below the view; it is
        // skipped, not taken as the end.
        if (sy <= ViewBottom)
            for (int k = 0; k < n; ++k) DrawGreyPixel(columns[k], sy, 8);
        const f32 next = f32(Round64((y + gy) / gy)) * gy;
        if (next <= y) break;
        y = next;
    }
}

// ---- Work area ---------------------------------------------------------------------

void DrawWorkArea(bool filled) {
    // The filled rectangle goes first, as it would cover the outline and its option lines.
    if (filled) DrawWorkAreaFrame();
    DrawWorkAreaOutline(filled);
}

void DrawWorkAreaFrame() {
    i32 left, top, right, bottom;
    WorldToScreen32(LayoutLimits.min.x, LayoutLimits.max.y, left, top);
    WorldToScreen32(LayoutLimits.max.x, LayoutLimits.min.y, right, bottom);
    if (left >= ViewRight || right <= ViewLeft || bottom <= ViewTop || top >= ViewBottom) return;
    // Clipping to one pixel inside keeps the fill off the view's border lines.
    if (left <= ViewLeft) left = ViewLeft + 1;
    if (top <= ViewTop) top = ViewTop + 1;
    if (right >= ViewRight) right = ViewRight - 1;
    if (bottom >= ViewBottom) bottom = ViewBottom - 1;
    HideMouseCursor();
    SetFillStyle(1, ViewBackColor == 257 ? 261 : ViewBackColor);
    GdiRectangle(left, top, right, bottom);
    if (!WorkAreaGridOn) return;
    SetDrawColor(7);
    SetLineStyle(4, 0x3333, 1);
    // The same step as the rulers use, so these lines continue the ruler ticks.
    const f32 sx = GridStep(ViewScaleX);
    for (f32 x = f32(Trunc64(ViewOriginX / sx)) * sx; x <= LayoutLimits.max.x; x += sx) {
        const i32 u = ColumnOf(x);
        if (u > left && u < right) GdiLine(u, top, u, bottom);
        if (x + sx == x) break;
    }
    const f32 sy = GridStep(ViewScaleY);
    for (f32 y = f32(Trunc64(ViewOriginY / sy)) * sy; y <= LayoutLimits.max.y; y += sy) {
        const i32 v = ViewFurnitureRowOf(y);
        if (v > top && v < bottom) GdiLine(left, v, right, v);
        if (y + sy == y) break;
    }
    // Back to a solid line, or whatever is drawn next would come out dotted.
    SetLineStyle(0, 0xFFFF, 1);
}

void DrawWorkAreaOutline(bool withOptions) {
    SetDrawMode(kRopCopy, 4);
    ViewDrawBox(LayoutLimits);
    if (withOptions) {
        // Values above 7 count as 7 and switch on all three options; 8 does not mean none. Bit 1
        // draws the margin box, bit 2 the centre lines, bit 4 a mark at the world origin.
        const u8 options = std::min<u8>(LayoutOptions[0], 7);
        f32 ml, mb, mr, mt;
        WorkAreaMargins(ml, mb, mr, mt);
        const TExtent2D& l = LayoutLimits;
        if (options & 1) {
            SetLineStyle(4, 0x7070, 1);
            ViewDrawBox(MakeBox(l.min.x + ml, l.min.y + mb, l.max.x - mr, l.max.y - mt));
        }
        if (options & 2) {
            SetLineStyle(4, 0xF18F, 1);
            const f32 my = (l.min.y + l.max.y) / 2, mx = (l.min.x + l.max.x) / 2;
            ViewMoveTo(l.min.x, my);
            ViewLineTo(l.max.x, my);
            ViewMoveTo(mx, l.min.y);
            ViewLineTo(mx, l.max.y);
        }
        SetLineStyle(0, 0xFFFF, 1);
        if (options & 4) DrawPointMark(3, 0, 0);
    }
    if ((ViewOptions & 0x40) && (ViewContext == 0 || ViewContext == 3)) DrawFrameFile();
}

void DrawLayerList() {
    SetTextJustify(1, 2);
    i32 y = LayerListRect.top;
    // Layers whose 20-pixel cell would reach the view bottom are not listed.
    for (i16 i = 0; i <= LayerCount && y + 20 < ViewBottom; ++i, y += 20) {
        i16 fill = 15, label = 7;
        if (LayerUsed[i]) {
            fill = LayerColor(i);
            label = LayerLabelColor(i);
        }
        SetFillStyle(1, fill);
        GdiRectangle(0, y, 19, y + 19);
        CopyColor(261);
        GdiFrameRect(0, y, 19, y + 19);
        // The shadow runs along the lower and right edges and must follow the frame, which shares
        // those edges.
        SetPenRgb(InsetShadowColor);
        GdiMoveTo(1, y + 19);
        GdiLineTo(19, y + 19);
        GdiLineTo(19, y + 1);
        SetDrawColor(label);
        TextOutSmall(10, y + 6, std::to_string(i));
    }
    SetTextJustify(0, 2);
}

// ---- Strips and bands ----------------------------------------------------------------

void DrawTopStripGradient(bool wholeWidth) {
    // Without wholeWidth the top 16 rows are left untouched and the gradient stops at the prompt
    // strip's right end; the closing line spans the full width either way.
    i32 right = PromptStripRight;
    if (wholeWidth) {
        GdiFillRect(0, 0, ScreenWidth, 16, TopStripColor);
        right = ScreenWidth;
    }
    VerticalGradient(0, 16, right, TopStripHeight - 2, TopStripColor, 1.0f, 0.75f);
    CopyColor(274);
    GdiLine(0, TopStripHeight - 1, ScreenWidth + 1, TopStripHeight - 1);
}

namespace {

// One entry per pixel row, shared by the three bands below, whose loops depend on its length of
// 22.
const u8 kBandIntensity[22] = {194, 104, 141, 168, 188, 203, 215, 228, 225, 220, 214,
                               208, 203, 196, 181, 165, 126, 110, 100, 95,  92,  90};

void BandRow(i32 x1, i32 x2, i32 y, i32 rgb) {
    SetPenRgb(rgb);
    GdiLine(x1, y, x2, y);
}

}  // namespace

void DrawShadedBand(i32 x1, i32 x2, i32 y) {
    CopyPenMode();
    for (int k = 0; k < 22; ++k) {
        // The largest entry, 228, adds 91, so the highest channel is 145 + 91 = 236 and nothing
        // wraps in RgbOf.
        const i32 d = Round(0.4 * kBandIntensity[k]);
        BandRow(x1, x2, y + k, RgbOf(120 + d, 135 + d, 145 + d));
    }
}

void DrawShadedBandWarm(i32 x1, i32 x2, i32 y) {
    CopyPenMode();
    // Adds the intensity to red and green in one sum, with both channels carrying over: 194 gives
    // red 104, green 119, blue 205. The carry needs an intensity of at least 90; a smaller entry
    // would make the colour jump.
    for (int k = 0; k < 22; ++k) BandRow(x1, x2, y + k, 13415590 + 257 * kBandIntensity[k]);
}

void DrawShadedBandDark(i32 x1, i32 x2, i32 y) {
    CopyPenMode();
    // The band's light middle is toned down by a quarter towards its dark
    // edge (100) so that white captions on it stay readable (4.5 : 1).
    for (int k = 0; k < 17; ++k) {
        const i32 v = 100 + ((k < 16 ? kBandIntensity[k + 1] : 100) - 100) * 3 / 4;
        // 65793 puts v into all three channels, and the constant takes 90 from red, 80 from green
        // and 70 from blue. The last row has v = 100, giving 10, 20, 30. Below 90 a channel would
        // borrow from its neighbour.
        BandRow(x1, x2, y + k, 65793 * v - 4608090);
    }
}

}  // namespace quor

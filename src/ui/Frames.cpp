/*
 * Draws window parts as pixel lines and fills through the drawing layer. The line routines first
 * set colour, copy mode and a solid pen through PenCode or PenRgb and leave that shared pen state
 * changed. Larger parts are built from smaller ones: DrawStyledButton fills the face, puts the
 * raised frame over it and hands the caption to DrawCaptionBar. The gradients paint one vertical
 * line per pixel column.
 */
#include "ui/Frames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/ViewFurniture.h"

namespace quor {

// Blue is the high byte: 0xFFD2D2 is blue 255, green 210, red 210.
i32 FaceColor = 0xFFD2D2;
i32 FaceColorAlt = 0xFFFFFF;
i32 FaceColorPale = 0xFAFFFA;
i32 SunkenPanelColor = 0xB4FFFF;
i32 InsetLightColor = 0xFFFFFF;

// Repeats the initial values above, so a change to a default has to be made in both places.
void InitFrames() {
    FaceColor = 0xFFD2D2;
    FaceColorAlt = 0xFFFFFF;
    FaceColorPale = 0xFAFFFA;
    SunkenPanelColor = 0xB4FFFF;
    InsetLightColor = 0xFFFFFF;
}

namespace {

void Solid() { SetLineStyle(0, 0xFFFF, 1); }

void PenCode(i16 code) {
    SetDrawColor(code);
    CopyPenMode();
    Solid();
}

void PenRgb(i32 rgb) {
    SetRop(kRopCopy);
    Solid();
    SetPenRgb(rgb);
}

// Draws one connected path through the points; the list must hold at least one, as the first is
// read unchecked.
void Poly(std::initializer_list<std::pair<i32, i32>> pts) {
    auto it = pts.begin();
    GdiMoveTo(it->first, it->second);
    for (++it; it != pts.end(); ++it) GdiLineTo(it->first, it->second);
}

// Changes only the pen colour, so PenRgb must have set mode and style before the first column. The
// end is b + 1 because a GDI line leaves out its end point.
void VLineRgb(i32 x, i32 t, i32 b, i32 rgb) {
    SetPenRgb(rgb);
    GdiMoveTo(x, t);
    GdiLineTo(x, b + 1);
}

// Clamps before the cast, so 300 becomes 255 instead of wrapping to 44.
u8 Channel(f64 v) { return u8(std::clamp(Round(v), 0, 255)); }

}  // namespace

void CodeLine(i16 code, i32 x1, i32 y1, i32 x2, i32 y2) {
    PenCode(code);
    GdiLine(x1, y1, x2, y2);
}

// Colour 8 runs two pixels thick along the bottom and right, colour 261 one pixel inside the top
// and left. The outermost top row and left column keep the face colour except at the corners.
void DrawRaisedFrame(i32 l, i32 t, i32 r, i32 b) {
    PenCode(8);
    Poly({{l, b}, {r, b}, {r, t}});
    Poly({{l + 1, b - 1}, {r - 1, b - 1}, {r - 1, t + 1}});
    PenCode(261);
    Poly({{r - 2, t + 1}, {l + 1, t + 1}, {l + 1, b - 2}});
}

void DrawSunkenFrame(i32 l, i32 t, i32 r, i32 b) {
    PenCode(8);
    Poly({{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}});
    Poly({{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}});
    PenCode(15);
    Poly({{l, b}, {r, b}, {r, t}});
}

// Two rectangles offset by one pixel diagonally, the shadow up and left, the light down and right,
// which gives a groove. PenCode sets mode and line style here; its colour is replaced at once by
// SetPenRgb.
void DrawInsetFrame(i32 l, i32 t, i32 r, i32 b) {
    PenCode(272);
    SetPenRgb(InsetShadowColor);
    Poly({{r, t}, {l, t}, {l, b - 1}, {r - 1, b - 1}, {r - 1, t + 2}});
    PenCode(261);
    SetPenRgb(InsetLightColor);
    Poly({{l, b}, {r, b}, {r, t + 1}, {l + 1, t + 1}, {l + 1, b - 2}});
}

void DrawSunkenPanel(i32 l, i32 t, i32 r, i32 b) {
    GdiFillRect(l + 2, t + 2, r - 2, b - 2, SunkenPanelColor);
    PenCode(7);
    GdiFrameRect(l, t, r, b);
    DrawSunkenFrame(l + 1, t + 1, r - 1, b - 1);
}

void DrawSunkenBox(i32 l, i32 t, i32 r, i32 inset, i32 b) {
    GdiFillRect(l, t, r, b, ColorCodeToRgb(261));
    DrawSunkenFrame(l, t, r, b);
    // The groove lies outside the box, inset pixels away on each side; 0 leaves it out.
    if (inset != 0) DrawInsetFrame(l - inset, t - inset, r + inset, b + inset);
}

// Cells are 8 pixels wide and 16 high: column 2, row 3, width 10 gives a box from (14, 50) to (98,
// 65).
void DrawCellBox(i32 column, i32 row, i32 width) {
    DrawSunkenBox(8 * column - 2, 16 * row + 2, 8 * column + 8 * width + 2, 0, 16 * row + 17);
}

void DrawFieldBox(i32 l, i32 t, i32 r, i32 b) { DrawFieldBoxColour(l, t, r, SchemeColor510, b); }

void DrawFieldBoxColour(i32 l, i32 t, i32 r, i32 rgb, i32 b) {
    GdiFillRect(l, t, r, b, rgb);
    DrawInsetFrame(l, t, r, b);
}

void DrawEtchedHLine(i32 x1, i32 y, i32 x2) {
    CodeLine(274, x1, y, x2, y);
    CodeLine(261, x1 + 1, y + 1, x2 + 1, y + 1);
}

void DrawEtchedVLine(i32 x, i32 y1, i32 y2) {
    CodeLine(274, x, y1, x, y2);
    CodeLine(261, x - 1, y1 + 1, x - 1, y2 + 1);
}

void FillGradientBar(i32 l, i32 t, i32 r, i32 b) {
    PenRgb(0);
    for (i32 x = l; x <= r; ++x) {
        // Stops at 0.65 of the way, so the bar runs from (10, 36, 106) at the left to (169, 178,
        // 203) at the right. A bar one column wide takes the left colour instead of dividing by
        // zero.
        f64 k = r != l ? f64(x - l) / f64(r - l) * 0.65 : 0.0;
        VLineRgb(x, t, b, Rgb(Round(245 * k) + 10, Round(219 * k) + 36, Round(149 * k) + 106));
    }
}

void FillGradientBarWarm(i32 l, i32 t, i32 r, i32 b) {
    PenRgb(0);
    for (i32 x = l; x <= r; ++x) {
        f64 k = r != l ? f64(x - l) / f64(r - l) * 0.65 : 0.0;
        VLineRgb(x, t, b, Rgb(255, Round(219 * k) + 36, Round(245 * k) + 10));
    }
}

// The colour starts at x1 whichever side that is, from (190, 215, 255) to (230, 245, 255) at x2;
// swapping the two x values mirrors the gradient.
void FillGradientRect(i32 x1, i32 t, i32 x2, i32 b) {
    PenRgb(0);
    i32 lo = std::min(x1, x2), hi = std::max(x1, x2);
    for (i32 x = lo; x <= hi; ++x) {
        f64 c = hi != lo ? f64(std::abs(x - x1)) / f64(hi - lo) : 0.0;
        VLineRgb(x, t, b, Rgb(Round(40 * c) + 190, Round(30 * c) + 215, 255));
    }
}

// f1 scales the base colour and f2 is the share of the way to white reached at x2. With both 0.8,
// red starts at 88 and ends at 0.8 * 167 + 88, rounded to 222.
void FillShadedRect(i32 x1, i32 t, i32 x2, f64 f1, f64 f2, i32 b) {
    PenRgb(0);
    const f64 base[3] = {110 * f1, 170 * f1, std::min(255 * f1, 255.0)};
    i32 lo = std::min(x1, x2), hi = std::max(x1, x2);
    for (i32 x = lo; x <= hi; ++x) {
        f64 c = hi != lo ? f64(std::abs(x - x1)) / f64(hi - lo) * f2 : 0.0;
        u8 ch[3];
        for (int k = 0; k < 3; ++k) ch[k] = Channel(c * (255 - base[k]) + base[k]);
        VLineRgb(x, t, b, Rgb(ch[0], ch[1], ch[2]));
    }
}

// The shaded bands of styles 1 and 5 get no bottom edge, so there b only places the text. An
// unlisted style draws the text without a bar.
void DrawCaptionBar(i32 l, i32 t, i32 r, const std::string& caption, i32 captionStyle, i32 b) {
    i16 textCode = 261;
    switch (captionStyle) {
    case 1: DrawShadedBandWarm(l + 4, r - 4, t + 4); break;
    case 2: GdiFillRect(l + 4, t + 4, r - 4, b, SchemeColor510); textCode = 1; break;
    case 3: FillGradientBarWarm(l + 4, t + 4, r - 4, b); break;
    case 4: GdiFillRect(l + 4, t + 4, r - 4, b, SchemeColor510); textCode = 7; break;
    case 5: DrawShadedBand(l + 4, r - 4, t + 4); textCode = 274; break;
    default: break;
    }
    SetDrawColor(textCode);
    SetBkOpaque(false);
    TextOutSmallAlt(l + 8, (t + b) / 2 - 2, caption);
    CopyPenMode();
}

void DrawGlossCaption(i32 l, i32 t, i32 r, const std::string& caption, i32 b) {
    DrawCaptionBar(l, t, r, caption, 1, b);
}

void FitTextFromLeft(const std::string& text, i32 width, std::string& out) {
    // Drops one character at a time from the front, so the end of a path stays visible; if nothing
    // fits, the result is empty.
    std::size_t from = 0;
    while (from < text.size() && TextWidthCurrent(text.substr(from)) > width) ++from;
    out = text.substr(from);
}

void DrawGradientCaption(i32 l, i32 t, i32 r, const std::string& caption, i32 b) {
    DrawCaptionBar(l, t, r, caption, 3, b);
}

// Styles 3, 8, 10 and 12 mirror the style before them by swapping l and r. An unlisted style, such
// as 13, leaves the face unfilled but still gets frame and caption.
void DrawStyledButton(i32 l, i32 t, i32 r, i32 style, const std::string& caption, i32 b) {
    switch (style) {
    case 0: GdiFillRect(l, t, r, b, FaceColor); break;
    case 1: GdiFillRect(l, t, r, b, SchemeColor510); break;
    case 2: FillGradientRect(l, t, r, b); break;
    case 3: FillGradientRect(r, t, l, b); break;
    case 4: GdiFillRect(l, t, r, b, Rgb(220, 220, 220)); break;
    case 5: GdiFillRect(l, t, r, b, SchemeColor509); break;
    case 6: GdiFillRect(l, t, r, b, FaceColorAlt); break;
    case 7: FillShadedRect(l, t, r, 1.0, 0.85, b); break;
    case 8: FillShadedRect(r, t, l, 1.0, 0.85, b); break;
    case 9: FillShadedRect(l, t, r, 1.2, 0.3, b); break;
    case 10: FillShadedRect(r, t, l, 1.2, 0.3, b); break;
    case 11: FillShadedRect(l, t, r, 0.8, 0.8, b); break;
    case 12: FillShadedRect(r, t, l, 0.8, 0.8, b); break;
    case 19: GdiFillRect(l, t, r, b, FaceColorPale); break;
    case 20: GdiFillRect(l, t, r, b, SchemeColor511); break;
    default: break;
    }
    DrawRaisedFrame(l, t, r, b);
    if (caption.empty()) return;
    // A leading '|' is a switch, not text: it selects the flat bar and is cut off. The caption
    // bottom is t + 25 whatever the button's height.
    if (caption[0] == '|') DrawCaptionBar(l, t, r, caption.substr(1), 2, t + 25);
    else DrawCaptionBar(l, t, r, caption, 1, t + 25);
}

void DrawPlainButton(i32 l, i32 t, i32 r, const std::string& caption, i32 b) {
    DrawStyledButton(l, t, r, 1, caption, b);
}

void DrawGradientButton(i32 l, i32 t, i32 r, const std::string& caption, i32 b) {
    DrawStyledButton(l, t, r, 2, caption, b);
}

}  // namespace quor

/*
 * Draws the picture of a sign: the sheet, boxes for its lines of text, and the margins with their
 * values. World coordinates start at the sign's lower left corner with y running upwards, and
 * become ordered screen rectangles just before drawing. Both sign previews work in the order
 * sheet, boxes, margins, because later parts paint over earlier ones. The frames of stored lines
 * go through the same box routine, but take their rectangles from the text store and draw no
 * sheet.
 */
#include "text/SignPreviewPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"

namespace quor {

namespace {

constexpr i32 kSignGreenRgb = 0x00D2FFD2;    // RGB 210, 255, 210
constexpr i32 kSignRedRgb = 0x00D2D2FF;      // RGB 255, 210, 210
constexpr i32 kSignFrameRgb = 0x00EBEBF0;    // RGB 240, 235, 235
constexpr i16 kSignOutlineCode = 3, kSignDimensionCode = 13;

// The buffer holds 31 characters and the closing zero; a longer number is cut, not written past
// the end.
std::string SignFixed(f64 v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Sorts the converted corners, so l <= r and t <= b hold whichever two opposite corners are given.
void SignScreenRect(f32 x1, f32 y1, f32 x2, f32 y2, i32& l, i32& t, i32& r, i32& b) {
    i32 ax, ay, bx, by;
    WorldToScreenPlain(x1, y1, ax, ay);
    WorldToScreenPlain(x2, y2, bx, by);
    l = std::min(ax, bx);
    r = std::max(ax, bx);
    t = std::min(ay, by);
    b = std::max(ay, by);
}

// A dimension of the margin from (x1, y1) to (x2, y2): the line and its
// value at its middle.
void SignDimension(f32 x1, f32 y1, f32 x2, f32 y2, f32 value) {
    i32 ax, ay, bx, by;
    WorldToScreenPlain(x1, y1, ax, ay);
    WorldToScreenPlain(x2, y2, bx, by);
    SetDrawMode(kRopCopy, kSignDimensionCode);
    GdiLine(ax, ay, bx, by);
    const std::string text = SignFixed(value, 2);
    SetDrawMode(kRopCopy, kSignOutlineCode);
    SetBkOpaque(false);
    TextOutSmall((ax + bx) / 2 - TextWidthSmall(text) / 2, (ay + by) / 2 - 6, text);
}

void SignSheet(const TSignSetParams& p) {
    DrawViewBackground();
    i32 l, t, r, b;
    SignScreenRect(0, 0, p.width, p.height, l, t, r, b);
    GdiFillRect(l, t, r, b, kSignGreenRgb);
    DrawWorkAreaOutline(true);
}

void SignMargins(const TSignSetParams& p) {
    SignDimension(p.width / 2, p.height, p.width / 2, p.height - p.top, p.top);
    SignDimension(0, p.height / 2, p.left, p.height / 2, p.left);
    SignDimension(p.width - p.right, p.height / 2, p.width, p.height / 2, p.right);
    SignDimension(p.width / 2, 0, p.width / 2, p.bottom, p.bottom);
}

}  // namespace

void DrawSignBox(f32 x1, f32 y1, f32 x2, f32 y2, int number, char alignment, i32 fillRgb, bool withSize) {
    i32 l, t, r, b;
    SignScreenRect(x1, y1, x2, y2, l, t, r, b);
    GdiFillRect(l, t, r, b, fillRgb);
    SetDrawMode(kRopCopy, kSignOutlineCode);
    GdiFrameRect(l, t, r, b);
    // A box up to 9 pixels high keeps just its fill and outline, without number, anchor mark or
    // size.
    if (b - t <= 9) return;
    SetBkOpaque(false);
    TextOutSmall(l + 2, b - 9 - 10, SignLineLabel(number));
    // The corners may come in either order. The anchor sits on the lower world edge: at the left
    // end for L, the right end for R, and the middle for other letters.
    const f32 lo = std::min(x1, x2), hi = std::max(x1, x2), y = std::min(y1, y2);
    f32 ax = (lo + hi) / 2;
    if (alignment == 'L' || alignment == 76) ax = lo;
    else if (alignment == 'R' || alignment == 82) ax = hi;
    DrawPointMark(b - t > 22 ? 9 : 14, ax, y);
    if (!withSize) return;
    const std::string size = SignFixed(hi - lo, 3) + "x" + SignFixed(std::max(y1, y2) - y, 3);
    // Reckons 8 pixels a character plus 40: "100.000x20.000" has 14 characters and needs a box at
    // least 152 pixels wide.
    if (8 * i32(size.size()) + 40 <= r - l) {
        SetDrawMode(kRopCopy, kSignOutlineCode);
        TextOutSmall(l + 2 + 48, b - 9 - 10, size);
    }
}

void PreviewSignS(const TSignSetParams& p, const TSignLineTable& cells) {
    HideMouseCursor();
    SignSheet(p);
    // The count comes from the parameters, so it is held to the cells the table has.
    const int n = std::clamp(i32(p.lineCount), 0, kSignLineCells);
    f32 top = p.height - p.top;
    for (int k = 0; k < n; ++k) {
        const TSignLineCell& c = cells[std::size_t(k)];
        // Half of a gap lies above its box and half below. With height 100, top margin 10 and two
        // cells of height 20 and gap 4, the boxes span 88 to 68 and 64 to 44.
        const f32 boxTop = top - c.gap / 2;
        DrawSignBox(p.left, boxTop - c.height, p.width - p.right, boxTop, k + 1, p.alignment, kSignRedRgb, true);
        top -= c.height + c.gap;
    }
    // Drawn last, so a value wider than its margin is not covered by the boxes.
    SignMargins(p);
}

// Every box of the table sign carries the centre mark.
void PreviewSignK(const TSignSetParams& p, const TSignColumnTable& cells, f32 h, f32 g) {
    HideMouseCursor();
    SignSheet(p);
    const bool header = p.headerHeight > 0;
    // Distance from the sheet's top edge to the first row; without a header the header gap does
    // not count either.
    const f32 f = p.top + (header ? p.headerHeight + p.headerGap : 0);
    if (header)
        DrawSignBox(p.left, p.height - p.top - p.headerHeight, p.width - p.right, p.height - p.top, 1, 'Z',
                    kSignRedRgb, true);
    const int columns = std::clamp(i32(p.columns), 0, kSignColumnCells), rows = std::max(i32(p.rows), 0);
    f32 x0 = p.left;
    for (int c = 0; c < columns; ++c) {
        const TSignColumnCell& cell = cells[std::size_t(c)];
        for (int r = 0; r < rows && r < kMaxTextLines; ++r) {
            // Here the whole gap lies below the box. With height 100, f 25, h 8 and g 2, row 0
            // spans 75 to 67 and row 1 spans 65 to 57.
            const f32 top = p.height - f - r * (h + g);
            DrawSignBox(x0, top - h, x0 + cell.width, top, SignGridLineK(p, c, r) + 1, 'Z', kSignRedRgb, true);
        }
        x0 += cell.width + cell.gap;
    }
    // Placed upwards from the bottom margin, not downwards from the last row; its number is the
    // table's line count.
    if (p.footerHeight > 0)
        DrawSignBox(p.left, p.bottom, p.width - p.right, p.bottom + p.footerHeight, SignTableLineCount(p), 'Z',
                    kSignRedRgb, true);
    SignMargins(p);
}

void DrawSignLineFrames() {
    HideMouseCursor();
    LoadTextBlockHeader();
    const int count = std::clamp<int>(TextBlockHeader.lineCount, 0, kMaxTextLines);
    for (int i = 1; i <= count; ++i) {
        TTextLine line;
        if (ReadStoredTextLine(kTextStoreName, i, line) < kTextLineSize) break;
        if (TextLineInvalid(line) || line.layer > 50) break;
        TTextFrame frame{};
        ComputeTextLineFrame(TextBlockHeader, line, frame, false, 0, 0);
        // Takes the upright rectangle round the four corners, so a slanted line gets a box larger
        // than its own frame.
        f32 lo = 1e30f, hi = -1e30f, bottom = 1e30f, top = -1e30f;
        for (const TFramePoint& q : {frame.c0, frame.c1, frame.c2, frame.c3}) {
            lo = std::min(lo, f32(q.x));
            hi = std::max(hi, f32(q.x));
            bottom = std::min(bottom, f32(q.y));
            top = std::max(top, f32(q.y));
        }
        // Compares the low six bits only: 'L' is 76, which leaves 12, and 'R' is 82, which leaves
        // 18. Other values put the anchor in the middle.
        DrawSignBox(lo, bottom, hi, top, i, char(line.alignment & 0x3F) == 12 ? 'L'
                                           : (line.alignment & 0x3F) == 18 ? 'R' : 'Z', kSignFrameRgb, false);
    }
}

}  // namespace quor

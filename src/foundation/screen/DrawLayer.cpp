/*
 * Keeps the drawing state and passes shapes and text on to the raster and text code through the
 * context that DrawDC points to. PenRecord and BrushRecord hold the pen and brush settings, and
 * SelectPen and SelectBrush copy them into the context, so a changed record shows only after the
 * matching select. InitDrawLayer sets the starting state, and AcquireDrawDC then connects the
 * context to the backend's screen. While DrawDC is null nothing is drawn. Colours, raster
 * operation, alignment and clipping stay set from one call to the next, so a result depends on
 * what ran before.
 */
#include "foundation/screen/DrawLayer.h"

#include <algorithm>

#include "foundation/base/DisplayText.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/ScreenState.h"
#include "platform/Backend.h"

namespace quor {

gfx::Context* DrawDC = nullptr;
u8 DrawDCState = 0;
i32 DrawBitsPerPixel = 0;
i16 CurrentColorCode = 0;
i16 XorColor = 12;
TPenRecord PenRecord;
TBrushRecord BrushRecord;
i16 PaletteEntryCount = 245;
std::vector<TPaletteEntry> PaletteBuffer;
i16 ViewPortLeft = 0, ViewPortTop = 0, ViewPortRight = 0, ViewPortBottom = 0;

namespace {

gfx::Context gMainContext;
i16 gHAlign = 0, gVAlign = 2;
text::FontKey gFonts[4];

// Classic Windows system colours by number, as R, G, B (one fixed table).
const u32 kSysColors[31] = {
    0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0,
    0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x0000FF, 0x1084D0, 0xB5B5B5, 0x000080, 0xC0C0C0,
};

void ResetFontsTable() {
    gFonts[0] = text::FontKey{"Courier New", 16, 8, 0};
    gFonts[1] = text::FontKey{"Tahoma", 14, 6, 0};
    gFonts[2] = text::FontKey{"Tahoma", 14, 5, 0};
    gFonts[3] = text::FontKey{"Tahoma", 14, 6, 0};
}

u32 Px(i32 rgb) { return ColorRefToPixel(u32(rgb) & 0xFFFFFF); }

// Widths of 0 and below become 1, and the phase returns to 0 on each call, even for an unchanged
// pen.
void SelectPen() {
    if (!DrawDC) return;
    DrawDC->pen.style = PenRecord.style;
    DrawDC->pen.width = PenRecord.width <= 1 ? 1 : PenRecord.width;
    DrawDC->pen.color = Px(PenRecord.rgb);
    DrawDC->phase = 0;
}

void SelectBrush() {
    if (!DrawDC) return;
    DrawDC->brush.kind = BrushRecord.style == 1 ? gfx::BrushKind::Hatched
                         : BrushRecord.style == 2 ? gfx::BrushKind::Hollow : gfx::BrushKind::Solid;
    DrawDC->brush.color = Px(BrushRecord.rgb);
    DrawDC->brush.hatch = BrushRecord.hatch;
}

void SetTextRgb(i32 rgb) {
    if (DrawDC) DrawDC->textColor = Px(rgb);
}

// Text at (x, y - 3) in a font with the current alignment.
void TextIn(const text::FontKey& f, i32 x, i32 y, std::u32string_view s) {
    if (!DrawDC) return;
    text::DrawText(*DrawDC, f, x, y - 3, gHAlign, gVAlign, s);
}

// Measures the characters after the same conversion that TextOutDos and the small and narrow
// routines use, so the width matches what they draw. A negative result counts as 0.
i32 WidthIn(const text::FontKey& f, const std::string& s) {
    if (s.empty()) return 0;
    i32 w = text::TextWidth(f, DisplayChars(s, DosConversionOn()));
    return w < 0 ? 0 : w;
}

i32 ShadeChannelRgb(i32 rgb, i32 delta) {
    i32 out = 0;
    // Each channel is limited on its own so that no carry spills into the next one: 0xFFDCDC with
    // delta 10 gives 0xFFE6E6.
    for (int sh = 0; sh <= 16; sh += 8) out |= std::clamp(((rgb >> sh) & 0xFF) + delta, 0, 255) << sh;
    return out;
}

}  // namespace

// "IOResult:" and its number on the screen for the file wrappers.
void IoResultText(i32 x, i32 y, i32 colorCode, std::string_view s) {
    if (!DrawDC) return;
    // Only the raster operation is put back at the end; the colour code, pen and text colour stay
    // as set here.
    i32 rop = DrawDC->rop;
    SetDrawColor(i16(colorCode));
    CopyPenMode();
    TextOutDos(x, y, std::string(s));
    DrawDC->rop = rop;
}


void InitDrawLayer() {
    gMainContext = gfx::Context();
    DrawDC = nullptr;
    DrawDCState = 0;
    DrawBitsPerPixel = 0;
    CurrentColorCode = 0;
    XorColor = 12;
    PenRecord = TPenRecord();
    BrushRecord = TBrushRecord();
    PaletteEntryCount = 245;
    PaletteBuffer.clear();
    ViewPortLeft = ViewPortTop = ViewPortRight = ViewPortBottom = 0;
    gHAlign = 0;
    gVAlign = 2;
    ResetFontsTable();
    text::ResetFonts();
}

gfx::Context& MainDrawContext() { return gMainContext; }

void AcquireDrawDC() {
    // A second call, or one after ReleaseDrawDC has set the state to 1, does nothing;
    // InitDrawLayer sets it back to 0. Without a backend the state stays 0, so a later call can
    // still succeed.
    if (DrawDCState != 0) return;
    Backend* b = ActiveBackend();
    if (!b) return;
    gMainContext = gfx::Context();
    gMainContext.target = &b->Screen();
    DrawDC = &gMainContext;
    // The context was just recreated, so the pen and brush settings have to be copied in again
    // from the records, including any made before it existed.
    SelectPen();
    SelectBrush();
    gMainContext.rop = kRopCopy;
    gMainContext.bkColor = Px(ColorCodeToRgb(260));
    gMainContext.bkOpaque = false;
    gFonts[0].escapement = 0;
    DrawDCState = 2;
    DrawBitsPerPixel = 32;
}

void ReleaseDrawDC() {
    if (DrawDCState != 2) return;
    DrawDC = nullptr;
    DrawDCState = 1;
}

i32 ColorCodeToRgb(i16 code) {
    if (code >= 0 && code <= 255) {
        // A code beyond the loaded palette gives black, as do all codes from 0 to 255 while the
        // palette is empty.
        if (std::size_t(code) >= PaletteBuffer.size()) return 0;
        const TPaletteEntry& e = PaletteBuffer[std::size_t(code)];
        return i32(RgbRef(e.r, e.g, e.b));
    }
    // These codes are tested before the system colour table and override it where both have an
    // entry: 260 gives a grey of 208, while entry 4 of the table holds 192.
    switch (code) {
    case 260: return i32(RgbRef(208, 208, 208));
    case 261: return i32(RgbRef(255, 255, 255));
    case 272: return i32(RgbRef(127, 127, 127));
    case 274: return 0;
    case 509: return SchemeColor509 & 0xFFFFFF;
    case 510: return SchemeColor510 & 0xFFFFFF;
    case 511: return SchemeColor511 & 0xFFFFFF;
    case 512: return i32(RgbRef(24, 160, 238));
    default: break;
    }
    // Codes 256 to 286 index the table, whose entries have red in the high byte: 269 takes entry
    // 13, 0x000080, and returns it in Windows order as 0x800000.
    i32 n = code - 256;
    if (n < 0 || n > 30) return 0;
    u32 v = kSysColors[n];
    return i32(RgbRef(v >> 16, (v >> 8) & 0xFF, v & 0xFF));
}

// Exchanges the outer bytes and drops the top one: 0x112233 becomes 0x332211, and a second call
// turns it back.
i32 SwapRedBlue(i32 c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Sets pen and text colour together and remembers the code for SetLineStyle. Without a context
// nothing changes, not even CurrentColorCode, whereas SetPenColorCode still updates PenRecord.
void SetDrawColor(i16 code) {
    if (!DrawDC) return;
    CurrentColorCode = code;
    PenRecord.rgb = ColorCodeToRgb(code);
    SelectPen();
    SetTextRgb(PenRecord.rgb);
}

void SetRop(i16 rop) {
    // A code outside 1 to 16 leaves the current operation in force.
    if (DrawDC && rop >= 1 && rop <= 16) DrawDC->rop = rop;
}

void SetDrawMode(i16 rop, i16 code) {
    // In XOR mode code 12 stands for whatever XorColor holds; in other modes it keeps its own
    // colour.
    if (rop == kRopXor && code == 12) code = XorColor;
    SetDrawColor(code);
    SetRop(rop);
}

void CopyPenMode() { SetRop(kRopCopy); }

void SetPenColorCode(i16 code) {
    PenRecord.rgb = ColorCodeToRgb(code);
    SelectPen();
}

void SetPenRgb(i32 rgb) {
    PenRecord.rgb = rgb & 0xFFFFFF;
    SelectPen();
}

// CurrentColorCode is not touched, so GetDrawColor still returns the last code, and a following
// SetLineStyle gives the pen that code's colour again.
void SetDrawRgb(i32 rgb) {
    SetPenRgb(rgb);
    SetTextRgb(rgb & 0xFFFFFF);
}

void SetPenRgbWidth(i16 width, i32 rgb) {
    PenRecord.style = gfx::kPenSolid;
    PenRecord.width = width;
    SetPenRgb(rgb);
}

i16 GetDrawColor() { return CurrentColorCode; }

void SetLineStyle(i16 style, u16 pattern, i16 width) {
    i32 pen;
    // Style 4 recognises a few bit patterns. Other patterns, and styles other than 0, 1 and 4, use
    // the low four bits as the pen style: 0x0001 gives 1, dashed.
    if (style == 0) pen = gfx::kPenSolid;
    else if (style == 1) pen = gfx::kPenDot;
    else if (style == 4 && (pattern == 0x3333 || pattern == 0x7777)) pen = gfx::kPenDot;
    else if (style == 4 && pattern == 0x7070) pen = gfx::kPenDash;
    else if (style == 4 && pattern == 0xF18F) pen = gfx::kPenDashDot;
    else if (style == 4 && pattern == 0xFFFF) pen = gfx::kPenSolid;
    else pen = pattern & 0x0F;  // the pattern as a pen style number
    if (pen > gfx::kPenNull) pen = gfx::kPenSolid;  // styles beyond null draw solid
    PenRecord.style = pen;
    PenRecord.width = width;
    PenRecord.rgb = ColorCodeToRgb(CurrentColorCode);
    SelectPen();
}

// Pen, text and brush take the same colour, and copy mode replaces an XOR left set earlier. Styles
// 3 and 8 give a hatch, other values a solid fill.
void SetFillStyle(i16 style, i16 code) {
    SetDrawColor(code);
    CopyPenMode();
    BrushRecord.rgb = ColorCodeToRgb(code);
    if (style == 3) { BrushRecord.style = 1; BrushRecord.hatch = gfx::kHatchRising; }
    else if (style == 8) { BrushRecord.style = 1; BrushRecord.hatch = gfx::kHatchDiagCross; }
    else BrushRecord.style = 0;
    SelectBrush();
}

void SetFillRgb(i32 rgb) {
    BrushRecord.style = 0;
    BrushRecord.rgb = rgb & 0xFFFFFF;
    SelectBrush();
    SetDrawRgb(rgb);
    CopyPenMode();
}

void SetTextJustify(i16 horizontal, i16 vertical) {
    gHAlign = horizontal == 1 ? text::kCenter : (horizontal == 2 ? text::kRight : text::kLeft);
    gVAlign = vertical == 0 ? text::kBottom : (vertical == 1 ? text::kBaseline : text::kTop);
}

// Affects only the first font, which TextOutDos, TextOutChar and TextOutPlain share. The angle
// stays set for later texts, so a caller has to return it to 0.
void SetFontEscapement(i16 angle) { gFonts[0].escapement = angle; }

void SetBkColorCode(i16 code) {
    if (DrawDC) DrawDC->bkColor = Px(ColorCodeToRgb(code));
}

void SetBkOpaque(bool opaque) {
    if (DrawDC) DrawDC->bkOpaque = opaque;
}

void SetViewPort(i16 x1, i16 y1, i16 x2, i16 y2) {
    if (!DrawDC) return;
    i32 cw = DrawDC->target ? DrawDC->target->w : 0, ch = DrawDC->target ? DrawDC->target->h : 0;
    // On a target 640 pixels wide, x2 = 639 is the last value inside, and 640 marks the stored
    // rectangle invalid. The clip and origin below are set in either case.
    if (x1 < 0 || y1 < 0 || x2 >= cw || y2 >= ch) {
        ViewPortLeft = -1;
        ViewPortTop = -1;
    } else {
        ViewPortLeft = x1;
        ViewPortTop = y1;
    }
    ViewPortRight = x2;
    ViewPortBottom = y2;
    DrawDC->clipSet = true;
    DrawDC->clipL = x1;
    DrawDC->clipT = y1;
    DrawDC->clipR = x2;
    DrawDC->clipB = y2;
    DrawDC->orgX = x1;
    DrawDC->orgY = y1;
}

void ResetViewPort() { SetViewPort(0, 0, ScreenWidth, ScreenHeight); }

void ViewPortToGraphic() { SetViewPort(ViewLeft, ViewTop, ViewRight, ViewBottom); }

// Takes coordinates relative to the view port origin and can only narrow an existing clip: with
// origin and clip at 100, left = 10 moves the clip to 110. SetViewPort replaces the clip and so
// widens it again. The stored ViewPort values do not change.
void ClipToRect(i16 left, i16 top, i16 right, i16 bottom) {
    if (!DrawDC) return;
    i32 l = left + DrawDC->orgX, t = top + DrawDC->orgY, r = right + DrawDC->orgX, b = bottom + DrawDC->orgY;
    if (!DrawDC->clipSet) {
        DrawDC->clipSet = true;
        DrawDC->clipL = l; DrawDC->clipT = t; DrawDC->clipR = r; DrawDC->clipB = b;
        return;
    }
    DrawDC->clipL = std::max(DrawDC->clipL, l);
    DrawDC->clipT = std::max(DrawDC->clipT, t);
    DrawDC->clipR = std::min(DrawDC->clipR, r);
    DrawDC->clipB = std::min(DrawDC->clipB, b);
}

void GdiMoveTo(i32 x, i32 y) {
    if (DrawDC) gfx::MoveTo(*DrawDC, x, y);
}

void GdiLineTo(i32 x, i32 y) {
    if (DrawDC) gfx::LineTo(*DrawDC, x, y);
}

void GdiLine(i32 x1, i32 y1, i32 x2, i32 y2) {
    GdiMoveTo(x1, y1);
    GdiLineTo(x2, y2);
}

void GdiFrameRect(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (!DrawDC) return;
    // The current position is put back afterwards, so a following GdiLineTo continues from where
    // it stood before the frame. Being made of lines, the frame leaves the inside unfilled.
    i32 sx = DrawDC->curX, sy = DrawDC->curY;
    gfx::MoveTo(*DrawDC, x1, y1);
    gfx::LineTo(*DrawDC, x2, y1);
    gfx::LineTo(*DrawDC, x2, y2);
    gfx::LineTo(*DrawDC, x1, y2);
    gfx::LineTo(*DrawDC, x1, y1);
    DrawDC->curX = sx;
    DrawDC->curY = sy;
}

void GdiRectangle(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (DrawDC) gfx::Rectangle(*DrawDC, x1, y1, x2, y2);
}

// The pen takes the fill colour so that the border does not stand out. Pen colour, brush and copy
// mode stay set afterwards; text colour and CurrentColorCode do not change.
void GdiFillRect(i32 x1, i32 y1, i32 x2, i32 y2, i32 rgb) {
    SetPenRgb(rgb);
    CopyPenMode();
    BrushRecord.style = 0;
    BrushRecord.rgb = rgb & 0xFFFFFF;
    SelectBrush();
    GdiRectangle(x1, y1, x2, y2);
}

void GdiEllipse(i32 left, i32 top, i32 right, i32 bottom) {
    if (DrawDC) gfx::Ellipse(*DrawDC, left, top, right, bottom);
}

// The hollow brush stays selected, so later rectangles and polygons are not filled either until
// SetFillStyle, SetFillRgb or GdiFillRect sets another brush.
void GdiEllipseOutline(i32 left, i32 top, i32 right, i32 bottom) {
    BrushRecord.style = 2;
    SelectBrush();
    GdiEllipse(left, top, right, bottom);
}

void GdiPolygon(i32 count, const gfx::Point* points) {
    if (DrawDC) gfx::Polygon(*DrawDC, points, count);
}

void GdiPolyline(i32 count, const gfx::Point* points) {
    if (DrawDC) gfx::Polyline(*DrawDC, points, count);
}

// Returns a reference to the live entry, so a later SetFontEscapement shows through it for the
// default slot.
const text::FontKey& FontOf(FontSlot f) { return gFonts[int(f)]; }

void TextOutDos(i32 x, i32 y, const std::string& s) { TextIn(gFonts[0], x, y, DisplayChars(s, DosConversionOn())); }

void TextOutChar(i32 x, i32 y, char ch) { TextOutDos(x, y, std::string(1, ch)); }

// Never applies the DOS conversion, so TextWidthCurrent can measure a different width while that
// conversion is on.
void TextOutPlain(i32 x, i32 y, const std::string& s) { TextIn(gFonts[0], x, y, DisplayChars(s, false)); }

void TextOutSmall(i32 x, i32 y, const std::string& s) { TextIn(gFonts[1], x, y, DisplayChars(s, DosConversionOn())); }

void TextOutNarrow(i32 x, i32 y, const std::string& s) { TextIn(gFonts[2], x, y, DisplayChars(s, DosConversionOn())); }

void TextOutSmallAlt(i32 x, i32 y, const std::string& s) { TextIn(gFonts[3], x, y, DisplayChars(s, DosConversionOn())); }

// Works on a copy of the small font, so the shared entry keeps its size. TextWidthSmallSized with
// the same width and height measures this text.
void TextOutSmallSized(i32 x, i32 y, const std::string& s, i16 width, i16 height) {
    text::FontKey f = gFonts[1];
    f.width = width;
    f.height = height;
    TextIn(f, x, y, DisplayChars(s, DosConversionOn()));
}

void TextOutNarrowBox(i32 x, i32 y, const std::string& s) {
    if (!DrawDC) return;
    // The box is the text's own opaque background, slightly lighter than the panel. Afterwards the
    // background is transparent and keeps this colour, so a caller that needs another one must set
    // it again.
    DrawDC->bkColor = Px(ShadeChannelRgb(PanelColor, 10));
    DrawDC->bkOpaque = true;
    TextIn(gFonts[2], x, y, DisplayChars(s, DosConversionOn()));
    DrawDC->bkOpaque = false;
}

i32 TextWidthSmall(const std::string& s) { return WidthIn(gFonts[1], s); }
i32 TextWidthNarrow(const std::string& s) { return WidthIn(gFonts[2], s); }
i32 TextWidthCurrent(const std::string& s) { return WidthIn(gFonts[0], s); }

i32 TextWidthSmallSized(const std::string& s, i16 width, i16 height) {
    text::FontKey f = gFonts[1];
    f.width = width;
    f.height = height;
    return WidthIn(f, s);
}

}  // namespace quor

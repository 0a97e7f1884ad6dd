// The drawing layer: colour codes, pens, brushes, raster operations, the
// view port, shapes and text on one drawing context, DrawDC.
// Colour arguments are 0x00BBGGRR (Windows order); the framebuffer holds
// 0x00RRGGBB (converted in gfx::Context setup, see ColorRefToPixel).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/ColorConversion.h"
#include "platform/Raster.h"
#include "platform/TextRender.h"

namespace quor {

// Raster operation codes (Windows numbering).
enum : i16 { kRopCopy = gfx::kRopCopyPen, kRopXor = gfx::kRopXorPen, kRopNot = gfx::kRopNot,
             kRopMerge = gfx::kRopMergePen };

struct TPenRecord {
    i32 style = 0;  // 0 solid, 1 dashed, 2 dotted, 3 dash-dot (Windows pen styles)
    i32 width = 1;
    i32 rgb = 0;
};

struct TBrushRecord {
    i32 style = 0;  // 0 solid, 1 hatched, 2 hollow
    i32 rgb = 0xFFFFFF;
    i32 hatch = 0;  // hatch kind (gfx::HatchKind)
};

struct TPaletteEntry {
    u8 r = 0, g = 0, b = 0, flags = 0;
};

extern gfx::Context* DrawDC;   // null while no context exists
extern u8 DrawDCState;         // 0 none yet, 2 acquired, 1 released
extern i32 DrawBitsPerPixel;
extern i16 CurrentColorCode;
extern i16 XorColor;
extern TPenRecord PenRecord;
extern TBrushRecord BrushRecord;
extern i16 PaletteEntryCount;
extern std::vector<TPaletteEntry> PaletteBuffer;  // the logical palette
// The stored view port rectangle; left and top -1 mark it invalid.
extern i16 ViewPortLeft, ViewPortTop, ViewPortRight, ViewPortBottom;

void InitDrawLayer();

// Device context.
void AcquireDrawDC();
void ReleaseDrawDC();
// The main window's own context (what AcquireDrawDC makes DrawDC).
gfx::Context& MainDrawContext();

// Colours and modes.
void SetDrawColor(i16 code);
void SetDrawMode(i16 rop, i16 code);
void SetRop(i16 rop);
void CopyPenMode();
void SetPenColorCode(i16 code);
void SetPenRgb(i32 rgb);
void SetDrawRgb(i32 rgb);
void SetPenRgbWidth(i16 width, i32 rgb);
i16 GetDrawColor();
i32 ColorCodeToRgb(i16 code);
i32 SwapRedBlue(i32 c);
void SetLineStyle(i16 style, u16 pattern, i16 width);
void SetFillStyle(i16 style, i16 code);
void SetFillRgb(i32 rgb);
void SetTextJustify(i16 horizontal, i16 vertical);
void SetFontEscapement(i16 angle);
void SetBkColorCode(i16 code);
void SetBkOpaque(bool opaque);

// View port.
void SetViewPort(i16 x1, i16 y1, i16 x2, i16 y2);
void ResetViewPort();
void ViewPortToGraphic();
void ClipToRect(i16 left, i16 top, i16 right, i16 bottom);

// Shapes.
void GdiMoveTo(i32 x, i32 y);
void GdiLineTo(i32 x, i32 y);
void GdiLine(i32 x1, i32 y1, i32 x2, i32 y2);
void GdiFrameRect(i32 x1, i32 y1, i32 x2, i32 y2);
void GdiRectangle(i32 x1, i32 y1, i32 x2, i32 y2);
void GdiFillRect(i32 x1, i32 y1, i32 x2, i32 y2, i32 rgb);
void GdiEllipse(i32 left, i32 top, i32 right, i32 bottom);
void GdiEllipseOutline(i32 left, i32 top, i32 right, i32 bottom);
void GdiPolygon(i32 count, const gfx::Point* points);
void GdiPolyline(i32 count, const gfx::Point* points);

// Text; y is the top of a 16-pixel character cell row (text top at y - 3).
void TextOutDos(i32 x, i32 y, const std::string& s);
void TextOutChar(i32 x, i32 y, char ch);
void TextOutPlain(i32 x, i32 y, const std::string& s);
void TextOutSmall(i32 x, i32 y, const std::string& s);
void TextOutNarrow(i32 x, i32 y, const std::string& s);
void TextOutSmallAlt(i32 x, i32 y, const std::string& s);
void TextOutSmallSized(i32 x, i32 y, const std::string& s, i16 width, i16 height);
void TextOutNarrowBox(i32 x, i32 y, const std::string& s);
i32 TextWidthSmall(const std::string& s);
i32 TextWidthNarrow(const std::string& s);
i32 TextWidthCurrent(const std::string& s);
i32 TextWidthSmallSized(const std::string& s, i16 width, i16 height);

// The font a text routine uses (for layout code that needs the metrics).
enum class FontSlot : u8 { Default, Small, Narrow, Third };
const text::FontKey& FontOf(FontSlot f);

// "IOResult:" and its number on the screen, for the file wrappers.
void IoResultText(i32 x, i32 y, i32 colorCode, std::string_view s);

}  // namespace quor

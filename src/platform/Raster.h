// Our rasteriser over a 32-bit image: binary raster operations, styled and
// wide pens, solid and hatched brushes, lines without their last pixel,
// inclusive rectangles, ellipses, even-odd polygons, blits and blends, all
// clipped to a rectangle and shifted by a window origin.
#pragma once

#include <string>
#include <vector>

#include "platform/Image.h"

namespace quor::gfx {

// Binary raster operations in the Windows numbering (1 black .. 16 white):
// for code r the result bit is bit ((pen << 1) | dest) of r - 1.
enum Rop : i32 {
    kRopBlack = 1, kRopNotMergePen = 2, kRopMaskNotPen = 3, kRopNotCopyPen = 4,
    kRopMaskPenNot = 5, kRopNot = 6, kRopXorPen = 7, kRopNotMaskPen = 8,
    kRopMaskPen = 9, kRopNotXorPen = 10, kRopNop = 11, kRopMergeNotPen = 12,
    kRopCopyPen = 13, kRopMergePenNot = 14, kRopMergePen = 15, kRopWhite = 16,
};

// Pen styles in the Windows pen-style numbering.
enum PenStyle : i32 {
    kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5,
};

enum class BrushKind : u8 { Solid, Hatched, Hollow };
enum HatchKind : i32 { kHatchRising = 3, kHatchDiagCross = 5 };

struct Pen {
    i32 style = kPenSolid;
    i32 width = 1;
    u32 color = 0;  // pixel 0x00RRGGBB
};

struct Brush {
    BrushKind kind = BrushKind::Solid;
    u32 color = 0xFFFFFF;
    i32 hatch = kHatchRising;
};

struct Point {
    i32 x, y;
};

struct Context;

// A target that takes the drawing as shapes instead of pixels (a printed
// page). Coordinates are logical: the sink adds the context's origin, and
// keeps to its clip rectangle. Raster operations do not apply on paper:
// every one draws like copy, except that "no operation" draws nothing.
struct VectorSink {
    virtual ~VectorSink() = default;
    // One line with the pen, the whole length (paper has no "last pixel").
    virtual void Line(const Context& c, i32 x1, i32 y1, i32 x2, i32 y2) = 0;
    // A closed shape: filled with the brush unless hollow, outlined with
    // the pen unless null. Rectangles are inclusive, ellipses [l, r) x [t, b).
    virtual void Polygon(const Context& c, const Point* pts, i32 n) = 0;
    virtual void Rect(const Context& c, i32 x1, i32 y1, i32 x2, i32 y2, bool outline) = 0;
    virtual void Ellipse(const Context& c, i32 l, i32 t, i32 r, i32 b) = 0;
    virtual void Pixel(const Context& c, i32 x, i32 y, u32 color) = 0;
    // Text with its baseline start at logical (x, y), in the text colour,
    // from that font file at ppemX x ppemY pixels per em.
    virtual void Text(const Context& c, double x, double y, const std::u32string& s, const std::string& fontFile,
                      double ppemX, double ppemY, double angleDegrees) = 0;
    // A block of pixels at logical (x, y).
    virtual void Picture(const Context& c, i32 x, i32 y, const Image& src, i32 sx, i32 sy, i32 w, i32 h) = 0;
};

// One drawing context: target image and the drawing state on it.
struct Context {
    Image* target = nullptr;
    i32 rop = kRopCopyPen;
    Pen pen;
    Brush brush;
    u32 textColor = 0;
    u32 bkColor = 0xD0D0D0;
    bool bkOpaque = false;
    i32 orgX = 0, orgY = 0;  // device position of logical (0, 0)
    bool clipSet = false;
    i32 clipL = 0, clipT = 0, clipR = -1, clipB = -1;  // device pixels, inclusive
    i32 curX = 0, curY = 0;  // current position (logical)
    i32 phase = 0;           // position within the pen's dash pattern
    VectorSink* sink = nullptr;  // set: all drawing goes to it, not to target
};

// Effective clip: clip rectangle within the target, inclusive; false if empty.
bool ClipBox(const Context& c, i32& l, i32& t, i32& r, i32& b);

u32 ApplyRop(i32 rop, u32 dst, u32 pen);

void SetPixel(Context& c, i32 x, i32 y, u32 color);  // with the raster operation
void MoveTo(Context& c, i32 x, i32 y);
void LineTo(Context& c, i32 x, i32 y);  // last pixel not drawn
void Polyline(Context& c, const Point* pts, i32 n);
// Filled and outlined shapes with the brush and pen; right and bottom inclusive.
void Rectangle(Context& c, i32 x1, i32 y1, i32 x2, i32 y2);
// Ellipse in the bounding box [l, r) x [t, b) as the Windows call takes it.
void Ellipse(Context& c, i32 l, i32 t, i32 r, i32 b);
void Polygon(Context& c, const Point* pts, i32 n);
// Fill with the brush only (no pen), inclusive rectangle.
void FillRect(Context& c, i32 x1, i32 y1, i32 x2, i32 y2);

// Copies w x h pixels of src from (sx, sy) to logical (x, y) with a raster
// operation on whole pixels (the source stands for the pen).
void Blit(Context& c, i32 x, i32 y, const Image& src, i32 sx, i32 sy, i32 w, i32 h, i32 rop = kRopCopyPen);
// The same with a ternary raster operation (Windows numbering, e.g.
// 0x00CC0020 copy, 0x00660046 invert): bit (P << 2 | S << 1 | D) of the
// operation's index byte, with the brush colour as the pattern P.
void BlitRop3(Context& c, i32 x, i32 y, const Image& src, i32 sx, i32 sy, i32 w, i32 h, u32 rop3);
// Copies the pixels of src that differ from key.
void BlitKeyed(Context& c, i32 x, i32 y, const Image& src, u32 key);
// Blends src over the target with a constant alpha 0..255.
void BlendConst(Context& c, i32 x, i32 y, const Image& src, i32 alpha);
// Copies a device rectangle of the target out (outside parts read as 0).
Image CopyOut(const Image& src, i32 x, i32 y, i32 w, i32 h);
// The same into out, whose storage is used again where it is large enough.
void CopyOutInto(Image& out, const Image& src, i32 x, i32 y, i32 w, i32 h);

// Spans in device coordinates, already clipped by the caller: [x1, x2] on row y.
void SpanRop(Image& img, i32 y, i32 x1, i32 x2, u32 color, i32 rop);

}  // namespace quor::gfx

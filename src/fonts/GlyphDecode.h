// Glyph decoding: the op stream of one glyph of the loaded font becomes
// move-to and line-to records, placed, scaled, slanted and rotated, in the
// shared vector buffer (and from there on an output channel) and in the view.
#pragma once

#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kGlyphWindowSize = 4096;
constexpr int kGlyphOutputLimit = 5000;

struct TGlyphPlacement {
    u16 channel;      // 0 = view only
    u16 code;         // character code
    f32 x, y;         // glyph origin, mm
    f32 scale;        // mm per font unit
    f32 widthFactor;
    f32 slant;        // tangent of the slant angle
    f32 shear;        // tangent of the vertical shear
    f32 rotation;     // radians
    u8 arcFlag;       // the glyph sits on an arc
    u8 drawFlag;      // draw into the view as well
};

// The view a glyph placed with drawFlag is drawn into: pen moves and the
// point mark of a lone move; for the text-line layout also the pen, the
// view's scale and world window and what the view shows.
struct TGlyphViewServices {
    QUOR_SEAM(GlyphViewServices, moveTo, void (*)(f32 x, f32 y));
    QUOR_SEAM(GlyphViewServices, lineTo, void (*)(f32 x, f32 y));
    QUOR_SEAM(GlyphViewServices, pointMark, void (*)(i16 type, f32 x, f32 y));
    // The pen of what follows: raster operation and colour code.
    QUOR_SEAM(GlyphViewServices, setDrawMode, void (*)(i16 rop, i16 colour));
    // Pixels per mm of the view (0: no view).
    QUOR_SEAM(GlyphViewServices, pixelsPerMm, f32 (*)());
    // The world window of the view in mm; left as given without a view.
    QUOR_SEAM(GlyphViewServices, viewWindow, void (*)(f32& minX, f32& minY, f32& maxX, f32& maxY));
    // Whether a layer (0..50) is shown.
    QUOR_SEAM(GlyphViewServices, layerShown, bool (*)(int layer));
    // Whether text-line frames are drawn (the view byte ShowTextFrames).
    QUOR_SEAM(GlyphViewServices, textFramesShown, bool (*)());
};
extern TGlyphViewServices GlyphViewServices;

// Records in the shared vector buffer not yet written to the channel.
extern int GlyphOutputCount;

struct GlyphVec {
    double x = 0, y = 0;
};

// State of the glyph being decoded.
struct TGlyphDecoder {
    TVectorRecord current{};
    bool pendingMove = false;
    TVectorRecord movePoint{};
    bool haveMovePoint = false;
    TVectorRecord points[1001];          // flattened arc or curve
    TVectorRecord bez1{}, bez2{};        // cubic control points
    TGlyphCurveBuilder curve{};          // free-curve control points
    GlyphVec s[5];                       // smooth curve: point slots S0..S4
    GlyphVec u[4];                       // unit chord directions U0..U3
    double len[4] = {0, 0, 0, 0};        // chord lengths
    GlyphVec t1;                         // start tangent of the next span
    int phase = 0;
    bool active = false;
};

struct TGlyphDecodeState {
    TGlyphPlacement place{};
    double pivot = 0;  // h: rotation centre and shear reference
    bool lastWasMove = false;
    f32 lastMoveX = 0, lastMoveY = 0;
    TGlyphDecoder decoder{};
};
extern TGlyphDecodeState GlyphDecodeState;

void InitGlyphDecode();
void DecodeGlyph(const TGlyphPlacement& placement);
void EmitGlyphPoint(u8 kind, f32 x, f32 y);
void FlushGlyphRecords();

// Byte size of an op by its code, 0 for a code that ends the glyph.
int GlyphOpSize(u8 code);

}  // namespace quor

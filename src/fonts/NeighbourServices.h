// Services of the foundation that the fonts, the text store and the tool
// table use and whose modules are still to come: parameter store and
// defaults, curve flattening and the view pen. Files, channels, message
// texts, boxes and the log come from their headers included here.
#pragma once

#include <string_view>

#include "foundation/FileChannels.h"
#include "foundation/GuardedFiles.h"
#include "foundation/MessageTexts.h"
#include "foundation/ToolRecord.h"
#include "foundation/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Parameter store and its defaults.
void ReadParamRecord(int n, void* buffer, int count);
void WriteParamRecord(int n, const void* buffer, int count);
void ResetTextParams();
void InitToolRecord(TToolRecord& tool, i16 colour);
i16 LayerColor(int n);
f32 ToolWidthAtDepth(TToolRecord& tool);
i16 RgbToDosColor(u32 rgb);
extern u8 CurrentLayer;
extern TExtent2D LayoutLimits;
extern u8 LayoutOptions[18];

// Curve flattening.
extern u8 CurveSteps;
// Glyph curve builder: collected control points (list[0] unused until the
// end point is appended) and the flattened output.
struct TGlyphCurveBuilder {
    TVectorRecord list[11];
    int listCount;
    TVectorRecord output[1001];
    int outputCount;
};
void ArcToRecords(TVectorRecord* out, int& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                  f32 startAngle, f32 sweep);
void CubicBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                          const TVectorRecord& p3, int n, TVectorRecord* out, int& count);
void PushGlyphPoint(TGlyphCurveBuilder& builder, const TVectorRecord& point);
void AddCurvePoint(TGlyphCurveBuilder& builder, const TVectorRecord& current, const TVectorRecord& end);

// The view pen.
void ViewMoveTo(f32 x, f32 y);
void ViewLineTo(f32 x, f32 y);
void DrawPointMark(int type, f32 x, f32 y);

}  // namespace quor

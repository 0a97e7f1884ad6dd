// Services of the foundation that the fonts, the text store and the tool
// table use and whose modules are still to come: parameter store and
// defaults, and the view pen. Files, channels, curve flattening, message
// texts, boxes and the log come from their headers included here.
#pragma once

#include <string_view>

#include "foundation/CurveFlattening.h"
#include "foundation/FileChannels.h"
#include "foundation/Geometry2D.h"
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
i16 RgbToDosColor(u32 rgb);
extern u8 CurrentLayer;
extern TExtent2D LayoutLimits;
extern u8 LayoutOptions[18];

// The view pen.
void ViewMoveTo(f32 x, f32 y);
void ViewLineTo(f32 x, f32 y);
void DrawPointMark(int type, f32 x, f32 y);

}  // namespace quor

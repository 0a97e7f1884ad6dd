// Services of the foundation that the fonts, the text store and the tool
// table use. Those whose modules are still to come are declared here (the
// colour mapping and the view pen); the rest come from their headers.
#pragma once

#include <string_view>

#include "foundation/CurveFlattening.h"
#include "foundation/FileChannels.h"
#include "foundation/Geometry2D.h"
#include "foundation/GuardedFiles.h"
#include "foundation/LayerColors.h"
#include "foundation/LayerFiles.h"
#include "foundation/MessageTexts.h"
#include "foundation/ParamDefaults.h"
#include "foundation/ParamStore.h"
#include "foundation/ToolDefaults.h"
#include "foundation/ToolRecord.h"
#include "foundation/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Colour code of a stored RGB value.
i16 RgbToDosColor(u32 rgb);

// The view pen.
void ViewMoveTo(f32 x, f32 y);
void ViewLineTo(f32 x, f32 y);
void DrawPointMark(int type, f32 x, f32 y);

}  // namespace quor

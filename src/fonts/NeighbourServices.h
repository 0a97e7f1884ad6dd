// Services of the foundation that the fonts, the text store and the tool
// table use.
#pragma once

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
#include "foundation/View.h"
#include "foundation/ViewDraw.h"
#include "foundation/ViewFurniture.h"
#include "platform/Pascal.h"

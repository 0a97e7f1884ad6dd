// Services of the foundation that the fonts, the text store and the tool
// table use.
#pragma once

#include "foundation/geometry/CurveFlattening.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Pascal.h"

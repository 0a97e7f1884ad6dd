// The forms of contour milling (short and full, switched by the arrow
// button), of the take-over of contours as a path (798) and of the layer
// milling (702). Each form writes back only the fields it shows.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

// Dialog results.
constexpr u8 kMillingCancelled = 3;
constexpr u8 kMillingAccepted = 8;
constexpr u8 kMillingSwitchForm = 10;

// Own texts of the forms.
constexpr i16 kMsgSideRaised = 22800;
constexpr i16 kMsgSideRecessed = 22801;

// Reads record 32 into params and runs the form it names (byte 72). On 8
// record 32 is written and tool holds the checked tool of the chosen slot;
// a failing tool check gives 3.
void ContourMillingDialog(TCamCycleParams& params, TToolRecord& tool, u8& result);
// The same contract for command 798: four fields, no form switch.
void ContourToPathDialog(TCamCycleParams& params, TToolRecord& tool, u8& result);
// The short and full form of command 702 over a layer's entry; the tool
// field shows the layer's tool. Starts with the short form. 8 or 3.
u8 LayerMillingDialog(TLayerCamSettings& entry, int layer);

// The rounding angle as the full form shows it (5..180).
f32 ClampRoundingAngle(f32 degrees);

}  // namespace quor

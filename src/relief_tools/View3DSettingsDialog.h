// The settings of the 3D relief view ("Surf Parameter"): the resolution of
// the surface, the centre cross, the model box, the axes and the background
// colour, kept in parameter record 58.
#pragma once

#include <array>

#include "platform/Pascal.h"
#include "relief_tools/View3DSettings.h"
#include "ui/ParamDialog.h"

namespace quor {

constexpr i16 kMsgView3DResolution = 4159, kMsgView3DCross = 4160, kMsgView3DBox = 4161, kMsgView3DAxes = 4162,
              kMsgView3DBackground = 17501, kMsgView3DStandard = 17502, kMsgView3DFirstColour = 17503, kMsgView3DTitle = 17512;

// The dialog's five fields for the values of record 58 (the lists made).
void BuildView3DSettingsFields(std::array<TParamField, kParamOutputRecord>& f, const TView3DRecord& r);
// Runs the dialog; confirmed, record 58 takes the values and a surface of
// the working relief is made again at once. Returns the dialog's result.
u8 View3DSettingsDialog();

}  // namespace quor

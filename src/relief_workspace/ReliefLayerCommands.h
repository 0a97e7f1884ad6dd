// Commands 1760 (layer roughing) and 1761 (layer outlines) of the relief
// workspace: their dialogs over the first stage block of record 25 and two
// fields of record 0, the tool check, and the run of ReliefLayerMilling.
#pragma once

#include "platform/Pascal.h"
#include "relief_workspace/ReliefMilling.h"

namespace quor {

void ReliefLayerRoughing();
void ReliefLayerOutlines();

// The dialogs (parameter dialogs): the roughing rows tool, layers,
// step-over, widening, line angle, outline, clearing mode, allowance and a
// "Parameters" switch that opens the options; the outline rows tool,
// layers and resolution. Edit the stage and the resolution; 8 confirmed,
// 3 cancelled.
u8 LayerRoughingDialog(TReliefStage& stage);
u8 LayerOutlineDialog(TReliefStage& stage, i16& resolution);
// Slope angle and resolution choice of record 0, written on OK.
void LayerRoughingOptionsDialog();

// Texts.
constexpr i16 kMsgLayerRoughingTitle = 1792, kMsgLayerRowTool = 1793, kMsgLayerRowCount = 1794, kMsgLayerStep = 1795,
              kMsgLayerAngle = 1796, kMsgLayerMode = 1797, kMsgLayerAllowance = 1798, kMsgLayerOutlineTitle = 1802,
              kMsgLayerWiden = 2612, kMsgLayerOutline = 2613, kMsgLayerResolution = 3093,
              kMsgLayerResolutionFirst = 3095, kMsgLayerSlope = 1881, kMsgLayerOptionsTitle = 2373,
              kMsgLayerParameters = 1456;
// The unusable tool (the number first given it holds another text).
constexpr i16 kMsgLayerToolUnusable = 18700;

}  // namespace quor

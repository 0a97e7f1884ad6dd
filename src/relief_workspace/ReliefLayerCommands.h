// Commands 1760 (layer roughing) and 1761 (layer outlines) of the relief
// workspace: their dialogs over the first stage block of record 25 and two
// fields of record 0, the tool check, and the run of ReliefLayerMilling.
#pragma once

#include "platform/Pascal.h"
#include "relief_workspace/ReliefMilling.h"

namespace quor {

void ReliefLayerRoughing();
void ReliefLayerOutlines();

// The dialogs on their own windows with their pictures: the roughing rows
// tool (its side profile beside), layers, step-over, widening, line angle,
// outline, clearing mode, allowance and the "Parameters" button that opens
// the options; the outline rows tool, layers and resolution. The layer
// depth, its per cent of the tool and the step-over in mm follow every
// edit. Edit the stage and the resolution; 8 confirmed, 3 cancelled.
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
// Computed lines and questions (the numbers first given them hold other
// texts or none) and their colours.
constexpr i16 kMsgLayerDepthLine = 1799, kMsgLayerPercentLine = 1800, kMsgLayerStepLine = 18704,
              kMsgLayerModeQuestion = 1801, kMsgLayerResolutionRow = 3094;
constexpr i16 kLayerLineColour = 5, kLayerDimColour = 7;
// The unusable tool (the number first given it holds another text).
constexpr i16 kMsgLayerToolUnusable = 18700;

}  // namespace quor

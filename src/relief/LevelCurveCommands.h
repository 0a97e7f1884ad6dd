// The level-curve commands of the relief workspace (1720: a curve at a
// picked height, curves of equal slope, a stack of layers) and the wire
// grid shown in the 3D view (1748). The kernels are LevelCurves.h, the
// level chooser LevelChooserPanel.h.
#pragma once

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Texts.
constexpr i16 kMsgLevelCurvesTitle = 1471, kMsgLevelAtPoint = 336, kMsgLevelOfSlope = 337;
constexpr i16 kMsgLevelCurvesEntry = 4387, kMsgLayerCountLabel = 4388, kMsgLayerCountTitle = 4389;

// Level curves at count (2..50) equally spaced heights (TraceLayerCurves),
// then the relief redrawn.
TReliefCheck MultipleLayers(i32 count);
void LevelCurveAtPoint();
void SlopeLevelCurves();
void MultipleLayersDialog();
// Command 1720: the three level-curve commands.
void LevelCurvesMenu();
// Command 1748: the wire grid into "VekAR2.TMP", shown in the 3D view.
void ShowReliefWireGrid();
constexpr u16 kLevelCurvesCommand = 1720, kReliefWireGridCommand = 1748;

}  // namespace quor

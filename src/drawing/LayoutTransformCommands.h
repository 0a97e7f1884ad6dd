// The layout functions that change the whole drawing (the current layer or
// every layer, by AllLayersMode): mirror, scale to a measured size, distort,
// scale by a percentage or by X/Y/Z factors, move, rotate by an angle or
// onto a line through two picked points; the rotations also serve the
// selection. Commands 400 and 401 of the main loop run the two scalings.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u8 kMirrorX = 2, kMirrorY = 3, kMirrorAllLayers = 8, kMirrorReverse = 16, kMirrorLayout = 64;
constexpr u8 kSizeWidth = 1, kSizeHeight = 2, kDistortX = 4, kDistortY = 5, kDistortPercent = 6, kSizeAllLayers = 8;
constexpr u8 kMoveOffset = 1, kMoveToPoint = 2, kMoveAllLayers = 8;
constexpr u8 kRotateAngle = 1, kRotateHorizontal = 2, kRotateVertical = 3, kRotateExtentCentre = 4,
             kRotateLayoutCentre = 8, kRotateAllLayers = 16, kRotateSelection = 32;
constexpr i16 kCmdScalePercent = 400, kCmdScaleXYZ = 401;

void MirrorCommand();
void MirrorDrawing(u8 flags);
// result 2 both points picked, 3 cancelled. pickMode 0 the current layer,
// 1 the visible layers, 2 the selection.
void PickTwoPoints(u8 pickMode, TQ2RRecord& p1, TQ2RRecord& p2, u8& result);
void ScaleToSize(u8 mode);
void ScalePercentCommand(bool allLayers);
void ScaleXYZCommand(bool allLayers);
void MoveDrawing(u8 mode);
void RotateDrawing(u8 flags);
// Commands 400 and 401: the selection merged, the data check, an undo
// level, then the scaling of the current layer or of all layers.
void ScalePercentEntry();
void ScaleXYZEntry();

}  // namespace quor
